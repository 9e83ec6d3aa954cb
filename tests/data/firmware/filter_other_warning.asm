; DJNZ exists only on the Z80: fails.
        org 0
loop:   djnz loop
        end

; Pops a flag byte of FFh and pushes it back: the machine's own processor
; keeps bits 3 and 5 (FFh), an 8080 chip reads them as 0 (D7h). The byte
; goes into the top line of the screen's first column, then the program
; stops where it is.
        include "zavik.inc"

        org 0200h
        ld sp,0E000h
        ld hl,00FFh
        push hl
        pop af
        push af
        pop hl
        ld a,l
        ld (0C000h),a
stop:   jp stop
        end

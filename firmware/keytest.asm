; Keyboard tester: shows the matrix cell of the key that is down (column =
; the bit cleared in port A, row = the bit cleared in port B), as numbers
; and on a map of the matrix, and the modifier bits of port C. Esc quits.
        include "zavik.inc"

last    equ 0F100h              ; cell and port C last shown

        org 0100h
        call cls
        call prints
        db "Keyboard test - Esc quits",0Dh,0Dh
        db "Hold a key: its matrix cell and the",0Dh
        db "modifiers in port C show below.",0
        ld hl,00FFh             ; nothing shown yet: port C never reads 00h,
                                ; its bits 0-4 are always set
        ld (last),hl
loop:   call kscan
        jp nc,k1
        ld e,0FFh               ; no key
k1:     ld a,(kbdC)
        ld d,a
        ld hl,(last)
        ld a,l
        cp e
        jp nz,show
        ld a,h
        cp d
        jp z,loop
show:   ex de,hl
        ld (last),hl
        ex de,hl
        ld hl,0C000h + 5*8
        ld (curpos),hl
        call prints
        db "Key: ",0
        ld a,e
        cp 0FFh
        jp z,none
        call prints
        db "column ",0
        ld a,e
        rrca
        rrca
        rrca
        call digit
        call prints
        db " row ",0
        ld a,e
        call digit
        jp mods
none:   call prints
        db "none          ",0
mods:   call prints
        db 0Dh,"Port C: ",0
        ld a,d
        call phex
        ld a,d
        and 20h
        jp nz,m1
        call prints
        db " Shift",0
m1:     ld a,d
        and 40h
        jp nz,m2
        call prints
        db " Ctrl",0
m2:     ld a,d
        and 80h
        jp nz,m3
        call prints
        db " Alt",0
m3:     call prints
        db "                ",0

        ld hl,0C000h + 8*8      ; the matrix, the key that is down as #
        ld (curpos),hl
        call prints
        db "      column",0Dh
        db "      01234567",0
        ld b,0                  ; row
gr1:    ld a,0Dh
        call putc
        call prints
        db "row ",0
        ld a,b
        call digit
        ld a,' '
        call putc
        ld c,b                  ; the cell of column 0 in this row
gr2:    ld a,c
        cp e
        ld a,'.'
        jp nz,gr3
        ld a,'#'
gr3:    call putc
        ld a,c
        add a,8
        ld c,a
        cp 64
        jp c,gr2
        inc b
        ld a,b
        cp 8
        jp nz,gr1

        ld a,e
        cp ESCKEY
        jp nz,loop
wait:   call kscan              ; let Esc go before the monitor reads keys
        jp nc,wait
        jp monitor

digit:  and 7
        add a,'0'
        jp putc
        end

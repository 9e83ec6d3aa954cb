; Colour demo: video mode 6 takes each byte's ink and paper from the colour
; plane, the same addresses in RAM page 1. Every pixel byte is F0h, so each
; cell shows four pixels of ink beside four of paper: paper changes with the
; column, ink with the band of sixteen lines.
        include "zavik.inc"

        org 0100h
        call cls
        ld hl,0C000h + 16       ; below the title: pixel bytes F0h
px1:    ld (hl),0F0h
        inc l
        ld a,l
        cp 200
        jp nz,px1
        ld l,16
        inc h
        ld a,h
        cp 0E8h
        jp nz,px1

        ld hl,poke              ; the page switch must run from common RAM
        ld de,poke1
        ld b,pokeend-poke
cp1:    ld a,(hl)
        ld (de),a
        inc hl
        inc de
        dec b
        jp nz,cp1

        ld hl,0C000h
co1:    ld a,l                  ; title rows: white on black
        cp 16
        ld c,0Fh
        jp c,co2
        ld a,h                  ; paper: the column
        rlca
        rlca
        rlca
        rlca
        and 0F0h
        ld c,a
        ld a,l                  ; ink: the band of lines
        rrca
        rrca
        rrca
        rrca
        and 0Fh
        or c
        ld c,a
co2:    call poke1
        inc l
        ld a,l
        cp 200
        jp nz,co1
        ld l,0
        inc h
        ld a,h
        cp 0E8h
        jp nz,co1

        ld a,6
        out (MODE),a
        call prints
        db "Colour demo - press a key",0
        call getkey
        jp monitor

; Stores C at HL in RAM page 1. While page 1 is selected the processor also
; fetches its instructions from there, so this runs from common RAM.
poke1   equ 0F300h
poke:   ld a,1
        out (PAGE),a
        ld (hl),c
        xor a
        out (PAGE),a
        ret
pokeend:
        end

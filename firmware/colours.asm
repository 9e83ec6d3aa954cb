; Colour demo: video mode 6 takes each byte's ink and paper from the colour
; plane, the same addresses in RAM page 1. Sixteen bars two columns wide
; show the paper colours on blank pixels above and, below, a checkerboard
; of each paper with its bright or dark twin as ink.
        include "zavik.inc"

TITLE   equ 16              ; lines of title, white on black
MIDDLE  equ 108             ; first checkerboard line
BARS    equ 0C4h            ; the bars fill columns 4-35

        org 0100h
        call cls
        ld hl,0C000h + MIDDLE
px1:    ld a,l                  ; AAh on even lines, 55h on odd ones
        rrca
        ld a,0AAh
        jp nc,px2
        rrca
px2:    ld (hl),a
        inc l
        ld a,l
        cp 200
        jp nz,px1
        ld l,MIDDLE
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
co1:    ld a,h                  ; this column's colours: black beside the bars,
        sub BARS                ; else paper = bar and ink its bright or dark twin
        cp 32
        ld c,0
        jp nc,co2
        and 1Eh
        rlca
        rlca
        rlca
        ld c,a
        rrca
        rrca
        rrca
        rrca
        xor 08h
        or c
        ld c,a
co2:    ld a,l
        cp TITLE
        ld b,0Fh
        jp c,co3
        ld b,c
co3:    call poke1
        inc l
        ld a,l
        cp 200
        jp nz,co2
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

; Stores B at HL in RAM page 1. While page 1 is selected the processor also
; fetches its instructions from there, so this runs from common RAM.
poke1   equ 0F300h
poke:   ld a,1
        out (PAGE),a
        ld (hl),b
        xor a
        out (PAGE),a
        ret
pokeend:
        end

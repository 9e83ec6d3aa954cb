; Sixteen colour bars, then a white line moving down over them, about one
; line every 1/30 s at a 2 MHz clock: a program whose picture shows when it is.
; It uses no stack, so it runs wherever it is started from.
        include "zavik.inc"

        org 0200h
        ld hl,poke              ; the colour plane is in RAM page 1, which
        ld de,poke1             ; hides this program: the store runs from
        ld b,pokeend-poke       ; common RAM
copy:   ld a,(hl)
        ld (de),a
        inc hl
        inc de
        dec b
        jp nz,copy

        ld hl,0C000h
paint:  ld a,h                  ; paper: the column's low four bits; ink white
        rlca
        rlca
        rlca
        rlca
        or 0Fh
        ld b,a
        jp poke1
painted:
        inc l
        ld a,l
        cp 200
        jp nz,paint
        ld l,0
        inc h
        ld a,h
        cp 0E8h
        jp nz,paint
        ld a,6
        out (MODE),a

        ld e,0
move:   ld l,e                  ; line E lit across the screen
        ld h,0C0h
        ld a,0FFh
lit:    ld (hl),a
        inc h
        ld c,a
        ld a,h
        cp 0E8h
        ld a,c
        jp nz,lit
        ld bc,2777              ; 24 states a turn: 1/30 s
wait:   dec bc
        ld a,b
        or c
        jp nz,wait
        ld l,e                  ; and dark again
        ld h,0C0h
dark:   ld (hl),b
        inc h
        ld a,h
        cp 0E8h
        jp nz,dark
        inc e
        ld a,e
        cp 200
        jp nz,move
        ld e,0
        jp move

; Stores B at HL in RAM page 1 and goes back to the painting; its only
; jump leads into page 0, so it runs where it is copied to.
poke1   equ 0F100h
poke:   ld a,1
        out (PAGE),a
        ld (hl),b
        xor a
        out (PAGE),a
        jp painted
pokeend:
        end

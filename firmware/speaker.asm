; Speaker demo: the speaker sounds from each EI to the next DI. Space going
; down executes one EI, Space going up one DI, so the tone is not restarted
; while the key is held. Esc quits.
        include "zavik.inc"

last    equ 0F100h              ; the state shown: 0 off, 1 on

        org 0100h
        call cls
        call prints
        db "Speaker demo - Esc quits",0Dh,0Dh
        db "Hold Space: EI starts the tone,",0Dh
        db "DI stops it when Space goes up.",0
        ld a,0FFh
        ld (last),a
loop:   call kscan
        jp c,off
        ld a,e
        cp SPCKEY
        jp z,on
        cp ESCKEY
        jp z,quit
off:    xor a
        jp change
on:     ld a,1
change: ld hl,last
        cp (hl)
        jp z,loop
        ld (hl),a
        ld hl,0C000h + 5*8
        ld (curpos),hl
        or a
        jp z,silent
        ei
        call prints
        db "Tone: on ",0
        jp loop
silent: di
        call prints
        db "Tone: off",0
        jp loop

quit:   di
wait:   call kscan
        jp nc,wait
        jp monitor
        end

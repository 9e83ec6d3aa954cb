; The speaker on for 1,000 clock states and off for 1,000, for ever: a
; pulse of 1 kHz at a 2 MHz clock, each half's states counted. It uses no
; stack, so it runs wherever it is started from.
        include "zavik.inc"

        org 0200h
on:     ei                      ;    4
        ld b,65                 ;    7
up:     dec b                   ;  5 \ 15 a turn, 975
        jp nz,up                ; 10 /
        nop                     ;    4
        jp off                  ;   10: 1,000
off:    di                      ;    4
        ld b,65                 ;    7
down:   dec b
        jp nz,down              ;  975
        nop                     ;    4
        jp on                   ;   10: 1,000
        end

; Only OUT (n),A lines, which pasmo wrongly calls Z80 instructions: passes.
        org 0
        out (0F9h),a
here:   OUT ( 0FAh ) , A        ; labelled, spaced, capitals
there:  out (12h),a
        ld a,(hl)
        include "filter_include.inc"
        end

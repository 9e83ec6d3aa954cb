; Tolerated OUT lines do not hide the Z80 instructions around them: fails.
        org 0
        out (0F9h),a
        out (c),a
        exx             ; out (12h),a
        end

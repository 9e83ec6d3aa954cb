; A short fixed program for the debugger's tests, run in place of the monitor
; ROM from F800h: a call, a restart, a page switch through the RAM-page
; register, a keyboard read after a delay long enough for host keys to
; arrive, and a loop that counts. The tests stop on it by these labels.
        org 0F800h
start:  ld sp,0EFF0h
        ld a,0C9h
        ld (0008h),a            ; RST 1 lands on a RET in RAM page 0
        ld b,3
callsite:
        call double             ; B := 6
rstsite:
        rst 8
        ld a,2
pagesite:
        out (0F9h),a            ; RAM page 2 from the next access on
paged:  ld a,55h
        ld (1000h),a            ; into page 2
        ld a,0EFh
        ld (0F400h),a           ; keyboard column 4 (A to G)
        ld de,3000h             ; 12,288 rounds of four instructions
delay:  dec de
        ld a,d
        or e
        jp nz,delay
readkey:
        ld a,(0F401h)           ; the rows of column 4: FDh while A is down
keyread:
        ld c,a
        xor a
        out (0F9h),a            ; back to page 0
        ld hl,0100h
count:  inc (hl)
        jp count

double: ld a,b
        add a,a
        ld b,a
        ret

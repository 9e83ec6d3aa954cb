; Zavik-128 monitor ROM, 2 KB at F800h-FFFFh, entered at F800h after reset.
;
; Memory: RAM page 0-3 at 0000h-EFFFh (register F9xxh), common RAM F000h-F3FFh,
; keyboard 8255 at F400h, ROM-disk 8255 at F500h, video mode F8xxh, screen
; page FAxxh. The registers are write-only; reads of F800h-FAFFh see this ROM.
;
; Screen page 0 lies at C000h-EFFFh of RAM page 0: one 256-byte block per
; column of eight pixels (the high byte counts columns from C0h, the low byte
; is the line), bit 7 leftmost. The visible window is columns 0-39 and lines
; 0-199, so a character cell (col, row) starts at (C0h+col)*256 + row*8 and
; its eight glyph rows are eight consecutive bytes.
;
; OUT n writes n*257: OUT F8h, F9h, FAh reach the system registers, OUT F5h
; lands on F5F5h, port B of the ROM disk.

; Common RAM used by the monitor; the stack grows down from F400h.
curpos  equ 0F000h      ; cursor cell: high byte C0h+column, low byte row*8
dumpad  equ 0F002h      ; next address for D and M
argp    equ 0F004h      ; the program name R looks for
hdr     equ 0F006h      ; header of the ROM-disk record at hand:
hdrlen  equ hdr+10      ;   name 8, load address, length, attributes 2, reserved 2
lastk   equ 0F016h      ; matrix cell of the key getkey took last
line    equ 0F017h      ; the command line, zero-terminated
stack   equ 0F400h

COLS    equ 40
ROWEND  equ 200         ; first line below the window

kbdA    equ 0F400h      ; port A selects a column by its cleared bit; port B,
                        ; the next address, shows its rows, 0 = key down
kbdC    equ 0F402h      ; modifiers, 0 = down: bit 5 Shift, 6 Ctrl, 7 Alt
diskA   equ 0F500h      ; byte at the address held in ports B (low) and C (high)
diskC   equ 0F502h

        org 0F800h

; Entry points for programs; their addresses stay fixed.
        jp start        ; F800h  cold start
        jp putc         ; F803h  print A (0Dh new line, 08h back one)
        jp getkey       ; F806h  wait for a key, its character in A
        jp prints       ; F809h  print the zero-terminated text after the CALL
        jp phex         ; F80Ch  print A as two hexadecimal digits
        jp kscan        ; F80Fh  NC and E = column*8 + row if a key is down
        jp cls          ; F812h  clear the screen, cursor to the top left
        jp warm         ; F815h  warm start: the prompt again, the screen kept

start:  di                      ; speaker off
        ld sp,stack
        xor a
        out (0F9h),a            ; RAM page 0
        out (0FAh),a            ; screen page 0 at C000h
        out (0F8h),a            ; mode 0: monochrome
        call cls
        call prints
        db "Zavik-128 monitor",0Dh
        db "H for help",0Dh,0

; Every command ends here, and so does every error, with a fresh stack.
main:   ld sp,stack
        call prints
        db "> ",0
        call getln
        ld hl,line
        call skipsp
        or a
        jp z,main
        inc hl
        cp 'D'
        jp z,dump
        cp 'M'
        jp z,modify
        cp 'G'
        jp z,go
        cp 'L'
        jp z,list
        cp 'R'
        jp z,run
        cp 'H'
        jp nz,what
        call prints
        db "D [addr]        dump",0Dh
        db "M addr [bytes]  modify",0Dh
        db "G addr          go",0Dh
        db "L               list ROM disk",0Dh
        db "R name          run from ROM disk",0Dh,0
        jp main

; A program that returns comes back here, G and R push its address. What
; it drew stays: only what the prompt needs is put back (RAM page 0, where
; the screen and the monitor live, screen page 0, mode 0, the speaker off,
; the stack), and the prompt follows on a line of its own. A cursor column
; that the program overwrote with one off the screen would have putc draw
; outside screen memory: it goes to the bottom row, where a scroll makes a
; fresh line without drawing over the program's.
warm:   di
        ld sp,stack
        xor a
        out (0F9h),a
        out (0FAh),a
        out (0F8h),a
        ld hl,(curpos)
        ld a,h
        sub 0C0h
        jp z,main               ; at the start of a line already
        cp COLS
        jp c,wa1
        ld hl,0C000h+ROWEND-8
        ld (curpos),hl
wa1:    call newln
        jp main

what:   call prints
        db "What?",0Dh,0
        jp main

; D [addr]: 16 rows of eight bytes and their characters; without an
; address it goes on where the last dump or modify stopped.
dump:   push hl
        ld hl,(dumpad)
        ex de,hl
        pop hl
        call skipsp
        or a
        call nz,hexarg
        ex de,hl
        ld c,16
du2:    call phexhl
        push hl
        ld b,8
du3:    call space
        ld a,(hl)
        call phex
        inc hl
        dec b
        jp nz,du3
        pop hl
        call space
        ld b,8
du4:    ld a,(hl)
        cp ' '
        jp c,du5
        cp 7Fh
        jp c,du6
du5:    ld a,'.'
du6:    call putc
        inc hl
        dec b
        jp nz,du4
        call newln
        dec c
        jp nz,du2
        ld (dumpad),hl
        jp main

; M addr [bytes]: stores the bytes given; without any, asks address by
; address with the old value shown until an empty line.
modify: call hexarg
        ex de,hl
        ld (dumpad),hl
        ex de,hl
        call skipsp
        or a
        jp z,mo1
        call store
        jp main
mo1:    ld hl,(dumpad)
        call phexhl
        call space
        ld a,(hl)
        call phex
        call space
        call getln
        ld hl,line
        call skipsp
        or a
        jp z,main
        call store
        jp mo1

; Stores the hexadecimal bytes of the line at HL from (dumpad) on.
store:  call hexarg
        ld a,d                  ; a byte is at most FFh
        or a
        jp nz,what
        push hl
        ld hl,(dumpad)
        ld (hl),e
        inc hl
        ld (dumpad),hl
        pop hl
        call skipsp
        or a
        jp nz,store
        ret

; G addr: calls addr; a program that returns finds the prompt again.
go:     call hexarg
        ex de,hl
jump:   ld de,warm
        push de
        jp (hl)

; L: name, load address and length of every program on the ROM disk.
list:   ld de,0
li1:    call header
        jp c,main
        ld hl,hdr
        ld b,8
li2:    ld a,(hl)
        call putc
        inc hl
        dec b
        jp nz,li2
        call space
        ld hl,(hdr+8)
        call phexhl
        call space
        ld hl,(hdrlen)
        call phexhl
        call newln
        call skip
        jp nc,li1
        jp main

; R name: finds the program on the ROM disk, copies it to its load address
; in RAM page 0 and calls it there, as G does.
run:    call skipsp
        or a
        jp z,what
        ld (argp),hl
        ld de,0
ru1:    call header
        jp c,nofile
        ld hl,(argp)
        ld bc,hdr
ru2:    ld a,(hl)               ; the typed name, blank-padded to eight
        cp '!'
        ld a,' '
        jp c,ru3
        ld a,(hl)
        inc hl
ru3:    push hl
        ld h,a
        ld a,(bc)
        cp h
        pop hl
        jp nz,ru4
        inc c
        ld a,c
        cp (hdr+8) and 0FFh
        jp nz,ru2
        ld a,(hl)               ; a longer typed name is another name
        cp '!'
        jp c,load
ru4:    call skip
        jp nc,ru1
nofile: call prints
        db "No such program",0Dh,0
        jp main

; Copies the record's data from the ROM disk at DE into RAM page 0, refusing
; any that would reach F000h, and runs it.
load:   ld hl,(hdrlen)
        ld b,h
        ld c,l
        ld hl,(hdr+8)
        push hl
        add hl,bc
        jp c,toobig
        ld a,h
        cp 0F0h
        jp nc,toobig
        xor a
        out (0F9h),a
        pop hl
        push hl
lo1:    ld a,b
        or c
        jp z,lo2
        call rdisk
        ld (hl),a
        inc hl
        dec bc
        jp lo1
lo2:    pop hl
        jp jump
toobig: call prints
        db "Too long",0Dh,0
        jp main

; Checks for a record at ROM-disk address DE and reads its header into hdr,
; leaving DE at its data. C when no signature is there: the end of the chain.
header: ld hl,sig
        ld b,16
he1:    call rdisk
        cp (hl)
        scf
        ret nz
        inc hl
        dec b
        jp nz,he1
        ld hl,hdr
        ld b,16
he2:    call rdisk
        ld (hl),a
        inc hl
        dec b
        jp nz,he2
        or a
        ret

; Moves DE from a record's data to the next record; C past the disk's end.
skip:   ld hl,(hdrlen)
        add hl,de
        ex de,hl
        ret

; A := the ROM-disk byte at DE; DE advances.
rdisk:  ld a,e
        out (0F5h),a
        ld a,d
        ld (diskC),a
        ld a,(diskA)
        inc de
        ret

sig:    db "Zavik-128 file",0Dh,0Ah

; Skips blanks at HL; A is the first other character.
skipsp: ld a,(hl)
        cp ' '
        ret nz
        inc hl
        jp skipsp

; DE := the hexadecimal number at HL, which moves past it; anything but a
; number ended by a blank or the line's end is an error.
hexarg: call skipsp
        ld de,0
        call hexdig
        jp c,what
ha1:    ex de,hl
        add hl,hl
        add hl,hl
        add hl,hl
        add hl,hl
        or l
        ld l,a
        ex de,hl
        inc hl
        call hexdig
        jp nc,ha1
        ld a,(hl)
        cp '!'
        ret c
        jp what

; A := the value of the hexadecimal digit at HL, NC; C if it is none.
hexdig: ld a,(hl)
        sub '0'
        cp 10
        ccf
        ret nc
        sub 'A'-'0'
        cp 6
        ccf
        ret c
        add a,10
        ret

phexhl: ld a,h
        call phex
        ld a,l
phex:   push af
        rrca
        rrca
        rrca
        rrca
        call pnib
        pop af
pnib:   and 0Fh
        add a,'0'
        cp '9'+1
        jp c,putc
        add a,'A'-'9'-1
        jp putc

cls:    ld hl,0C000h
cl1:    ld (hl),0
        inc hl
        ld a,h
        cp 0F0h
        jp nz,cl1
        ld h,0C0h
        ld (curpos),hl
        ret

space:  ld a,' '
        jp putc

; Prints the zero-terminated text that follows the CALL and returns after it.
prints: ex (sp),hl
ps1:    ld a,(hl)
        inc hl
        or a
        jp z,ps2
        call putc
        jp ps1
ps2:    ex (sp),hl
        ret

newln:  ld a,0Dh

; Prints A at the cursor: 20h-7Fh as glyphs, 0Dh starts a new line, 08h
; steps back and blanks. Keeps every register but A.
putc:   push hl
        push de
        ld hl,(curpos)
        cp 08h
        jp z,pc3
        cp 0Dh
        jp z,pc1
        call drawc
        inc h
        ld a,h
        cp 0C0h+COLS
        jp nz,pc2
pc1:    ld h,0C0h
        ld a,l
        add a,8
        ld l,a
        cp ROWEND
        call nc,scroll
pc2:    ld (curpos),hl
        pop de
        pop hl
        ret
pc3:    dec h
        ld (curpos),hl
        ld a,' '
        call drawc
        jp pc2

; Moves the window's text up one row and blanks the last; HL := that row.
scroll: ld hl,0C000h
sc1:    ld d,h
        ld a,l
        add a,8
        ld e,a
        cp ROWEND
        ld a,0
        jp nc,sc2
        ld a,(de)
sc2:    ld (hl),a
        inc l
        ld a,l
        cp ROWEND
        jp nz,sc1
        ld l,0
        inc h
        ld a,h
        cp 0C0h+COLS
        jp nz,sc1
        ld hl,0C000h+ROWEND-8
        ret

; Draws the glyph of A at the cursor cell; keeps every register.
drawc:  push hl
        push de
        push bc
        sub ' '
        ld l,a
        ld h,0
        add hl,hl
        add hl,hl
        add hl,hl
        ld de,font
        add hl,de
        ex de,hl
        ld hl,(curpos)
        ld b,8
dc1:    ld a,(de)
        ld (hl),a
        inc de
        inc l
        dec b
        jp nz,dc1
        pop bc
        pop de
        pop hl
        ret

; Reads a line into line with echo, a cursor and Backspace; letters are
; stored in capitals. Enter ends it.
getln:  ld hl,line
        ld b,0
gl1:    ld a,'_'
        call drawc
        call getkey
        ld c,a
        ld a,' '
        call drawc
        ld a,c
        cp 0Dh
        jp z,gl4
        cp 08h
        jp z,gl3
        cp ' '
        jp c,gl1
        ld a,(curpos+1)         ; the cursor keeps the row's last cell
        cp 0C0h+COLS-1
        jp nc,gl1
        ld a,c
        call putc
        ld a,c
        cp 'a'
        jp c,gl2
        cp 'z'+1
        jp nc,gl2
        sub 'a'-'A'
gl2:    ld (hl),a
        inc hl
        inc b
        jp gl1
gl3:    ld a,b
        or a
        jp z,gl1
        dec hl
        dec b
        ld a,08h
        call putc
        jp gl1
gl4:    ld (hl),0
        jp putc

; Waits until the key taken last is up or another one is down, then for a
; key with a character, which it returns in A (Shift through port C).
; Waiting for the change makes each press count once however fast the
; processor runs, also when the next key goes down before the last is up.
getkey: push hl
        push de
gk1:    call kscan
        jp c,gk2
        ld a,(lastk)
        cp e
        jp z,gk1
        jp gk3
gk2:    call kscan
        jp c,gk2
gk3:    ld a,e
        ld (lastk),a
        ld hl,keys
        cp 16                   ; the first two columns give the same with Shift
        jp c,gk4
        ld a,(kbdC)
        and 20h
        jp nz,gk4
        ld hl,shifted-16
gk4:    ld d,0
        add hl,de
        ld a,(hl)
        or a
        jp z,gk1
        pop de
        pop hl
        ret

; Selects the eight columns in turn; NC and E = column*8 + row for the key
; that is down, C when none is. Only one key is ever seen.
kscan:  push hl
        push bc
        ld hl,kbdA
        ld de,0FE00h
ks1:    ld (hl),d
        inc l
        ld b,(hl)
        dec l
        ld c,8
ks2:    ld a,b
        rrca
        ld b,a
        jp nc,ks3
        inc e
        dec c
        jp nz,ks2
        ld a,d
        rlca
        ld d,a
        jp c,ks1
        scf
ks3:    pop bc
        pop hl
        ret

; Characters by matrix cell, column*8 + row; 0 for keys without one.
keys:   db 0,0,1Bh,0,0,0,0,0            ; Home PgUp Esc F1-F5
        db 09h,0,0Dh,08h,0,0,0,0        ; Tab End Enter Backspace arrows
        db "01234567"
        db "89;=,-./"
        db "'abcdefg"
        db "hijklmno"
        db "pqrstuvw"
        db "xyz[\\]` "
shifted:                                ; from column 2 on
        db ")!@#$%^&"
        db "*(:+<_>?"
        db 22h,"ABCDEFG"
        db "HIJKLMNO"
        db "PQRSTUVW"
        db "XYZ{|}~ "

; The 96 glyphs for 20h-7Fh fill the last 768 bytes.
        ds 0FD00h-$,0FFh
font:
        include "font8.inc"
        end

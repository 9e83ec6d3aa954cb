#!/bin/bash
# Rewinding the real window on a virtual X server: a program at --speed 2
# draws the screen column by column, solid while no key of its column is
# down and in stripes while one is; Alt+Shift+F11 held takes the picture back,
# and once released the machine goes on from there, a key typed then drawing
# stripes where the solid columns had been. The session is recorded with
# --record, the rewind with it, and its headless replay (told the speed and
# the history, as the recording's opening comment says) must write the same
# screenshots byte for byte.
# Usage: xvfb_rewind_test.sh ZAVEMU FIRMWARE_DIR. Exits 77 (skipped) when
# Xvfb is not installed.
set -u

. "$(dirname "$(realpath "$0")")/xvfb_lib.sh" "$@"

# DRAW.ZAV, at 0100h: HL walks the screen from C000h, a line a byte and a
# column 200 lines long; before each byte a delay of 165 rounds (2 ms at
# 2 MHz), then column 4 of the keyboard is read: FFh (no key) stores FFh,
# anything else AAh.
#   0100 LXI H,C000h
#   0103 LXI D,165; DCX D; MOV A,D; ORA E; JNZ 0106h
#   010C MVI A,EFh; STA F400h; LDA F401h; CPI FFh; MVI A,FFh; JZ 011Dh; MVI A,AAh
#   011D MOV M,A; INR L; MOV A,L; CPI 200; JNZ 0103h
#   0125 MVI L,0; INR H; MOV A,H; CPI E8h; JNZ 0103h; MVI H,C0h; JMP 0103h
draw='21 00 C0 11 A5 00 1B 7A B3 C2 06 01 3E EF 32 00 F4 3A 01 F4 FE FF 3E FF CA 1D 01 3E AA
      77 2C 7D FE C8 C2 03 01 2E 00 24 7C FE E8 C2 03 01 26 C0 C3 03 01'
zav() {
  printf 'Zavik-128 file\r\nDRAW    \x00\x01\x33\x00\x00\x00\x00\x00'
  for byte in $draw; do printf "\\x$byte"; done
}

mkdir a b || fail "cannot make the run directories"
for dir in a b; do
  cp monitor2.rom rom_disk.rom "$dir/" && zav >"$dir/DRAW.ZAV" || fail "cannot fill $dir"
done
cd a || exit 1
timeout 120 "$emu" --speed 2 --history 30 --record session.txt --run DRAW.ZAV >../out.txt 2>../err.txt &
emu_pid=$!
find_window

# Lit pixels of the frame: a solid column is 1,600, a striped one half that.
drawn() { snapshot "$1" && [ "$(lit "$1")" -ge "$2" ]; }
eventually drawn ahead.png 12000 || fail "the program did not draw"
ahead=$(lit ahead.png)

xdotool keydown alt keydown shift keydown F11 || fail "xdotool Alt+Shift+F11"
sleep 2
xdotool keyup F11 keyup shift keyup alt || fail "xdotool Alt+Shift+F11 up"
eventually grep -q "^zavemu: went back" ../err.txt || fail "the rewind did not say how far it went back"
snapshot rewound.png
rewound=$(lit rewound.png)
[ "$rewound" -lt $((ahead - 3000)) ] || fail "the picture did not go back: $ahead lit pixels before, $rewound after"

# Stripes from here on while A is held: the run goes on from the past.
xdotool keydown a || fail "xdotool a"
sleep 1.2
xdotool keyup a || fail "xdotool a"
snapshot typed.png
convert typed.png -crop 8x200+0+0 +repage first-column.png
[ "$(lit first-column.png)" -eq 1600 ] || fail "the first column should still be solid"
stripes=$(convert typed.png -fx 'p==p[1,0]?0:1' -format '%[fx:round(mean*w*h)]' info:)
[ "$stripes" -gt 1000 ] || fail "no stripes were drawn after the rewind"

press F10
sleep 0.5
quit_from_console
grep -q "^rewind [0-9]" session.txt || fail "the recording has no rewind step"
grep -q "^# .*zavemu --headless --speed 2 --history 30 --script FILE" session.txt ||
  fail "the recording does not name the speed and the history its replay needs"

cd ../b || exit 1
timeout 120 "$emu" --headless --speed 2 --history 30 --script ../a/session.txt --run DRAW.ZAV >out.txt 2>replay-err.txt ||
  fail "the replay failed: $(cat replay-err.txt)"
shots=0
for shot in ../a/zavemu-*.png; do
  cmp -s "$shot" "$(basename "$shot")" || fail "the replay's $(basename "$shot") differs from the window's"
  shots=$((shots + 1))
done
[ "$shots" -ge 3 ] && [ "$(ls zavemu-*.png | wc -l)" -eq "$shots" ] || fail "the replay wrote other screenshots"
echo "rewind test passed: back $((ahead - rewound)) lit pixels, and the recording replayed to the same screens"

#!/bin/bash
# The real window on a virtual X server: boot, type on the host keyboard,
# look at what the window shows, open the console with F10, end with Esc.
# Usage: xvfb_test.sh ZAVEMU. Exits 77 (skipped) when Xvfb is not installed.
set -u

emu=$(realpath "$1")
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
for tool in xdotool import convert compare identify; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zav-xvfb.XXXXXX")
xvfb_pid=
emu_pid=
cleanup() {
  [ -n "$emu_pid" ] && kill "$emu_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/err.txt" ] && sed 's/^/zavemu: /' "$work/err.txt" >&2
  exit 1
}

# Any free display: the server writes the number it took.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
# Software rendering straight into the X framebuffer needs no GL driver.
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export LSAN_OPTIONS="suppressions=$(dirname "$(realpath "$0")")/xvfb_lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# A monitor ROM that stripes the screen, waits for any key with all columns
# selected, and then stripes it differently.
rom() { printf "$(printf '\\x%s' "$@")"; }
{
  rom 31 00 F1  AF  32 00 F9  32 00 FA  32 00 F8     # LXI SP; page 0, screen 0, mode 0
  rom 06 AA  CD 30 F8                                # MVI B,AAh; CALL fill
  rom AF  32 00 F4  3A 01 F4  3C  CA 12 F8           # until port B reads other than FFh
  rom 06 0F  CD 30 F8  C3 22 F8                      # MVI B,0Fh; CALL fill; stay
  head -c 11 /dev/zero
  rom 21 00 C0  70  23  7C  FE E8  C2 33 F8  C9      # fill: C000h-E7FFh with B
} >"$work/monitor2.rom"
head -c 65536 /dev/zero >"$work/rom_disk.rom"

cd "$work" || exit 1
timeout 60 "$emu" --scale 1 >out.txt 2>err.txt &
emu_pid=$!

wid=$(timeout 15 xdotool search --sync --onlyvisible --name '^Zavik-128$' | head -n 1)
[ -n "$wid" ] || fail "no window appeared"
xdotool windowfocus --sync "$wid" || fail "cannot focus the window"

shot() { import -window "$wid" "$1" || fail "cannot capture the window"; }
# Each key held as long as a person would, so that the polling program sees it.
press() {
  for key in "$@"; do
    xdotool keydown "$key" && sleep 0.06 && xdotool keyup "$key" && sleep 0.06 || fail "xdotool $key"
  done
}
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
count_colour() {
  convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info:
}
latest_png() { ls -t zavemu-*.png 2>/dev/null | head -n 1; }

sleep 3  # the 1.5 s banner, then the program draws
shot booted.png
[ "$(identify -format '%wx%h' booted.png)" = 640x480 ] || fail "scale 1 should give a 640x480 window"
lit=$(count_colour booted.png '#AAAAAA')
[ "$lit" -gt 50000 ] || fail "the booted screen shows $lit light-grey pixels, expected the program's stripes"

press d
sleep 1
shot typed.png
changed=$(differing booted.png typed.png)
[ "$changed" -gt 10000 ] || fail "typing changed only $changed pixels of the window"

press F10
sleep 1
shot console.png
press F12
sleep 0.5
menu=$(latest_png)
[ -n "$menu" ] || fail "F12 wrote no screenshot"
[ "$(identify -format '%wx%h' "$menu")" = 640x400 ] || fail "F10 did not switch to the 80x25 text screen"
grep -q "screenshot saved as $menu" err.txt || fail "F12 did not tell where the screenshot went"
black=$(convert console.png -fill white +opaque black -format '%[fx:round((1-mean)*100)]' info:)
text=$(count_colour console.png '#AAAAAA')
[ "$black" -ge 85 ] && [ "$text" -gt 2000 ] ||
  fail "the console should be light grey on black: $black% black, $text light-grey pixels"

press Escape
wait "$emu_pid"
status=$?
emu_pid=
[ "$status" -eq 0 ] || fail "Esc in the console should end with status 0, not $status"
echo "window test passed"

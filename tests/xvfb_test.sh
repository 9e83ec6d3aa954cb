#!/bin/bash
# The real window on a virtual X server: boot, type on the host keyboard,
# look at what the window shows, open the console with F10, end with Esc.
# Usage: xvfb_test.sh ZAVEMU FIRMWARE_DIR (where monitor2.rom and rom_disk.rom
# are). Exits 77 (skipped) when Xvfb is not installed.
set -u

command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
emu=$(realpath "$1")
firmware=$2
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
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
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

for image in monitor2.rom rom_disk.rom; do
  cp "$firmware/$image" "$work/" || fail "no $image in $firmware"
done

cd "$work" || exit 1
timeout 60 "$emu" >out.txt 2>err.txt &
emu_pid=$!

wid=$(timeout 15 xdotool search --sync --onlyvisible --name '^Zavik-128$' | head -n 1)
[ -n "$wid" ] || fail "no window appeared"
xdotool windowfocus --sync "$wid" || fail "cannot focus the window"

capture() { import -window "$wid" "$1" || fail "cannot capture the window"; }
# Each key held as long as a person would, so that the polling monitor sees it.
press() {
  for key in "$@"; do
    xdotool keydown "$key" && sleep 0.06 && xdotool keyup "$key" && sleep 0.06 || fail "xdotool $key"
  done
}
shifted() { xdotool keydown Shift_L && press "$@" && xdotool keyup Shift_L || fail "xdotool Shift_L"; }
# F12: the display as the machine holds it, exactly, in a file of its own.
snapshot() {
  local before
  before=$(ls zavemu-*.png 2>/dev/null | wc -l)
  press F12
  for _ in $(seq 50); do
    [ "$(ls zavemu-*.png 2>/dev/null | wc -l)" -gt "$before" ] && break
    sleep 0.1
  done
  [ "$(ls zavemu-*.png 2>/dev/null | wc -l)" -gt "$before" ] || fail "F12 wrote no screenshot"
  mv "$(ls -t zavemu-*.png | head -n 1)" "$1"
}
size() { identify -format '%wx%h' "$1"; }
lit() { convert "$1" -fill white +opaque black -format '%[fx:round(mean*w*h)]' info:; }
count() { convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info:; }
# The machine may run slowly in a loaded or sanitized build: a check gets twenty seconds.
eventually() {
  for _ in $(seq 40); do
    "$@" && return 0
    sleep 0.5
  done
  return 1
}
# The window, shrunk to the display's own size, must show the same picture.
shows() {
  local rmse
  rmse=$(convert "$1" -filter box -resize "$(size "$2")!" png:- | compare -metric RMSE - "$2" null: 2>&1 |
    sed 's/.*(\(.*\))/\1/')
  awk -v e="$rmse" 'BEGIN { exit !(e < 0.08) }' || fail "the window ($1) does not show $2: RMSE $rmse"
}

# The white banner gives way to the monitor's light-grey banner and prompt.
prompted() {
  snapshot booted-frame.png
  [ "$(size booted-frame.png)" = 320x200 ] && [ "$(count booted-frame.png '#FFFFFF')" = 0 ] &&
    [ "$(count booted-frame.png '#AAAAAA')" -gt 500 ]
}
eventually prompted || fail "the monitor's banner and prompt did not appear on the 320x200 frame"
capture booted.png
# The largest whole multiple of 640x480 that fits the 1280x1024 screen.
[ "$(size booted.png)" = 1280x960 ] || fail "the window should open at 1280x960, not $(size booted.png)"
shows booted.png booted-frame.png

# "D F800" dumps the ROM: its first row starts with the same four glyphs as the typed address.
shifted d
press space
shifted f
press 8 0 0 Return
dumped() {
  snapshot dumped-frame.png
  convert dumped-frame.png -crop 32x8+32+16 +repage typed-address.png
  convert dumped-frame.png -crop 32x8+0+24 +repage dumped-address.png
  [ "$(lit dumped-address.png)" -gt 20 ] &&
    [ "$(compare -metric AE typed-address.png dumped-address.png null: 2>&1)" = 0 ]
}
eventually dumped || fail "the typed D F800 and a dump row starting F800 did not appear"
capture dumped.png
shows dumped.png dumped-frame.png

press F10
in_console() {
  snapshot console-text.png
  [ "$(size console-text.png)" = 640x400 ]
}
eventually in_console || fail "F10 did not switch to the 80x25 text screen"
grep -q "screenshot saved as $(pwd -P)/zavemu-" err.txt || fail "F12 did not tell where the screenshot went"
capture console.png
shows console.png console-text.png

# Wider than 4:3, the picture keeps its shape in the middle with black bars beside it.
xdotool windowsize "$wid" 900 480 || fail "cannot resize the window"
resized() {
  capture wide.png
  [ "$(size wide.png)" = 900x480 ]
}
eventually resized || fail "the window did not take the new size: $(size wide.png)"
sleep 0.5
capture wide.png
convert wide.png -crop 640x480+130+0 +repage wide-picture.png
shows wide-picture.png console-text.png
for bar in 130x480+0+0 130x480+770+0; do
  convert wide.png -crop "$bar" +repage bar.png
  [ "$(lit bar.png)" = 0 ] || fail "the bar $bar beside the picture is not black"
done

press Escape
wait "$emu_pid"
status=$?
emu_pid=
[ "$status" -eq 0 ] || fail "Esc in the console should end with status 0, not $status"
echo "window test passed"

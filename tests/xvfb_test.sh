#!/bin/bash
# The real window on a virtual X server: boot, type on the host keyboard,
# look at what the window shows, open the console with F10, load a program
# with F5 and run it, end with Esc. The session is recorded with --record
# and replayed headless in a copy of its directory, which must write the
# same screenshots byte for byte.
# Usage: xvfb_test.sh ZAVEMU FIRMWARE_DIR (where monitor2.rom, rom_disk.rom
# and the .ZAV samples are). Exits 77 (skipped) when Xvfb is not installed.
set -u

. "$(dirname "$(realpath "$0")")/xvfb_lib.sh" "$@"

# Two directories side by side with the same files, so that the file picker
# lists the same entries in both; the streams go where fail() looks.
mkdir a b || fail "cannot make the run directories"
for file in monitor2.rom rom_disk.rom COLOURS.ZAV KEYTEST.ZAV SPEAKER.ZAV; do
  cp "$firmware/$file" a/ && cp "$firmware/$file" b/ || fail "no $file in $firmware"
done
cd a || exit 1
timeout 120 "$emu" --record session.txt >../out.txt 2>../err.txt &
emu_pid=$!
find_window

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
grep -q "screenshot saved as $(pwd -P)/zavemu-" ../err.txt || fail "F12 did not tell where the screenshot went"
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

xdotool windowsize "$wid" 1280 960 || fail "cannot resize the window"
restored() {
  capture back.png
  [ "$(size back.png)" = 1280x960 ]
}
eventually restored || fail "the window did not take its size back: $(size back.png)"

# F5 loads the keyboard demo (the entry after COLOURS.ZAV), any key closes
# the loader, and the monitor's G runs it.
press F5
sleep 0.5
press Down Return
sleep 0.5
press space
sleep 0.5
press g space 1 0 0 Return
demo() {
  snapshot demo-frame.png
  [ "$(size demo-frame.png)" = 320x200 ] && [ "$(count demo-frame.png '#AAAAAA')" -gt 1500 ]
}
eventually demo || fail "the keyboard demo did not start"
# W held down shows in the demo's matrix.
xdotool keydown w || fail "xdotool w"
sleep 0.5
snapshot final-frame.png
capture final.png
xdotool keyup w || fail "xdotool w"
shows final.png final-frame.png
press F10
sleep 0.5
quit_from_console

for step in "press F10" "press F5" "press Down" "press w" "release w" "shot zavemu-"; do
  grep -q "^$step" session.txt || fail "the recording has no \"$step\" step"
done
cd ../b || exit 1
cp ../a/session.txt . || fail "no recording"
timeout 120 "$emu" --headless --script session.txt >out.txt 2>replay-err.txt ||
  fail "the replay failed: $(cat replay-err.txt)"
shots=0
for shot in ../a/zavemu-*.png; do
  name=$(basename "$shot")
  cmp -s "$shot" "$name" || fail "the replay's $name differs from the window's"
  shots=$((shots + 1))
done
[ "$shots" -ge 5 ] && [ "$(ls zavemu-*.png | wc -l)" -eq "$shots" ] || fail "the replay wrote other screenshots"
shows ../a/final.png "$(grep '^shot ' session.txt | tail -n 1 | cut -d' ' -f2)"

# Kept time: at --speed 2 the title shows the measured clock, keys typed on
# the host reach the prompt, Ctrl+F11 warps to full speed and back, and the
# run ends as cleanly.
# The session is recorded too, and its replay in kept time must write the
# same screenshots.
cd .. && mkdir c d || fail "cannot make the kept-time run directories"
for file in monitor2.rom rom_disk.rom; do cp "$firmware/$file" c/ && cp "$firmware/$file" d/ || fail "no $file"; done
cd c || exit 1
timeout 60 "$emu" --speed 2 --record kept.txt >../out.txt 2>../err.txt &
emu_pid=$!
# Until the first host key the title ends in the newcomer's hint.
wid=$(timeout 15 xdotool search --sync --onlyvisible --name '^Zavik-128 - [0-9.]+ MHz( - F10: console|$)' | head -n 1)
[ -n "$wid" ] || fail "no window titled with the clock appeared at --speed 2"
xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
eventually prompted || fail "the monitor's prompt did not appear at --speed 2"
shifted d
press space
shifted f
press 8 0 0 Return
eventually dumped || fail "the typed D F800 and its dump did not appear at --speed 2"
titled() { [[ "$(xdotool getwindowname "$wid")" =~ $1 ]]; }
eventually titled '^Zavik-128 - (1\.9[5-9]|2\.0[0-5]) MHz( - F10: console|$)' ||
  fail "the title should show about 2 MHz, not \"$(xdotool getwindowname "$wid")\""
xdotool keydown Control_L && press F11 && xdotool keyup Control_L || fail "xdotool Ctrl+F11"
eventually titled '^Zavik-128 - full speed, [0-9.]+×$' ||
  fail "Ctrl+F11 should warp to full speed, the title shows \"$(xdotool getwindowname "$wid")\""
xdotool keydown Control_L && press F11 && xdotool keyup Control_L || fail "xdotool Ctrl+F11"
eventually titled 'MHz$' || fail "Ctrl+F11 again should go back to 2 MHz"
press F10
eventually in_console || fail "F10 did not open the console at --speed 2"
quit_from_console "a kept-time run"
grep -q "^# .*zavemu --headless --speed 2 --script FILE" kept.txt || fail "the recording does not name the speed"
cd ../d || exit 1
timeout 120 "$emu" --headless --speed 2 --script ../c/kept.txt >out.txt 2>replay-err.txt ||
  fail "the kept-time replay failed: $(cat replay-err.txt)"
for shot in ../c/zavemu-*.png; do
  cmp -s "$shot" "$(basename "$shot")" || fail "the kept-time replay's $(basename "$shot") differs from the window's"
done
[ "$(ls zavemu-*.png | wc -l)" -eq "$(ls ../c/zavemu-*.png | wc -l)" ] || fail "the kept-time replay wrote other screenshots"
echo "window test passed, and its recordings replayed to the same screens"

#!/bin/bash
# The desktop's host keys in the real window on a virtual X server, as a
# user tries them: the hint in the title, save to slot 3, type over it,
# restore slot 3; paste a line into the monitor; reset a running demo; the
# 4:3 screenshot; mute; end with Esc, and go on with --resume; end again by
# closing, and find the machine saved.
# Usage: xvfb_desktop_test.sh ZAVEMU FIRMWARE_DIR. Exits 77 (skipped) when
# Xvfb is not installed. With ZAV_XVFB_KEEP=DIR the window's pictures are
# kept there to look at.
set -u

. "$(dirname "$(realpath "$0")")/xvfb_lib.sh" "$@"
command -v xclip >/dev/null || fail "xclip is not installed"
cp "$firmware/COLOURS.ZAV" . || fail "no COLOURS.ZAV in $firmware"

keep() {
  capture "$1"
  [ -n "${ZAV_XVFB_KEEP:-}" ] && mkdir -p "$ZAV_XVFB_KEEP" && cp "$1" "$ZAV_XVFB_KEEP/"
  return 0
}
title() { xdotool getwindowname "$wid"; }
matches() { [[ "$1" =~ $2 ]]; }
titled() { matches "$(title)" "$1"; }
held() {  # MODIFIER KEY DIGIT: the digit pressed while the key is held
  xdotool keydown "$1" && xdotool keydown "$2" && sleep 0.3 || fail "xdotool $1+$2"
  keep "held-$2.png"
  picking=$(title)
  press "$3"
  xdotool keyup "$2" && xdotool keyup "$1" && sleep 0.3 || fail "xdotool $1+$2"
}
# The glyphs at two places of the machine's frame are the same: WIDTHxHEIGHT+X+Y twice.
same_glyphs() {
  snapshot glyphs-frame.png
  convert glyphs-frame.png -crop "$1" +repage glyphs-a.png
  convert glyphs-frame.png -crop "$2" +repage glyphs-b.png
  [ "$(lit glyphs-a.png)" -gt 20 ] && [ "$(compare -metric AE glyphs-a.png glyphs-b.png null: 2>&1)" = 0 ]
}

timeout 120 "$emu" >../out.txt 2>../err.txt &
emu_pid=$!
find_window
titled ' - F10: console, F11: full screen, F12: screenshot, Shift\+F11/F12: save/restore' ||
  fail "the title should hint at the keys before the first host key: \"$(title)\""
booted() {
  snapshot booted-frame.png
  [ "$(count booted-frame.png '#AAAAAA')" -gt 500 ]
}
eventually booted || fail "the monitor did not start"
titled 'F10: console' && fail "the hint stays after the first host key: \"$(title)\""

# Slot 3 holds M 100 41 42 43; after typing 58 59 35 over it, restoring
# slot 3 brings 41 42 43 back. The monitor's screen starts with two lines
# and the prompt; each command line is a row of 8 pixels, a dump 16 more,
# and a dump row shows the bytes from its sixth cell, a typed M line from its
# ninth.
shifted m
press space 1 0 0 space 4 1 space 4 2 space 4 3 Return
sleep 0.5
held Shift_L F11 3
matches "$picking" '1-9 saves to a slot \(all empty\); let go: save zavemu\.state' ||
  fail "holding Shift+F11 should list the slots: \"$picking\""
slots=$(ls -d "$XDG_STATE_HOME"/zavemu/*/ 2>/dev/null | head -n 1)
[ -s "$slots/slot3.state" ] && [ "$(size "$slots/slot3.png")" = 160x120 ] || fail "no slot 3 with its picture in $slots"
[ -e zavemu.state ] && fail "a picked slot should leave zavemu.state alone"
shifted m
press space 1 0 0 space 5 8 space 5 9 space 3 5 Return
shifted d
press space 1 0 0 Return
eventually same_glyphs 64x8+64+24 64x8+40+40 || { keep typed-over.png; cp glyphs-frame.png "${ZAV_XVFB_KEEP:-.}/glyphs.png"; fail "the dump should show the 58 59 35 typed over slot 3's bytes"; }
keep typed-over.png
held Shift_L F12 3
matches "$picking" '0-9 restores a slot \(3 today [0-9:]+\)' || fail "holding Shift+F12 should list slot 3: \"$picking\""
titled 'machine state restored from slot 3' || fail "the title should say slot 3 was restored: \"$(title)\""
shifted d
press space 1 0 0 Return
eventually same_glyphs 64x8+64+16 64x8+40+32 || fail "after the restore the dump should show slot 3's 41 42 43"
keep restored.png

# Paste: a line typed into the monitor as if by hand.
printf 'M 200 50 41 53 54 45\nD 200\n' | xclip -selection clipboard -i 2>/dev/null || fail "xclip"
xdotool keydown Alt_L && press F12 && xdotool keyup Alt_L || fail "xdotool Alt+F12"
titled 'pasting 27 characters \(Esc cuts it off\)' || fail "the title should say what is pasted: \"$(title)\""
# The two lines scroll the screen up by two rows: the dump of 200h shows
# the five bytes of the pasted M line.
eventually same_glyphs 112x8+64+48 112x8+40+64 || fail "the pasted line did not reach the monitor as it was"
keep pasted.png

# Reset from a running demo: the colour bars give way to the monitor's start.
shifted r
press space
shifted c o l o u r s
press Return
coloured() {
  snapshot colours-frame.png
  [ "$(count colours-frame.png '#FF55FF')" -gt 1000 ]
}
eventually coloured || fail "the colour demo did not start"
keep colours.png
xdotool keydown Control_L keydown Shift_L && press F11 && xdotool keyup Shift_L keyup Control_L ||
  fail "xdotool Ctrl+Shift+F11"
titled 'reset: the machine starts again at F800h' || fail "the title should say the machine was reset: \"$(title)\""
reset_done() {
  snapshot reset-frame.png
  [ "$(count reset-frame.png '#FF55FF')" = 0 ] && [ "$(count reset-frame.png '#AAAAAA')" -gt 500 ]
}
eventually reset_done || fail "the reset did not bring the monitor back"
keep reset.png

# The window's own 4:3 picture, at its whole scale.
xdotool keydown Control_L keydown Shift_L && press F12 && xdotool keyup Shift_L keyup Control_L ||
  fail "xdotool Ctrl+Shift+F12"
sleep 0.5
wide=$(ls zavemu-*-4x3.png 2>/dev/null | head -n 1)
[ -n "$wide" ] && [ "$(size "$wide")" = 1280x960 ] || fail "Ctrl+Shift+F12 should write a 1280x960 picture"
shows "$wide" reset-frame.png
[ -n "${ZAV_XVFB_KEEP:-}" ] && cp "$wide" "$ZAV_XVFB_KEEP/aspect.png"

xdotool keydown Alt_L && press F11 && xdotool keyup Alt_L || fail "xdotool Alt+F11"
titled 'sound off' || fail "Alt+F11 should say the sound is off: \"$(title)\""

# End with Esc; --resume goes on from there and says from when.
snapshot before-quit.png
press F10
sleep 0.5
quit_from_console
[ -s "$slots/auto.state" ] || fail "Esc did not save the machine for --resume"
grep -q "zavemu --resume goes on from it" ../err.txt || fail "the end should say how to go on"

timeout 120 "$emu" --resume >../out.txt 2>../err.txt &
emu_pid=$!
find_window
eventually titled 'going on from the session saved today' || fail "the title should say where it goes on from: \"$(title)\""
keep resumed.png
resumed() {
  snapshot resumed-frame.png
  cmp -s resumed-frame.png before-quit.png
}
eventually resumed || fail "--resume should show the screen the session ended on"
grep -q "going on from the session saved today" ../err.txt || fail "--resume should say from when"

# Closing the window saves too.
before=$(stat -c %Y "$slots/auto.state")
sleep 1.1
kill -TERM "$emu_pid"
wait "$emu_pid"
emu_pid=
[ "$(stat -c %Y "$slots/auto.state")" -gt "$before" ] || fail "closing did not save the machine"
[ -s "$slots/auto-previous.state" ] || fail "the save before it should be kept"
echo "slots, paste, reset, the 4:3 picture, mute, Esc and --resume all worked in the window"

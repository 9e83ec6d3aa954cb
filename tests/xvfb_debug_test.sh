#!/bin/bash
# The debugger with the real window on a virtual X server: the machine waits
# at the prompt while the window goes on answering, c runs it, and Ctrl+F12
# in the window and Ctrl+C on the terminal each stop it into the prompt.
# Usage: xvfb_debug_test.sh ZAVEMU FIRMWARE_DIR. Exits 77 (skipped) when
# Xvfb is not installed.
set -u

. "$(dirname "$(realpath "$0")")/xvfb_lib.sh" "$@"

# The prompt's input is a pipe that this script keeps open and writes to.
mkfifo commands
exec 4<>commands
# In the foreground mode timeout hands a SIGINT to zavemu once; otherwise it
# sends it to its whole process group as well, and zavemu would take the
# second as the impatient Ctrl+C that ends it.
timeout --foreground 60 "$emu" --debug <commands >out.txt 2>err.txt &
emu_pid=$!
find_window

say() { printf '%s\n' "$1" >&4; }
prompts() { grep -o 'zav> ' out.txt | wc -l; }
at_least_prompts() { [ "$(prompts)" -ge "$1" ]; }
# Waits until the output holds the given number of prompts.
prompted_times() { eventually at_least_prompts "$1"; }

prompted_times 1 || fail "no debugger prompt: $(cat out.txt)"
grep -q "stopped before the first instruction" out.txt || fail "the first stop is not reported: $(cat out.txt)"

# Stopped before the first instruction, the frame keeps the start-up banner
# (white) and the monitor has drawn nothing (light grey); F12 still works, so
# the window takes its events while the prompt waits.
banner() {
  snapshot waiting.png
  [ "$(size waiting.png)" = 320x200 ] && [ "$(count waiting.png '#FFFFFF')" -gt 100 ] &&
    [ "$(count waiting.png '#AAAAAA')" = 0 ]
}
eventually banner || fail "while the prompt waits the window should show the banner and nothing of the monitor"
sleep 1
banner || fail "the machine ran while the prompt waited"
capture waiting-window.png
shows waiting-window.png waiting.png

say c
booted() {
  snapshot running.png
  [ "$(count running.png '#FFFFFF')" = 0 ] && [ "$(count running.png '#AAAAAA')" -gt 500 ]
}
eventually booted || fail "c did not run the machine into the monitor"

# The title's notice lasts a few seconds: it is looked at first.
xdotool key --window "$wid" ctrl+F12 || fail "xdotool ctrl+F12"
titled() { xdotool getwindowname "$wid" | grep -q 'debugger'; }
eventually titled ||
  fail "the title does not say where the prompt is: $(xdotool getwindowname "$wid")"
prompted_times 2 || fail "Ctrl+F12 did not stop into the prompt: $(cat out.txt)"
[ "$(grep -c 'stopped by the user after' out.txt)" = 1 ] || fail "the stop by Ctrl+F12 is not reported: $(cat out.txt)"

# The monitor's prompt blinks no cursor of its own: stopped, the frame stays as it is.
snapshot stopped-1.png
sleep 0.5
snapshot stopped-2.png
[ "$(compare -metric AE stopped-1.png stopped-2.png null: 2>&1)" = 0 ] || fail "the frame changed while stopped"

# Ctrl+C only once the prompt has taken the c: at the prompt it would only
# start a fresh prompt.
say c
taken_twice() { [ "$(grep -c '^zav> c$' out.txt)" = 2 ]; }
eventually taken_twice || fail "the second c was not taken: $(cat out.txt)"
sleep 0.5
kill -INT "$emu_pid" || fail "cannot interrupt zavemu"
prompted_times 3 || fail "Ctrl+C did not stop into the prompt: $(cat out.txt)"
[ "$(grep -c 'stopped by the user after' out.txt)" = 2 ] || fail "the stop by Ctrl+C is not reported: $(cat out.txt)"

# The window's state keys work while the prompt waits, and what they did
# is said at the prompt too, with the registers as they now stand.
xdotool key --window "$wid" shift+F11 || fail "xdotool shift+F11"
eventually test -s zavemu.state || fail "Shift+F11 at the prompt saved nothing"
xdotool key --window "$wid" shift+F12 || fail "xdotool shift+F12"
told() { grep -q '^machine state restored from zavemu.state$' out.txt; }
eventually told || fail "the prompt does not say that Shift+F12 restored the machine: $(cat out.txt)"
prompted_times 5 || fail "no prompt again after the restore: $(cat out.txt)"

say r
eventually grep -q '^zav> r$' out.txt || fail "r was not taken: $(cat out.txt)"
say q
wait "$emu_pid"
status=$?
emu_pid=
[ "$status" -eq 0 ] || fail "q should end with status 0, not $status: $(cat out.txt)"
echo "debugger window test passed"

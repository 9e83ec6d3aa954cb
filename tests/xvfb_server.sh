# A virtual X server on a free display for a script that sources this:
# a scratch directory in $work, removed on the way out with the server and
# with the emulator whose process id the script keeps in emu_pid.
# Usage: . xvfb_server.sh NAME; then $work, $xvfb_pid and DISPLAY are set.
work=$(mktemp -d "${TMPDIR:-/tmp}/zav-$1.XXXXXX")
xvfb_pid=
emu_pid=
cleanup() {
  [ -n "$emu_pid" ] && kill "$emu_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Any free display: the server writes the number it took.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

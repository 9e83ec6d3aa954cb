# The window tests' common part, sourced by each: a virtual X server on a
# free display, the firmware in a scratch directory that becomes current,
# and the helpers that press keys, take screenshots and compare pictures.
# The test then starts zavemu in the background, keeps its process id in
# emu_pid (ended on the way out) and calls find_window.
# Usage (in a test): . xvfb_lib.sh ZAVEMU FIRMWARE_DIR; exits 77 (skipped)
# when Xvfb is not installed.
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
emu=$(realpath "$1")
firmware=$2
lib_dir=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
for tool in xdotool import convert compare identify; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

. "$lib_dir/xvfb_server.sh" xvfb

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/err.txt" ] && sed 's/^/zavemu: /' "$work/err.txt" >&2
  exit 1
}

# Software rendering straight into the X framebuffer needs no GL driver.
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
# The emulator's settings and save slots, which live in the user's home, in the scratch directory.
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
export LSAN_OPTIONS="suppressions=$lib_dir/xvfb_lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

for image in monitor2.rom rom_disk.rom; do
  cp "$firmware/$image" "$work/" || fail "no $image in $firmware"
done

cd "$work" || exit 1

# The window of the zavemu started in the background, focused.
find_window() {
  wid=$(timeout 15 xdotool search --sync --onlyvisible --name '^Zavik-128' | head -n 1)
  [ -n "$wid" ] || fail "no window appeared"
  xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
}

capture() { import -window "$wid" "$1" || fail "cannot capture the window"; }
# Each key held as long as a person would, so that the polling monitor sees it.
press() {
  for key in "$@"; do
    xdotool keydown "$key" && sleep 0.06 && xdotool keyup "$key" && sleep 0.06 || fail "xdotool $key"
  done
}
shifted() { xdotool keydown Shift_L && press "$@" && xdotool keyup Shift_L || fail "xdotool Shift_L"; }
# F12: the display as the machine holds it, exactly, in a file of its own;
# the screenshot itself stays too, for a replay to compare with.
snapshot() {
  local before
  before=$(ls zavemu-*.png 2>/dev/null | wc -l)
  press F12
  for _ in $(seq 50); do
    [ "$(ls zavemu-*.png 2>/dev/null | wc -l)" -gt "$before" ] && break
    sleep 0.1
  done
  [ "$(ls zavemu-*.png 2>/dev/null | wc -l)" -gt "$before" ] || fail "F12 wrote no screenshot"
  cp "$(ls -t zavemu-*.png | head -n 1)" "$1"
}
# Esc in the console ends zavemu; it must end with status 0.
quit_from_console() {
  local status
  press Escape
  wait "$emu_pid"
  status=$?
  emu_pid=
  [ "$status" -eq 0 ] || fail "Esc in the console should end ${1:-the run} with status 0, not $status"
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


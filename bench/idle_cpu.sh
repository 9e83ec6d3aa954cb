#!/bin/bash
# How much of a core the window takes while the monitor waits at its
# prompt: the process's user and system time over SECONDS, under a virtual
# X server, started SETTLE seconds after the emulator so the boot is left out.
# Usage: idle_cpu.sh ZAVEMU FIRMWARE_DIR SECONDS [zavemu options...]
set -eu
emu=$(realpath "$1")
firmware=$(realpath "$2")
seconds=$3
shift 3
settle=4

work=$(mktemp -d "${TMPDIR:-/tmp}/zav-idle.XXXXXX")
xvfb_pid=
emu_pid=
cleanup() {
  [ -n "$emu_pid" ] && kill "$emu_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"
export SDL_RENDER_DRIVER=software

cd "$firmware"
"$emu" "$@" >/dev/null 2>"$work/err.txt" &
emu_pid=$!
sleep "$settle"
ticks() { awk '{ print $14 + $15 }' "/proc/$emu_pid/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "%.1f %% of a core over %d s\n", 100 * t / hz / s, s }'

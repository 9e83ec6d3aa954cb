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

. "$(dirname "$(realpath "$0")")/../tests/xvfb_server.sh" idle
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

#!/bin/bash
# The "emulator" target, which the README's run command builds, makes the
# emulator and the firmware it boots and none of the tests or benchmarks.
# Checked on the commands of a fresh build tree, so nothing is compiled.
# Usage: emulator_target_test.sh SOURCE_DIR. Exits 77 (skipped) without Ninja.
set -u
source_dir=$1
command -v ninja >/dev/null || { echo "Ninja is not installed: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zav-target.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake -S "$source_dir" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1 ||
  fail "configure: $(cat "$work/configure.log")"
ninja -C "$work" -t commands emulator >"$work/commands.txt" 2>&1 ||
  fail "no emulator target: $(tail -n 3 "$work/commands.txt")"
for wanted in zavemu.dir/frontend/main.cpp.o monitor2.rom rom_disk.rom KEYTEST.ZAV; do
  grep -q "$wanted" "$work/commands.txt" || fail "the emulator target does not make $wanted"
done
for unwanted in zavtests zavtests_trace zavbench zavcpm; do
  if grep -q "$unwanted.dir" "$work/commands.txt"; then fail "the emulator target builds $unwanted"; fi
done
echo "the emulator target makes only the emulator and its firmware"

#!/bin/sh
# Runs every fuzz target of a ZAV_FUZZ build for a bounded time, starting
# from its seed corpus; new inputs go to a scratch directory, so the seeds
# in the repository stay as they are. A crash, a sanitizer report, a failed
# check or a timeout fails the run and leaves the input in the scratch
# directory, named in the output.
# Usage: run.sh BUILD_DIR [SECONDS_PER_TARGET]
set -eu
build=$1
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zav-fuzz.XXXXXX")
status=0
for name in cpu loader script state debugger cmdline expr zavpack zavdisk; do
  target="$build/tests/fuzz/${name}_fuzz"
  mkdir -p "$scratch/$name"
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 \
       -print_final_stats=1 -artifact_prefix="$scratch/$name/" "$scratch/$name" "$here/corpus/$name" \
       >"$scratch/$name.log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$name.log")
    echo "fuzz $name: ${seconds} s, ${runs:-?} runs, no findings"
  else
    echo "fuzz $name: FINDING (log and input in $scratch)"
    tail -n 40 "$scratch/$name.log"
    status=1
  fi
done
[ "$status" -eq 0 ] && rm -rf "$scratch"
exit "$status"

# The installed-tree tests' common part, sourced by each: a scratch
# directory, and runs of a zavemu with the default images it finds itself,
# each in an empty directory of its own, whose screenshots are compared
# with those of the build tree's zavemu.
# Usage (in a test): . installed_lib.sh BUILD_DIR
build=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/zav-installed.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Boots, runs the colour demo from the ROM disk, then starts a sample
# program file as dropping it on the window does and holds a key down.
# Writes NAME/colours.png and NAME/keytest.png.
# Usage: shots NAME ZAVEMU SAMPLES_DIR
shots() {
  local name=$1 emu=$2 samples=$3 shot
  mkdir -p "$work/$name/colours" "$work/$name/keytest"
  printf 'wait 2000\ntype r colours\\n\nwait 500\nshot ../colours.png\n' >"$work/$name/colours.txt"
  printf 'wait 2000\ndrop %s\nwait 300\npress a\nwait 200\nshot ../keytest.png\n' "$samples/KEYTEST.ZAV" \
    >"$work/$name/keytest.txt"
  for shot in colours keytest; do
    (cd "$work/$name/$shot" && "$emu" --headless --script "../$shot.txt") >"$work/$name/err.txt" 2>&1 ||
      fail "$name: the $shot run failed: $(cat "$work/$name/err.txt")"
    [ -s "$work/$name/$shot.png" ] || fail "$name: the $shot run wrote no screenshot"
  done
}

# The screenshots of NAME are those of the build tree's zavemu.
# Usage: same_shots NAME
same_shots() {
  local shot
  [ -d "$work/build" ] || shots build "$build/zavemu" "$build"
  for shot in colours keytest; do
    cmp -s "$work/build/$shot.png" "$work/$1/$shot.png" ||
      fail "$1: $shot.png differs from the build tree's"
  done
}

#!/bin/bash
# The core in Debian's RetroArch under a virtual X server, held against the
# headless zavemu. RetroArch loads the core and its content, runs a number
# of frames and writes the last one, as the core gave it, to a PNG
# (--max-frames-ss); its save states go through its own state files; F10 and
# the console's keys come from xdotool, a screenshot in between from its
# network commands. The core keeps time, so frame f is the headless run at
# --speed 2 after 1500 + (f - 90) * 1000 / 60 ms, and every picture but the
# console's, taken at a moment xdotool chose, is compared exactly.
# Usage: retroarch_test.sh CORE ZAVEMU BUILD_DIR PROGRAMS_DIR
# Skipped (status 77) without RetroArch or Xvfb, unless ZAV_REQUIRE_RETROARCH=1.
set -u
core=$(realpath "$1")
emu=$(realpath "$2")
build=$(realpath "$3")
programs=$(realpath "$4")
lib_dir=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

missing() {
  if [ "${ZAV_REQUIRE_RETROARCH:-0}" = 1 ]; then
    echo "FAIL: $1" >&2
    exit 1
  fi
  echo "$1: skipped"
  exit 77
}
command -v retroarch >/dev/null || missing "RetroArch is not installed (.ci/install libretro)"
command -v Xvfb >/dev/null || missing "Xvfb is not installed"
for tool in xdotool compare identify; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

. "$lib_dir/../xvfb_server.sh" retroarch

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/ra.log" ] && grep -E "ERROR|WARN|zavik" "$work/ra.log" | tail -n 20 | sed 's/^/retroarch: /' >&2
  exit 1
}

# RetroArch keeps its own configuration, playlists and core options under
# the home directory: a scratch one.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/system" "$work/states" "$work/shots"
chmod 700 "$XDG_RUNTIME_DIR"
cp "$build/monitor2.rom" "$build/rom_disk.rom" "$work/" || fail "no firmware in $build"
cp "$programs"/BARS.ZAV "$programs"/FLAGS.ZAV "$work/" || fail "no test programs in $programs"
cd "$work" || exit 1

# The core and its info file from the build tree, the frame as the core
# gave it in screenshots, states uncompressed, and Game Focus on for a core
# that takes the keyboard, so that every key reaches the machine. Frames
# come at the content's own 60 a second, as xdotool's keys need.
port=$((20000 + $$ % 20000))
cat >ra.cfg <<EOF
libretro_directory = "$(dirname "$core")"
libretro_info_path = "$build"
system_directory = "$work/system"
savestate_directory = "$work/states"
screenshot_directory = "$work/shots"
savestate_file_compression = "false"
video_driver = "gl"
video_gpu_screenshot = "false"
video_vsync = "false"
vrr_runloop_enable = "true"
audio_driver = "null"
menu_driver = "rgui"
input_auto_game_focus = "2"
network_cmd_enable = "true"
network_cmd_port = "$port"
config_save_on_exit = "false"
history_list_enable = "false"
EOF
printf 'savestate_auto_save = "true"\nsavestate_auto_load = "false"\n' >save.cfg
printf 'savestate_auto_save = "true"\nsavestate_auto_load = "true"\n' >resume.cfg
printf 'run_ahead_enabled = "true"\nrun_ahead_frames = "2"\n' >ahead.cfg
printf 'rewind_enable = "true"\n' >rewind.cfg

# A core built with the address sanitizer needs its runtime loaded ahead of
# RetroArch, whose own leaks are not the core's to report.
ra=(timeout 120 env)
asan=$(ldd "$core" | awk '/libasan/ { print $3 }')
[ -n "$asan" ] && ra+=(LD_PRELOAD="$asan" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
ra+=(retroarch --config="$work/ra.cfg" -L "$core")

# RetroArch for FRAMES frames, the last written to SHOT; then any options.
retro() {
  local frames=$1 shot=$2
  shift 2
  rm -f "$shot"
  "${ra[@]}" --verbose --max-frames="$frames" --max-frames-ss \
    --max-frames-ss-path="$work/$shot" "$@" >ra.log 2>&1 </dev/null || fail "RetroArch ended with status $? ($*)"
  [ -s "$shot" ] || fail "RetroArch wrote no screenshot $shot ($*)"
}

headless() {
  printf '%b' "$1" >script.txt
  shift
  "$emu" --headless --script script.txt "$@" 2>err.txt || fail "zavemu --headless $*: $(cat err.txt)"
}

same() {
  local differ
  differ=$(compare -metric AE "$1" "$2" null: 2>&1)
  [ "$differ" = 0 ] || fail "$1 and $2 differ in $differ pixels"
}

# The boot, and the core's description found beside it.
retro 200 boot.png
grep -q 'logs/zavemu/' ra.log || fail "RetroArch did not take the core's info file (its corename)"
headless 'wait 3000\nshot prompt.png\n'
same boot.png prompt.png
echo "boots to the headless machine's prompt"

# A program as content, also with run-ahead (the picture two frames on)
# and rewind (a state saved every frame).
headless 'wait 2000\nshot 120.png\nwait 1500\nshot 210.png\n' --speed 2 --run BARS.ZAV
retro 210 bars.png BARS.ZAV
same bars.png 210.png
retro 208 ahead.png --appendconfig=ahead.cfg BARS.ZAV
grep -q "Run-Ahead unavailable" ra.log && fail "run-ahead was not taken up"
same ahead.png 210.png
retro 210 rewind.png --appendconfig=rewind.cfg BARS.ZAV
grep -q "Initializing rewind buffer" ra.log || fail "RetroArch kept no rewind buffer"
same rewind.png 210.png
echo "runs BARS.ZAV as content, with run-ahead and with rewind"

# A state saved on leaving after 120 frames and loaded on the next start
# goes on as the run that never stopped: after 90 more frames the same
# picture and the same state. RetroArch loads it after the session's first
# frame, so 91 frames are 90 from it.
auto=states/BARS.state.auto
retro 120 saved.png --appendconfig=save.cfg BARS.ZAV
same saved.png 120.png
[ -s "$auto" ] || fail "RetroArch saved no state"
# RetroArch files the core's bytes as a chunk of its own (RASTATE, then MEM
# and their length); they begin with zavemu's machine state.
[ "$(head -c 7 "$auto")$(tail -c +9 "$auto" | head -c 4)" = "RASTATEMEM " ] || fail "RetroArch's state file is not as expected"
[ "$(tail -c +17 "$auto" | head -c 8)" = ZAVSTATE ] || fail "the core's state does not begin as a machine state of zavemu"
retro 91 resumed.png --appendconfig=resume.cfg BARS.ZAV
grep -q "Auto-loading save state .* succeeded" ra.log || fail "the state was not loaded"
cp "$auto" resumed.state
rm "$auto"
retro 210 straight.png --appendconfig=save.cfg BARS.ZAV
same resumed.png straight.png
same resumed.png 210.png
cmp -s resumed.state "$auto" || fail "the restored machine's state differs from the one that ran straight on"
# A state that zavemu saved loads in RetroArch as it is, named as the
# core's state for the session without content.
headless 'wait 3000\ntype h\\n\nwait 1000\nshot help.png\nsave states/Zavik-128.state.auto\n'
retro 30 loaded.png --appendconfig=resume.cfg
grep -q "Auto-loading save state .* succeeded" ra.log || fail "zavemu's state was not loaded"
same loaded.png help.png
echo "a state saved and loaded through RetroArch goes on exactly; zavemu's own loads there"

# F10's console: opened by the key, shown in a screenshot the network
# command asks for, left with Enter; the machine's screen comes back.
headless 'wait 2500\npress F10\nwait 100\nrelease F10\nwait 900\nshot console.png\nkey Enter\nwait 500\nshot back.png\n' \
  --speed 2 --run FLAGS.ZAV
"${ra[@]}" --max-frames=1200 --max-frames-ss \
  --max-frames-ss-path="$work/left.png" FLAGS.ZAV >ra.log 2>&1 &
emu_pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --class retroarch | head -n 1)
[ -n "$wid" ] || fail "no RetroArch window appeared"
sleep 2
xdotool windowfocus --sync "$wid" || fail "cannot focus RetroArch's window"
xdotool keydown F10 && sleep 0.2 && xdotool keyup F10 || fail "xdotool F10"
shot=
for _ in $(seq 20); do
  sleep 0.5
  rm -f shots/*.png
  echo -n SCREENSHOT >"/dev/udp/127.0.0.1/$port"
  sleep 0.5
  shot=$(ls shots/*.png 2>/dev/null | head -n 1)
  [ -n "$shot" ] && [ "$(identify -format '%wx%h' "$shot")" = 640x400 ] && break
  shot=
done
[ -n "$shot" ] || fail "F10 opened no console"
cp "$shot" inside.png
# The text cursor blinks: at most its cell's two lines may differ.
differ=$(compare -metric AE inside.png console.png null: 2>&1)
[ "$differ" -le 16 ] 2>/dev/null || fail "RetroArch's console differs from the headless one in $differ pixels"
xdotool keydown Return && sleep 0.2 && xdotool keyup Return || fail "xdotool Return"
wait "$emu_pid" || fail "RetroArch ended with status $?"
emu_pid=
same left.png back.png
echo "F10 opens the console in RetroArch and Enter leaves it"

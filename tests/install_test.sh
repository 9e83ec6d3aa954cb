#!/bin/bash
# The package installer on a PATH of stand-ins: apt-get and sudo write what
# they were asked into a log, id answers the user the case wants. Which
# lists a set installs, then who installs them.
# Usage: install_test.sh INSTALLER (the repository's .ci/install)
set -u
installer=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/zav-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Only these real tools: no sudo unless a case puts one there.
mkdir "$work/base" "$work/with-sudo"
for tool in sh cat env dirname; do ln -s "$(command -v "$tool")" "$work/base/$tool"; done
cat >"$work/base/id" <<'STUB'
#!/bin/sh
echo "$FAKE_UID"
STUB
cat >"$work/base/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $* [${DEBIAN_FRONTEND:-}]" >>"$LOG"
[ "$1" != "$FAIL_STEP" ]
STUB
cat >"$work/with-sudo/sudo" <<'STUB'
#!/bin/sh
echo "sudo" >>"$LOG"
exec "$@"
STUB
chmod +x "$work/base/id" "$work/base/apt-get" "$work/with-sudo/sudo"

lists=$(dirname "$installer")
# The apt-get line that installs these lists, in this order.
satisfy_line() {
  local packages="" list
  for list in "$@"; do packages="$packages $(cat "$lists/packages-$list")"; done
  echo "apt-get satisfy -y --no-install-recommends" $packages "[noninteractive]"
}
update="apt-get update []"
install=$(satisfy_line run test web fuzz libretro)

# Runs the installer as user uid with sudo or without, with the sets given
# after them; fail_step makes that apt-get step fail.
run() {
  local uid=$1 sudo=$2 fail_step=$3
  shift 3
  local path="$work/base"
  [ "$sudo" = sudo ] && path="$work/with-sudo:$path"
  : >"$work/log"
  env -i PATH="$path" FAKE_UID="$uid" LOG="$work/log" FAIL_STEP="$fail_step" \
    "$work/base/sh" "$installer" "$@" >"$work/out" 2>"$work/err"
}

for list in run test web fuzz libretro; do
  [ -s "$lists/packages-$list" ] || fail "no package list for $list"
done

# Each set with the lists it installs: run comes with every set, once.
while read -r sets wanted; do
  sets=${sets//,/ }
  run 0 none none $sets || fail "sets '$sets': status $? ($(cat "$work/err"))"
  [ "$(cat "$work/log")" = "$update"$'\n'"$(satisfy_line $wanted)" ] ||
    fail "sets '$sets' should install the lists $wanted, ran: $(cat "$work/log")"
done <<'CASES'
run        run
test       run test
web        run web
fuzz       run fuzz
libretro   run libretro
all        run test web fuzz libretro
test,run   run test
fuzz,web   run fuzz web
test,libretro  run test libretro
run,all    run test web fuzz libretro
CASES

# A set it does not know stops it before apt-get, naming the sets.
refused() {
  local status
  run 0 none none "$@"
  status=$?
  [ "$status" -eq 2 ] || fail "sets '$*': status $status, not 2"
  [ ! -s "$work/log" ] || fail "sets '$*' ran: $(cat "$work/log")"
  grep -q "usage: .*\[run|test|web|fuzz|libretro|all\]" "$work/err" || fail "sets '$*' were not told the sets: $(cat "$work/err")"
}
refused gui
refused run tests
refused -h
refused ""

# Without a set, every list: what CI runs.
run 0 none none || fail "root without sudo: status $? ($(cat "$work/err"))"
[ "$(cat "$work/log")" = "$update"$'\n'"$install" ] || fail "root without sudo ran: $(cat "$work/log")"

run 0 sudo none || fail "root with sudo: status $?"
[ "$(cat "$work/log")" = "$update"$'\n'"$install" ] || fail "root should not use sudo: $(cat "$work/log")"

run 1000 sudo none || fail "user with sudo: status $?"
[ "$(cat "$work/log")" = "sudo"$'\n'"$update"$'\n'"sudo"$'\n'"$install" ] ||
  fail "a user's steps should go through sudo: $(cat "$work/log")"

run 1000 none none && fail "a user without sudo should fail"
[ ! -s "$work/log" ] || fail "a user without sudo ran: $(cat "$work/log")"
grep -q "needs root" "$work/err" || fail "a user without sudo was not told why: $(cat "$work/err")"

run 0 none update && fail "a failed update should fail the install"
[ "$(cat "$work/log")" = "$update" ] || fail "the install went on after a failed update: $(cat "$work/log")"

run 0 none satisfy && fail "a failed install should fail"
echo "the installer takes the lists of the sets asked for and uses sudo only when it is needed"

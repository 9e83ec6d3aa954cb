#!/bin/bash
# The package installer on a PATH of stand-ins: apt-get and sudo write what
# they were asked into a log, id answers the user the case wants.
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

packages=$(cat "$(dirname "$installer")/packages")
update="apt-get update []"
install="apt-get install -y --no-install-recommends $packages [noninteractive]"

# Runs the installer as user uid with sudo or without; fail_step makes that apt-get step fail.
run() {
  local uid=$1 sudo=$2 fail_step=$3
  local path="$work/base"
  [ "$sudo" = sudo ] && path="$work/with-sudo:$path"
  : >"$work/log"
  env -i PATH="$path" FAKE_UID="$uid" LOG="$work/log" FAIL_STEP="$fail_step" \
    "$work/base/sh" "$installer" >"$work/out" 2>"$work/err"
}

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

run 0 none install && fail "a failed install should fail"
echo "the installer uses sudo only when it is needed"

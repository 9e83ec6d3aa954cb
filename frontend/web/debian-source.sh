#!/bin/sh
# Fetches a Debian source package and unpacks it, patched, into DIR: the
# page's toolchain has no zlib or LZ4 of its own, and machine states and
# their history need them. The source comes from the same archive as the
# system's packages: its binary entries are read as source entries, into
# apt state of our own, so the system's apt setup is left as it was and no
# root is needed.
#
#   debian-source.sh PACKAGE DIR
set -eu
[ $# -eq 2 ] || { echo "usage: $0 PACKAGE DIR" >&2; exit 2; }
package=$1
dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/get"

# Both the one-line and the deb822 forms of the system's sources.
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -r "$list" ] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$list"
done >"$work/sources.list" 2>/dev/null || true
for list in /etc/apt/sources.list.d/*.sources; do
  [ -r "$list" ] || continue
  sed 's/^Types:.*$/Types: deb-src/' "$list" >"$work/$(basename "$list")"
done

apt_private() {
  tool=$1
  shift
  "$tool" -q -o Dir::Etc::sourcelist="$work/sources.list" -o Dir::Etc::sourceparts="$work" \
    -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)" "$@"
}

apt_private apt-get update >"$work/update.log" 2>&1 || { cat "$work/update.log" >&2; exit 1; }
# The newest version first; a mirror that lacks its files (an update
# archive that keeps binaries alone) leaves an older one to take.
versions=$(apt_private apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -rV | uniq)
[ -n "$versions" ] || { echo "$0: the archive lists no $package source package" >&2; exit 1; }
for version in $versions; do
  if (cd "$work/get" && apt_private apt-get source "$package=$version") >"$work/source.log" 2>&1; then
    found=$(find "$work/get" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1)
    rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    mv "$found" "$dir"
    echo "$package $version from Debian's source package"
    exit 0
  fi
  rm -rf "$work/get"/*
done
cat "$work/source.log" >&2
echo "$0: no version of Debian's $package source package could be fetched" >&2
exit 1

#!/bin/bash
# The Debian package, made by cpack from the build tree into a scratch
# directory: its name, version and the libraries it depends on; the files
# it holds, all under /usr and owned by root; then its tree, unpacked with
# dpkg-deb -x, runs its own zavemu on its own firmware and shows what the
# build tree's shows.
# Usage: package_test.sh BUILD_DIR VERSION
set -u
. "$(dirname "$(realpath "$0")")/installed_lib.sh" "$1"
version=$2
command -v dpkg-shlibdeps >/dev/null || fail "dpkg-shlibdeps (Debian's dpkg-dev) is not installed"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
deb=$work/package/zavemu_${version}-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"), but: $(ls "$work/package")"

dpkg-deb -I "$deb" >"$work/info.txt" || fail "dpkg-deb -I: status $?"
field() { sed -n "s/^ $1: //p" "$work/info.txt"; }
[ "$(field Package)" = zavemu ] || fail "the package is named $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "the package's version is $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "the package is for $(field Architecture)"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no maintainer or description: $(cat "$work/info.txt")"
depends=$(field Depends)
for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16 zlib1g liblz4-1; do
  [[ ", $depends," == *", $library"[\ ,]* ]] || fail "the package does not depend on $library: $depends"
done

dpkg-deb -c "$deb" >"$work/contents.txt" || fail "dpkg-deb -c: status $?"
files=$(awk '{ print $6 }' "$work/contents.txt")
for file in bin/zavemu bin/zavpack bin/zavdisk bin/zavcpm \
  share/zavemu/monitor2.rom share/zavemu/rom_disk.rom share/zavemu/COLOURS.ZAV share/zavemu/KEYTEST.ZAV \
  share/zavemu/SPEAKER.ZAV share/applications/zavemu.desktop share/man/man1/zavemu.1.gz \
  share/icons/hicolor/32x32/apps/zavemu.png share/icons/hicolor/256x256/apps/zavemu.png share/doc/zavemu/README.md; do
  grep -qx "\./usr/$file" <<<"$files" || fail "the package holds no /usr/$file"
done
outside=$(grep -v '^\./usr/' <<<"$files")
[ -z "$outside" ] || fail "the package puts files outside /usr: $outside"
others=$(awk '$2 != "root/root"' "$work/contents.txt")
[ -z "$others" ] || fail "files not owned by root: $others"
awk '$6 ~ /^\.\/usr\/bin\/./ && $1 != "-rwxr-xr-x" { exit 1 }' "$work/contents.txt" ||
  fail "a program is not executable by all: $(grep '/usr/bin/' "$work/contents.txt")"

dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x: status $?"
shots unpacked "$work/root/usr/bin/zavemu" "$work/root/usr/share/zavemu"
same_shots unpacked
echo "the Debian package names its dependencies, holds the installed tree, and its zavemu runs unpacked"

#!/bin/bash
# cmake --install into a scratch prefix: every file in its place, the
# desktop entry valid and naming what is installed, the icon at each size,
# the manual page carrying exactly what --help prints; then the installed
# zavemu, started where no images are, finds its own in share/zavemu and
# shows what the build tree's shows, and so does the tree moved elsewhere.
# Usage: install_tree_test.sh BUILD_DIR
set -u
. "$(dirname "$(realpath "$0")")/installed_lib.sh" "$1"
for tool in desktop-file-validate groff identify; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$work/install.log")"
prefix=$work/prefix

for program in zavemu zavpack zavdisk zavcpm; do
  [ -x "$prefix/bin/$program" ] || fail "no bin/$program"
done
for file in monitor2.rom rom_disk.rom COLOURS.ZAV KEYTEST.ZAV SPEAKER.ZAV; do
  cmp -s "$build/$file" "$prefix/share/zavemu/$file" || fail "share/zavemu/$file is not the build's"
done
for file in applications/zavemu.desktop man/man1/zavemu.1.gz doc/zavemu/README.md; do
  [ -s "$prefix/share/$file" ] || fail "no share/$file"
done

desktop=$prefix/share/applications/zavemu.desktop
desktop-file-validate "$desktop" >"$work/validate.txt" 2>&1 || fail "the desktop entry: $(cat "$work/validate.txt")"
grep -qx "Exec=zavemu" "$desktop" || fail "the desktop entry does not start zavemu"
grep -qx "Icon=zavemu" "$desktop" || fail "the desktop entry does not name the icon"
for size in 32 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/zavemu.png
  [ "$(identify -format '%wx%h' "$icon" 2>&1)" = "${size}x${size}" ] || fail "the ${size}x${size} icon is not that size"
done

# The page as man shows it, blanks squeezed, from its description to the
# end of the options, is the help itself.
squeeze() { tr -s ' \t\n' '   ' | sed 's/^ //; s/ $//'; }
"$prefix/bin/zavemu" --help >"$work/help.txt" || fail "zavemu --help: status $?"
zcat "$prefix/share/man/man1/zavemu.1.gz" | groff -man -Tascii -rHY=0 -P-cbou 2>"$work/groff.err" >"$work/man.txt" ||
  fail "the manual page does not format: $(cat "$work/groff.err")"
[ ! -s "$work/groff.err" ] || fail "groff warns of the manual page: $(cat "$work/groff.err")"
sed -n '/^DESCRIPTION$/,/^FILES$/p' "$work/man.txt" | sed '1d;$d' | squeeze >"$work/man-help.txt"
squeeze <"$work/help.txt" >"$work/help-squeezed.txt"
cmp -s "$work/man-help.txt" "$work/help-squeezed.txt" ||
  fail "the manual page says other than --help: $(diff <(tr ' ' '\n' <"$work/help-squeezed.txt") <(tr ' ' '\n' <"$work/man-help.txt") | head -5)"
# The machine's own help page is preformatted, and keeps its lines.
grep -q "^ *switch: ? - show this page (or 'h')$" "$work/man.txt" || fail "the help page's lines were filled"

shots installed "$prefix/bin/zavemu" "$prefix/share/zavemu"
same_shots installed

# An installed tree finds its files from where it is, wherever it is moved.
mv "$prefix" "$work/moved"
shots moved "$work/moved/bin/zavemu" "$work/moved/share/zavemu"
same_shots moved
echo "the installed tree is complete, and its zavemu runs on its own firmware from anywhere"

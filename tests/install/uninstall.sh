#!/usr/bin/env bash
# Installing as the README says, stripped, and uninstalling again: "cmake --install --strip"
# leaves no debugging information in the programs, and the uninstall target removes every file
# the installation put in place, and paare's own folders with them, while a player's game folder
# and files that others put under the prefix stay.
# Usage: uninstall.sh BUILD-DIRECTORY
set -euo pipefail
build=$1

W=$(mktemp -d "${TMPDIR:-/tmp}/paare-uninstall-XXXXXX")
trap 'rm -rf "$W"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

prefix=$W/prefix
mkdir -p "$prefix/share/applications"
echo "[Desktop Entry]" > "$prefix/share/applications/other.desktop"   # someone else's
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
for program in bin/paare libexec/paare/paare libexec/paare/paare-message; do
  [[ -x $prefix/$program ]] || fail "not installed: $program"
done
for program in libexec/paare/paare libexec/paare/paare-message; do
  sections=$(readelf -S -W "$prefix/$program")
  grep -qE '\.(debug_info|symtab) ' <<< "$sections" && fail "$program is not stripped"
done
installed=$(find "$prefix" -mindepth 1 \( -type f -o -type l \) ! -name other.desktop | sort)
[[ -n $installed ]] || fail "nothing was installed"

# A player played once: their game folder lies outside the prefix, with links into it.
game_dir=$W/home/.local/share/paare
mkdir -p "$game_dir"
ln -s "$prefix/share/paare/karte.bmp" "$game_dir/karte.bmp"
echo "top ten" > "$game_dir/liste.dat"

cmake --build "$build" --target uninstall >/dev/null || fail "the uninstall target failed"
left=$(find "$prefix" -mindepth 1 \( -type f -o -type l \) | sort)
[[ $left == "$prefix/share/applications/other.desktop" ]] || fail "left after uninstalling: $left"
for folder in libexec/paare share/paare share/doc/paare; do
  [[ ! -e $prefix/$folder ]] || fail "the folder $folder stayed"
done
[[ -d $prefix/share/applications ]] || fail "a shared folder was removed"
[[ -L $game_dir/karte.bmp && "$(cat "$game_dir/liste.dat")" == "top ten" ]] ||
  fail "the player's game folder was touched"

# A second uninstall finds nothing more to remove, and says so without failing.
cmake --build "$build" --target uninstall >/dev/null || fail "a second uninstall failed"

# Staged under DESTDIR, as packagers do: the manifest names the files without it, and the same
# DESTDIR removes them.
stage=$W/stage
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
[[ -x $stage$prefix/libexec/paare/paare ]] || fail "nothing was staged under DESTDIR"
DESTDIR=$stage cmake --build "$build" --target uninstall >/dev/null || fail "the uninstall under DESTDIR failed"
left=$(find "$stage" \( -type f -o -type l \))
[[ -z $left ]] || fail "left under DESTDIR after uninstalling: $left"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"

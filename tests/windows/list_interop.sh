#!/usr/bin/env bash
# The top-ten list is one file for both games: a list the Linux game saved reads the same in the
# Windows game under Wine and the other way round, both write the same bytes for the same
# entries, and a list hidden by one is seen hidden by the other (Wine and the Linux game both keep
# the mark in the user.DOSATTRIB extended attribute).
# Usage: list_interop.sh WINE-RUN WINE-PREFIX PAARE-LIST-TOOL.EXE [LINUX-PAARE-LIST-TOOL]
set -euo pipefail
wine_run=$1
prefix=$2
windows_tool=$3
linux_tool=${4:-}
if [[ -z "$linux_tool" || ! -x "$linux_tool" ]]; then
  echo "skipped: no Linux build's paare-list-tool (give PAARE_LINUX_GAME)" >&2
  exit 77
fi
command -v getfattr >/dev/null || { echo "skipped: getfattr is missing (package attr)" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/paare-interop-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

windows() { (cd "$1" && shift && "$wine_run" "$prefix" "$windows_tool" "$@") | tr -d '\r'; }
linux() { (cd "$1" && shift && "$linux_tool" "$@"); }

# A name with a Windows-1252 letter beyond ASCII (Ü), and one with the most letters a name keeps.
entries=("42 J\\xDCRGEN" "7 ABCDEFGHI")

for writer in linux windows; do
  reader=$([[ $writer == linux ]] && echo windows || echo linux)
  dir="$work/$writer"
  mkdir "$dir"
  for entry in "${entries[@]}"; do
    read -r seconds name <<<"$entry"
    "$writer" "$dir" add "$seconds" "$name" >"$dir/written.txt"
  done
  cp "$dir/liste.dat" "$work/$writer.dat"
  hidden=$(getfattr --only-values -n user.DOSATTRIB "$dir/liste.dat" 2>/dev/null || true)
  (( ${hidden:-0} & 2 )) || fail "the $writer game's list is not hidden (user.DOSATTRIB '$hidden')"

  # The other game sees the list hidden and reads the same entries; starting, it writes the list
  # back byte for byte and keeps it hidden.
  "$reader" "$dir" show >"$dir/read.txt"
  [[ $(head -n 1 "$dir/read.txt") == hidden ]] ||
    fail "the $reader game does not see the $writer game's list hidden: $(head -n 1 "$dir/read.txt")"
  diff <(tail -n +2 "$dir/written.txt") <(tail -n +2 "$dir/read.txt") >&2 ||
    fail "the $reader game reads other entries than the $writer game wrote"
  cmp -s "$dir/liste.dat" "$work/$writer.dat" ||
    fail "the $reader game wrote the $writer game's list back differently"
  hidden=$(getfattr --only-values -n user.DOSATTRIB "$dir/liste.dat" 2>/dev/null || true)
  (( ${hidden:-0} & 2 )) || fail "the $reader game did not keep the list hidden"
done

# The same entries give the same bytes on both systems: CR LF lines, the Windows-1252 byte.
cmp "$work/linux.dat" "$work/windows.dat" >&2 || fail "the two games write different lists"
expected='ABCDEFGHI\r\n7\r\nJ\xdcRGEN\r\n42\r\n'
for time in $(seq 140 147); do
  expected+="- Leer -\r\n$time\r\n"
done
printf '%b' "${expected}checksumme" >"$work/expected.dat"
cmp "$work/expected.dat" "$work/windows.dat" >&2 ||
  fail "the Windows game's list is not the entries in CR LF lines with the name in Windows-1252"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"

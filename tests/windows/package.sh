#!/usr/bin/env bash
# What a Windows player unzips: paare-windows.zip holds the game, its default pictures and sound,
# the licence and the German read-me in Windows' line ends, and nothing else; paare.exe is a
# program for the Windows desktop (no console window) that needs no library beside it; the
# read-me and paare.exe's properties name the release's version.
# Usage: package.sh PAARE-WINDOWS.ZIP OBJDUMP VERSION
set -euo pipefail
zip=$1
objdump=$2
version=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/paare-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

expected="LICENSE LIESMICH.txt jingle.wav karte.bmp paare.exe vorlage.jpg"
for face in $(seq 0 15); do
  expected+=" $face.bmp"
done
expected=$(tr ' ' '\n' <<<"$expected" | sort)
listed=$(cmake -E tar tf "$zip" | sort)
[[ "$listed" == "$expected" ]] || fail "the zip holds $(echo $listed), not $(echo $expected)"

(cd "$work" && cmake -E tar xf "$zip")
readme="$work/LIESMICH.txt"
[[ $(head -c 3 "$readme" | od -An -tx1 | tr -d ' ') == efbbbf ]] ||
  fail "LIESMICH.txt does not begin with UTF-8's byte-order mark"
lines=$(wc -l <"$readme")
crlf=$(grep -c $'\r$' "$readme" || true)
[[ $lines -gt 10 && $crlf -eq $lines ]] || fail "LIESMICH.txt: $crlf of $lines lines end in CR LF"
grep -q "liste.dat" "$readme" || fail "LIESMICH.txt does not say where the list is kept"
grep -q "GNU General" "$readme" || fail "LIESMICH.txt does not name the licence"
grep -q "Dies ist paare $version vom " "$readme" || fail "LIESMICH.txt does not name version $version"
cmp -s "$work/LICENSE" "$(dirname "$0")/../../LICENSE" || fail "LICENSE is not the project's"

headers=$("$objdump" -p "$work/paare.exe")
grep -q "Subsystem.*(Windows GUI)" <<<"$headers" || fail "paare.exe is no Windows GUI program"
system_dlls="^(kernel32|user32|gdi32|msvcrt|winmm|ole32|oleaut32|shell32|windowscodecs|comctl32|advapi32|shlwapi|imm32|dwmapi|ntdll|msimg32|comdlg32|version|bcrypt|ws2_32|api-ms-win-.*)\.dll$"
while read -r dll; do
  echo "imports $dll"
  [[ ${dll,,} =~ $system_dlls ]] || fail "paare.exe needs $dll, which Windows does not bring"
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")

# The version resource: its strings are UTF-16, each value after its name.
resource=$(strings -e l -n 3 "$work/paare.exe")
for field in FileVersion ProductVersion; do
  value=$(grep -A 1 -x "$field" <<<"$resource" | sed -n 2p)
  [[ $value == "$version" ]] || fail "paare.exe's $field is '$value', not $version"
done
grep -qx "OriginalFilename" <<<"$resource" || fail "paare.exe has no version resource"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"

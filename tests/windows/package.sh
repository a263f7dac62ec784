#!/usr/bin/env bash
# What a Windows player unzips: paare-windows.zip holds one folder, paare, with the game, its
# default pictures and sound, the licence (LICENSE.txt) and the German read-me in Windows' line
# ends, and nothing else; paare.exe is a program for the Windows desktop (no console window) that
# needs no library beside it and carries its application manifest (per-monitor DPI awareness,
# the common controls of version 6, no elevation); the read-me and paare.exe's properties name
# the release's version.
# Usage: package.sh PAARE-WINDOWS.ZIP OBJDUMP VERSION MANIFEST
set -euo pipefail
zip=$1
objdump=$2
version=$3
manifest=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/paare-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

expected="LICENSE.txt LIESMICH.txt jingle.wav karte.bmp paare.exe vorlage.jpg"
for face in $(seq 0 15); do
  expected+=" $face.bmp"
done
expected=$(tr ' ' '\n' <<<"$expected" | sed 's|^|paare/|' | sort)
listed=$(cmake -E tar tf "$zip" | sort)
[[ "$listed" == "$expected" ]] || fail "the zip holds $(echo $listed), not $(echo $expected)"

(cd "$work" && cmake -E tar xf "$zip")
[[ $(ls -A "$work") == paare ]] || fail "the zip spills more than the folder paare: $(ls -A "$work")"
work=$work/paare
readme="$work/LIESMICH.txt"
[[ $(head -c 3 "$readme" | od -An -tx1 | tr -d ' ') == efbbbf ]] ||
  fail "LIESMICH.txt does not begin with UTF-8's byte-order mark"
lines=$(wc -l <"$readme")
crlf=$(grep -c $'\r$' "$readme" || true)
[[ $lines -gt 10 && $crlf -eq $lines ]] || fail "LIESMICH.txt: $crlf of $lines lines end in CR LF"
grep -q "liste.dat" "$readme" || fail "LIESMICH.txt does not say where the list is kept"
grep -q "GNU General" "$readme" || fail "LIESMICH.txt does not name the licence"
grep -q "Dies ist paare $version vom " "$readme" || fail "LIESMICH.txt does not name version $version"
lines=$(wc -l <"$work/LICENSE.txt")
crlf=$(grep -c $'\r$' "$work/LICENSE.txt" || true)
[[ $lines -gt 600 && $crlf -eq $lines ]] || fail "LICENSE.txt: $crlf of $lines lines end in CR LF"
cmp -s <(tr -d '\r' <"$work/LICENSE.txt") "$(dirname "$0")/../../LICENSE" ||
  fail "LICENSE.txt is not the project's LICENSE"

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

# The application manifest, whole, among paare.exe's resources, saying what it must.
for declaration in "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2, PerMonitor</dpiAwareness>" \
                   'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
                   '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>'; do
  grep -qF -- "$declaration" "$manifest" || fail "the manifest does not declare $declaration"
done
while IFS= read -r line; do
  [[ -n ${line// /} ]] || continue
  LC_ALL=C grep -qaF -- "$line" "$work/paare.exe" || fail "paare.exe's manifest lacks the line: $line"
done <"$manifest"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"

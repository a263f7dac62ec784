#!/usr/bin/env bash
# The Windows game under Wine in an 800x600 screen: its first screen shows the same pixels as the
# Linux game's: the card backs, the panel's lines and the buttons' faces exactly; the background
# picture, which the Windows Imaging Component decodes from the same JPEG file with its own
# rounding, within a few levels; the text, which GDI and SDL_ttf smooth each in its own way, by
# the amount of its ink. The top-ten list is written with its 160 bytes in CR LF lines and
# hidden, and a click on ENDE ends the game. The Windows game's folder is named in Cyrillic and
# Polish letters, which no ANSI code page holds together: the game finds its files there all the
# same. Once more on a display scaled to 150 % (144 dots per inch): the game, aware of the
# screen's own pixels (its manifest), still covers the whole screen with the same frame.
# Usage: first_screen.sh WINE-RUN WINE-PREFIX PAARE.EXE DEFAULTS-DIR [LINUX-PAARE]
# Without LINUX-PAARE the screen is checked on its own and the test ends as skipped.
wine_run=$1
prefix=$2
game_exe=$3
defaults=$4
linux_game=${5:-}
source "$(dirname "$0")/../e2e/harness.sh"
# Nothing here may show a message box: a box ends the test at once, with what it says.
E2E_NO_BOX=1
source "$(dirname "$0")/../e2e/screens.sh"

for tool in getfattr xwininfo xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing" >&2; exit 77; }
done

# Wine's server of this prefix holds the screen's desktop: it ends before the screen does.
export WINEPREFIX=$prefix
desktop_key='HKCU\Control Panel\Desktop'
windows_cleanup() {
  local wineserver=/usr/lib/wine/wineserver
  [[ -x $wineserver ]] || wineserver=wineserver
  # The prefix is the other tests' too: its display's scale as it was.
  "$wine_run" "$prefix" reg delete "$desktop_key" /v LogPixels /f >/dev/null 2>&1 || true
  "$wineserver" -k 2>/dev/null || true
  e2e_cleanup
}
trap windows_cleanup EXIT

# first_screen NAME: waits for the game's first screen (the panel's white top line, which the
# black screen before it lacks) and takes it as $E2E_WORK/NAME.png.
first_screen() {
  e2e_wait_window
  e2e_wait_pixel 400 500 FFFFFF
  e2e_shot "$1" >/dev/null
}

e2e_start_x 800x600

linux_shot=
if [[ -n "$linux_game" && -x "$linux_game" ]]; then
  mkdir "$E2E_WORK/linux"
  cp "$defaults"/* "$E2E_WORK/linux/"
  e2e_start_app "$E2E_WORK/linux" "$linux_game"
  first_screen linux
  linux_shot=$E2E_WORK/linux.png
  kill -TERM "$E2E_APP"
  e2e_wait_exit
fi

game="$E2E_WORK/Игра Łódź"
mkdir "$game"
cp "$defaults"/* "$game/"
e2e_start_app "$game" "$wine_run" "$prefix" "$game_exe"
first_screen windows
shot=$E2E_WORK/windows.png

# The screen on its own, and against the Linux game's.
screens_check_alone "$shot" "$game/karte.bmp"
if [[ -n "$linux_shot" ]]; then
  screens_compare "$linux_shot" "$shot" windows
fi

# The list was written at start: the ten defaults in CR LF lines, 160 bytes, hidden as Wine
# keeps it on Linux.
expected=""
for time in $(seq 140 149); do
  expected+="- Leer -\r\n$time\r\n"
done
printf '%b' "${expected}checksumme" >"$E2E_WORK/default.dat"
cmp -s "$game/liste.dat" "$E2E_WORK/default.dat" ||
  e2e_fail "liste.dat is not the 160-byte default list ($(stat -c %s "$game/liste.dat" 2>/dev/null) bytes)"
hidden=$(getfattr --only-values -n user.DOSATTRIB "$game/liste.dat" 2>/dev/null || true)
(( ${hidden:-0} & 2 )) || e2e_fail "liste.dat is not hidden (user.DOSATTRIB: '$hidden')"

# ENDE ends the game.
e2e_click 400 556
e2e_wait_exit
[[ $E2E_STATUS -eq 0 ]] || e2e_fail "exit status $E2E_STATUS after ENDE"

# A display scaled to 150 %: the same screen, the whole of it.
"$wine_run" "$prefix" reg add "$desktop_key" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
  e2e_give_up "the display's scale could not be set"
scaled="$E2E_WORK/scaled"
mkdir "$scaled"
cp "$defaults"/* "$scaled/"
e2e_start_app "$scaled" "$wine_run" "$prefix" "$game_exe"
first_screen windows-scaled
screens_check_alone "$E2E_WORK/windows-scaled.png" "$scaled/karte.bmp"
if [[ -n "$linux_shot" ]]; then
  screens_compare "$linux_shot" "$E2E_WORK/windows-scaled.png" windows-scaled
fi
window_id=$(xdotool search --onlyvisible --name '^paare$' | head -n 1)
geometry=$(xwininfo -id "$window_id" | awk '/Width:|Height:/ { printf "%s ", $NF }')
[[ $geometry == "800 600 " ]] || e2e_fail "scaled, the window is $geometry, not the whole 800 x 600 screen"
e2e_click 400 556
e2e_wait_exit
[[ $E2E_STATUS -eq 0 ]] || e2e_fail "exit status $E2E_STATUS after ENDE on the scaled display"

if [[ -z "$linux_shot" && $E2E_FAILURES -eq 0 ]]; then
  echo "skipped the comparison with the Linux game: no Linux paare given (PAARE_LINUX_GAME)" >&2
  exit 77
fi
e2e_finish

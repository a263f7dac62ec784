#!/usr/bin/env bash
# The Windows game under Wine in an 800x600 screen: its first screen shows the same pixels as the
# Linux game's: the card backs, the panel's lines and the buttons' faces exactly; the background
# picture, which the Windows Imaging Component decodes from the same JPEG file with its own
# rounding, within a few levels; the text, which GDI and SDL_ttf smooth each in its own way, by
# the amount of its ink. The top-ten list is written with its 160 bytes in CR LF lines and
# hidden, and a click on ENDE ends the game. The Windows game's folder is named in Cyrillic and
# Polish letters, which no ANSI code page holds together: the game finds its files there all the
# same.
# Usage: first_screen.sh WINE-RUN WINE-PREFIX PAARE.EXE DEFAULTS-DIR [LINUX-PAARE]
# Without LINUX-PAARE the screen is checked on its own and the test ends as skipped.
wine_run=$1
prefix=$2
game_exe=$3
defaults=$4
linux_game=${5:-}
source "$(dirname "$0")/../e2e/harness.sh"

for tool in getfattr xwininfo xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing" >&2; exit 77; }
done

# Wine's server of this prefix holds the screen's desktop: it ends before the screen does.
export WINEPREFIX=$prefix
windows_cleanup() {
  local wineserver=/usr/lib/wine/wineserver
  [[ -x $wineserver ]] || wineserver=wineserver
  "$wineserver" -k 2>/dev/null || true
  e2e_cleanup
}
trap windows_cleanup EXIT

# The regions of text, as x1,y1 x2,y2: the top-ten list's title, its rank, name and time columns,
# the panel's labels and counters, the buttons' captions and the version line.
text_regions=(
  "100,8 700,62"
  "190,58 270,452" "330,58 470,452" "490,58 580,452"
  "100,505 250,570" "560,505 740,570"
  "360,512 455,535" "360,545 455,568"
  "690,582 799,599"
)

# The regions that must show the very same pixels: the 32 card backs, the buttons' faces and the
# panel's lines (two pixels wide). Text over them is left out.
exact_regions=(
  "330,511 469,535" "330,544 469,568"
  "29,499 770,500" "29,579 770,580" "29,499 30,580" "275,499 276,580" "521,499 522,580"
  "769,499 770,580"
)
for row in 0 1 2 3; do
  for column in 0 1 2 3 4 5 6 7; do
    x=$((27 + 95 * column))
    y=$((27 + 115 * row))
    exact_regions+=("$x,$y $((x + 79)),$((y + 99))")
  done
done

# only_exact FILE OUT: the screenshot with everything but the exact regions painted black.
only_exact() {
  local draw=() region
  for region in "${exact_regions[@]}"; do
    draw+=(-draw "rectangle $region")
  done
  /usr/bin/convert -size 800x600 xc:black -fill white "${draw[@]}" "$E2E_WORK/mask.png"
  without_text "$E2E_WORK/mask.png" "$E2E_WORK/mask.png"
  /usr/bin/convert "$1" "$E2E_WORK/mask.png" -compose multiply -composite "$2"
}

# without_text FILE OUT: the screenshot with every text region painted black.
without_text() {
  local draw=() region
  for region in "${text_regions[@]}"; do
    draw+=(-draw "rectangle $region")
  done
  /usr/bin/convert "$1" -fill black "${draw[@]}" "$2"
}

# ink FILE X1,Y1 X2,Y2 RRGGBB: how many pixels of the region are near the colour.
ink() {
  local x1 y1 x2 y2
  IFS=', ' read -r x1 y1 x2 y2 <<<"$2 $3"
  /usr/bin/convert "$1" -crop "$((x2 - x1 + 1))x$((y2 - y1 + 1))+$x1+$y1" +repage \
    -fuzz 30% -fill white -opaque "#$4" -fill black +opaque white \
    -format "%[fx:round(mean*w*h)]" info:
}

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

# The screen on its own: the panel, the buttons and a card back where they belong.
e2e_expect_pixel "$shot" 400 499 FFFFFF             # the panel's top line, two pixels high
e2e_expect_pixel "$shot" 276 540 FFFFFF             # the left divider
e2e_expect_pixel "$shot" 27 27 "$(e2e_pixel "$game/karte.bmp" 0 0)"  # slot 0's top-left corner
e2e_expect_pixel "$shot" 106 126 "$(e2e_pixel "$game/karte.bmp" 79 99)"
e2e_expect_pixel "$shot" 335 533 000080             # inside the start button
e2e_expect_pixel "$shot" 335 566 000080             # inside the end button
red=$(ink "$shot" 100,8 700,62 FF0000)
(( red > 300 )) || e2e_fail "only $red red pixels in the top-ten list's title"

if [[ -n "$linux_shot" ]]; then
  # The card backs, the lines and the buttons, pixel for pixel.
  only_exact "$linux_shot" "$E2E_WORK/linux-exact.png"
  only_exact "$shot" "$E2E_WORK/windows-exact.png"
  differing=$(/usr/bin/compare -metric AE "$E2E_WORK/linux-exact.png" \
    "$E2E_WORK/windows-exact.png" "$E2E_WORK/difference.png" 2>&1 >/dev/null || true)
  # Everything but the text: the background within a few levels of the Linux game's (the peak
  # 15 % at a few edges where the colour's halves are widened differently, 1 % on average).
  without_text "$linux_shot" "$E2E_WORK/linux-plain.png"
  without_text "$shot" "$E2E_WORK/windows-plain.png"
  peak=$(/usr/bin/compare -metric PAE "$E2E_WORK/linux-plain.png" "$E2E_WORK/windows-plain.png" \
    null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true)
  mean=$(/usr/bin/compare -metric RMSE "$E2E_WORK/linux-plain.png" "$E2E_WORK/windows-plain.png" \
    null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true)
  echo "exact regions: $differing pixels differ; background: peak $peak, mean $mean"
  if [[ "$differing" != 0 ]] || ! awk -v p="$peak" -v m="$mean" 'BEGIN { exit !(p <= 0.15 && m <= 0.01) }'; then
    kept=$(mktemp -d "${TMPDIR:-/tmp}/paare-windows-screen-XXXXXX")
    cp "$linux_shot" "$shot" "$E2E_WORK/difference.png" "$kept/"
    e2e_fail "the screen differs from the Linux game's: $differing pixels of the card backs, lines and buttons; the background by $peak at most, $mean on average (pictures in $kept)"
  fi
  # The text by its ink: the same texts in the same places, smoothed each by its own system.
  checks=(
    "100,8 700,62 FF0000" "190,58 580,452 FF0000"
    "100,505 250,570 FFFFFF" "560,505 740,570 FFFFFF"
    "360,512 455,568 FFFFFF" "690,582 799,599 FFFFFF"
  )
  for check in "${checks[@]}"; do
    read -r from to colour <<<"$check"
    linux_ink=$(ink "$linux_shot" "$from" "$to" "$colour")
    windows_ink=$(ink "$shot" "$from" "$to" "$colour")
    if (( linux_ink == 0 || windows_ink * 2 < linux_ink || windows_ink > linux_ink * 2 )); then
      e2e_fail "text at $from $to: $windows_ink pixels of #$colour, the Linux game $linux_ink"
    fi
  done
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

if [[ -z "$linux_shot" && $E2E_FAILURES -eq 0 ]]; then
  echo "skipped the comparison with the Linux game: no Linux paare given (PAARE_LINUX_GAME)" >&2
  exit 77
fi
e2e_finish

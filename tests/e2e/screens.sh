#!/usr/bin/env bash
# The first screen of a game of ours against the Linux game's, for the other systems' tests
# (Windows under Wine, the browser): the card backs, the panel's lines and the buttons' faces
# exactly; the background picture, which each system decodes from the same JPEG file with its
# own rounding, within a few levels; the text, which each system smooths in its own way, by the
# amount of its ink. Source it after harness.sh; screenshots are 800 x 600.

# The regions of text, as x1,y1 x2,y2: the top-ten list's title, its rank, name and time columns,
# the panel's labels and counters, the buttons' captions and the version line.
screens_text_regions=(
  "100,8 700,62"
  "190,58 270,452" "330,58 470,452" "490,58 580,452"
  "100,505 250,570" "560,505 740,570"
  "360,512 455,535" "360,545 455,568"
  "690,582 799,599"
)

# The regions that must show the very same pixels: the 32 card backs, the buttons' faces and the
# panel's lines (two pixels wide). Text over them is left out.
screens_exact_regions=(
  "330,511 469,535" "330,544 469,568"
  "29,499 770,500" "29,579 770,580" "29,499 30,580" "275,499 276,580" "521,499 522,580"
  "769,499 770,580"
)
for screens_row in 0 1 2 3; do
  for screens_column in 0 1 2 3 4 5 6 7; do
    screens_x=$((27 + 95 * screens_column))
    screens_y=$((27 + 115 * screens_row))
    screens_exact_regions+=("$screens_x,$screens_y $((screens_x + 79)),$((screens_y + 99))")
  done
done

# screens_without_text FILE OUT: the screenshot with every text region painted black.
screens_without_text() {
  local draw=() region
  for region in "${screens_text_regions[@]}"; do
    draw+=(-draw "rectangle $region")
  done
  /usr/bin/convert "$1" -fill black "${draw[@]}" "$2"
}

# screens_only_exact FILE OUT: the screenshot with everything but the exact regions painted black.
screens_only_exact() {
  local draw=() region
  for region in "${screens_exact_regions[@]}"; do
    draw+=(-draw "rectangle $region")
  done
  /usr/bin/convert -size 800x600 xc:black -fill white "${draw[@]}" "$E2E_WORK/mask.png"
  screens_without_text "$E2E_WORK/mask.png" "$E2E_WORK/mask.png"
  /usr/bin/convert "$1" "$E2E_WORK/mask.png" -compose multiply -composite "$2"
}

# screens_ink FILE X1,Y1 X2,Y2 RRGGBB: how many pixels of the region are near the colour.
screens_ink() {
  local x1 y1 x2 y2
  IFS=', ' read -r x1 y1 x2 y2 <<<"$2 $3"
  /usr/bin/convert "$1" -crop "$((x2 - x1 + 1))x$((y2 - y1 + 1))+$x1+$y1" +repage \
    -fuzz 30% -fill white -opaque "#$4" -fill black +opaque white \
    -format "%[fx:round(mean*w*h)]" info:
}

# screens_check_alone SHOT KARTE.BMP: the screen on its own: the panel, the buttons and a card
# back where they belong, the top-ten list's title in red.
screens_check_alone() {
  e2e_expect_pixel "$1" 400 499 FFFFFF             # the panel's top line, two pixels high
  e2e_expect_pixel "$1" 276 540 FFFFFF             # the left divider
  e2e_expect_pixel "$1" 27 27 "$(e2e_pixel "$2" 0 0)"  # slot 0's top-left corner
  e2e_expect_pixel "$1" 106 126 "$(e2e_pixel "$2" 79 99)"
  e2e_expect_pixel "$1" 335 533 000080             # inside the start button
  e2e_expect_pixel "$1" 335 566 000080             # inside the end button
  local red
  red=$(screens_ink "$1" 100,8 700,62 FF0000)
  (( red > 300 )) || e2e_fail "only $red red pixels in the top-ten list's title"
}

# screens_compare LINUX-SHOT SHOT NAME: the screen against the Linux game's (NAME names the
# other system in the messages and the folder the pictures are kept in when they differ).
screens_compare() {
  local linux_shot=$1 shot=$2 name=$3
  screens_only_exact "$linux_shot" "$E2E_WORK/linux-exact.png"
  screens_only_exact "$shot" "$E2E_WORK/$name-exact.png"
  local differing peak mean
  differing=$(/usr/bin/compare -metric AE "$E2E_WORK/linux-exact.png" \
    "$E2E_WORK/$name-exact.png" "$E2E_WORK/difference.png" 2>&1 >/dev/null || true)
  # Everything but the text: the background within a few levels of the Linux game's (the peak
  # 15 % at a few edges where the colour's halves are widened differently, 1 % on average).
  screens_without_text "$linux_shot" "$E2E_WORK/linux-plain.png"
  screens_without_text "$shot" "$E2E_WORK/$name-plain.png"
  peak=$(/usr/bin/compare -metric PAE "$E2E_WORK/linux-plain.png" "$E2E_WORK/$name-plain.png" \
    null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true)
  mean=$(/usr/bin/compare -metric RMSE "$E2E_WORK/linux-plain.png" "$E2E_WORK/$name-plain.png" \
    null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true)
  echo "exact regions: $differing pixels differ; background: peak $peak, mean $mean"
  if [[ "$differing" != 0 ]] || ! awk -v p="$peak" -v m="$mean" 'BEGIN { exit !(p <= 0.15 && m <= 0.01) }'; then
    local kept
    kept=$(mktemp -d "${TMPDIR:-/tmp}/paare-$name-screen-XXXXXX")
    cp "$linux_shot" "$shot" "$E2E_WORK/difference.png" "$kept/"
    e2e_fail "the screen differs from the Linux game's: $differing pixels of the card backs, lines and buttons; the background by $peak at most, $mean on average (pictures in $kept)"
  fi
  # The text by its ink: the same texts in the same places, smoothed each by its own system.
  local checks=(
    "100,8 700,62 FF0000" "190,58 580,452 FF0000"
    "100,505 250,570 FFFFFF" "560,505 740,570 FFFFFF"
    "360,512 455,568 FFFFFF" "690,582 799,599 FFFFFF"
  )
  local check from to colour linux_ink other_ink
  for check in "${checks[@]}"; do
    read -r from to colour <<<"$check"
    linux_ink=$(screens_ink "$linux_shot" "$from" "$to" "$colour")
    other_ink=$(screens_ink "$shot" "$from" "$to" "$colour")
    if (( linux_ink == 0 || other_ink * 2 < linux_ink || other_ink > linux_ink * 2 )); then
      e2e_fail "text at $from $to: $other_ink pixels of #$colour, the Linux game $linux_ink"
    fi
  done
}

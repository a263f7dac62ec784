#!/usr/bin/env bash
# A whole round of the real game from a fixed clock (the deal of second 1 is known): a found pair
# dissolves into the background picture, the other fifteen pairs win the round, a name typed on
# the keyboard reaches the screen and "liste.dat", and Escape ends the program with the file
# intact.
# Usage: round.sh PAARE PAARE-ASSETS
game_binary=$1
assets=$2
source "$(dirname "$0")/harness.sh"
# Nothing here may show a message box: a box ends the test at once, with what it says.
E2E_NO_BOX=1

faketime=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[[ -r $faketime ]] || { echo "libfaketime is missing" >&2; exit 1; }

game="$E2E_WORK/game"
"$assets" "$game" >/dev/null
source "$(dirname "$0")/known_deal.sh"

e2e_start_x 800x600
# The wall clock stands at second 1; the monotonic clock, which drives the timers, runs.
e2e_start_app "$game" env LD_PRELOAD="$faketime" FAKETIME="1970-01-01 00:00:01" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 TZ=UTC ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" \
  "$game_binary"
e2e_wait_window
e2e_wait_pixel 400 500 FFFFFF

e2e_click 400 523                    # START
e2e_wait_pixel 335 533 808080        # the button turns grey from navy
# Slots 4 and 5 both hold face 6: both dissolve into the background picture, tile by tile.
/usr/bin/convert "$game/vorlage.jpg" "$E2E_WORK/background.png"
points=()
for point in "407 27" "486 126" "450 80" "502 27" "581 126" "540 100"; do
  read -r x y <<<"$point"
  colour=$(e2e_pixel "$E2E_WORK/background.png" "$x" "$y")
  # Only a colour the card back does not have there proves that the pair went.
  card_x=$(( (x - 27) % 95 )) card_y=$(( (y - 27) % 115 ))
  [[ "$colour" != "$(e2e_pixel "$game/karte.bmp" "$card_x" "$card_y")" ]] ||
    { echo "the background at ($x, $y) looks like the card back" >&2; exit 1; }
  points+=("$x $y $colour")
done
e2e_click "$(slot_x 4)" "$(slot_y 4)"
e2e_click "$(slot_x 5)" "$(slot_y 5)"
e2e_wait_pixels "$E2E_LIMIT" "${points[@]}"
e2e_shot round >/dev/null

# The other fifteen pairs, face by face; the game takes the presses in turn, each after the
# effect of the pair before.
known_deal_pairs 6
# The clock's next tick ends the round: the start button turns navy again, and by then the
# name is asked for.
e2e_wait_pixel 335 533 000080
for key in b e r t 2 Return; do
  e2e_key "$key"
done
# Enter saves the list.
e2e_wait_file "$game/liste.dat" '^BERT2$'
first_line=$(head -n 1 "$game/liste.dat" | tr -d '\r')
[[ "$first_line" == "BERT2" ]] || e2e_fail "liste.dat begins with '$first_line', not BERT2"
shot=$(e2e_shot named)
reds=$(/usr/bin/convert "$shot" -crop 200x28+300+60 +repage -fill black +opaque "#FF0000" \
  -fill white -opaque "#FF0000" -format "%[fx:round(mean*w*h)]" info:)
(( reds > 40 )) || e2e_fail "no name drawn in the first row ($reds red pixels)"

cp "$game/liste.dat" "$E2E_WORK/saved.dat"
e2e_key Escape
e2e_wait_exit
[[ $E2E_STATUS -eq 0 ]] || e2e_fail "exit status $E2E_STATUS after Escape"
cmp -s "$game/liste.dat" "$E2E_WORK/saved.dat" || e2e_fail "liste.dat changed at exit"

e2e_finish

#!/usr/bin/env bash
# The card back disappears in the middle of a round: the next pair of cards makes every slot's
# refresh fail, yet the player sees one box only. Once its OK is pressed the program ends with a
# failure status, and standard error has the report once, not once for every slot that failed.
# Usage: card_back_gone.sh PAARE PAARE-ASSETS
game_binary=$1
assets=$2
source "$(dirname "$0")/harness.sh"

game="$E2E_WORK/game"
"$assets" "$game" >/dev/null
box_window() {
  xdotool search --onlyvisible --name '^Fehler$' 2>/dev/null | head -n 1 || true
}

e2e_start_x 800x600
e2e_start_app "$game" "$game_binary"
e2e_wait_window
e2e_wait_pixel 400 500 FFFFFF
e2e_click 400 523               # START
e2e_wait_pixel 335 533 808080   # the round runs
rm "$game/karte.bmp"
e2e_click 67 77                 # slot 0
e2e_click 162 77                # slot 1: the pair effect refreshes every slot

box=""
for _ in $(seq 1 100); do
  box=$(box_window)
  [[ -n "$box" ]] && break
  sleep 0.1
done
[[ -n "$box" ]] || { e2e_fail "no box captioned Fehler appeared"; e2e_finish; }
xdotool key Return
# A second box would wait for its OK, and the program would not end.
e2e_wait_exit 15
[[ $E2E_STATUS -ne 0 && $E2E_STATUS -ne 124 ]] ||
  e2e_fail "exit status $E2E_STATUS after the card back went missing"
reports=$(grep -c "^Fehler: Datei: karte.bmp nicht gefunden\.$" "$E2E_WORK/app.err" || true)
(( reports == 1 )) || e2e_fail "$reports reports of the card back on standard error, not one"

e2e_finish

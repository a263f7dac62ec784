#!/usr/bin/env bash
# The game started in a folder whose real name holds a backslash ("a\b"): the pictures are found
# through the game directory's path, no box appears, the first screen shows the board, and the
# list is written into that folder.
# Usage: folder_backslash.sh PAARE PAARE-ASSETS
game_binary=$1
assets=$2
source "$(dirname "$0")/harness.sh"

game="$E2E_WORK/a\\b"
"$assets" "$game" >/dev/null
[[ -f "$game/karte.bmp" ]] || { echo "the assets did not go into $game" >&2; exit 1; }
card_back_corner=$(e2e_pixel "$game/karte.bmp" 0 0)

e2e_start_x 800x600
e2e_start_app "$game" "$game_binary"
e2e_wait_window
e2e_wait_pixel 400 500 FFFFFF
shot=$(e2e_shot folder-backslash)
e2e_expect_pixel "$shot" 27 27 "$card_back_corner"  # slot 0's top-left corner: the card back
e2e_expect_pixel "$shot" 335 533 000080             # the start button
[[ -z "$(xdotool search --onlyvisible --name '^Fehler$' 2>/dev/null || true)" ]] ||
  e2e_fail "a box captioned Fehler is open"
grep -q "nicht gefunden" "$E2E_WORK/app.err" && e2e_fail "a picture was reported missing"
[[ $(stat -c %s "$game/liste.dat") -eq 160 ]] || e2e_fail "liste.dat was not written in $game"

kill -TERM "$E2E_APP"
e2e_wait_exit 10
[[ $E2E_STATUS -eq 0 ]] || e2e_fail "exit status $E2E_STATUS after SIGTERM"
e2e_finish

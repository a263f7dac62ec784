#!/usr/bin/env bash
# The real game loses its window's surfaces during a round (the window is unmapped, as when it
# is minimised or hidden) and gets them back: it neither ends nor stops counting, and shows the
# round again once the window is back.
# Usage: lost_display.sh PAARE PAARE-ASSETS
game_binary=$1
assets=$2
source "$(dirname "$0")/harness.sh"

game="$E2E_WORK/game"
"$assets" "$game" >/dev/null
e2e_start_x 800x600
e2e_start_app "$game" "$game_binary"
e2e_wait_window
e2e_wait_pixel 400 500 FFFFFF
e2e_click 400 523                    # START
e2e_wait_pixel 335 533 808080        # the button turns grey from navy
clock=120x24+586+538
before=$(e2e_region_now "$clock")

window=$(e2e_window paare)
xdotool windowunmap --sync "$window"
# The window stays away for three seconds of the round (a span of the scenario, not a wait).
sleep 3
kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the game ended while its window was gone"
xdotool windowmap --sync "$window"
# Back on the screen (black while the window was away): the running round's grey start button,
# and a clock that has moved on from the seconds shown before the window went.
e2e_wait_pixel 335 533 808080
e2e_wait_region_change "$clock" "$before" "a clock moved on from the seconds shown before"
kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the game ended"

kill -TERM "$E2E_APP"
e2e_wait_exit
e2e_finish

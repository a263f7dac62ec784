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
e2e_click 400 523
e2e_wait_pixel 335 533 808080
before=$(e2e_shot before)

window=$(xdotool search --name '^paare$' | head -n 1)
xdotool windowunmap --sync "$window"
sleep 3
kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the game ended while its window was gone"
xdotool windowmap --sync "$window"
e2e_wait_pixel 335 533 808080
sleep 1.2
after=$(e2e_shot after)
# The clock went on: the time counter's digits differ.
/usr/bin/convert "$before" -crop 120x24+586+538 +repage "$E2E_WORK/clock-before.png"
/usr/bin/convert "$after" -crop 120x24+586+538 +repage "$E2E_WORK/clock-after.png"
changed=$(/usr/bin/compare -metric AE "$E2E_WORK/clock-before.png" "$E2E_WORK/clock-after.png" \
  null: 2>&1 || true)
[[ "$changed" =~ ^[0-9]+$ && "$changed" -gt 0 ]] || e2e_fail "the clock did not go on ($changed)"
kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the game ended"

kill -TERM "$E2E_APP"
e2e_wait_exit 10
e2e_finish

#!/usr/bin/env bash
# The platform layer in a real window: the demo's known frame reaches the screen pixel for pixel,
# presses arrive in frame coordinates (also when the screen is larger than the frame and the
# frame is scaled into it), and Escape ends the program.
# Usage: layer_demo.sh PAARE-DEMO PAARE-ASSETS
demo=$1
assets=$2
source "$(dirname "$0")/harness.sh"

game="$E2E_WORK/game"
"$assets" "$game" >/dev/null

# An 800 x 600 screen: the frame one to one.
e2e_start_x 800x600
e2e_start_app "$game" "$demo"
e2e_wait_window
e2e_wait_pixel 5 5 FF0000
shot=$(e2e_shot first)
e2e_expect_pixel "$shot" 5 5 FF0000      # red patch, top left
e2e_expect_pixel "$shot" 794 5 00FF00    # lime patch, top right
e2e_expect_pixel "$shot" 5 594 0000FF    # blue patch, bottom left
e2e_expect_pixel "$shot" 794 594 FFFFFF  # white patch, bottom right
e2e_expect_pixel "$shot" 400 499 FFFFFF  # the 2-pixel line covers rows 499 and 500
e2e_expect_pixel "$shot" 400 500 FFFFFF
e2e_expect_pixel "$shot" 340 560 000080  # inside the navy button
e2e_expect_pixel "$shot" 330 560 FFFFFF  # its outline
e2e_click 123 234
e2e_click 799 599
# The demo writes every press it takes, in order; the second one's line proves both came.
e2e_wait_output_lines 2
grep -qx "press 123 234" "$E2E_WORK/app.out" || e2e_fail "press at (123, 234) not seen as such"
grep -qx "press 799 599" "$E2E_WORK/app.out" || e2e_fail "press at (799, 599) not seen as such"
e2e_key Escape
e2e_wait_exit
[[ $E2E_STATUS -eq 0 ]] || e2e_fail "exit status $E2E_STATUS after Escape"
kill "${E2E_PIDS[0]}" 2>/dev/null || true

# A 1280 x 800 screen: the frame scaled by 4/3 to 1067 x 800, with bars of 107 pixels left and
# right. Frame pixel (x, y) lies at screen (107 + x * 4/3, y * 4/3).
e2e_start_x 1280x800
e2e_start_app "$game" "$demo"
e2e_wait_window
e2e_wait_pixel 115 10 FF0000
shot=$(e2e_shot scaled)
e2e_expect_pixel "$shot" 50 400 000000   # letterbox bar
e2e_expect_pixel "$shot" 115 10 FF0000   # red patch
e2e_click 640 400                        # the middle of the screen: frame (400, 300)
e2e_click 20 400                         # in the left bar: outside the frame
e2e_wait_output_lines 2
line=$(sed -n 1p "$E2E_WORK/app.out")
read -r _ px py <<<"$line"
if (( px < 399 || px > 401 || py < 299 || py > 301 )); then
  e2e_fail "middle of the screen arrived as ($px, $py), expected (400, 300)"
fi
line=$(sed -n 2p "$E2E_WORK/app.out")
read -r _ px py <<<"$line"
(( px < 0 )) || e2e_fail "a press in the bar arrived inside the frame at ($px, $py)"
e2e_click $((107 + 400 * 4 / 3)) $((556 * 4 / 3))  # the ENDE button ends the demo
e2e_wait_exit

e2e_finish

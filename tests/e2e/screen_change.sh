#!/usr/bin/env bash
# The real game without a window manager (a kiosk) follows a new mode of the screen (xrandr), as
# it does under a window manager: it covers the screen anew, and the clock, START and ENDE stay on
# it. The screen is a nested X server (Xephyr, whose modes xrandr can switch) in the private Xvfb.
# Usage: screen_change.sh PAARE PAARE-ASSETS
game_binary=$1
assets=$2
source "$(dirname "$0")/harness.sh"
# Nothing here may show a message box: a box ends the test at once, with what it says.
E2E_NO_BOX=1

for tool in Xephyr xrandr xwininfo; do
  command -v "$tool" >/dev/null ||
    { echo "SKIP: $tool is missing (Debian packages xserver-xephyr, x11-xserver-utils, x11-utils)"; exit 77; }
done

game="$E2E_WORK/game"
"$assets" "$game" >/dev/null

e2e_start_x 1024x768
# The nested screen: 1024 x 768 at first, its modes as xrandr lists them.
: >"$E2E_WORK/nested"
Xephyr -displayfd 8 -screen 1024x768 -resizeable -nolisten tcp -noreset 8>"$E2E_WORK/nested" \
  2>"$E2E_WORK/xephyr.log" &
E2E_PIDS+=($!)
e2e_wait_until "$E2E_LIMIT" "the nested X server" test -s "$E2E_WORK/nested"
export DISPLAY=":$(tr -dc '0-9' <"$E2E_WORK/nested")"

# geometry_is X Y WIDTH HEIGHT: the window's place on the screen and its size.
geometry_is() {
  local info
  info=$(xwininfo -id "$window" 2>/dev/null) || return 1
  [[ $(awk '/Absolute upper-left X/ { print $NF }' <<<"$info") == "$1" ]] &&
    [[ $(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info") == "$2" ]] &&
    [[ $(awk '/Width:/ { print $NF }' <<<"$info") == "$3" ]] &&
    [[ $(awk '/Height:/ { print $NF }' <<<"$info") == "$4" ]]
}
# mode WIDTHxHEIGHT: the screen switches to that mode.
mode() {
  xrandr -s "$1" 2>/dev/null || e2e_give_up "xrandr could not switch the screen to $1"
  [[ $(xdpyinfo | awk '/dimensions:/ { print $2 }') == "$1" ]] || e2e_give_up "the screen is not $1"
}

e2e_start_app "$game" "$game_binary"
e2e_wait_window
window=$(xdotool search --onlyvisible --name '^paare$' | head -n 1)
e2e_wait_until "$E2E_LIMIT" "a window covering the 1024 x 768 screen" geometry_is 0 0 1024 768
e2e_wait_pixel 512 640 FFFFFF   # the panel's top line (frame 400, 500)

# 800 x 600: the frame at its own size, START where the frame has it.
mode 800x600
e2e_wait_until "$E2E_LIMIT" "a window covering the 800 x 600 screen" geometry_is 0 0 800 600
e2e_wait_pixel 335 533 000080   # inside the start button
e2e_click 400 523               # START
e2e_wait_pixel 335 533 808080   # the button turns grey: the round runs

# 640 x 480: ENDE where the frame, scaled by 0.8, has it.
mode 640x480
e2e_wait_until "$E2E_LIMIT" "a window covering the 640 x 480 screen" geometry_is 0 0 640 480
e2e_wait_pixel 268 426 808080   # the grey start button (frame 335, 533)
e2e_click 320 445               # ENDE (frame 400, 556)
e2e_wait_exit
[[ $E2E_STATUS -eq 0 ]] || e2e_fail "exit status $E2E_STATUS after ENDE"

e2e_finish

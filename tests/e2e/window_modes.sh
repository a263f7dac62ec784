#!/usr/bin/env bash
# The real game under a window manager that follows the desktop conventions (openbox): by default
# its window asks for full screen and covers the screen with the whole frame, scaled and centred,
# and presses land on the right places; F11 switches to an ordinary window of 800 x 600 and back;
# --window starts in such a window, where presses land on the right places too.
# Usage: window_modes.sh PAARE PAARE-ASSETS
game_binary=$1
assets=$2
source "$(dirname "$0")/harness.sh"

if ! command -v openbox >/dev/null; then
  echo "SKIP: openbox is not installed (Debian package openbox)"
  exit 77
fi

game="$E2E_WORK/game"
"$assets" "$game" >/dev/null

# wait_until WHAT COMMAND...: waits until the command succeeds, with the harness's limit.
wait_until() {
  local what=$1
  shift
  e2e_wait_until "$E2E_LIMIT" "$what" "$@"
}
full_screen() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
not_full_screen() { ! full_screen; }
# geometry_is X Y WIDTH HEIGHT: the window's place on the screen and its size (X and Y may be "*").
geometry_is() {
  local info
  info=$(xwininfo -id "$window")
  [[ "$1" == "*" || $(awk '/Absolute upper-left X/ { print $NF }' <<<"$info") == "$1" ]] &&
    [[ "$2" == "*" || $(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info") == "$2" ]] &&
    [[ $(awk '/Width:/ { print $NF }' <<<"$info") == "$3" ]] &&
    [[ $(awk '/Height:/ { print $NF }' <<<"$info") == "$4" ]]
}
# Whether the window, with the frame the window manager puts around it, stands in the middle of
# the 1024 x 768 screen at the game frame's size, as the game asks for an ordinary window.
in_the_middle() {
  geometry_is '*' '*' 800 600 || return 1
  local extents left top
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | tr -d ',') || return 1
  read -r left _ top _ <<<"${extents#*= }"
  window_origin
  [[ $((origin_x - left)) -eq $(((1024 - 800) / 2)) && $((origin_y - top)) -eq $(((768 - 600) / 2)) ]]
}
window_origin() {
  local info
  info=$(xwininfo -id "$window")
  origin_x=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
  origin_y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
}

e2e_start_x 1024x768
e2e_start_openbox

# Full screen, declared: the frame fills 1024 x 768 at 1.28 times its size.
e2e_start_app "$game" "$game_binary"
e2e_wait_window
window=$(xdotool search --onlyvisible --name '^paare$' | head -n 1)
wait_until "the full-screen state" full_screen
wait_until "a window covering the screen" geometry_is 0 0 1024 768
e2e_wait_pixel 512 640 FFFFFF   # the panel's top line (frame 400, 500)
e2e_wait_pixel 429 682 000080   # inside the start button (frame 335, 533)
e2e_click 512 669               # START (frame 400, 523)
e2e_wait_pixel 429 682 808080   # the button turns grey: the round runs

# F11: an ordinary window of the frame's size, and back.
xdotool key F11
wait_until "leaving full screen" not_full_screen
wait_until "an 800 x 600 window in the middle of the screen" in_the_middle
e2e_wait_pixel $((origin_x + 335)) $((origin_y + 533)) 808080
xdotool key F11
wait_until "full screen again" full_screen
wait_until "a window covering the screen again" geometry_is 0 0 1024 768
e2e_wait_pixel 429 682 808080
kill -TERM "$E2E_APP"
e2e_wait_exit

# --window: an ordinary window, not full screen, where presses land on the frame's own pixels.
e2e_start_app "$game" "$game_binary" --window
e2e_wait_window
window=$(xdotool search --onlyvisible --name '^paare$' | head -n 1)
wait_until "an 800 x 600 window in the middle of the screen" in_the_middle
not_full_screen || e2e_fail "the window declares full screen"
e2e_wait_pixel $((origin_x + 335)) $((origin_y + 533)) 000080
e2e_click $((origin_x + 400)) $((origin_y + 523))   # START
e2e_wait_pixel $((origin_x + 335)) $((origin_y + 533)) 808080
e2e_click $((origin_x + 400)) $((origin_y + 556))   # ENDE ends the game
e2e_wait_exit
[[ $E2E_STATUS -eq 0 ]] || e2e_fail "exit status $E2E_STATUS after ENDE"

e2e_finish

#!/usr/bin/env bash
# The real game on a screen smaller than its frame (640 x 480), under a window manager (openbox):
# an ordinary window (--window, or F11 from full screen) never starts larger than the screen, and
# stands on it whole, its title bar too, where the frame's own 800 x 600 would have stood beyond
# the screen's edges. Presses land on the right places in it.
# Usage: small_screen.sh PAARE PAARE-ASSETS
game_binary=$1
assets=$2
source "$(dirname "$0")/harness.sh"
# Nothing here may show a message box: a box ends the test at once, with what it says.
E2E_NO_BOX=1

command -v openbox >/dev/null || { echo "SKIP: openbox is not installed (Debian package openbox)"; exit 77; }

game="$E2E_WORK/game"
"$assets" "$game" >/dev/null

full_screen() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
not_full_screen() { ! full_screen; }
# The window and the frame the window manager put around it: all of it on the 640 x 480 screen,
# in the frame's shape (4:3), and shown (the frame's extents are known).
on_the_screen() {
  local info extents left right top bottom
  info=$(xwininfo -id "$window" 2>/dev/null) || return 1
  x=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
  w=$(awk '/Width:/ { print $NF }' <<<"$info")
  h=$(awk '/Height:/ { print $NF }' <<<"$info")
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | tr -d ',')
  [[ $extents == *=* ]] || return 1
  read -r left right top bottom <<<"${extents#*= }"
  ((top > 0)) || return 1     # the title bar is there
  ((x - left >= 0 && y - top >= 0 && x + w + right <= 640 && y + h + bottom <= 480)) || return 1
  ((w * 3 == h * 4))
}

# The frame's pixel (X, Y) on the screen, in the window as on_the_screen found it last.
scale_x() { echo $((x + ($1 * w + 400) / 800)); }
scale_y() { echo $((y + ($1 * h + 300) / 600)); }
# start_button_is RRGGBB: the window is whole on the screen, and its start button shows that
# colour.
start_button_is() {
  on_the_screen || return 1
  import -window root "$E2E_WORK/now.png" 2>/dev/null || return 1
  [[ $(e2e_pixel "$E2E_WORK/now.png" "$(scale_x 336)" "$(scale_y 523)") == "$1" ]]
}

e2e_start_x 640x480
e2e_start_openbox

for start in window full-screen; do
  if [[ $start == window ]]; then
    e2e_start_app "$game" "$game_binary" --window
  else
    e2e_start_app "$game" "$game_binary"
  fi
  e2e_wait_window
  window=$(xdotool search --onlyvisible --name '^paare$' | head -n 1)
  if [[ $start == full-screen ]]; then
    e2e_wait_until "$E2E_LIMIT" "the full-screen state" full_screen
    xdotool key F11
    e2e_wait_until "$E2E_LIMIT" "leaving full screen" not_full_screen
  fi
  e2e_wait_until "$E2E_LIMIT" "an ordinary window ($start) whole on the screen" on_the_screen
  # The frame scaled into the window: START at its place (inside the button, away from its
  # edges), where the window is now (the window manager may still move it once it is shown).
  e2e_wait_until "$E2E_LIMIT" "the navy START in the window ($start)" start_button_is 000080
  e2e_click "$(scale_x 400)" "$(scale_y 523)"     # START
  e2e_wait_until "$E2E_LIMIT" "the grey START of a round ($start)" start_button_is 808080
  e2e_click "$(scale_x 400)" "$(scale_y 556)"     # ENDE
  e2e_wait_exit
  [[ $E2E_STATUS -eq 0 ]] || e2e_fail "exit status $E2E_STATUS after ENDE ($start)"
done

e2e_finish

#!/usr/bin/env bash
# A face picture missing during a round: turning the card shows "Datei nicht gefunden." in a box
# captioned "Fehler", the game's clock behind the box keeps counting, Enter closes the box (the
# keyboard may still be with the game's window on a server without a window manager), and the
# program then ends with a failure status. A second run is asked to end (SIGTERM) while its box is
# open: the box goes and the program ends.
# Usage: message_box.sh PAARE PAARE-ASSETS
game_binary=$1
assets=$2
source "$(dirname "$0")/harness.sh"

faketime=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[[ -r $faketime ]] || { echo "libfaketime is missing" >&2; exit 1; }

game="$E2E_WORK/game"
"$assets" "$game" >/dev/null
rm "$game/10.bmp"

# The clock's digits, as a signature of the pixels around them.
clock_of() {
  /usr/bin/convert "$1" -crop 140x26+576+534 +repage -format '%#' info:
}
box_window() {
  xdotool search --onlyvisible --name '^Fehler$' 2>/dev/null | head -n 1 || true
}

# start_round_and_turn_face_10: the game from a fixed clock (at second 1 slot 0 is dealt face
# 10), a round started, slot 0 turned; waits for the box and sets box to its window.
start_round_and_turn_face_10() {
  e2e_start_app "$game" env LD_PRELOAD="$faketime" FAKETIME="1970-01-01 00:00:01" \
    FAKETIME_DONT_FAKE_MONOTONIC=1 TZ=UTC ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" \
    "$game_binary"
  e2e_wait_window
  e2e_wait_pixel 400 500 FFFFFF
  e2e_click 400 523               # START
  e2e_wait_pixel 335 533 808080   # the button turns grey: the round runs
  [[ -z "$(box_window)" ]] || e2e_fail "a box was open before the card was turned"
  e2e_click 67 77                 # slot 0: face 10, whose file is gone
  box=""
  for _ in $(seq 1 100); do
    box=$(box_window)
    [[ -n "$box" ]] && return 0
    sleep 0.1
  done
  e2e_fail "no box captioned Fehler appeared"
  e2e_finish
}

e2e_start_x 800x600
start_round_and_turn_face_10
grep -q "^Fehler: Datei nicht gefunden\.$" "$E2E_WORK/app.err" ||
  e2e_fail "the box did not say 'Datei nicht gefunden.'"

# The clock shown behind the open box changes twice: it goes on counting.
previous=$(clock_of "$(e2e_shot box-open)")
changes=0
for _ in $(seq 1 50); do
  sleep 0.2
  now=$(clock_of "$(e2e_shot box-open)")
  if [[ "$now" != "$previous" ]]; then
    changes=$((changes + 1))
    previous=$now
    [[ $changes -ge 2 ]] && break
  fi
done
[[ $changes -ge 2 ]] || e2e_fail "the clock stood still behind the box ($changes changes)"
[[ "$(box_window)" == "$box" ]] || e2e_fail "the box closed by itself"
kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the program ended while the box was open"

# Enter presses the box's OK; the report asked the program to end, with a failure status.
xdotool key Return
e2e_wait_exit 10
[[ $E2E_STATUS -ne 0 && $E2E_STATUS -ne 124 ]] ||
  e2e_fail "exit status $E2E_STATUS after the missing picture"
[[ -z "$(box_window)" ]] || e2e_fail "the box outlived the program"

# Asked to end while the box is open, the program ends without waiting for the OK.
start_round_and_turn_face_10
kill -TERM "$E2E_APP"
e2e_wait_exit 10
[[ $E2E_STATUS -ne 124 ]] || e2e_fail "SIGTERM did not end the program while the box was open"
[[ -z "$(box_window)" ]] || e2e_fail "the box outlived the program after SIGTERM"

e2e_finish

#!/usr/bin/env bash
# Asked to end, the real game ends at once, however much input still waits, and keeps the name
# being typed:
# - after START, a burst of presses on two cards that are no pair queues minutes of pair effects;
#   a request to end sent behind them ends the game long before the burst could have been worked
#   through;
# - a won round's name, typed and on the screen, is in "liste.dat" after the game was ended that
#   way instead of with Enter or Escape.
# The requests to end: SIGTERM and Escape behind the burst, SIGTERM, SIGHUP and SIGINT after the
# name; or, with "window-close", the window manager's close (openbox's Alt+F4) in both places.
# Usage: end_request.sh PAARE PAARE-ASSETS [window-close]
game_binary=$1
assets=$2
mode=${3:-signals}
source "$(dirname "$0")/harness.sh"

if [[ $mode == window-close ]] && ! command -v openbox >/dev/null; then
  echo "SKIP: openbox is not installed (Debian package openbox)"
  exit 77
fi
faketime=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[[ -r $faketime ]] || { echo "libfaketime is missing" >&2; exit 1; }

source "$(dirname "$0")/known_deal.sh"
# Pairs of presses in the burst: each pair holds the game for the 450 ms of the pair effect, so
# the burst would take 180 s to work through; the game must end well within that.
burst_pairs=400
end_limit=60

# Whether the game's window lies over the whole screen, as the window manager puts it when it
# takes its request for full screen.
covers_screen() {
  local window info
  window=$(xdotool search --onlyvisible --name '^paare$' 2>/dev/null | head -n 1) || return 1
  [[ -n $window ]] || return 1
  info=$(xwininfo -id "$window" 2>/dev/null) || return 1
  [[ $(awk '/Absolute upper-left X/ { print $NF }' <<<"$info") == 0 &&
     $(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info") == 0 &&
     $(awk '/Width:/ { print $NF }' <<<"$info") == 800 &&
     $(awk '/Height:/ { print $NF }' <<<"$info") == 600 ]]
}

# start_game NAME: a game of its own in $E2E_WORK/NAME, on an X server of its own (the keyboard's
# focus of a game before would be gone with its window), its clock at second 1, SIGINT at its
# default (a program started in the background by a script would ignore it), on its first screen.
start_game() {
  game="$E2E_WORK/$1"
  "$assets" "$game" >/dev/null
  e2e_start_x 800x600
  if [[ $mode == window-close ]]; then
    e2e_start_openbox
  fi
  e2e_start_app "$game" perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die "exec: $!"' -- \
    env LD_PRELOAD="$faketime" FAKETIME="1970-01-01 00:00:01" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    TZ=UTC ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$game_binary"
  e2e_wait_window
  if [[ $mode == window-close ]]; then
    e2e_wait_until "$E2E_LIMIT" "the game's window over the whole screen" covers_screen
  fi
  e2e_wait_pixel 400 500 FFFFFF        # the list over the board
  e2e_click 400 523                    # START
  e2e_wait_pixel 335 533 808080        # the round runs
}

# wait_end HOW SECONDS: waits for the game to end after it was asked to, and says how long it took.
wait_end() {
  local started=$EPOCHREALTIME
  e2e_wait_exit "$2"
  echo "ended $(awk "BEGIN { printf \"%.2f\", $EPOCHREALTIME - $started }") s after $1"
  [[ $E2E_STATUS -eq 0 ]] || e2e_fail "exit status $E2E_STATUS after $1"
}

# ask_to_end HOW: SIGTERM, SIGHUP, SIGINT, Escape or the window manager's close.
ask_to_end() {
  case $1 in
    Escape) e2e_key Escape ;;
    window-close) xdotool key alt+F4 ;;
    *) kill "-${1#SIG}" "$E2E_APP" ;;
  esac
}

# ended_during_burst HOW: a burst of presses on slots 0 and 1 (faces 10 and 14), then, once the
# game works on it, the request to end.
ended_during_burst() {
  local how=$1
  start_game "burst-$how"
  local pair=(mousemove "$(slot_x 0)" "$(slot_y 0)" click --delay 1 1
              mousemove "$(slot_x 1)" "$(slot_y 1)" click --delay 1 1)
  local moves=() i
  for ((i = 0; i < burst_pairs; i++)); do
    moves+=("${pair[@]}")
  done
  local card_back
  card_back=$(e2e_region_now 80x100+27+27)
  xdotool "${moves[@]}"
  e2e_wait_region_change 80x100+27+27 "$card_back" "slot 0 turned by the burst"
  ask_to_end "$how"
  wait_end "$how behind $((2 * burst_pairs)) presses" "$end_limit"
}

# The number of red pixels where the first row's name stands.
name_ink() {
  import -window root -crop 200x28+300+60 +repage "$E2E_WORK/name.png" 2>/dev/null || return 1
  /usr/bin/convert "$E2E_WORK/name.png" -fill black +opaque "#FF0000" -fill white -opaque "#FF0000" \
    -format "%[fx:round(mean*w*h)]" info:
}
# More ink than the blinking cursor "_" alone has: the typed name is on the screen.
name_shown() {
  local ink
  ink=$(name_ink) && (( ink > 60 ))
}

# name_kept_after HOW: wins a round, types a name and asks the game to end.
name_kept_after() {
  start_game "name-$1"
  known_deal_pairs
  e2e_wait_pixel 335 533 000080        # the round is won, the list is back
  xdotool key a n n a
  e2e_wait_until "$E2E_LIMIT" "the typed name on the screen" name_shown
  ask_to_end "$1"
  wait_end "$1 during name entry" "$E2E_LIMIT"
  local first_line
  first_line=$(head -n 1 "$game/liste.dat" | tr -d '\r')
  [[ "$first_line" == "ANNA" ]] || e2e_fail "after $1 liste.dat begins with '$first_line', not ANNA"
}

if [[ $mode == window-close ]]; then
  ended_during_burst window-close
  name_kept_after window-close
else
  ended_during_burst SIGTERM
  ended_during_burst Escape
  for signal in SIGTERM SIGHUP SIGINT; do
    name_kept_after "$signal"
  done
fi

e2e_finish

#!/usr/bin/env bash
# The first key after a won round stops the blinking cursor of the name entry, whatever key it
# is: here a comma, which types no letter of the name. A letter typed next is the whole name.
# Usage: first_key.sh PAARE PAARE-ASSETS
game_binary=$1
assets=$2
source "$(dirname "$0")/harness.sh"
# Nothing here may show a message box: a box ends the test at once, with what it says.
E2E_NO_BOX=1

faketime=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[[ -r $faketime ]] || { echo "libfaketime is missing" >&2; exit 1; }

game="$E2E_WORK/game"
"$assets" "$game" >/dev/null
source "$(dirname "$0")/known_deal.sh"
# Whether the first row of the list shows ink (red) where its name stands: the cursor "_" while
# it blinks on, since the new entry's name is empty until a letter is typed.
name_ink() {
  local file="$E2E_WORK/name.png"
  import -window root -crop 200x28+300+60 +repage "$file"
  if (( $(/usr/bin/convert "$file" -fill black +opaque "#FF0000" -fill white -opaque "#FF0000" \
          -format "%[fx:round(mean*w*h)]" info:) > 0 )); then
    echo ink
  else
    echo none
  fi
}
# Samples come at irregular moments, so that they cannot keep step with the blinking.
pause_irregularly() {
  sleep "0.$((RANDOM % 5))"
}
# wait_blinking SECONDS: waits until the name's place has shown the cursor and no cursor.
wait_blinking() {
  local end=$((SECONDS + $1)) seen=""
  while [[ $SECONDS -lt $end ]]; do
    seen="$seen $(name_ink)"
    [[ $seen == *ink* && $seen == *none* ]] && return 0
    pause_irregularly
  done
  return 1
}
# wait_still SAMPLES SECONDS: waits until that many samples in a row look alike (at least four
# seconds of them), which a blinking cursor does not allow.
wait_still() {
  local end=$((SECONDS + $2)) run=0 run_start=$SECONDS last="" now
  while [[ $SECONDS -lt $end ]]; do
    now=$(name_ink)
    if [[ $now == "$last" ]]; then
      run=$((run + 1))
    else
      run=1
      run_start=$SECONDS
      last=$now
    fi
    [[ $run -ge $1 && $((SECONDS - run_start)) -ge 4 ]] && return 0
    pause_irregularly
  done
  return 1
}

e2e_start_x 800x600
e2e_start_app "$game" env LD_PRELOAD="$faketime" FAKETIME="1970-01-01 00:00:01" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 TZ=UTC ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" \
  "$game_binary"
e2e_wait_window
e2e_wait_pixel 400 500 FFFFFF
# The list's first row is rank 1: a new game directory has the default list, which any won
# round beats. Its name is the default one until the round is won.
e2e_click 400 523                    # START
e2e_wait_pixel 335 533 808080
for face in $(seq 0 15); do
  for slot in $(seq 0 31); do
    if [[ ${deal[$slot]} -eq $face ]]; then
      e2e_click "$(slot_x "$slot")" "$(slot_y "$slot")"
    fi
  done
  sleep 0.6
done
e2e_wait_pixel 335 533 000080 10     # the round is over, the list is back
wait_blinking 30 || e2e_fail "the cursor never blinked after the won round"

xdotool key comma
wait_still 12 60 || e2e_fail "the cursor still blinks after a comma"
e2e_key a
e2e_key Return
first_line=$(head -n 1 "$game/liste.dat" | tr -d '\r')
[[ "$first_line" == "A" ]] || e2e_fail "liste.dat begins with '$first_line', not A"

e2e_key Escape
e2e_wait_exit 10
e2e_finish

#!/usr/bin/env bash
# The real game under valgrind's memcheck through a short round from a fixed clock (the deal of
# second 1 is known): START, a pair found, a miss, a few ticks of the clock, then ENDE. The
# program must end by itself with no memory error and no definitely lost block.
# Usage: valgrind_round.sh PAARE PAARE-ASSETS
game_binary=$1
assets=$2
source "$(dirname "$0")/harness.sh"

command -v valgrind >/dev/null || { echo "valgrind is missing" >&2; exit 1; }
faketime=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[[ -r $faketime ]] || { echo "libfaketime is missing" >&2; exit 1; }

game="$E2E_WORK/game"
"$assets" "$game" >/dev/null
slot_x() { echo $((27 + ($1 % 8) * 95 + 40)); }
slot_y() { echo $((27 + ($1 / 8) * 115 + 50)); }
log="$E2E_WORK/valgrind.log"
# Valgrind's report goes with the test's output, however the test ends.
trap '[[ -s $log ]] && cat "$log" >&2; e2e_cleanup' EXIT


e2e_start_x 800x600
# The wall clock stands at second 1; the monotonic clock, which drives the timers, runs.
e2e_start_app "$game" env LD_PRELOAD="$faketime" FAKETIME="1970-01-01 00:00:01" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 TZ=UTC \
  valgrind --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
  --error-exitcode=99 --suppressions="$(dirname "$0")/valgrind.supp" --keep-debuginfo=yes \
  --num-callers=40 --child-silent-after-fork=yes --log-file="$log" "$game_binary"

# Under valgrind the window takes far longer to come.
e2e_wait_window 120
e2e_wait_pixel 400 500 FFFFFF 60

e2e_click 400 523                    # START
e2e_wait_pixel 335 533 808080 60     # the button turns grey

# Slots 4 and 5 both hold face 6: they dissolve into the background picture.
/usr/bin/convert "$game/vorlage.jpg" "$E2E_WORK/background.png"
e2e_click "$(slot_x 4)" "$(slot_y 4)"
e2e_click "$(slot_x 5)" "$(slot_y 5)"
e2e_wait_pixel 407 27 "$(e2e_pixel "$E2E_WORK/background.png" 407 27)" 60
e2e_wait_pixel 581 126 "$(e2e_pixel "$E2E_WORK/background.png" 581 126)" 60

# Slots 0 and 1 hold faces 10 and 14, a miss: both end as card backs again.
e2e_click "$(slot_x 0)" "$(slot_y 0)"
e2e_click "$(slot_x 1)" "$(slot_y 1)"
back_middle=$(e2e_pixel "$game/karte.bmp" 40 50)
e2e_wait_pixel 67 77 "$back_middle" 60
e2e_wait_pixel 162 77 "$back_middle" 60

# The clock ticks on: the seconds shown change within a few seconds.
clock_area() {
  import -window root "$E2E_WORK/clock.png"
  /usr/bin/convert "$E2E_WORK/clock.png" -crop 160x40+560+530 +repage -format "%#" info:
}
before=$(clock_area)
sleep 4
after=$(clock_area)
[[ "$before" != "$after" ]] || e2e_fail "the clock did not tick"

e2e_click 400 556                    # ENDE
# Valgrind looks for leaks after the program's end, which takes a while.
e2e_wait_exit 120

[[ $E2E_STATUS -ne 99 ]] || e2e_fail "valgrind reported errors (exit status 99)"
[[ $E2E_STATUS -eq 0 ]] || e2e_fail "exit status $E2E_STATUS after ENDE"
grep -q "ERROR SUMMARY: 0 errors" "$log" || e2e_fail "valgrind's error summary is not 0 errors"
if grep -q "definitely lost:" "$log"; then
  grep -q "definitely lost: 0 bytes" "$log" || e2e_fail "valgrind reported definitely lost memory"
fi

e2e_finish

#!/usr/bin/env bash
# The real game under valgrind's memcheck through a short round from a fixed clock (the deal of
# second 1 is known): START, a pair found, a miss, a tick of the clock, then ENDE. The program
# must end by itself with no memory error and no definitely lost block.
# Every step waits for a state the screen did not show before it; under valgrind each takes
# seconds, so the limits are long.
# Usage: valgrind_round.sh PAARE PAARE-ASSETS
game_binary=$1
assets=$2
source "$(dirname "$0")/harness.sh"
E2E_LIMIT=900

command -v valgrind >/dev/null || { echo "valgrind is missing (Debian package valgrind)" >&2; exit 1; }
faketime=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[[ -r $faketime ]] || { echo "libfaketime is missing (Debian package libfaketime)" >&2; exit 1; }

game="$E2E_WORK/game"
"$assets" "$game" >/dev/null
slot_x() { echo $((27 + ($1 % 8) * 95)); }
slot_y() { echo $((27 + ($1 / 8) * 115)); }
log="$E2E_WORK/valgrind.log"
# Valgrind's report goes with the test's output, however the test ends.
trap '[[ -s $log ]] && cat "$log" >&2; e2e_cleanup' EXIT

# The colours that prove each step, taken from the game's own files: a state counts only by a
# colour its slot did not show before.
/usr/bin/convert "$game/vorlage.jpg" "$E2E_WORK/background.png"
background() { e2e_pixel "$E2E_WORK/background.png" "$1" "$2"; }
back() { e2e_pixel "$game/karte.bmp" "$1" "$2"; }
differ() { [[ "$1" != "$2" ]] || { echo "the colour $1 cannot tell $3 apart" >&2; exit 1; }; }
# Slots 4 and 5 both hold face 6: their top-left and bottom-right corners become background.
pair_first=$(background "$(slot_x 4)" "$(slot_y 4)")
pair_second=$(background $(($(slot_x 5) + 79)) $(($(slot_y 5) + 99)))
differ "$pair_first" "$(back 0 0)" "slot 4's background from its card back"
differ "$pair_second" "$(back 79 99)" "slot 5's background from its card back"
# Slots 0 and 1 hold faces 10 and 14, a miss. The middle of a card shows its face from the turn
# to the end of the effect (the shrinking face keeps it), and the card back after it.
back_middle=$(back 40 50)
face_0=$(e2e_pixel "$game/10.bmp" 40 50)
differ "$face_0" "$back_middle" "face 10 from the card back"
differ "$(e2e_pixel "$game/14.bmp" 40 50)" "$back_middle" "face 14 from the card back"
middle_0="$(($(slot_x 0) + 40)) $(($(slot_y 0) + 50))"
middle_1="$(($(slot_x 1) + 40)) $(($(slot_y 1) + 50))"

e2e_start_x 800x600
# The wall clock stands at second 1; the monotonic clock, which drives the timers, runs.
e2e_start_app "$game" env LD_PRELOAD="$faketime" FAKETIME="1970-01-01 00:00:01" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 TZ=UTC \
  valgrind --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
  --error-exitcode=99 --suppressions="$(dirname "$0")/valgrind.supp" --keep-debuginfo=yes \
  --num-callers=40 --child-silent-after-fork=yes --log-file="$log" "$game_binary"

e2e_wait_window
e2e_wait_pixel 400 500 FFFFFF        # the first screen: the panel's top line

e2e_click 400 523                    # START
e2e_wait_pixel 335 533 808080        # the button turns grey from navy

e2e_click $(($(slot_x 4) + 40)) $(($(slot_y 4) + 50))
e2e_click $(($(slot_x 5) + 40)) $(($(slot_y 5) + 50))
# Slot 5's bottom-right tile goes first, slot 4's top-left one last.
e2e_wait_pixels "$E2E_LIMIT" "$(slot_x 4) $(slot_y 4) $pair_first" \
  "$(($(slot_x 5) + 79)) $(($(slot_y 5) + 99)) $pair_second"

e2e_click $(($(slot_x 0) + 40)) $(($(slot_y 0) + 50))
e2e_wait_pixel $middle_0 "$face_0"   # slot 0 face up, until the second card is judged
region_1="8x8+$(($(slot_x 1) + 36))+$(($(slot_y 1) + 46))"
before=$(e2e_region_now "$region_1")
e2e_click $(($(slot_x 1) + 40)) $(($(slot_y 1) + 50))
e2e_wait_region_change "$region_1" "$before" "slot 1's face"
e2e_wait_pixels "$E2E_LIMIT" "$middle_0 $back_middle" "$middle_1 $back_middle"  # the miss is over

# Only now the clock, which no tick moved while the effect held the game: the seconds shown
# change on a tick after it.
clock=160x40+560+530
before=$(e2e_region_now "$clock")
e2e_wait_region_change "$clock" "$before" "a change of the seconds shown"

e2e_click 400 556                    # ENDE
# Valgrind looks for leaks after the program's end, which takes a while.
e2e_wait_exit

[[ $E2E_STATUS -ne 99 ]] || e2e_fail "valgrind reported errors (exit status 99)"
[[ $E2E_STATUS -eq 0 ]] || e2e_fail "exit status $E2E_STATUS after ENDE"
grep -q "ERROR SUMMARY: 0 errors" "$log" || e2e_fail "valgrind's error summary is not 0 errors"
if grep -q "definitely lost:" "$log"; then
  grep -q "definitely lost: 0 bytes" "$log" || e2e_fail "valgrind reported definitely lost memory"
fi

e2e_finish

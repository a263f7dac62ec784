#!/usr/bin/env bash
# The Windows game under Wine keeps a name that another program held the list against: a won
# round (the deal of second 1 is known, through libfaketime) is named while a program holds
# liste.dat open to no one else, as backup, synchronisation and virus-scanning programs do. The
# save at Enter fails and says so, and once the other program lets go the game saves the name by
# itself. A second round's name, still held as the game ends, gets a German box that names the
# file; the game then ends with status 1, and the list keeps the first name.
# Usage: held_list.sh WINE-RUN WINE-PREFIX PAARE.EXE PAARE-HOLD-FILE.EXE DEFAULTS-DIR
wine_run=$1
prefix=$2
game_exe=$3
hold_exe=$4
defaults=$5
source "$(dirname "$0")/../e2e/harness.sh"

faketime=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[[ -r $faketime ]] || { echo "skipped: libfaketime is missing (Debian package libfaketime)" >&2; exit 77; }
for tool in xwininfo xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing" >&2; exit 77; }
done

# Wine's server of this prefix holds the screen's desktop: it ends before the screen does.
export WINEPREFIX=$prefix
windows_cleanup() {
  local wineserver=/usr/lib/wine/wineserver
  [[ -x $wineserver ]] || wineserver=wineserver
  "$wineserver" -k 2>/dev/null || true
  e2e_cleanup
}
trap windows_cleanup EXIT

game="$E2E_WORK/game"
mkdir "$game"
cp "$defaults"/* "$game/"
source "$(dirname "$0")/../e2e/known_deal.sh"

# win_round NAME...: START, the first tick of the round, the sixteen pairs, the round's end;
# then the name's keys. (Under Wine, with the wall clock standing still, the pairs go faster than
# the game's first two ticks after its start: a round won before the second of them would end at
# both. The pairs are turned once the clock shows 149.)
win_round() {
  e2e_click 400 523                    # START
  e2e_wait_pixel 335 533 808080        # the button turns grey from navy
  local clock
  clock=$(e2e_region_now 80x24+600+536)
  e2e_wait_region_change 80x24+600+536 "$clock" "the round's first tick"
  known_deal_pairs
  # The clock's next tick ends the round: the start button turns navy again.
  e2e_wait_pixel 335 533 000080
  local key
  for key in "$@"; do
    e2e_key "$key"
  done
}

# hold: another program holds the list open to no one else until release.
hold() {
  rm -f "$game/liste.dat.held" "$game/liste.dat.release"
  (cd "$game" && exec "$wine_run" "$prefix" "$hold_exe" liste.dat) >"$E2E_WORK/hold.out" 2>&1 &
  E2E_PIDS+=($!)
  holder=$!
  e2e_wait_until "$E2E_LIMIT" "the other program's hold on liste.dat" test -e "$game/liste.dat.held"
}
release() {
  touch "$game/liste.dat.release"
  wait "$holder" || e2e_fail "the program that held the list failed: $(cat "$E2E_WORK/hold.out")"
}
# said_at_least N: the game has said N times on standard error that another program held the list.
said_at_least() {
  [[ $(grep -c -F "paare: liste.dat not saved: locked by another program" "$E2E_WORK/app.err") -ge $1 ]]
}

e2e_start_x 800x600
# The wall clock stands at second 1; the monotonic clock, which drives the timers, runs.
e2e_start_app "$game" env LD_PRELOAD="$faketime" FAKETIME="1970-01-01 00:00:01" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 TZ=UTC "$wine_run" "$prefix" "$game_exe"
e2e_wait_window
e2e_wait_pixel 400 500 FFFFFF
cp "$game/liste.dat" "$E2E_WORK/default.dat"

# The first round: held at Enter, let go afterwards.
win_round z y
hold
e2e_key Return
e2e_wait_until "$E2E_LIMIT" "the line on standard error" said_at_least 1
cmp -s "$game/liste.dat" "$E2E_WORK/default.dat" || e2e_fail "the held list changed"
release
# Nothing but the game's own retry saves it now.
e2e_wait_file "$game/liste.dat" '^ZY$'
[[ $(head -n 1 "$game/liste.dat" | tr -d '\r') == ZY ]] || e2e_fail "liste.dat does not begin with ZY"
grep -q -E '^(Fehler|Directxfehler): ' "$E2E_WORK/app.err" && e2e_fail "the game showed a box"
cp "$game/liste.dat" "$E2E_WORK/first.dat"

# The second round: held at Enter and still held as the game ends (ENDE).
win_round y z
hold
e2e_key Return
e2e_wait_until "$E2E_LIMIT" "the second line on standard error" said_at_least 2
e2e_click 400 556                    # ENDE
e2e_wait_until "$E2E_LIMIT" "the box that names the file" \
  grep -q -F "Fehler: Der Name konnte nicht in die Bestenliste eingetragen werden." "$E2E_WORK/app.err"
grep -A 3 "^Fehler: " "$E2E_WORK/app.err" | grep -q -F "liste.dat" ||
  e2e_fail "the box does not name liste.dat: $(grep -A 3 '^Fehler: ' "$E2E_WORK/app.err")"
grep -A 3 "^Fehler: " "$E2E_WORK/app.err" | grep -q -F "Ein anderes Programm hält die Datei gesperrt." ||
  e2e_fail "the box does not say why"
e2e_key Return                       # the box's OK
e2e_wait_exit
[[ $E2E_STATUS -eq 1 ]] || e2e_fail "exit status $E2E_STATUS after the box, not 1"
release
cmp -s "$game/liste.dat" "$E2E_WORK/first.dat" ||
  e2e_fail "the list is not the one with the first name: $(tr "\r\n" "  " <"$game/liste.dat")"

e2e_finish

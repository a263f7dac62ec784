#!/usr/bin/env bash
# The real game under the limits a shell can set is never killed by them and never blames a file
# for them; the top-ten list stays as it was:
# - a limit of 0 on a file's size (ulimit -f 0): the game plays, its save fails like one on a full
#   disk (and says so), and the list is the old one;
# - a limit on its memory (ulimit -v), from too little to start up to enough: either the game runs,
#   or it ends with status 1 and the one line "not enough memory"; never an abort, never "nicht
#   gefunden" for a picture that is there. (Not in the sanitizer build, whose checks need far more
#   address space than any such limit leaves.)
# Usage: limits.sh PAARE PAARE-ASSETS
game_binary=$1
assets=$2
source "$(dirname "$0")/harness.sh"

game="$E2E_WORK/game"
"$assets" "$game" >/dev/null
# A list of the player's own, one that reads cleanly.
list=""
for i in $(seq 0 9); do
  list+="SPIELER$i\r\n$((30 + i))\r\n"
done
printf '%b' "${list}checksumme" >"$game/liste.dat"
cp "$game/liste.dat" "$E2E_WORK/list.dat"

e2e_start_x 800x600

# No file may grow: the game plays all the same. Its standard error goes into a pipe (a file would
# meet the limit too).
E2E_NO_BOX=1
e2e_start_app "$game" bash -c '(ulimit -f 0 && exec "$0") 2>&1 | cat >&2; exit "${PIPESTATUS[0]}"' \
  "$game_binary"
e2e_wait_window
e2e_wait_pixel 400 500 FFFFFF
e2e_click 335 566                    # ENDE
e2e_wait_exit
[[ $E2E_STATUS -eq 0 ]] || e2e_fail "exit status $E2E_STATUS under ulimit -f 0"
cmp -s "$game/liste.dat" "$E2E_WORK/list.dat" || e2e_fail "the list changed under ulimit -f 0"
[[ $(ls "$game" | grep -c 'liste.dat') -eq 1 ]] || e2e_fail "files beside the list: $(ls "$game")"
E2E_NO_BOX=

# (ldd's whole answer first: grep -q would end the pipe at the first match, and under pipefail
# ldd's SIGPIPE would make that a miss.)
linked=$(ldd "$game_binary" 2>/dev/null || true)
if [[ $linked == *libasan* ]]; then
  echo "the memory limits are left out: the sanitizer build needs more address space than they leave"
  e2e_finish
  exit 0
fi

short=0
for limit in $(seq 26000 2000 70000); do
  e2e_start_app "$game" bash -c 'ulimit -v "$1" && exec "$0"' "$game_binary" "$limit"
  # It ends by itself, or its window shows its first frame.
  e2e_wait_until "$E2E_LIMIT" "an end or a window at ulimit -v $limit" \
    bash -c '! kill -0 "$0" 2>/dev/null || xwininfo -root -tree | grep -q "\"paare\""' "$E2E_APP"
  if ! e2e_app_ended; then
    kill -TERM "$E2E_APP"
  fi
  e2e_wait_exit
  said=$(cat "$E2E_WORK/app.err")
  case $E2E_STATUS in
    127)
      # The system's loader could not map the game's libraries: the game never ran.
      grep -q "error while loading shared libraries" <<<"$said" ||
        e2e_fail "status 127 at ulimit -v $limit: $said" ;;
    1)
      short=$((short + 1))
      [[ $said == *"paare: not enough memory to run the game"* ]] ||
        e2e_fail "status 1 at ulimit -v $limit without the line on memory: $said" ;;
    0) ;;
    *) e2e_fail "status $E2E_STATUS at ulimit -v $limit: $said" ;;
  esac
  grep -q "nicht gefunden" <<<"$said" && e2e_fail "a picture was blamed at ulimit -v $limit: $said"
  cmp -s "$game/liste.dat" "$E2E_WORK/list.dat" || e2e_fail "the list changed at ulimit -v $limit"
done
[[ $short -gt 0 ]] || e2e_fail "no limit was too little: the test proves nothing here"

e2e_finish

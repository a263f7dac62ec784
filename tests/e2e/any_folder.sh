#!/usr/bin/env bash
# The game started in folders that cannot be reached by their path. In a folder whose path is
# longer than the kernel takes in one name (PATH_MAX, 4096 bytes) the pictures are found, the
# first screen shows the board, no box appears, and the list is written there. In a folder that
# was deleted before the game read its files, the card back is reported missing in the box, the
# program ends with a failure status, and nothing is looked for or written anywhere else: not in a
# folder that has the name the kernel gives the deleted one, where a full set of files lies.
# Usage: any_folder.sh PAARE PAARE-ASSETS
game_binary=$1
assets=$2
source "$(dirname "$0")/harness.sh"

"$assets" "$E2E_WORK/assets" >/dev/null
card_back_corner=$(e2e_pixel "$E2E_WORK/assets/karte.bmp" 0 0)
box_window() {
  xdotool search --onlyvisible --name '^Fehler$' 2>/dev/null | head -n 1 || true
}

# The long folder: 24 steps of 200 letters below the work folder, made and entered one step at
# a time, as no path to it is short enough to be given whole.
step=$(printf 'x%.0s' $(seq 200))
steps=24
into_long_folder() {
  cd "$E2E_WORK/long" || return 1
  local i
  for i in $(seq "$steps"); do
    cd "$step" || return 1
  done
}
mkdir "$E2E_WORK/long"
(
  cd "$E2E_WORK/long"
  for _ in $(seq "$steps"); do
    mkdir "$step"
    cd "$step"
  done
  cp "$E2E_WORK/assets/"* .
  [[ $(pwd | wc -c) -gt 4097 ]] || { echo "the folder's path is not longer than PATH_MAX" >&2; exit 1; }
) || exit 1

e2e_start_x 800x600
(into_long_folder && exec "$game_binary") >"$E2E_WORK/app.out" 2>"$E2E_WORK/app.err" &
E2E_APP=$!
E2E_PIDS+=("$E2E_APP")
e2e_wait_window
e2e_wait_pixel 400 500 FFFFFF
shot=$(e2e_shot long-folder)
e2e_expect_pixel "$shot" 27 27 "$card_back_corner"  # slot 0's top-left corner: the card back
e2e_expect_pixel "$shot" 335 533 000080             # the start button
[[ -z "$(box_window)" ]] || e2e_fail "a box captioned Fehler is open in the long folder"
grep -q "nicht gefunden" "$E2E_WORK/app.err" && e2e_fail "a picture was reported missing"
size=$(into_long_folder && stat -c %s liste.dat) || size=none
[[ $size == 160 ]] || e2e_fail "liste.dat in the long folder has $size bytes, not 160"
kill -TERM "$E2E_APP"
e2e_wait_exit 10
[[ $E2E_STATUS -eq 0 ]] || e2e_fail "exit status $E2E_STATUS after SIGTERM in the long folder"

# The deleted folder, with a full set of files beside it under the name that the kernel shows
# for it (and that the game reports as its directory).
gone="$E2E_WORK/gone"
mkdir "$gone"
cp "$E2E_WORK/assets/"* "$gone/"
mkdir "$gone (deleted)"
cp "$E2E_WORK/assets/"* "$gone (deleted)/"
(cd "$gone" && rm -r "$gone" && exec "$game_binary") >"$E2E_WORK/app.out" 2>"$E2E_WORK/app.err" &
E2E_APP=$!
E2E_PIDS+=("$E2E_APP")
e2e_wait_file "$E2E_WORK/app.err" "^Fehler: Datei: karte\.bmp nicht gefunden\.$"
box=""
for _ in $(seq 1 100); do
  box=$(box_window)
  [[ -n "$box" ]] && break
  sleep 0.1
done
[[ -n "$box" ]] || e2e_fail "no box captioned Fehler appeared for the deleted folder"
xdotool key Return
e2e_wait_exit 30
[[ $E2E_STATUS -eq 1 ]] || e2e_fail "exit status $E2E_STATUS in the deleted folder, not 1"
[[ ! -e "$gone (deleted)/liste.dat" ]] || e2e_fail "a list was written into the folder of the stand-in's name"
[[ ! -e "$gone" ]] || e2e_fail "the deleted folder is back"

e2e_finish

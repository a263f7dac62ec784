#!/usr/bin/env bash
# The real game among files set up to trip it: the top-ten list in a read-only folder and behind
# a symbolic link is rewritten sorted at start with the link and its mode 640 intact; a link named
# like an old temporary file leads nowhere; a list that cannot be read is left as it was; an
# empty list becomes the default list; a pipe named like the card back ends the game within
# seconds with a message, never a hang.
# The cases that need a user without root's rights run as "nobody" when the test runs as root.
# Usage: hostile_files.sh PAARE PAARE-ASSETS
game_binary=$1
assets=$2
source "$(dirname "$0")/harness.sh"

# Others may pass through the work folder (the game may run as another user), and the game is
# started from a copy there: the other user may be unable to read the build (a checkout in a
# home of mode 0700).
chmod 755 "$E2E_WORK"
"$assets" "$E2E_WORK/defaults" >/dev/null
mkdir -m 755 "$E2E_WORK/bin"
cp "$game_binary" "$E2E_WORK/bin/paare"
game_binary=$E2E_WORK/bin/paare

# The user the game runs as where rights matter, and the command prefix that makes it so.
if [[ $(id -u) -eq 0 ]]; then
  player=nobody
  player_group=$(id -gn nobody)
  as_player=(setpriv --reuid=nobody --regid="$player_group" --clear-groups)
else
  player=$(id -un)
  player_group=$(id -gn)
  as_player=()
fi
mkdir -p "$E2E_WORK/home"
chown "$player:$player_group" "$E2E_WORK/home"

# new_game NAME: a folder with the default pictures and sound; prints its path.
new_game() {
  local game="$E2E_WORK/$1"
  mkdir -p "$game"
  cp "$E2E_WORK/defaults/"* "$game/"
  chmod 755 "$game"
  echo "$game"
}

# list_file NAME TIME ...: the list as the game writes it, to standard output.
list_file() {
  while [[ $# -gt 0 ]]; do
    printf '%s\r\n%s\r\n' "$1" "$2"
    shift 2
  done
  printf 'checksumme'
}

# sorted_list: what the unsorted list below (a whole list, as the game writes one, only out of
# order) reads as, sorted.
unsorted=(LANGSAM 90 SCHNELL 20 "- Leer -" 142 "- Leer -" 143 "- Leer -" 144 "- Leer -" 145
  "- Leer -" 146 "- Leer -" 147 "- Leer -" 148 "- Leer -" 149)
sorted_list() {
  list_file SCHNELL 20 LANGSAM 90 "- Leer -" 142 "- Leer -" 143 "- Leer -" 144 "- Leer -" 145 \
    "- Leer -" 146 "- Leer -" 147 "- Leer -" 148 "- Leer -" 149
}

# start_until_shown DIR [PREFIX...]: starts the game in DIR and waits for its window; the list
# is read and written at start, before the window exists. Then ends the game.
start_until_shown() {
  local dir=$1
  shift
  e2e_start_app "$dir" env HOME="$E2E_WORK/home" "$@" "$game_binary"
  e2e_wait_window
  kill -TERM "$E2E_APP"
  e2e_wait_exit
}

e2e_start_x 800x600

# A list the player may write, in a folder the player may not write into.
game=$(new_game readonly)
list_file "${unsorted[@]}" >"$game/liste.dat"
chown "$player:$player_group" "$game/liste.dat"
chmod 640 "$game/liste.dat"
chmod 555 "$game"
start_until_shown "$game" "${as_player[@]}"
cmp -s "$game/liste.dat" <(sorted_list) || e2e_fail "the list in the read-only folder is not sorted"
[[ $(stat -c %a "$game/liste.dat") == 640 ]] || e2e_fail "the list in the read-only folder lost mode 640"
[[ $(ls -A "$game" | wc -l) -eq 20 ]] || e2e_fail "something new in the read-only folder: $(ls -A "$game")"

# A list behind a symbolic link, and a link named like the old temporary file beside it.
game=$(new_game linked)
mkdir -p "$E2E_WORK/keep"
list_file "${unsorted[@]}" >"$E2E_WORK/keep/echt.dat"
chmod 640 "$E2E_WORK/keep/echt.dat"
ln -s ../keep/echt.dat "$game/liste.dat"
printf 'precious' >"$E2E_WORK/victim"
ln -s ../victim "$game/liste.dat.tmp"
start_until_shown "$game"
[[ -L "$game/liste.dat" && $(readlink "$game/liste.dat") == ../keep/echt.dat ]] ||
  e2e_fail "the link to the list was not kept"
cmp -s "$E2E_WORK/keep/echt.dat" <(sorted_list) || e2e_fail "the list behind the link is not sorted"
[[ $(stat -c %a "$E2E_WORK/keep/echt.dat") == 640 ]] || e2e_fail "the list behind the link lost mode 640"
[[ $(cat "$E2E_WORK/victim") == precious ]] || e2e_fail "the file behind liste.dat.tmp was written"
[[ $(ls -A "$E2E_WORK/keep") == echt.dat ]] || e2e_fail "left beside the list: $(ls -A "$E2E_WORK/keep")"

# A list the player may not read.
game=$(new_game unreadable)
list_file ALT 5 >"$game/liste.dat"
if [[ $player == "$(id -un)" ]]; then
  chmod 000 "$game/liste.dat"
else
  chmod 600 "$game/liste.dat"  # root's
fi
before=$(stat -c '%a %s %Y %i' "$game/liste.dat")
start_until_shown "$game" "${as_player[@]}"
[[ $(stat -c '%a %s %Y %i' "$game/liste.dat") == "$before" ]] || e2e_fail "the unreadable list was changed"
grep -q "liste.dat not saved" "$E2E_WORK/app.err" || e2e_fail "no line says the list was not saved"
chmod 600 "$game/liste.dat"
cmp -s "$game/liste.dat" <(list_file ALT 5) || e2e_fail "the unreadable list lost its contents"

# An empty list.
game=$(new_game empty)
: >"$game/liste.dat"
start_until_shown "$game"
cmp -s "$game/liste.dat" <(list_file "- Leer -" 140 "- Leer -" 141 "- Leer -" 142 "- Leer -" 143 \
  "- Leer -" 144 "- Leer -" 145 "- Leer -" 146 "- Leer -" 147 "- Leer -" 148 "- Leer -" 149) ||
  e2e_fail "the empty list did not become the default list"

# A pipe named like the card back: nothing waits on it; the game says so in one box and ends
# once it is closed, with a status that tells of the failure.
game=$(new_game pipe)
rm "$game/karte.bmp"
mkfifo "$game/karte.bmp"
e2e_start_app "$game" env HOME="$E2E_WORK/home" "$game_binary"
e2e_wait_until "$E2E_LIMIT" "the box that reports karte.bmp" e2e_window Fehler
grep -q "Datei: karte.bmp nicht gefunden." "$E2E_WORK/app.err" ||
  e2e_fail "no message named karte.bmp"
e2e_key Return
e2e_wait_exit
[[ $E2E_STATUS -ne 0 && $E2E_STATUS -ne 124 ]] || e2e_fail "exit status $E2E_STATUS after the box"

e2e_finish

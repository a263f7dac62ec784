#!/usr/bin/env bash
# The launcher's own decisions, in an installed tree whose game and message box are stand-ins
# that write down how they were started: where the game folder goes, what becomes of each file
# found there, and how every failure reaches the player. Runs as an unprivileged user (root
# passes every permission check), so that an unwritable folder is one.
# Usage: launcher.sh CONFIGURED-LAUNCHER BINDIR GAMEDIR DATADIR (the install directories)
set -euo pipefail
launcher_source=$1 bindir=$2 gamedir=$3 datadir=$4

if [[ $(id -u) -eq 0 ]]; then
  # The user may be unable to read this checkout (a clone in a home of mode 0700, as every home
  # on Debian is): this script and the launcher it tests are copied for it into a folder that it
  # may read, which goes when the test ends.
  stage=$(mktemp -d "${TMPDIR:-/tmp}/paare-launcher-stage-XXXXXX")
  trap 'rm -rf "$stage"' EXIT
  cp "$0" "$stage/launcher.sh"
  cp "$launcher_source" "$stage/paare"
  chmod 755 "$stage"
  chmod 644 "$stage/launcher.sh" "$stage/paare"
  status=0
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    bash "$stage/launcher.sh" "$stage/paare" "$bindir" "$gamedir" "$datadir" || status=$?
  exit "$status"
fi

W=$(mktemp -d "${TMPDIR:-/tmp}/paare-launcher-XXXXXX")
trap 'chmod -R u+w "$W" 2>/dev/null; rm -rf "$W"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The installed tree: the launcher, a stand-in game and message box, and a stand-in for each
# default file the launcher knows the game needs.
prefix=$W/prefix
mkdir -p "$prefix/$bindir" "$prefix/$gamedir" "$prefix/$datadir" "$W/stubs" "$W/broken"
cp "$launcher_source" "$prefix/$bindir/paare"
defaults=$(readlink -f "$prefix/$datadir")
read -r -a default_names <<<"$(sed -n 's/^needed="\(.*\)"$/\1/p' "$launcher_source")"
[[ ${#default_names[@]} -ge 19 ]] || { echo "FAIL: the launcher names ${#default_names[@]} default files" >&2; exit 1; }
for name in "${default_names[@]}"; do
  printf '%s of the installation\n' "$name" > "$defaults/$name"
done
head -c 3000 /dev/urandom > "$defaults/vorlage.jpg"
cat > "$prefix/$gamedir/paare" <<EOF
#!/bin/sh
{ echo "\$PWD"; echo "\$*"; } > "$W/game.log"
EOF
# The message box writes down its caption and its text, with the lines joined again.
cat > "$prefix/$gamedir/paare-message" <<EOF
#!/bin/sh
{ echo "\$1"; printf '%s' "\$2" | tr -d '\n'; echo; } > "$W/message.log"
printf '%s\n' "\$2" | awk 'length > 60 { exit 1 }' || echo "too long a line" >> "$W/message.log"
EOF
# The password database as the launcher asks it: the home in $W/passwd-home, or no entry.
cat > "$W/stubs/getent" <<EOF
#!/bin/sh
[ -e "$W/passwd-home" ] || exit 2
echo "player:x:\$(id -u):\$(id -g)::\$(cat "$W/passwd-home"):/bin/sh"
EOF
# A file system that has no links and fills up in the middle of a copy.
cat > "$W/broken/ln" <<'EOF'
#!/bin/sh
echo "ln: failed to create symbolic link: Operation not permitted" >&2
exit 1
EOF
cat > "$W/broken/cp" <<'EOF'
#!/bin/sh
for last; do :; done
head -c 10 "$2" > "$last"
echo "cp: error writing '$last': No space left on device" >&2
exit 1
EOF
chmod +x "$prefix/$bindir/paare" "$prefix/$gamedir"/* "$W/stubs"/* "$W/broken"/*
launcher=$prefix/$bindir/paare

# launch [VAR=VALUE ...] -- [OPTIONS ...]: starts the launcher from $W/cwd with only the given
# environment (and PATH); sets status and err, and clears the stand-ins' logs first.
launch() {
  local environment=()
  while [[ $1 != -- ]]; do
    environment+=("$1")
    shift
  done
  shift
  rm -f "$W/game.log" "$W/message.log"
  mkdir -p "$W/cwd"
  status=0
  err=$(cd "$W/cwd" && env -i PATH="$W/stubs:/usr/bin:/bin" "${environment[@]}" "$launcher" "$@" 2>&1 >/dev/null) ||
    status=$?
}
game_started_in() {  # DIR ARGS: the game was started in DIR with these arguments
  [[ -e $W/game.log ]] || { fail "$case: the game was not started ($err)"; return; }
  [[ "$(sed -n 1p "$W/game.log")" == "$1" ]] || fail "$case: the game ran in $(sed -n 1p "$W/game.log"), not $1"
  [[ "$(sed -n 2p "$W/game.log")" == "$2" ]] || fail "$case: the game got '$(sed -n 2p "$W/game.log")', not '$2'"
}
# TEXT GERMAN: the launcher failed, saying TEXT on standard error and GERMAN in the message box,
# in the game's language
failed_with() {
  [[ $status -eq 1 ]] || fail "$case: exit status $status, expected 1"
  [[ ! -e $W/game.log ]] || fail "$case: the game was started all the same"
  [[ $err == *"$1"* ]] || fail "$case: stderr '$err' does not say '$1'"
  [[ -e $W/message.log && "$(sed -n 1p "$W/message.log")" == "paare kann nicht starten" &&
     "$(sed -n 2p "$W/message.log")" == *"$2"* ]] ||
    fail "$case: no message box saying '$2': $(cat "$W/message.log" 2>/dev/null)"
  [[ "$(sed -n 3p "$W/message.log")" == "" ]] || fail "$case: a line of the message box is too long"
}
linked() {  # FILE NAME: FILE is a link to the installed default NAME
  [[ -L $1 && "$(readlink "$1")" == "$defaults/$2" ]] || fail "$case: $1 is no link to the default $2"
}

# Where the game folder goes. HOME, XDG_DATA_HOME and the password database's home: "-" is
# unset, "''" empty, "@" the case's own folder. Expected: the game folder, or "fail".
while read -r home xdg passwd expected; do
  [[ -z $home || $home == \#* ]] && continue
  case="HOME=$home XDG_DATA_HOME=$xdg passwd=$passwd"
  C=$W/home-case
  rm -rf "$C" "$W/cwd" "$W/passwd-home"
  mkdir -p "$C"
  environment=()
  for variable in "HOME=$home" "XDG_DATA_HOME=$xdg"; do
    case ${variable#*=} in
      -) ;;
      "''") environment+=("${variable%%=*}=") ;;
      *) environment+=("${variable//@/$C}") ;;
    esac
  done
  [[ $passwd != - ]] && echo "${passwd//@/$C}" > "$W/passwd-home"
  launch "${environment[@]}" -- --window
  if [[ $expected == fail ]]; then
    failed_with "There is no home folder" "Es gibt keinen Heimordner"
  else
    [[ $status -eq 0 ]] || fail "$case: exit status $status ($err)"
    game_started_in "${expected//@/$C}" --window
    linked "${expected//@/$C}/karte.bmp" karte.bmp
  fi
  [[ -z "$(ls -A "$W/cwd")" ]] || fail "$case: something was made in the current directory"
done <<'EOF'
# HOME      XDG_DATA_HOME  passwd  expected game folder
@/home      -              -       @/home/.local/share/paare
@/home      @/xdg          -       @/xdg/paare
@/home      @/xdg/         -       @/xdg/paare
@/home      ''             -       @/home/.local/share/paare
@/home      rel/xdg        -       @/home/.local/share/paare
-           -              @/pw    @/pw/.local/share/paare
''          -              @/pw    @/pw/.local/share/paare
rel         -              @/pw    @/pw/.local/share/paare
/           -              @/pw    @/pw/.local/share/paare
-           @/xdg          -       @/xdg/paare
-           -              /       fail
-           -              -       fail
-           -              rel     fail
EOF

# The real password database, where it names a home that does not exist (as for "nobody"): the
# launcher goes there, never to the root of the file system.
real_home=$(getent passwd "$(id -u)" | cut -d: -f6)
if [[ -n $real_home && $real_home != / && ! -e $real_home ]]; then
  case="HOME unset, the real password database"
  mv "$W/stubs/getent" "$W/getent.away"
  launch -- --window
  mv "$W/getent.away" "$W/stubs/getent"
  failed_with "The game folder $real_home/.local/share/paare cannot be made" \
    "Der Spielordner $real_home/.local/share/paare kann nicht angelegt werden"
fi

# Options: --help, --version and unknown ones go straight to the game, with no folder made.
for options in "--help" "--version" "--bogus" "--window --help" "-x"; do
  case="options $options"
  rm -rf "$W/opt"
  # shellcheck disable=SC2086
  launch HOME="$W/opt" -- $options
  [[ $status -eq 0 ]] || fail "$case: exit status $status"
  game_started_in "$W/cwd" "$options"
  [[ ! -e $W/opt ]] || fail "$case: the game folder was made"
done
for options in "" "--fullscreen" "--window" "--window --fullscreen"; do
  case="options '$options'"
  # shellcheck disable=SC2086
  launch HOME="$W/play" -- $options
  game_started_in "$W/play/.local/share/paare" "$options"
done

# What becomes of the files already in the game folder.
case="files found in the game folder"
G=$W/found/paare
mkdir -p "$G" "$W/other/share/paare" "$W/own"
printf 'my own card back\n' > "$G/karte.bmp"                          # the player's: stays
cp "$defaults/0.bmp" "$G/0.bmp"                                       # a copy: becomes a link
head -c 7 "$defaults/1.bmp" > "$G/1.bmp"                              # a copy cut short: too
{ cat "$defaults/vorlage.jpg"; echo more; } > "$W/own/longer.jpg"     # the default and more
cp "$W/own/longer.jpg" "$G/vorlage.jpg"                               # is the player's: stays
printf 'top ten\n' > "$G/liste.dat"
printf 'notes\n' > "$G/notes.txt"
touch "$G/.paare-new-karte.bmp"                                       # a leftover: goes
launch XDG_DATA_HOME="$W/found" -- --window
[[ $status -eq 0 ]] || fail "$case: exit status $status ($err)"
game_started_in "$G" --window
[[ ! -L $G/karte.bmp && "$(cat "$G/karte.bmp")" == "my own card back" ]] || fail "$case: the player's card back was touched"
linked "$G/0.bmp" 0.bmp
linked "$G/1.bmp" 1.bmp
[[ ! -L $G/vorlage.jpg ]] && cmp -s "$G/vorlage.jpg" "$W/own/longer.jpg" || fail "$case: the player's background was touched"
[[ "$(cat "$G/liste.dat")" == "top ten" && "$(cat "$G/notes.txt")" == notes ]] || fail "$case: the list or a note was touched"
[[ ! -e $G/.paare-new-karte.bmp ]] || fail "$case: a leftover temporary file stayed"

case="links found in the game folder"
rm -rf "$G"
mkdir -p "$G"
echo mine > "$W/own/karte.bmp"
cp "$defaults/0.bmp" "$W/other/share/paare/0.bmp"
ln -s "$W/own/karte.bmp" "$G/karte.bmp"                              # the player's: stays
ln -s "$W/other/share/paare/0.bmp" "$G/0.bmp"                        # another installation's: stays
ln -s "$W/gone/share/paare/1.bmp" "$G/1.bmp"                         # a removed installation's: mended
launch XDG_DATA_HOME="$W/found" -- --window
[[ $status -eq 0 ]] || fail "$case: exit status $status ($err)"
[[ "$(readlink "$G/karte.bmp")" == "$W/own/karte.bmp" ]] || fail "$case: the player's link was touched"
[[ "$(readlink "$G/0.bmp")" == "$W/other/share/paare/0.bmp" ]] || fail "$case: another installation's link was touched"
linked "$G/1.bmp" 1.bmp
linked "$G/vorlage.jpg" vorlage.jpg

# Failures: each one reaches the player, and leaves the game folder as it was.
case="a link of the player's that leads nowhere"
ln -s "$W/usb/vorlage.jpg" "$W/dangling" && rm -f "$G/vorlage.jpg" && mv "$W/dangling" "$G/vorlage.jpg"
launch XDG_DATA_HOME="$W/found" -- --window
failed_with "$G/vorlage.jpg is a link to $W/usb/vorlage.jpg, which does not exist" \
  "$G/vorlage.jpg ist eine Verknüpfung auf $W/usb/vorlage.jpg, das es nicht gibt"
[[ "$(readlink "$G/vorlage.jpg")" == "$W/usb/vorlage.jpg" ]] || fail "$case: the link was touched"

case="a top-ten list that is a link leading nowhere"
rm -f "$G/vorlage.jpg" "$G/liste.dat"
ln -s "$W/usb/liste.dat" "$G/liste.dat"
launch XDG_DATA_HOME="$W/found" -- --window
failed_with "$G/liste.dat is a link to $W/usb/liste.dat, which does not exist" \
  "Die Bestenliste $G/liste.dat ist eine Verknüpfung auf $W/usb/liste.dat, die es nicht gibt"

case="a game folder that is a link leading nowhere"
mkdir -p "$W/gone-home"
ln -s "$W/usb/paare" "$W/gone-home/paare"
launch XDG_DATA_HOME="$W/gone-home" -- --window
failed_with "The game folder $W/gone-home/paare is a link to $W/usb/paare, which does not exist" \
  "Der Spielordner $W/gone-home/paare ist eine Verknüpfung auf $W/usb/paare, das es nicht gibt"

case="a game folder that is a file"
mkdir -p "$W/file-home"
touch "$W/file-home/paare"
launch XDG_DATA_HOME="$W/file-home" -- --window
failed_with "The game folder $W/file-home/paare cannot be made" \
  "Der Spielordner $W/file-home/paare kann nicht angelegt werden"

case="a data folder that cannot be written"
mkdir -p "$W/readonly"
chmod 555 "$W/readonly"
launch XDG_DATA_HOME="$W/readonly" -- --window
failed_with "The game folder $W/readonly/paare cannot be made: Permission denied." \
  "Der Spielordner $W/readonly/paare kann nicht angelegt werden: Permission denied."

case="a game folder that cannot be written"
rm -f "$G/liste.dat"
chmod 555 "$G"
launch XDG_DATA_HOME="$W/found" -- --window
failed_with "The game folder $G is not writable" "In den Spielordner $G kann nicht geschrieben werden"
chmod 755 "$G"

case="a full disk in the middle of a copy"
rm -rf "$W/full"
launch PATH="$W/broken:$W/stubs:/usr/bin:/bin" XDG_DATA_HOME="$W/full" -- --window
failed_with "The default file 0.bmp cannot be placed in $W/full/paare: No space left on device." \
  "Die Standarddatei 0.bmp kann nicht in $W/full/paare abgelegt werden: No space left on device."
leftovers=$(find "$W/full/paare" -mindepth 1)
[[ -z $leftovers ]] || fail "$case: left behind: $leftovers"
case="the next start after the full disk"
launch XDG_DATA_HOME="$W/full" -- --window
[[ $status -eq 0 ]] || fail "$case: exit status $status ($err)"
for name in "${default_names[@]}"; do linked "$W/full/paare/$name" "$name"; done

case="a file system without links"
cat > "$W/broken/cp" <<'EOF'
#!/bin/sh
exec /bin/cp "$@"
EOF
launch PATH="$W/broken:$W/stubs:/usr/bin:/bin" XDG_DATA_HOME="$W/nolinks" -- --window
[[ $status -eq 0 ]] || fail "$case: exit status $status ($err)"
for name in "${default_names[@]}"; do
  [[ ! -L $W/nolinks/paare/$name ]] && cmp -s "$W/nolinks/paare/$name" "$defaults/$name" ||
    fail "$case: $name is not a copy of the default"
done

case="an installation without its defaults"
mv "$defaults" "$W/defaults-away"
launch XDG_DATA_HOME="$W/nodefaults" -- --window
failed_with "The default pictures and sound are missing from the installation" \
  "Die Bilder und der Klang des Spiels fehlen in seiner Installation"
mv "$W/defaults-away" "$defaults"

case="an installation without the game"
mv "$prefix/$gamedir/paare" "$W/game-away"
launch XDG_DATA_HOME="$W/nogame" -- --version
failed_with "The game is missing from its installation" "Das Spiel fehlt in seiner Installation"
mv "$W/game-away" "$prefix/$gamedir/paare"

# A damaged installation: one default file deleted. The game would stop at the first card that
# shows it; the launcher says so before it starts the game, unless the player has a file of that
# name of their own.
case="an installation that lost a default file"
mv "$defaults/5.bmp" "$W/face-away"
launch XDG_DATA_HOME="$W/damaged" -- --window
failed_with "The installation is incomplete: $defaults lacks 5.bmp. Install the game again." \
  "Die Installation ist unvollständig: In $defaults fehlt 5.bmp. Bitte installieren Sie das Spiel neu."
case="an installation that lost a default file the game folder links to"
mv "$W/face-away" "$defaults/5.bmp"
launch XDG_DATA_HOME="$W/damaged" -- --window
[[ $status -eq 0 ]] || fail "$case: exit status $status ($err)"
linked "$W/damaged/paare/5.bmp" 5.bmp
mv "$defaults/5.bmp" "$W/face-away"
launch XDG_DATA_HOME="$W/damaged" -- --window
failed_with "lacks 5.bmp" "fehlt 5.bmp"
case="an installation that lost a default file the player has one of their own for"
rm "$W/damaged/paare/5.bmp"
echo "my own face" > "$W/damaged/paare/5.bmp"
launch XDG_DATA_HOME="$W/damaged" -- --window
[[ $status -eq 0 ]] || fail "$case: exit status $status ($err)"
game_started_in "$W/damaged/paare" --window
mv "$W/face-away" "$defaults/5.bmp"

# A double click in the menu: two launchers at once, on a folder that is still to be filled.
# Both start the game, every default file is in place, and nothing is left beside them.
case="two launchers at once"
for round in $(seq 1 25); do
  rm -rf "$W/twice"
  mkdir -p "$W/cwd"
  pids=()
  for one in 1 2; do
    (cd "$W/cwd" && env -i PATH="$W/stubs:/usr/bin:/bin" XDG_DATA_HOME="$W/twice" "$launcher" --window \
      >/dev/null 2>"$W/twice-$one.err") &
    pids+=($!)
  done
  for one in 1 2; do
    wait "${pids[$((one - 1))]}" || fail "$case (round $round): launcher $one failed: $(cat "$W/twice-$one.err")"
  done
  for name in "${default_names[@]}"; do linked "$W/twice/paare/$name" "$name"; done
  left=$(find "$W/twice/paare" -name '.paare-new-*')
  [[ -z $left ]] || fail "$case (round $round): left behind: $left"
  [[ $failures -eq 0 ]] || break
done

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"

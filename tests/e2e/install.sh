#!/usr/bin/env bash
# Installed like a Linux game: "cmake --install --strip" puts the launcher, the game, its default
# files, a desktop entry, an icon, the metainfo and the manual page under the prefix; the launcher
# makes the player's own game directory, links it to the installed defaults without touching the
# player's own files, and starts the game there, so that "liste.dat" is written where the player
# may write. A default replaced by a newer installation reaches the player on the next start; a
# launcher that cannot start the game says so in a message box.
# Usage: install.sh BUILD-DIRECTORY
build=$1
source "$(dirname "$0")/harness.sh"

prefix="$E2E_WORK/prefix"
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
for file in bin/paare libexec/paare/paare libexec/paare/paare-message share/paare/karte.bmp \
            share/paare/vorlage.jpg share/paare/jingle.wav share/paare/0.bmp share/paare/15.bmp \
            share/applications/org.example.paare.desktop \
            share/icons/hicolor/scalable/apps/org.example.paare.svg \
            share/metainfo/org.example.paare.metainfo.xml share/man/man6/paare.6; do
  [[ -e "$prefix/$file" ]] || e2e_fail "not installed: $file"
done
[[ -x "$prefix/bin/paare" ]] || e2e_fail "the launcher is not executable"
grep -qx "Exec=paare" "$prefix/share/applications/org.example.paare.desktop" || e2e_fail "desktop entry without Exec=paare"

# Without a display, the launcher answers --help and --version (and refuses a wrong option)
# through the game, and makes no game directory for it.
nohome="$E2E_WORK/nohome"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$nohome" "$prefix/bin/paare" --version) ||
  e2e_fail "--version failed"
[[ $version =~ ^paare\ [0-9]+\.[0-9]+ ]] || e2e_fail "--version printed '$version'"
usage=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$nohome" "$prefix/bin/paare" --help) || e2e_fail "--help failed"
[[ $usage == *--window* && $usage == *--fullscreen* ]] || e2e_fail "--help printed '$usage'"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$nohome" "$prefix/bin/paare" --bogus 2>"$E2E_WORK/bogus.err" >/dev/null || status=$?
[[ $status -eq 2 ]] && grep -q "Usage: paare" "$E2E_WORK/bogus.err" || e2e_fail "a wrong option gave status $status"
[[ ! -e $nohome ]] || e2e_fail "answering the command line made a game directory"

# A player who already put a card back of their own into the game directory.
home="$E2E_WORK/home"
own="$home/.local/share/paare"
mkdir -p "$own"
cp "$prefix/share/paare/3.bmp" "$own/karte.bmp"

e2e_start_x 800x600
e2e_start_app "$E2E_WORK" env -u XDG_DATA_HOME HOME="$home" "$prefix/bin/paare"
e2e_wait_window
e2e_wait_pixel 400 500 FFFFFF
shot=$(e2e_shot installed)
e2e_expect_pixel "$shot" 27 27 "$(e2e_pixel "$prefix/share/paare/3.bmp" 0 0)"  # their card back
e2e_expect_pixel "$shot" 10 10 "$(e2e_pixel "$prefix/share/paare/vorlage.jpg" 10 10)"  # the default background
cmp -s "$own/karte.bmp" "$prefix/share/paare/3.bmp" || e2e_fail "the player's own card back was replaced"
for name in vorlage.jpg jingle.wav 0.bmp 15.bmp liste.dat; do
  [[ -e "$own/$name" ]] || e2e_fail "$name missing in the player's game directory"
done
[[ -L $own/vorlage.jpg && ! -L $own/karte.bmp && ! -L $own/liste.dat ]] ||
  e2e_fail "the defaults are not linked, or the player's files were"
kill -TERM "$E2E_APP"
e2e_wait_exit
[[ $E2E_STATUS -eq 0 ]] || e2e_fail "exit status $E2E_STATUS"

# XDG_DATA_HOME, when set, is where the game directory goes.
e2e_start_app "$E2E_WORK" env XDG_DATA_HOME="$E2E_WORK/xdg" HOME="$home" "$prefix/bin/paare"
e2e_wait_window
kill -TERM "$E2E_APP"
e2e_wait_exit
[[ -e "$E2E_WORK/xdg/paare/liste.dat" && -e "$E2E_WORK/xdg/paare/karte.bmp" ]] ||
  e2e_fail "the game directory was not made under XDG_DATA_HOME"

# An upgrade replaces the installed background. The player who kept the default sees the new
# one; a player with a background of their own keeps theirs.
other_home="$E2E_WORK/other"
mkdir -p "$other_home/.local/share/paare"
/usr/bin/convert -size 800x600 xc:'#c03030' "$other_home/.local/share/paare/vorlage.jpg"
cp "$other_home/.local/share/paare/vorlage.jpg" "$E2E_WORK/their-background.jpg"
/usr/bin/convert -size 800x600 xc:'#2080f0' "$E2E_WORK/new-background.jpg"
cp "$E2E_WORK/new-background.jpg" "$prefix/share/paare/vorlage.jpg.new"
mv "$prefix/share/paare/vorlage.jpg.new" "$prefix/share/paare/vorlage.jpg"

e2e_start_app "$E2E_WORK" env -u XDG_DATA_HOME HOME="$home" "$prefix/bin/paare"
e2e_wait_window
e2e_wait_pixel 10 10 "$(e2e_pixel "$E2E_WORK/new-background.jpg" 10 10)"  # the new default
kill -TERM "$E2E_APP"
e2e_wait_exit

e2e_start_app "$E2E_WORK" env -u XDG_DATA_HOME HOME="$other_home" "$prefix/bin/paare"
e2e_wait_window
e2e_wait_pixel 10 10 "$(e2e_pixel "$E2E_WORK/their-background.jpg" 10 10)"  # their own
kill -TERM "$E2E_APP"
e2e_wait_exit
[[ ! -L $other_home/.local/share/paare/vorlage.jpg ]] &&
  cmp -s "$other_home/.local/share/paare/vorlage.jpg" "$E2E_WORK/their-background.jpg" ||
  e2e_fail "the player's own background was touched"

# A game directory that is a link leading nowhere: the launcher says so in a box of its own and
# on standard error, and the game does not start.
broken_home="$E2E_WORK/broken"
mkdir -p "$broken_home/.local/share"
ln -s "$E2E_WORK/unplugged/paare" "$broken_home/.local/share/paare"
e2e_start_app "$E2E_WORK" env -u XDG_DATA_HOME HOME="$broken_home" "$prefix/bin/paare"
e2e_wait_until "$E2E_LIMIT" "the launcher's message box" e2e_window "paare kann nicht starten"
grep -qF "paare: The game folder $broken_home/.local/share/paare is a link to $E2E_WORK/unplugged/paare, which does not exist." \
  "$E2E_WORK/app.err" || e2e_fail "standard error does not say why: $(cat "$E2E_WORK/app.err")"
kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the launcher did not wait for the box to be closed"
# It fits on the screen, and closes with Enter once it has the focus (a window manager would give
# it; here the closed game left the focus nowhere).
box=$(xwininfo -root -tree | grep -F '"paare kann nicht starten"' | head -n 1)
[[ $box =~ \ ([0-9]+)x[0-9]+\+ ]] && (( BASH_REMATCH[1] <= 800 )) || e2e_fail "the box does not fit: $box"
xdotool windowfocus --sync "$(awk '{ print $1 }' <<< "$box")" key Return
e2e_wait_exit
[[ $E2E_STATUS -eq 1 ]] || e2e_fail "exit status $E2E_STATUS with the box closed, expected 1"
xwininfo -root -tree | grep -F '"paare"' >/dev/null && e2e_fail "the game started all the same"
[[ ! -e $E2E_WORK/unplugged ]] || e2e_fail "the launcher made the link's target"

e2e_finish

#!/usr/bin/env bash
# Installed like a Linux game: "cmake --install" puts the launcher, the game, its default files,
# a desktop entry and an icon under the prefix; the launcher makes the player's own game
# directory, fills in the missing default files without touching the player's own, and starts
# the game there, so that "liste.dat" is written where the player may write.
# Usage: install.sh BUILD-DIRECTORY
build=$1
source "$(dirname "$0")/harness.sh"

prefix="$E2E_WORK/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/paare libexec/paare/paare share/paare/karte.bmp share/paare/vorlage.jpg \
            share/paare/jingle.wav share/paare/0.bmp share/paare/15.bmp \
            share/applications/paare.desktop share/icons/hicolor/scalable/apps/paare.svg; do
  [[ -e "$prefix/$file" ]] || e2e_fail "not installed: $file"
done
[[ -x "$prefix/bin/paare" ]] || e2e_fail "the launcher is not executable"
grep -qx "Exec=paare" "$prefix/share/applications/paare.desktop" || e2e_fail "desktop entry without Exec=paare"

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
cmp -s "$own/karte.bmp" "$prefix/share/paare/3.bmp" || e2e_fail "the player's own card back was replaced"
for name in vorlage.jpg jingle.wav 0.bmp 15.bmp liste.dat; do
  [[ -e "$own/$name" ]] || e2e_fail "$name missing in the player's game directory"
done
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

e2e_finish

#!/usr/bin/env bash
# The Debian package as a Debian player gets it: built from this checkout (scripts/build-deb, the
# game alone), checked by lintian, installed with apt-get, started as a player starts it from the
# desktop's menu, shown to its first screen and ended with ENDE, then purged; after the purge
# nothing of the package is left, only the player's own game folder. And as a Debian maintainer
# uses it: the source package holds every file of the source and nothing of the build trees
# beside it, and a stable update's version (1.1+deb12u1) builds too. A damaged installation (a
# default file deleted) is named by the launcher before the game starts.
#
# It installs system-wide, so it needs root (or sudo without a password) and refuses to run where
# a package paare is installed already. However it ends, the package it installed is purged.
# Nothing else runs beside it in ./test: no other test can start the installed /usr/games/paare.
# Usage: tests/package/install_deb.sh [FOLDER]  (a FOLDER that scripts/build-deb filled is used
#        instead of building anew)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/e2e/harness.sh"
# Nothing here may show a message box: a box ends the test at once, with what it says.
E2E_NO_BOX=1

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  sudo -n true 2>/dev/null || { echo "FAIL: installing the package needs root or sudo" >&2; exit 1; }
  as_root=(sudo -n)
fi
for tool in dpkg-buildpackage:dpkg-dev dh:debhelper lintian:lintian appstreamcli:appstream \
            desktop-file-validate:desktop-file-utils setpriv:util-linux; do
  command -v "${tool%%:*}" >/dev/null || { echo "SKIP: ${tool%%:*} is missing (Debian package ${tool#*:})"; exit 77; }
done

package_state() {
  dpkg-query -W -f='${db:Status-Status}' paare 2>/dev/null || true
}
state=$(package_state)
if [[ -n $state && $state != not-installed ]]; then
  echo "FAIL: a package paare is on this machine already ($state): the test would replace and purge it." >&2
  echo "      Remove it first: apt-get purge paare" >&2
  exit 1
fi

installed=
purge() {
  [[ -n $installed ]] || return 0
  installed=
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq \
    -o DPkg::Lock::Timeout=600 paare >"$E2E_WORK/purge.log" 2>&1 ||
    { cat "$E2E_WORK/purge.log" >&2; e2e_fail "apt-get purge paare failed"; }
}
# The package goes however the test ends; then the harness ends what it started.
trap 'purge; e2e_cleanup' EXIT

# The build: the package and its debug symbols, .buildinfo and .changes.
out=$E2E_WORK/deb
if [[ -n ${1:-} ]]; then
  cp -r "$1" "$out"
else
  echo "== building the package"
  # The build's log outlives the test's folder, so that a failed build's message names a file
  # that is still there; a build that succeeds takes it away.
  build_log=$(mktemp "${TMPDIR:-/tmp}/paare-deb-build-XXXXXX.log")
  if ! "$root/scripts/build-deb" "$out" "$build_log" >/dev/null; then
    [[ -s $build_log ]] || rm -f "$build_log"
    e2e_give_up "the package did not build"
  fi
  # The package's build (Debian's flags, its own build type) shows no compiler warning.
  if grep -E '^[^ ]+:[0-9]+(:[0-9]+)?: warning: ' "$build_log" >"$E2E_WORK/warnings.txt"; then
    cat "$E2E_WORK/warnings.txt" >&2
    e2e_fail "the package's build warns (above)"
  fi
  rm -f "$build_log"
fi
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
deb=$out/paare_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || e2e_give_up "the build made no $(basename "$deb")"

# The source package, made in a checkout that holds build trees of every kind the project's tools
# make (and a game folder run/): every file of the source is in it, nothing else.
echo "== the source package"
source_dir=$E2E_WORK/source
"$root/scripts/export-tree" "$source_dir/paare"
# Every file of the source, but the version control's own (.gitignore), which dpkg-source leaves
# out by default.
(cd "$source_dir/paare" && find . \( -type f -o -type l \) ! -name .gitignore -printf '%P\n' | sort) \
  >"$E2E_WORK/source-expected.txt"
for tree in build build-play build-release build-sanitize build-windows build-web build-fuzz \
            obj-x86_64-linux-gnu run; do
  mkdir -p "$source_dir/paare/$tree/deeper"
  echo "made by a build" > "$source_dir/paare/$tree/deeper/made.txt"
done
if (cd "$source_dir" && dpkg-source -b paare) >"$E2E_WORK/source.log" 2>&1; then
  tarball=$(compgen -G "$source_dir/paare_${version}.tar.*" | head -n 1)
  tar -tf "$tarball" | grep -v '/$' | sed 's|^[^/]*/||' | sort >"$E2E_WORK/source-listed.txt"
  diff "$E2E_WORK/source-expected.txt" "$E2E_WORK/source-listed.txt" >"$E2E_WORK/source.diff" ||
    e2e_fail "the source package does not hold the source, and it alone: $(cat "$E2E_WORK/source.diff")"
else
  cat "$E2E_WORK/source.log" >&2
  e2e_fail "dpkg-source could not build the source package"
fi

# A stable update (or a non-maintainer upload) adds to the version: the package still builds, and
# its check of the game's version passes.
echo "== a stable update's build"
update=1.1+deb12u1
update_dir=$E2E_WORK/update
"$root/scripts/export-tree" "$update_dir/paare"
{
  printf 'paare (%s) bookworm; urgency=medium\n\n  * A stable update.\n\n' "$update"
  printf ' -- A Debian maintainer <maintainer@example.org>  Thu, 31 Dec 2026 12:00:00 +0000\n\n'
  cat "$root/debian/changelog"
} >"$update_dir/paare/debian/changelog"
if (cd "$update_dir/paare" &&
    DEB_BUILD_OPTIONS="parallel=${PAARE_BUILD_JOBS:-$(nproc)}" dpkg-buildpackage -us -uc -b) \
    >"$E2E_WORK/update.log" 2>&1; then
  [[ -f $update_dir/paare_${update}_$(dpkg --print-architecture).deb ]] ||
    e2e_fail "the stable update's build made no paare_${update} package"
  grep -q "dh_auto_test" "$E2E_WORK/update.log" || e2e_fail "the stable update's build ran no check"
else
  tail -n 30 "$E2E_WORK/update.log" >&2
  e2e_fail "the stable update's version $update does not build"
fi
rm -rf "$update_dir" "$source_dir"

# lintian, on the .changes (the packages and the .buildinfo): no error, no warning; the
# informational and pedantic tags are shown too. It runs without root's rights, as lintian asks.
echo "== lintian"
lint=$E2E_WORK/lint
mkdir -m 755 "$lint" && chmod 711 "$E2E_WORK"
cp "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo "$lint/"
chmod 644 "$lint"/*
lintian_run=(lintian --fail-on error,warning --display-info --pedantic --display-experimental --color never)
if [[ $(id -u) -eq 0 ]]; then
  # A home and a temporary folder that the user may write: where it may not, lintian's temporary
  # files go to /tmp, and stay there.
  mkdir -m 700 "$lint/home"
  chown nobody "$lint/home"
  lintian_run=(setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups
               env HOME="$lint/home" TMPDIR="$lint/home" "${lintian_run[@]}")
fi
if ! (cd "$lint" && "${lintian_run[@]}" ./*.changes) >"$E2E_WORK/lintian.txt" 2>&1; then
  e2e_fail "lintian reports errors or warnings"
fi
sed 's/^/lintian: /' "$E2E_WORK/lintian.txt"

echo "== installing $(basename "$deb")"
installed=yes
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  -o DPkg::Lock::Timeout=600 "$deb" >"$E2E_WORK/install.log" 2>&1 ||
  { cat "$E2E_WORK/install.log" >&2; e2e_give_up "apt-get install of the package failed"; }
[[ $(package_state) == installed ]] || e2e_give_up "apt-get did not leave paare installed"
mapfile -t owned < <(dpkg-query -L paare)

# Where Debian keeps a game's parts.
for file in /usr/games/paare /usr/libexec/paare/paare /usr/libexec/paare/paare-message \
            /usr/share/paare/karte.bmp /usr/share/paare/vorlage.jpg /usr/share/paare/jingle.wav \
            /usr/share/paare/0.bmp /usr/share/paare/15.bmp /usr/share/man/man6/paare.6.gz \
            /usr/share/applications/org.example.paare.desktop \
            /usr/share/icons/hicolor/scalable/apps/org.example.paare.svg \
            /usr/share/metainfo/org.example.paare.metainfo.xml /usr/share/doc/paare/copyright; do
  [[ -e $file ]] || e2e_fail "not installed: $file"
done
desktop-file-validate /usr/share/applications/org.example.paare.desktop ||
  e2e_fail "the installed desktop entry does not validate"
appstreamcli validate --no-net /usr/share/metainfo/org.example.paare.metainfo.xml >/dev/null ||
  e2e_fail "the installed metainfo does not validate"
[[ $(man -w 6 paare 2>/dev/null) == /usr/share/man/man6/paare.6.gz ]] || e2e_fail "man 6 paare finds no page"
# It names the folders as the package has them.
manual=$(zcat /usr/share/man/man6/paare.6.gz)
grep -qF "/usr/share/paare/" <<<"$manual" && grep -qF "/usr/libexec/paare/paare" <<<"$manual" ||
  e2e_fail "the manual page does not name /usr/share/paare/ and /usr/libexec/paare/paare"
grep -q "/usr/local" <<<"$manual" && e2e_fail "the manual page names /usr/local"

# A player, not root, starts the game from the menu: the desktop entry's command, found on the
# PATH that Debian gives players (/usr/games is on it). Their game folder is made in their home.
player_group=$(id -gn nobody)
home=$E2E_WORK/player
mkdir -p "$home"
chown nobody:"$player_group" "$home"
player_path=$(sed -n 's/^ENV_PATH[[:space:]]*PATH=//p' /etc/login.defs 2>/dev/null)
player_path=${player_path:-/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games}
as_player=(setpriv --reuid=nobody --regid="$player_group" --clear-groups
           env -i HOME="$home" PATH="$player_path" LANG=C.UTF-8)
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/org.example.paare.desktop)
read -r -a menu_command <<<"$exec_line"

answer=$("${as_player[@]}" "${menu_command[@]}" --version) || e2e_fail "'$exec_line --version' failed"
[[ $answer == "paare $version" ]] || e2e_fail "'$exec_line --version' says '$answer', the package is $version"

e2e_start_x 800x600
e2e_start_app "$home" "${as_player[@]}" DISPLAY="$DISPLAY" "${menu_command[@]}"
e2e_wait_window
e2e_wait_pixel 400 500 FFFFFF # the panel's top line: the first screen is drawn
shot=$(e2e_shot installed-package)
e2e_expect_pixel "$shot" 27 27 "$(e2e_pixel /usr/share/paare/karte.bmp 0 0)" # the card back
e2e_expect_pixel "$shot" 10 10 "$(e2e_pixel /usr/share/paare/vorlage.jpg 10 10)"
game_dir=$home/.local/share/paare
[[ $(readlink "$game_dir/karte.bmp") == /usr/share/paare/karte.bmp ]] ||
  e2e_fail "the game folder does not link the installed card back"
[[ -f $game_dir/liste.dat && $(stat -c %U "$game_dir/liste.dat") == nobody ]] ||
  e2e_fail "the top-ten list is not in the player's game folder, theirs"

# ENDE ends the game: only the press can end it, and it ends cleanly.
e2e_click 335 566
e2e_wait_exit
[[ $E2E_STATUS -eq 0 ]] || e2e_fail "the game ended with status $E2E_STATUS after ENDE"

# A damaged installation: a card face deleted by hand. The launcher names it before the game
# starts (here without a display, on standard error), for a new player and for one whose folder
# links to it.
echo "== a damaged installation"
"${as_root[@]}" mv /usr/share/paare/5.bmp "$E2E_WORK/face.bmp"
damaged_home=$E2E_WORK/damaged
mkdir -p "$damaged_home"
chown nobody:"$player_group" "$damaged_home"
for who in "$damaged_home" "$home"; do
  status=0
  said=$(setpriv --reuid=nobody --regid="$player_group" --clear-groups \
           env -i HOME="$who" PATH="$player_path" LANG=C.UTF-8 "${menu_command[@]}" 2>&1) || status=$?
  [[ $status -eq 1 && $said == *"The installation is incomplete: /usr/share/paare lacks 5.bmp."* ]] ||
    e2e_fail "the launcher of $who did not name the missing face (status $status): $said"
done
"${as_root[@]}" mv "$E2E_WORK/face.bmp" /usr/share/paare/5.bmp

echo "== purging"
purge
[[ $(package_state) == "" || $(package_state) == not-installed ]] ||
  e2e_fail "paare is still known to dpkg after the purge: $(package_state)"
# Every file of the package is gone; a folder stays only where another package owns it.
for path in "${owned[@]}"; do
  [[ $path == /. ]] && continue
  if [[ -d $path && ! -L $path ]]; then
    dpkg-query -S "$path" >/dev/null 2>&1 || e2e_fail "left after the purge: the folder $path"
  elif [[ -e $path || -L $path ]]; then
    e2e_fail "left after the purge: $path"
  fi
done
left=$(compgen -G "/var/lib/dpkg/info/paare.*" || true)
[[ -z $left ]] || e2e_fail "dpkg still keeps $left"
# The player's own folder stays, with their list.
[[ -f $game_dir/liste.dat ]] || e2e_fail "the purge took the player's top-ten list"

e2e_finish

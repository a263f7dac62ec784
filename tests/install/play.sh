#!/usr/bin/env bash
# ./play in a copy of the checkout, with stand-ins for the package installer, CMake and the
# programs a build makes: without a display it fails at once, before it installs or builds
# anything; with one it builds for players (Release) into the directory that the README's
# install line installs from, and starts the game in run/ with the options it was given.
# Usage: play.sh SOURCE-DIRECTORY
set -euo pipefail
source=$1

W=$(mktemp -d "${TMPDIR:-/tmp}/paare-play-XXXXXX")
trap 'rm -rf "$W"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

tree=$W/tree
mkdir -p "$tree/scripts" "$W/stubs"
cp "$source/play" "$source/README.md" "$tree/"
cat > "$tree/scripts/ensure-packages" <<STUB
#!/bin/sh
echo "\$*" >> "$W/packages.log"
STUB
# CMake: configuring writes down its options; building makes a generator and a game that write
# down how they were started.
cat > "$W/stubs/cmake" <<STUB
#!/bin/sh
echo "\$*" >> "$W/cmake.log"
if [ "\$1" = --build ] && [ "\$2" != --preset ]; then
  mkdir -p "\$2/assets"
  printf '#!/bin/sh\ntouch "\$1/karte.bmp"\n' > "\$2/assets/paare-assets"
  printf '#!/bin/sh\n{ echo "\$PWD"; echo "\$*"; } > "$W/game.log"\n' > "\$2/paare"
  chmod +x "\$2/assets/paare-assets" "\$2/paare"
fi
STUB
chmod +x "$tree/play" "$tree/scripts/ensure-packages" "$W/stubs/cmake"

# No display: a message, status 1, and nothing installed, configured or built.
status=0
err=$(env -u DISPLAY -u WAYLAND_DISPLAY PATH="$W/stubs:$PATH" "$tree/play" 2>&1) || status=$?
[[ $status -eq 1 ]] || fail "without a display: exit status $status, expected 1"
[[ $err == *"No display found"* ]] || fail "without a display: no message, but '$err'"
[[ ! -e $W/packages.log && ! -e $W/cmake.log && ! -e $tree/build-play ]] ||
  fail "without a display, ./play went on to install or build"

# A display: packages, a Release build in build-play/, the game in run/ with the options.
for display in "DISPLAY=:7" "WAYLAND_DISPLAY=wayland-0"; do
  rm -f "$W"/*.log
  env -u DISPLAY -u WAYLAND_DISPLAY "$display" PATH="$W/stubs:$PATH" "$tree/play" --window ||
    fail "with $display: ./play failed"
  [[ "$(cat "$W/packages.log" 2>/dev/null)" == build ]] || fail "with $display: the build packages were not ensured"
  configure=$(grep -- '-S' "$W/cmake.log" || true)
  [[ $configure == *"-B build-play"* && $configure == *"-DCMAKE_BUILD_TYPE=Release"* ]] ||
    fail "with $display: not configured as a Release build in build-play: $configure"
  [[ "$(cat "$W/game.log" 2>/dev/null)" == "$tree/run"$'\n'"--window" ]] ||
    fail "with $display: the game was not started in run/ with --window"
  [[ -e $tree/run/karte.bmp ]] || fail "with $display: the default files were not made in run/"
done

# --web: the browser's game built with the preset web and served on 127.0.0.1, also without a
# display; the address is printed.
cat > "$W/stubs/python3" <<STUB
#!/bin/sh
echo "\$*" > "$W/server.log"
STUB
chmod +x "$W/stubs/python3"
rm -f "$W"/*.log
said=$(env -u DISPLAY -u WAYLAND_DISPLAY PATH="$W/stubs:$PATH" "$tree/play" --web 2>&1) ||
  fail "./play --web failed: $said"
[[ "$(cat "$W/packages.log" 2>/dev/null)" == "build web" ]] ||
  fail "--web: the packages to build the browser's game were not ensured"
grep -q -- '--preset web' "$W/cmake.log" 2>/dev/null || fail "--web: not configured with the preset web"
grep -q -- '--build --preset web' "$W/cmake.log" 2>/dev/null || fail "--web: not built with the preset web"
[[ "$(cat "$W/server.log" 2>/dev/null)" == "scripts/serve-web --port 8080 --bind 127.0.0.1 build-web" ]] ||
  fail "--web: not served from build-web on 127.0.0.1:8080: $(cat "$W/server.log" 2>/dev/null)"
[[ $said == *"http://127.0.0.1:8080/"* ]] || fail "--web: the address was not printed: $said"

# The README installs from that build, stripped.
install_lines=$(grep -oE 'cmake --install [^`]*' "$tree/README.md" || true)
[[ -n $install_lines ]] || fail "the README has no install line"
while read -r line; do
  [[ -z $line ]] && continue
  [[ $line == "cmake --install build-play "* && $line == *--strip* ]] ||
    fail "the README's install line does not install build-play stripped: $line"
done <<< "$install_lines"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"

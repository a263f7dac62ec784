#!/usr/bin/env bash
# Started where there is no display to show it on, the real game says so in one line on standard
# error and ends at once with a non-zero status, instead of running on unseen.
# Usage: no_display.sh PAARE
set -uo pipefail
game_binary=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/paare-no-display-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# expect_no_display WHAT ENV...: runs the game in an empty directory with the given environment.
expect_no_display() {
  local what=$1
  shift
  local status=0
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" \
     timeout 20 "$game_binary") >"$work/out" 2>"$work/err" || status=$?
  local lines
  lines=$(grep -c '' "$work/err")
  if [[ $status -eq 0 || $status -eq 124 ]]; then
    echo "FAIL ($what): exit status $status" >&2
    failures=$((failures + 1))
  elif [[ $lines -ne 1 ]] || ! grep -q 'no display found.*DISPLAY' "$work/err"; then
    echo "FAIL ($what): standard error was:" >&2
    cat "$work/err" >&2
    failures=$((failures + 1))
  fi
}

expect_no_display "neither DISPLAY nor WAYLAND_DISPLAY"
expect_no_display "empty DISPLAY" DISPLAY=
expect_no_display "DISPLAY naming no server" DISPLAY=:987
expect_no_display "WAYLAND_DISPLAY naming no compositor" XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY=none

[[ $failures -eq 0 ]] || exit 1
echo "all checks passed"

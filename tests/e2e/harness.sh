#!/usr/bin/env bash
# The end-to-end harness: a private X server (Xvfb, no window manager), a real program of ours in
# it, presses and keys through xdotool, screenshots through ImageMagick. Source it from a test
# script; every process it starts is ended when the script exits, however it exits.
set -euo pipefail

E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/paare-e2e-XXXXXX")
E2E_PIDS=()
E2E_FAILURES=0

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${E2E_PIDS[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT

e2e_fail() {
  echo "FAIL: $*" >&2
  E2E_FAILURES=$((E2E_FAILURES + 1))
}

# e2e_start_x WIDTHxHEIGHT: starts Xvfb on a free display and exports DISPLAY.
e2e_start_x() {
  local size=$1 fifo="$E2E_WORK/display"
  : > "$fifo"
  Xvfb -displayfd 7 -screen 0 "${size}x24" -nolisten tcp -noreset 7>"$fifo" 2>"$E2E_WORK/xvfb.log" &
  E2E_PIDS+=($!)
  local tries=0
  while [[ ! -s "$fifo" ]]; do
    sleep 0.1
    tries=$((tries + 1))
    if [[ $tries -gt 100 ]]; then
      cat "$E2E_WORK/xvfb.log" >&2
      echo "Xvfb did not start" >&2
      exit 1
    fi
  done
  export DISPLAY=":$(tr -dc '0-9' < "$fifo")"
}

# e2e_start_app DIR PROGRAM [ARGS...]: runs the program in DIR; its output goes to
# $E2E_WORK/app.out and app.err, its pid into E2E_APP.
e2e_start_app() {
  local dir=$1
  shift
  (cd "$dir" && exec "$@") >"$E2E_WORK/app.out" 2>"$E2E_WORK/app.err" &
  E2E_APP=$!
  E2E_PIDS+=("$E2E_APP")
}

# e2e_wait_window [SECONDS]: waits (15 s unless told) until a window of the program is mapped.
e2e_wait_window() {
  local tries=0 limit=$(( ${1:-15} * 10 ))
  until xdotool search --onlyvisible --name paare >/dev/null 2>&1; do
    sleep 0.1
    tries=$((tries + 1))
    if [[ $tries -gt $limit ]]; then
      cat "$E2E_WORK/app.err" >&2
      echo "no window appeared" >&2
      exit 1
    fi
    kill -0 "$E2E_APP" 2>/dev/null || { cat "$E2E_WORK/app.err" >&2; echo "program ended" >&2; exit 1; }
  done
  sleep 0.5
}

# e2e_click X Y [BUTTON]: a press at screen pixel (X, Y).
e2e_click() {
  xdotool mousemove --sync "$1" "$2" click "${3:-1}"
  sleep 0.3
}

# e2e_key NAME: a key press (xdotool key names: Escape, Return, a, 7, KP_7 ...).
e2e_key() {
  xdotool key "$1"
  sleep 0.3
}

# e2e_shot NAME: a screenshot of the whole screen as $E2E_WORK/NAME.png; prints its path. With
# E2E_SCREENSHOTS set to a directory, a copy goes there too (the README's pictures come so).
e2e_shot() {
  local file="$E2E_WORK/$1.png"
  import -window root "$file"
  if [[ -n "${E2E_SCREENSHOTS:-}" ]]; then
    cp "$file" "$E2E_SCREENSHOTS/$1.png"
  fi
  echo "$file"
}

# e2e_pixel FILE X Y: the pixel's colour as RRGGBB.
e2e_pixel() {
  /usr/bin/convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6
}

# e2e_expect_pixel FILE X Y RRGGBB: fails the test unless the pixel has that colour.
e2e_expect_pixel() {
  local got
  got=$(e2e_pixel "$1" "$2" "$3")
  [[ "$got" == "$4" ]] || e2e_fail "pixel ($2, $3) is $got, expected $4"
}

# e2e_wait_pixel X Y RRGGBB [SECONDS]: waits until the screen shows that colour at (X, Y), for a
# frame that is still on its way; fails the test when it does not come.
e2e_wait_pixel() {
  local limit=$(( ${4:-20} * 5 )) tries=0 file="$E2E_WORK/wait.png"
  while :; do
    import -window root "$file"
    [[ "$(e2e_pixel "$file" "$1" "$2")" == "$3" ]] && return 0
    tries=$((tries + 1))
    if [[ $tries -ge $limit ]]; then
      e2e_fail "pixel ($1, $2) never became $3"
      return 1
    fi
    sleep 0.2
  done
}

# e2e_wait_exit SECONDS: waits for the program to end; fails the test if it does not. Sets
# E2E_STATUS to its exit status.
e2e_wait_exit() {
  local tries=0
  while kill -0 "$E2E_APP" 2>/dev/null; do
    sleep 0.1
    tries=$((tries + 1))
    if [[ $tries -gt $(($1 * 10)) ]]; then
      e2e_fail "the program did not end within $1 s"
      E2E_STATUS=124
      return
    fi
  done
  E2E_STATUS=0
  wait "$E2E_APP" || E2E_STATUS=$?
}

# e2e_finish: the test's verdict.
e2e_finish() {
  if [[ $E2E_FAILURES -ne 0 ]]; then
    echo "--- program stderr" >&2
    cat "$E2E_WORK/app.err" >&2 || true
    echo "$E2E_FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

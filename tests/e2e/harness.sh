#!/usr/bin/env bash
# The end-to-end harness: a private X server (Xvfb, no window manager), a real program of ours in
# it, presses and keys through xdotool, screenshots through ImageMagick. Source it from a test
# script; every process it starts is ended when the script exits, however it exits.
#
# How a test waits: an action (e2e_click, e2e_key) only hands the input to the X server and
# returns; the program handles it when it gets to it. The step after it waits for the state it
# needs, and that state must be one the screen (or file) did not show before the action, so that
# seeing it proves the action was handled: a pixel only the new state has (e2e_wait_pixel,
# e2e_wait_pixels), a region of the screen that differs from a signature taken before the action
# (e2e_region_now, then e2e_wait_region_change), a file's content (e2e_wait_file), the program's
# output (e2e_wait_output), its end (e2e_wait_exit). Every wait has a generous limit, since
# valgrind or a busy machine make everything many times slower, and when a limit is reached the
# test fails with a message naming the state that never came. A fixed sleep is never the proof.
set -euo pipefail

E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/paare-e2e-XXXXXX")
E2E_PIDS=()
E2E_FAILURES=0
# The limit of a wait, in seconds, where a test names none.
E2E_LIMIT=${E2E_LIMIT:-120}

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

# A test that expects no message box of the game sets E2E_NO_BOX=1: a wait then ends the test at
# once when the game shows one (every box of the game also goes to its standard error as
# "Caption: text"), and says what the box says, instead of waiting out its limit behind the box.
E2E_NO_BOX=${E2E_NO_BOX:-}
e2e_box_shown() {
  [[ -n $E2E_NO_BOX && -s $E2E_WORK/app.err ]] || return 1
  grep -m 1 -E '^(Fehler|Directxfehler): ' "$E2E_WORK/app.err"
}

# e2e_poll SECONDS COMMAND [ARGS...]: runs the command again and again until it succeeds, for at
# most SECONDS; returns 1 when it never did.
e2e_poll() {
  # (Bash's locals reach the command run: a name of the harness's own, not one a test uses.)
  local e2e_poll_deadline=$((SECONDS + $1)) e2e_poll_box
  shift
  until "$@"; do
    if e2e_poll_box=$(e2e_box_shown); then
      E2E_NO_BOX=
      e2e_give_up "the game showed a message box instead: $e2e_poll_box"
    fi
    [[ $SECONDS -lt $e2e_poll_deadline ]] || return 1
    sleep 0.1
  done
}

# e2e_give_up DESCRIPTION: a state the rest of the test needs never came: fails the test, keeps a
# screenshot of the moment for the reader, shows the program's error output and ends the test.
e2e_give_up() {
  e2e_fail "$1"
  if [[ -n "${DISPLAY:-}" ]]; then
    local kept
    kept=$(mktemp "${TMPDIR:-/tmp}/paare-e2e-failed-XXXXXX.png")
    import -window root "$kept" 2>/dev/null && echo "the screen at that moment: $kept" >&2
  fi
  echo "--- program stderr" >&2
  cat "$E2E_WORK/app.err" >&2 2>/dev/null || true
  exit 1
}

# e2e_wait_until SECONDS DESCRIPTION COMMAND [ARGS...]: waits until the command succeeds; when it
# does not within SECONDS, the test fails with "DESCRIPTION did not come within SECONDS s" and
# ends.
e2e_wait_until() {
  local limit=$1 description=$2
  shift 2
  e2e_poll "$limit" "$@" || e2e_give_up "$description did not come within $limit s"
}

# e2e_start_x WIDTHxHEIGHT: starts Xvfb on a free display and exports DISPLAY.
e2e_start_x() {
  local size=$1 fifo="$E2E_WORK/display"
  : > "$fifo"
  Xvfb -displayfd 7 -screen 0 "${size}x24" -nolisten tcp -noreset 7>"$fifo" 2>"$E2E_WORK/xvfb.log" &
  E2E_PIDS+=($!)
  # Xvfb writes its display number once it takes connections.
  if ! e2e_poll "$E2E_LIMIT" test -s "$fifo"; then
    cat "$E2E_WORK/xvfb.log" >&2
    echo "Xvfb did not start within $E2E_LIMIT s" >&2
    exit 1
  fi
  export DISPLAY=":$(tr -dc '0-9' < "$fifo")"
}

# e2e_start_openbox: starts openbox on the display and waits until it handles requests. It shows
# its check window before it is done starting, and what arrives meanwhile can stay unanswered
# until the next request comes (a window mapped then is never managed nor shown): so openbox is
# asked, again and again until it has, to add a desktop, and then to take it away again.
#
# openbox runs with a configuration of the tests' own: Alt+F4 closes the window that has the
# focus, and no mouse binding is made. openbox's default bindings grab every press on a window,
# and the X server then holds all input back until openbox has seen the press and let it go on:
# on a busy machine a burst of presses would wait on openbox, press by press, and so would a key
# sent after it.
e2e_start_openbox() {
  local config="$E2E_WORK/openbox.xml"
  cat > "$config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse/>
</openbox_config>
XML
  openbox --config-file "$config" >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_until "$E2E_LIMIT" "openbox's start" \
    bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
  e2e_wait_until "$E2E_LIMIT" "openbox's desktops" e2e_desktops >/dev/null
  local desktops
  desktops=$(e2e_desktops)
  e2e_wait_until "$E2E_LIMIT" "openbox's answer to a request" e2e_ask_desktops $((desktops + 1))
  e2e_wait_until "$E2E_LIMIT" "openbox's answer to a request" e2e_ask_desktops "$desktops"
}
# The number of desktops the window manager keeps, when it says.
e2e_desktops() {
  xprop -root _NET_NUMBER_OF_DESKTOPS 2>/dev/null |
    awk '/= [0-9]+$/ { print $NF; found = 1 } END { exit !found }'
}
# e2e_ask_desktops N: succeeds when the window manager keeps N desktops; asks it to when not.
e2e_ask_desktops() {
  [[ "$(e2e_desktops)" == "$1" ]] && return 0
  xdotool set_num_desktops "$1"
  return 1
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

# e2e_window TITLE: prints the id of a mapped window with that title, however the program encodes
# its title (xdotool's search sees only some encodings); fails when there is none.
e2e_window() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null |
                awk -v title=" \"$1\": " 'index($0, title) { print $1 }'); do
    if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# e2e_drawn FILE: succeeds when the picture is not all one colour.
e2e_drawn() {
  local colours
  colours=$(/usr/bin/convert "$1" -format "%k" info: 2>/dev/null) || return 1
  [[ "$colours" -gt 1 ]]
}

# Succeeds when a window of the program is mapped and the screen shows more than one colour: the
# screen of the X server is black, and so is the program's window until its first frame is there.
e2e_window_drawn() {
  kill -0 "$E2E_APP" 2>/dev/null || e2e_give_up "the program ended before its window showed a frame"
  e2e_window paare >/dev/null || return 1
  import -window root "$E2E_WORK/window.png" 2>/dev/null && e2e_drawn "$E2E_WORK/window.png"
}

# e2e_wait_window [SECONDS]: waits until a window of the program is mapped and shows its first
# frame; ends the test when it does not come or the program ends first.
e2e_wait_window() {
  e2e_wait_until "${1:-$E2E_LIMIT}" "the program's window with its first frame" e2e_window_drawn
}

# e2e_click X Y [BUTTON]: a press at screen pixel (X, Y). Returns once the X server has taken it;
# the test then waits for what the press leads to.
e2e_click() {
  # xdotool's --sync waits for the pointer to move, for a long while when it is there already.
  if [[ "$(xdotool getmouselocation)" == "x:$1 y:$2 "* ]]; then
    xdotool click "${3:-1}"
  else
    xdotool mousemove --sync "$1" "$2" click "${3:-1}"
  fi
}

# e2e_key NAME: a key press (xdotool key names: Escape, Return, a, 7, KP_7 ...). Returns once
# the X server has taken it; the test then waits for what the key leads to.
e2e_key() {
  xdotool key "$1"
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

# Succeeds when the screen shows every "X Y RRGGBB" of E2E_WANTED; the colours it saw go into
# E2E_SEEN.
e2e_screen_shows() {
  local file="$E2E_WORK/wait.png" format="" point x y
  import -window root "$file" 2>/dev/null || return 1
  for point in "${E2E_WANTED[@]}"; do
    read -r x y _ <<<"$point"
    format+="%[hex:p{$x,$y}] "
  done
  local seen
  seen=$(/usr/bin/convert "$file" -format "$format" info: 2>/dev/null) || return 1
  read -r -a E2E_SEEN <<<"$seen"
  local i
  for i in "${!E2E_WANTED[@]}"; do
    read -r _ _ colour <<<"${E2E_WANTED[$i]}"
    [[ "${E2E_SEEN[$i]:0:6}" == "$colour" ]] || return 1
  done
}

# e2e_wait_pixels SECONDS "X Y RRGGBB"...: waits until the screen shows all these colours at once;
# when they do not come, fails the test naming the pixels and what they showed last, and ends it.
e2e_wait_pixels() {
  local limit=$1
  shift
  E2E_WANTED=("$@")
  E2E_SEEN=()
  local deadline=$((SECONDS + limit))
  until e2e_screen_shows; do
    if [[ $SECONDS -ge $deadline ]]; then
      local i report=""
      for i in "${!E2E_WANTED[@]}"; do
        read -r x y colour <<<"${E2E_WANTED[$i]}"
        report+=" ($x, $y) $colour, seen ${E2E_SEEN[$i]:0:6};"
      done
      e2e_give_up "the screen did not show within $limit s:${report%;}"
    fi
    sleep 0.1
  done
}

# e2e_wait_pixel X Y RRGGBB [SECONDS]: waits until the screen shows that colour at (X, Y); fails
# and ends the test when it does not come. The colour must be one the screen did not show there before
# the action that the test waits for.
e2e_wait_pixel() {
  e2e_wait_pixels "${4:-$E2E_LIMIT}" "$1 $2 $3"
}

# e2e_region FILE GEOMETRY: a signature of the region WxH+X+Y of a picture: equal regions have
# equal signatures.
e2e_region() {
  /usr/bin/convert "$1" -crop "$2" +repage -format "%#" info:
}

# e2e_region_now GEOMETRY: the signature of a region of the screen as it is now.
e2e_region_now() {
  import -window root "$E2E_WORK/region.png"
  e2e_region "$E2E_WORK/region.png" "$1"
}

e2e_region_differs() {
  local now
  now=$(e2e_region_now "$1" 2>/dev/null) || return 1
  [[ "$now" != "$2" ]]
}

# e2e_wait_region_change GEOMETRY SIGNATURE DESCRIPTION [SECONDS]: waits until the region of the
# screen differs from the signature taken before the action (e2e_region_now); fails and ends the
# test with "DESCRIPTION did not come ..." when it does not.
e2e_wait_region_change() {
  e2e_wait_until "${4:-$E2E_LIMIT}" "$3" e2e_region_differs "$1" "$2"
}

e2e_file_has() {
  # (Not a pipe into grep -q: its early end would make tr's SIGPIPE, under pipefail, a miss.)
  [[ -r "$1" ]] && grep -qE -- "$2" < <(tr -d '\r' < "$1")
}

# e2e_wait_file FILE REGEX [SECONDS]: waits until a line of the file (CR LF read as LF) matches
# the extended regular expression; fails and ends the test when none does in time.
e2e_wait_file() {
  e2e_wait_until "${3:-$E2E_LIMIT}" "a line matching '$2' in $(basename "$1")" e2e_file_has "$1" "$2"
}

# e2e_wait_output REGEX [SECONDS]: waits until the program's standard output has a matching line;
# fails and ends the test when none comes in time.
e2e_wait_output() {
  e2e_wait_until "${2:-$E2E_LIMIT}" "a line matching '$1' in the program's output" \
    e2e_file_has "$E2E_WORK/app.out" "$1"
}

e2e_output_lines_at_least() {
  [[ $(wc -l < "$E2E_WORK/app.out") -ge $1 ]]
}

# e2e_wait_output_lines COUNT [SECONDS]: waits until the program has written COUNT lines to its
# standard output; fails and ends the test when they do not come in time.
e2e_wait_output_lines() {
  e2e_wait_until "${2:-$E2E_LIMIT}" "line $1 of the program's output" e2e_output_lines_at_least "$1"
}

# e2e_wait_exit [SECONDS]: waits for the program to end; fails the test if it does not. Sets
# E2E_STATUS to its exit status.
e2e_app_ended() {
  ! kill -0 "$E2E_APP" 2>/dev/null
}

e2e_wait_exit() {
  local limit=${1:-$E2E_LIMIT}
  if ! e2e_poll "$limit" e2e_app_ended; then
    e2e_fail "the program did not end within $limit s"
    E2E_STATUS=124
    return
  fi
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

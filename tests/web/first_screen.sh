#!/usr/bin/env bash
# The game's page in a browser, 800 x 600: its first screen shows the same pixels as the Linux
# game's (tests/e2e/screens.sh: the card backs, lines and buttons exactly, the background within
# a few levels, the text by its ink), the top-ten list is in the browser's storage, and the site
# came compressed.
# Usage: first_screen.sh SITE-FOLDER DEFAULTS-DIR LINUX-PAARE [ENGINE]
# ENGINE is chromium, firefox or webkit (engines.py); without one, Chromium through the DevTools
# protocol. Without LINUX-PAARE ("") the screen is checked on its own and the test ends as
# skipped.
site=$1
defaults=$2
linux_game=${3:-}
engine=${4:-}
source "$(dirname "$0")/../e2e/harness.sh"
source "$(dirname "$0")/../e2e/screens.sh"

linux_shot=
if [[ -n "$linux_game" && -x "$linux_game" ]]; then
  e2e_start_x 800x600
  mkdir "$E2E_WORK/linux"
  cp "$defaults"/* "$E2E_WORK/linux/"
  e2e_start_app "$E2E_WORK/linux" "$linux_game"
  e2e_wait_window
  e2e_wait_pixel 400 500 FFFFFF
  linux_shot=$(e2e_shot linux)
  kill -TERM "$E2E_APP"
  e2e_wait_exit
fi

shot=$E2E_WORK/web.png
/usr/bin/python3 -B "$(dirname "$0")/first_screen_shot.py" "$site" "$shot" $engine || exit $?

screens_check_alone "$shot" "$defaults/karte.bmp"
if [[ -n "$linux_shot" ]]; then
  screens_compare "$linux_shot" "$shot" "web${engine:+-$engine}"
elif [[ $E2E_FAILURES -eq 0 ]]; then
  echo "skipped the comparison with the Linux game: no Linux paare given (PAARE_LINUX_GAME)" >&2
  exit 77
fi
e2e_finish

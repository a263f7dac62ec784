#!/usr/bin/env bash
# The real game in a real window: the first screen where it belongs, the top-ten list written
# and hidden in an empty game directory, a clean end when the system asks for it, and a missing
# picture reported in German before the program ends.
# Usage: first_screen.sh PAARE PAARE-ASSETS
game_binary=$1
assets=$2
source "$(dirname "$0")/harness.sh"

game="$E2E_WORK/game"
"$assets" "$game" >/dev/null
card_back_corner=$(e2e_pixel "$game/karte.bmp" 0 0)

e2e_start_x 800x600
e2e_start_app "$game" "$game_binary"
e2e_wait_window
e2e_wait_pixel 400 500 FFFFFF
shot=$(e2e_shot first-screen)
e2e_expect_pixel "$shot" 400 499 FFFFFF             # the panel's top line, two pixels high
e2e_expect_pixel "$shot" 276 540 FFFFFF             # the left divider
e2e_expect_pixel "$shot" 27 27 "$card_back_corner"  # slot 0's top-left corner
e2e_expect_pixel "$shot" 106 126 "$(e2e_pixel "$game/karte.bmp" 79 99)"
e2e_expect_pixel "$shot" 335 533 000080             # inside the start button
e2e_expect_pixel "$shot" 335 566 000080             # inside the end button
# The top-ten list's red title over the board.
reds=$(/usr/bin/convert "$shot" -crop 500x48+150+10 +repage -fill black +opaque "#FF0000" \
  -fill white -opaque "#FF0000" -format "%[fx:round(mean*w*h)]" info:)
(( reds > 300 )) || e2e_fail "only $reds red pixels in the title area"

# The list was written at start: the ten defaults, 160 bytes, hidden.
[[ $(stat -c %s "$game/liste.dat") -eq 160 ]] || e2e_fail "liste.dat is not the 160-byte default list"
hidden=$(getfattr --only-values -n user.DOSATTRIB "$game/liste.dat" 2>/dev/null || true)
[[ "$hidden" == "0x2" ]] || e2e_fail "liste.dat is not hidden (user.DOSATTRIB: '$hidden')"

# Asked to end by the system (SIGTERM, as at logout), the game ends cleanly.
kill -TERM "$E2E_APP"
e2e_wait_exit
[[ $E2E_STATUS -eq 0 ]] || e2e_fail "exit status $E2E_STATUS after SIGTERM"

# Without the background picture: one German message, then the program ends.
rm "$game/vorlage.jpg"
e2e_start_app "$game" "$game_binary"
# The box takes keys once it shows its text: a box window with more than one colour in it.
box_drawn() {
  box=$(e2e_window Fehler) && import -window "$box" "$E2E_WORK/box.png" 2>/dev/null &&
    e2e_drawn "$E2E_WORK/box.png"
}
e2e_wait_until "$E2E_LIMIT" "a message box with its text" box_drawn
xdotool windowfocus --sync "$box"
e2e_key Return
e2e_wait_exit
grep -q "Fehler: Datei: vorlage.jpg nicht gefunden." "$E2E_WORK/app.err" ||
  e2e_fail "the message did not name vorlage.jpg"

e2e_finish

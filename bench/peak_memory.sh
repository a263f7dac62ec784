#!/usr/bin/env bash
# Peak memory of the real game with the largest pictures it takes: a card back and sixteen faces
# of 2048 x 2048 pixels at 32 bits (every one different) and a background of 4096 x 2048 pixels
# of noise at JPEG quality 100. Prints the peak resident set (VmHWM) after start-up, after a
# missed pair and after a found pair, in MiB; the target is below 300 MiB.
# Usage: bench/peak_memory.sh [PAARE [PAARE-ASSETS]]  (default: the binaries in build/)
here=$(cd "$(dirname "$0")" && pwd)
game_binary=$(realpath "${1:-$here/../build/paare}")
assets=$(realpath "${2:-$here/../build/assets/paare-assets}")
source "$here/../tests/e2e/harness.sh"

faketime=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[[ -r $faketime ]] || { echo "libfaketime is missing" >&2; exit 1; }

game="$E2E_WORK/game"
"$assets" "$game" >/dev/null
# The pictures, and the colours their top-left pixels show on the screen.
colours=$(python3 - "$game" <<'EOF'
import os, struct, sys
game = sys.argv[1]
def bmp32(name, width, height):
    data = os.urandom(width * height * 4)
    header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54) + struct.pack(
        "<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(game, name), "wb") as out:
        out.write(header + data)
    top_left = (height - 1) * width * 4  # rows are stored from the bottom
    b, g, r = data[top_left], data[top_left + 1], data[top_left + 2]
    return "%02X%02X%02X" % (r, g, b)
back = bmp32("karte.bmp", 2048, 2048)
faces = [bmp32("%d.bmp" % i, 2048, 2048) for i in range(16)]
print(back, faces[10])
EOF
)
read -r back_colour face10_colour <<<"$colours"
/usr/bin/convert -size 4096x2048 xc:gray +noise Random -quality 100 "$game/vorlage.jpg"
/usr/bin/convert "$game/vorlage.jpg" -crop 1x1+407+27 -format "%[hex:p{0,0}]" info: >"$E2E_WORK/bg"
background_colour=$(cut -c1-6 "$E2E_WORK/bg")

peak() { awk '/VmHWM/ {printf "%.0f", $2 / 1024}' "/proc/$E2E_APP/status"; }

e2e_start_x 800x600
# The deal of second 1: slot 0 holds face 10, slot 1 face 14, slots 4 and 5 face 6.
e2e_start_app "$game" env LD_PRELOAD="$faketime" FAKETIME="1970-01-01 00:00:01" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 TZ=UTC "$game_binary"
e2e_wait_window 120
e2e_wait_pixel 335 533 000080 120  # the start button (the huge cards hide the panel)
echo "after start-up:   $(peak) MiB"

e2e_click 400 523                   # START
e2e_wait_pixel 335 533 808080 60
e2e_click 67 77                     # slot 0
e2e_wait_pixel 27 27 "$face10_colour" 60
e2e_click 162 77                    # slot 1: a miss
e2e_wait_pixel 27 27 "$back_colour" 120
echo "after a miss:     $(peak) MiB"

e2e_click 447 77                    # slots 4 and 5: a pair
e2e_click 542 77
e2e_wait_pixel 407 27 "$background_colour" 120
echo "after a pair:     $(peak) MiB"
e2e_finish >/dev/null

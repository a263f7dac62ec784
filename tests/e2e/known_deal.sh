# The board that START deals while the game's wall clock stands at second 1 (libfaketime), for
# the end-to-end tests that play a round: sourced after harness.sh.

# Each slot's face, slot 0 to 31.
deal=(10 14 8 12 6 6 4 4 15 10 1 3 12 1 7 7 15 8 0 0 2 9 13 11 3 11 9 14 13 5 2 5)
# The middle of a slot on the 800 x 600 frame.
slot_x() { echo $((27 + ($1 % 8) * 95 + 40)); }
slot_y() { echo $((27 + ($1 / 8) * 115 + 50)); }

# known_deal_pairs [FACE...]: presses both cards of each face in turn, face 0 first, leaving out
# the faces named; the game takes the presses in turn, each after the effect of the pair before.
known_deal_pairs() {
  local face slot left_out
  for face in $(seq 0 15); do
    for left_out in "$@"; do
      [[ $face -eq $left_out ]] && continue 2
    done
    for slot in $(seq 0 31); do
      if [[ ${deal[$slot]} -eq $face ]]; then
        e2e_click "$(slot_x "$slot")" "$(slot_y "$slot")"
      fi
    done
  done
}

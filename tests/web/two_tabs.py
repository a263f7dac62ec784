#!/usr/bin/python3
"""Two tabs of the game on one top-ten list lose nothing: both start before either has saved,
each wins a round and saves a name, and the browser's storage then holds both names at the top,
the faster round's first (of equal times the earlier save's), as two games on one list do on the
desktop. The tab that saved first then changes its pictures (its own card back, then the
standard pictures back): the list, with the other tab's name, stays.

Usage: two_tabs.py SITE-FOLDER [ENGINE] (chromium, firefox, webkit; without one, Chromium through
the DevTools protocol)
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game as paare  # noqa: E402


def win_and_name(game, name, before):
    """Wins a round in the game's window, types name and saves it; waits until the browser's
    storage holds a list other than before."""
    game.focus()
    game.start_round()
    for face in range(16):
        for slot, dealt in enumerate(paare.DEAL):
            if dealt == face:
                game.turn(slot)
    game.wait_pixel(335, 533, "000080", "the round won in %s's tab" % name)
    for key in name.lower():
        game.key(key)
    game.key("Enter")
    return game.wait("%s's save in the browser's storage" % name,
                     lambda: (game.stored_list() or before) != before and game.stored_list())


def test(site, make_game):
    first = make_game()
    first.open()
    first.wait_first_screen()
    second = make_game(beside=first)
    second.open()
    second.wait_first_screen()
    at_start = first.stored_list()

    after_first = win_and_name(first, "ANNA", at_start)
    if not after_first.startswith("ANNA\r\n"):
        raise paare.Failure("the first tab saved %r" % after_first[:30])
    # The second tab read the list before the first one saved: its save takes up the first's.
    after_second = win_and_name(second, "BERT", after_first)
    # Both names lead the list, the faster round first (the same seconds: the earlier save).
    lines = after_second.split("\r\n")
    if sorted([lines[0], lines[2]]) != ["ANNA", "BERT"]:
        raise paare.Failure("after both saves the list begins %r" % lines[:4])
    anna, bert = (int(lines[1]), int(lines[3])) if lines[0] == "ANNA" else (int(lines[3]),
                                                                           int(lines[1]))
    expected_first = "ANNA" if anna <= bert else "BERT"
    if lines[0] != expected_first:
        raise paare.Failure("after both saves the list begins %r" % lines[:4])

    # The first tab, which has not seen BERT's save, changes its pictures.
    first.focus()
    row = bytes([0, 0, 255]) * 80
    pixels = row * 100
    card_back = (struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54) +
                 struct.pack("<IiiHHIIiiII", 40, 80, 100, 1, 24, 0, len(pixels), 2835, 2835, 0, 0) +
                 pixels)
    first.offer_files({"karte.bmp": card_back})
    first.wait("the first tab's word on its card back", lambda: "Übernommen" in first.note())
    first.browser.run("document.getElementById('paare-standard').click();")
    first.wait("the first tab's word that the defaults are back",
               lambda: "wieder da" in first.note())
    if first.stored_list() != after_second:
        raise paare.Failure("the first tab's picture changes left the list %r" %
                            (first.stored_list() or "")[:40])


if __name__ == "__main__":
    sys.exit(paare.run(test, paare.argument(2)))

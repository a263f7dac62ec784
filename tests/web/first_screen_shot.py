#!/usr/bin/python3
"""The game's page in a browser window of 800 x 600: waits for its first screen and keeps a
screenshot of the page; checks that the top-ten list was written to the browser's storage at
start, the ten defaults in CR LF lines, 160 bytes.

Usage: first_screen_shot.py SITE-FOLDER OUT.png
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game as paare  # noqa: E402


def test(site, make_game):
    game = make_game()
    game.open()
    game.wait_first_screen()
    with open(sys.argv[2], "wb") as out:
        out.write(game.browser.screenshot())
    expected = "".join("- Leer -\r\n%d\r\n" % time for time in range(140, 150)) + "checksumme"
    stored = game.wait("the list written at start to the browser's storage", game.stored_list)
    if stored != expected:
        raise paare.Failure("the stored list is not the 160-byte default list: %r" % stored[:40])


if __name__ == "__main__":
    sys.exit(paare.run(test))

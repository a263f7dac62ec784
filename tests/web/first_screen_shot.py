#!/usr/bin/python3
"""The game's page in a browser window of 800 x 600: waits for its first screen and keeps the
frame's pixels as PNG; checks that the top-ten list was written to the browser's storage at
start, the ten defaults in CR LF lines, 160 bytes.

Usage: first_screen_shot.py SITE-FOLDER OUT.png
"""

import base64
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game as paare  # noqa: E402


def test(site, make_game):
    game = make_game()
    game.open()
    game.wait_first_screen()
    # The frame itself, the canvas's pixels: the page's own buttons that may lie over its
    # corner are not the game's.
    png = game.browser.run(
        "return document.getElementById('paare-frame').toDataURL('image/png').split(',')[1];")
    with open(sys.argv[2], "wb") as out:
        out.write(base64.b64decode(png))
    expected = "".join("- Leer -\r\n%d\r\n" % time for time in range(140, 150)) + "checksumme"
    stored = game.wait("the list written at start to the browser's storage", game.stored_list)
    if stored != expected:
        raise paare.Failure("the stored list is not the 160-byte default list: %r" % stored[:40])


if __name__ == "__main__":
    sys.exit(paare.run(test))

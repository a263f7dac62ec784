#!/usr/bin/python3
"""The game's page in a browser window of 800 x 600: waits for its first screen and keeps the
frame's pixels as PNG; checks that the top-ten list was written to the browser's storage at
start, the ten defaults in CR LF lines, 160 bytes, and that the site came compressed, as
scripts/serve-web hands it out (the page, the game's code and the card back each fewer bytes on
the wire than in the browser).

Usage: first_screen_shot.py SITE-FOLDER OUT.png [ENGINE] (chromium, firefox, webkit; without one,
Chromium through the DevTools protocol)
"""

import base64
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game as paare  # noqa: E402

# The site's files that ship compressed and that the first screen needs, and the page itself.
COMPRESSED = ["index.html", "page.js", "page.css", "offline.js", "paare.js", "paare.wasm",
              "karte.bmp"]

# Each file's bytes on the wire and in the browser, as the page's resource timing has them.
SIZES = """
const sizes = {};
for (const entry of performance.getEntriesByType("navigation").concat(
         performance.getEntriesByType("resource"))) {
  const name = new URL(entry.name).pathname.split("/").pop() || "index.html";
  if (entry.decodedBodySize > 0) sizes[name] = [entry.encodedBodySize, entry.decodedBodySize];
}
return sizes;
"""


def test(site, make_game):
    game = make_game()
    game.open()
    game.wait_first_screen()
    # The frame itself, the canvas's pixels: the page's own buttons that may lie over its
    # corner are not the game's.
    png = game.run(
        "return document.getElementById('paare-frame').toDataURL('image/png').split(',')[1];")
    with open(sys.argv[2], "wb") as out:
        out.write(base64.b64decode(png))
    expected = "".join("- Leer -\r\n%d\r\n" % time for time in range(140, 150)) + "checksumme"
    stored = game.wait("the list written at start to the browser's storage", game.stored_list)
    if stored != expected:
        raise paare.Failure("the stored list is not the 160-byte default list: %r" % stored[:40])
    sizes = game.run(SIZES)
    for name in COMPRESSED:
        if name not in sizes:
            raise paare.Failure("the page's resource timing has no %s (it has %s)"
                                % (name, sorted(sizes)))
        wire, body = sizes[name]
        if not 0 < wire < body:
            raise paare.Failure("%s came uncompressed: %d bytes on the wire for %d"
                                % (name, wire, body))


if __name__ == "__main__":
    sys.exit(paare.run(test, paare.argument(3)))

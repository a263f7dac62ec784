#!/usr/bin/python3
"""The player's own pictures in the browser, as files beside the game are on the desktop: a card
face dropped onto the page is shown when that card is turned, also after a reload; a file of a
name the game does not use is refused with a word; a damaged background chosen with the page's
button gets the German message of a damaged picture, after which the game has ended; the
defaults brought back, the game starts as before.

Usage: own_files.py SITE-FOLDER
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game as paare  # noqa: E402


def plain_bmp(width, height, rgb):
    """A 24-bit BMP of one colour."""
    row = bytes([rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16]) * width
    row += bytes((4 - len(row) % 4) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def test(site, make_game):
    game = make_game()
    game.open()
    game.wait_first_screen()

    # Face 3 lies in slots 11 and 24; the player's own 3.bmp is magenta.
    magenta = plain_bmp(80, 100, 0xFF00FF)
    game.offer_files({"3.BMP": magenta, "urlaub.png": b"\x89PNG"})
    game.wait("the page's word on the files",
              lambda: "3.bmp" in game.note() and "urlaub.png" in game.note())
    if "Übernommen: 3.bmp" not in game.note():
        raise paare.Failure("the page says %r" % game.note())
    centre = paare.slot_centre(11)
    game.start_round()
    game.turn(11)
    game.wait_pixel(*centre, "FF00FF", "the player's own face 3 in slot 11")
    game.turn(12)  # face 12: no pair, both turn back
    card_back = game.region(*paare.slot_area(0))
    game.wait("slot 11 turned back", lambda: game.region(*paare.slot_area(11)) == card_back)

    # Kept in the browser's storage: after a reload the face is still the player's.
    game.open()
    game.wait_first_screen()
    game.start_round()
    game.turn(24)
    game.wait_pixel(*paare.slot_centre(24), "FF00FF", "the player's face 3 after a reload")

    # A damaged background, chosen with the page's button: the game's message at the next start.
    with open(os.path.join(sys.argv[1], "vorlage.jpg"), "rb") as background:
        whole = background.read()
    game.offer_files({"vorlage.jpg": whole[:len(whole) // 2]}, how="choose")
    game.wait("the page's word on the background", lambda: "vorlage.jpg" in game.note())
    game.open()
    game.wait("the message of a damaged picture",
              lambda: game.box() and "Datei: vorlage.jpg nicht gefunden." in game.box())
    if "Fehler" not in game.box():
        raise paare.Failure("the box says %r, without its caption Fehler" % game.box())
    game.key("Enter")
    game.wait("the page's line that the game has ended", game.ended)

    # The defaults back: the game starts as it did before the player's files.
    game.browser.run("document.getElementById('paare-standard').click();")
    game.wait("the page's word that the defaults are back", lambda: "wieder da" in game.note())
    game.open()
    game.wait_first_screen()
    game.start_round()
    game.turn(11)
    game.wait_region_change(paare.slot_area(11), card_back, "slot 11's face")
    if game.pixel(*centre) == "FF00FF":
        raise paare.Failure("slot 11 still shows the player's face after the defaults came back")
    if game.box():
        raise paare.Failure("a message box after the defaults came back: %r" % game.box())


if __name__ == "__main__":
    sys.exit(paare.run(test))

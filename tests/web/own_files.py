#!/usr/bin/python3
"""The player's own pictures in the browser, as files beside the game are on the desktop: a card
face dropped onto the page is shown when that card is turned, also after a reload; a file of a
name the game does not use is refused with a word; files the game would not read (empty, text,
another format, absurd sizes, too many scans, too large) are refused as they are offered, with
the German message of a damaged picture, and the round goes on; a damaged picture that the
browser's storage holds all the same gets the game's message at the start, and the end screen
brings the defaults back, after which the game starts as before.

Usage: own_files.py SITE-FOLDER
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game as paare  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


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

    # Files the game would not read are refused as they are offered, with what the game says of
    # a damaged file; one offered during a round leaves the round running.
    with open(os.path.join(sys.argv[1], "vorlage.jpg"), "rb") as background:
        whole = background.read()
    huge_header = bytearray(whole)
    at = huge_header.find(b"\xff\xc0")
    if at < 0:
        at = huge_header.find(b"\xff\xc2")
    huge_header[at + 5:at + 9] = struct.pack(">HH", 30000, 30000)
    with open(os.path.join(SOURCE, "fuzz", "corpus", "jpeg", "many-scans.jpg"), "rb") as scans:
        many_scans = scans.read()
    hostile = [
        ("karte.bmp", b"", "Datei: karte.bmp nicht gefunden."),
        ("karte.bmp", b"kein Bild, nur Text", "Datei: karte.bmp nicht gefunden."),
        ("karte.bmp", b"\x89PNG\r\n\x1a\n" + bytes(64), "Datei: karte.bmp nicht gefunden."),
        ("7.bmp", plain_bmp(80, 100, 0x00FF00)[:54] + bytes(16), "Datei nicht gefunden."),
        ("vorlage.jpg", whole[:len(whole) // 2], "Datei: vorlage.jpg nicht gefunden."),
        ("vorlage.jpg", bytes(huge_header), "Datei: vorlage.jpg nicht gefunden."),
        ("vorlage.jpg", many_scans, "Datei: vorlage.jpg nicht gefunden."),
    ]
    absurd = bytearray(plain_bmp(80, 100, 0xFF0000))
    absurd[18:26] = struct.pack("<ii", 30000, 30000)
    hostile.append(("karte.bmp", bytes(absurd), "Datei: karte.bmp nicht gefunden."))
    game.start_round()
    clear_note = "document.getElementById('paare-note').textContent = '';"
    for name, data, message in hostile:
        game.browser.run(clear_note)
        game.offer_files({name: data}, how="choose")
        game.wait("the page's word on %s of %d bytes" % (name, len(data)),
                  lambda: name in game.note())
        if message not in game.note() or "Nicht übernommen" not in game.note():
            raise paare.Failure("offered %s of %d bytes, the page says %r" % (name, len(data),
                                                                          game.note()))
    # 60 MB of background: refused before it is read.
    game.browser.run(clear_note)
    game.browser.run("""
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(60 << 20)], "vorlage.jpg"));
        document.body.dispatchEvent(new DragEvent("drop", {dataTransfer: transfer, bubbles: true}));""")
    game.wait("the page's word on 60 MB of background", lambda: "vorlage.jpg" in game.note())
    if "Datei: vorlage.jpg nicht gefunden." not in game.note():
        raise paare.Failure("offered 60 MB of background, the page says %r" % game.note())
    if game.ended() or game.box():
        raise paare.Failure("the offered files ended the game")
    if game.pixel(335, 533) != "808080":
        raise paare.Failure("the offered files ended the round")
    game.turn(11)
    game.wait_pixel(*centre, "FF00FF", "slot 11 turned in the round that went on")
    # Nothing of them was taken: the next start shows the first screen, no message.
    game.open()
    game.wait_first_screen()
    if game.box():
        raise paare.Failure("a message box after the refused files: %r" % game.box())

    # A damaged background that the browser's storage holds all the same (kept there by an older
    # game): the game's message at the start, after which the game has ended; the end screen
    # brings the standard pictures back, and the game starts as before.
    game.put_record("vorlage.jpg", """{timestamp: new Date(), mode: 33206,
                                       contents: new Uint8Array([255, 216, 255, 224, 0])}""")
    game.open()
    game.wait("the message of a damaged picture",
              lambda: game.box() and "Datei: vorlage.jpg nicht gefunden." in game.box())
    if "Fehler" not in game.box():
        raise paare.Failure("the box says %r, without its caption Fehler" % game.box())
    focused = game.browser.run("return document.activeElement && document.activeElement.textContent;")
    if focused != "OK":
        raise paare.Failure("the box's OK does not have the focus (%r has)" % focused)
    game.key("Enter")
    game.wait("the page's line that the game has ended", game.ended)
    game.browser.run("document.getElementById('paare-end-standard').click();")
    game.wait("the end screen's word that the defaults are back",
              lambda: "wieder da" in game.browser.run(
                  "return document.getElementById('paare-end-note').textContent;"))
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

#!/usr/bin/python3
"""A whole round of the game in the browser from a fixed clock (the deal of second 1 is known):
two faces shown and turned back, a found pair dissolving into the background picture, the other
pairs winning the round and the jingle playing, a name typed at its rank and saved; after a
reload the list still holds it; ENDE ends the game and the page says so, with nothing of the
game still waiting.

Usage: round.py SITE-FOLDER [ENGINE] (chromium, firefox, webkit; without one, Chromium through the
DevTools protocol)
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game as paare  # noqa: E402


def background_colours(game, points):
    """The background picture's colours at the frame's points, as the browser decodes it."""
    return game.run("""
        const points = arguments[0];
        return fetch("vorlage.jpg").then((response) => response.blob())
          .then((blob) => createImageBitmap(blob, {premultiplyAlpha: "none",
                                                   colorSpaceConversion: "none"}))
          .then((bitmap) => {
            const canvas = document.createElement("canvas");
            canvas.width = bitmap.width;
            canvas.height = bitmap.height;
            const context = canvas.getContext("2d");
            context.drawImage(bitmap, 0, 0);
            return points.map(([x, y]) => {
              const data = context.getImageData(x, y, 1, 1).data;
              return ((data[0] << 16) | (data[1] << 8) | data[2]).toString(16)
                  .padStart(6, "0").toUpperCase();
            });
          });""", points)


def test(site, make_game):
    game = make_game()
    game.open()
    game.wait_first_screen()
    card_back = game.region(*paare.slot_area(0))
    default_first_row = game.region(300, 60, 200, 28)
    game.start_round()

    # Slots 0 and 1 hold faces 10 and 14: both show, and both turn back.
    for slot in (0, 1):
        game.turn(slot)
        game.wait_region_change(paare.slot_area(slot), card_back, "slot %d's face" % slot)
    for slot in (0, 1):
        game.wait("slot %d turned back" % slot, lambda: game.region(*paare.slot_area(slot)) == card_back)

    # Slots 4 and 5 both hold face 6: both dissolve into the background picture.
    points = [(407, 27), (486, 126), (450, 80), (502, 27), (581, 126), (540, 100)]
    colours = background_colours(game, points)
    for (x, y), colour in zip(points, colours):
        if game.pixel(x, y) == colour:
            raise paare.Failure("the card at (%d, %d) already shows the background's colour" % (x, y))
    game.turn(4)
    game.turn(5)
    for (x, y), colour in zip(points, colours):
        game.wait_pixel(x, y, colour, "the background picture at (%d, %d) where the pair was" % (x, y))

    # The other fifteen pairs; the game takes the presses in turn, each after the effect of the
    # pair before. The round ends at the clock's next tick: START turns navy again.
    for face in range(16):
        if face == 6:
            continue
        for slot, dealt in enumerate(paare.DEAL):
            if dealt == face:
                game.turn(slot)
    game.wait_pixel(335, 533, "000080", "the round won (START navy)")
    # The jingle, through Web Audio (started by the first press).
    game.wait("the jingle playing",
              lambda: game.browser.run("return Paare.host.source !== null;"))
    untouched = game.ink(300, 60, 200, 28, "FF0000")
    for key in "bert2":
        game.key(key)
    game.wait("the typed name at rank 1", lambda: game.ink(300, 60, 200, 28, "FF0000") != untouched)
    game.key("Enter")
    game.wait("the list saved with BERT2 first, in the browser's storage",
              lambda: (game.stored_list() or "").startswith("BERT2\r\n"))

    # A reload fills the game's folder from the browser's storage.
    game.open()
    game.wait_first_screen()
    saved = game.list_file() or ""
    if not saved.startswith("BERT2\r\n"):
        raise paare.Failure("after a reload the list begins %r, not with BERT2" % saved[:20])
    if game.region(300, 60, 200, 28) == default_first_row:
        raise paare.Failure("after a reload rank 1 shows the default entry, not BERT2")

    # ENDE ends the game: the page says so, and nothing of the game waits any more.
    game.click(*game.at(400, 556))
    game.wait("the page's line that the game has ended",
              lambda: game.ended() and "Das Spiel ist beendet." in game.ended())
    waiting = game.browser.run("return Paare.host.wake !== null || Paare.host.queue.length > 0;")
    if waiting:
        raise paare.Failure("the game still waits for input after it ended")


if __name__ == "__main__":
    sys.exit(paare.run(test, paare.argument(2)))

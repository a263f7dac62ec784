#!/usr/bin/python3
"""The page on the screens players have, each as the browser's window: a phone upright
(390 x 844) and on its side (844 x 390), a tablet whose frame fills the screen (1024 x 768, 4:3),
all three with touch; a 16:10 laptop (1280 x 800) and a 4K screen (3840 x 2160) with a mouse.

On each: the frame lies whole in the window; the page's own buttons ("Eigene Bilder …",
"Standardbilder", and on touch screens "Tastatur") can be reached: in the window, large enough
to press, never over a card, neither before nor during a round, and from the keyboard (Tab);
where they are folded into the corner's button, that button is all of that, and a press unfolds
them. A phone upright is asked, in German, to turn; turned, it plays, its cards at least 48 CSS
pixels wide.

Usage: screens.py SITE-FOLDER
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game as paare  # noqa: E402

TURN = "Bitte das Gerät quer halten: paare spielt im Querformat."

# The page's geometry in CSS pixels: the frame, the cards, the window, the turning request, and
# every one of the page's own controls that shows (its id, its rectangle).
GEOMETRY = """
const frame = document.getElementById("paare-frame").getBoundingClientRect();
const scale = frame.width / 800;
const cards = [];
for (let slot = 0; slot < 32; ++slot) {
  cards.push([frame.left + (27 + (slot % 8) * 95) * scale, frame.top + (27 + Math.floor(slot / 8) * 115) * scale,
              80 * scale, 100 * scale]);
}
const shown = (element) => {
  if (!element) return false;
  const style = getComputedStyle(element);
  const box = element.getBoundingClientRect();
  return style.display !== "none" && style.visibility !== "hidden" && box.width > 0 && box.height > 0;
};
const controls = [];
for (const id of ["paare-menu", "paare-own", "paare-standard", "paare-keyboard"]) {
  const element = document.getElementById(id);
  if (shown(element)) {
    const box = element.getBoundingClientRect();
    controls.push([id, box.left, box.top, box.width, box.height]);
  }
}
const turn = document.getElementById("paare-turn");
return {frame: [frame.left, frame.top, frame.width, frame.height], cards: cards,
        window: [innerWidth, innerHeight], controls: controls,
        turn: shown(turn) ? turn.textContent.trim() : null};
"""

# (width, height, touch, what must hold)
SCREENS = [
    (390, 844, True, "phone upright"),
    (844, 390, True, "phone on its side"),
    (1024, 768, True, "tablet, 4:3"),
    (1280, 800, False, "laptop, 16:10"),
    (3840, 2160, False, "4K screen"),
]


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def inside(box, window):
    return box[0] >= 0 and box[1] >= 0 and box[0] + box[2] <= window[0] + 0.5 and \
        box[1] + box[3] <= window[1] + 0.5


def check_controls(game, what, when, needed):
    """The controls that show: each in the window, large enough, over no card; those named in
    needed among them. Returns the geometry."""
    geometry = game.browser.run(GEOMETRY)
    if not inside(geometry["frame"], geometry["window"]):
        raise paare.Failure("%s, %s: the frame %s is not whole in the window %s"
                            % (what, when, geometry["frame"], geometry["window"]))
    shown = {control[0]: control[1:] for control in geometry["controls"]}
    for name in needed:
        if name not in shown:
            raise paare.Failure("%s, %s: %s is not to be seen (shown: %s)"
                                % (what, when, name, sorted(shown)))
    smallest = 24
    for name, box in shown.items():
        if not inside(box, geometry["window"]):
            raise paare.Failure("%s, %s: %s at %s is not in the window %s"
                                % (what, when, name, box, geometry["window"]))
        if min(box[2], box[3]) < smallest:
            raise paare.Failure("%s, %s: %s is only %.0f x %.0f pixels"
                                % (what, when, name, box[2], box[3]))
        for slot, card in enumerate(geometry["cards"]):
            if overlaps(box, card):
                raise paare.Failure("%s, %s: %s at %s lies over the card of slot %d"
                                    % (what, when, name, box, slot))
    return geometry


def centre(box):
    return box[0] + box[2] / 2, box[1] + box[3] / 2


def focus_by_tab(game, what, wanted):
    """Tab until the focus is on one of the wanted controls; fails when it never comes."""
    for _ in range(12):
        game.key("Tab")
        focused = game.browser.run("return document.activeElement && document.activeElement.id;")
        if focused in wanted:
            return focused
    raise paare.Failure("%s: Tab never brought the focus to %s" % (what, " or ".join(wanted)))


def screen(site, make_game, width, height, touch, what):
    game = make_game(width=width, height=height, touch=touch)
    game.open()
    game.wait_first_screen()
    geometry = game.browser.run(GEOMETRY)
    if height > width and touch:
        # Upright, the page asks to be turned; on its side, it plays.
        if geometry["turn"] != TURN:
            raise paare.Failure("%s: the page does not ask to turn it, it shows %r"
                                % (what, geometry["turn"]))
        game.browser.resize(height, width)
        game.wait("the request to turn gone once the phone is on its side",
                  lambda: game.browser.run(GEOMETRY)["turn"] is None)
        game.close()
        return
    if geometry["turn"] is not None:
        raise paare.Failure("%s: the page asks to be turned" % what)
    card_width = geometry["cards"][0][2]
    if touch and height < 600 and card_width < 48:
        raise paare.Failure("%s: the cards are %.1f CSS pixels wide, under 48" % (what, card_width))

    folded = any(control[0] == "paare-menu" for control in geometry["controls"])
    buttons = ["paare-own", "paare-standard"] + (["paare-keyboard"] if touch else [])
    check_controls(game, what, "on the first screen", ["paare-menu"] if folded else buttons)
    # During a round neither they nor the corner's button cover a card.
    game.start_round()
    check_controls(game, what, "during a round", ["paare-menu"] if folded else buttons)
    if folded:
        # Pressed, the corner's button unfolds the buttons, each in the window.
        menu = next(control[1:] for control in game.browser.run(GEOMETRY)["controls"]
                    if control[0] == "paare-menu")
        game.click(*centre(menu))
        game.wait("the page's buttons unfolded", lambda: all(
            name in [control[0] for control in game.browser.run(GEOMETRY)["controls"]]
            for name in buttons))
        geometry = game.browser.run(GEOMETRY)
        for control in geometry["controls"]:
            if not inside(control[1:], geometry["window"]):
                raise paare.Failure("%s: unfolded, %s at %s is not in the window %s"
                                    % (what, control[0], control[1:], geometry["window"]))
        game.click(*centre(menu))
        game.wait("the page's buttons folded again", lambda: [
            control[0] for control in game.browser.run(GEOMETRY)["controls"]] == ["paare-menu"])
    # From the keyboard: Tab reaches the page's first control.
    focus_by_tab(game, what, ["paare-menu"] if folded else ["paare-own"])
    game.close()


def test(site, make_game):
    for width, height, touch, what in SCREENS:
        screen(site, make_game, width, height, touch, what)


if __name__ == "__main__":
    sys.exit(paare.run(test))

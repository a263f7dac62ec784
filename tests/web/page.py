#!/usr/bin/python3
"""The page around the game, as a hostile or unlucky player meets it: a damaged record of the list
in the browser's storage (the game plays with the defaults and saves); the site's data cleared
while the game runs (the next save is stored all the same); a browser without
IndexedDB, or one that refuses it (the game plays, and the page says that the list is not kept);
a tablet whose screen the frame fills (the page's buttons unfold from a corner, and an
on-screen keyboard that composes its words types the name once); the page's buttons worked from
the keyboard; the key field out of the accessibility tree while no name is typed; the page
opened from a file instead of a server (it says how to serve it).

Usage: page.py SITE-FOLDER
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game as paare  # noqa: E402


def damaged_record(site, make_game):
    game = make_game()
    game.open()
    game.wait_first_screen()
    for how in ("{timestamp: 12345, mode: 33206, contents: new Uint8Array([65, 13, 10])}",
                "{timestamp: new Date(), mode: 16877}"):
        if not game.put_record("liste.dat", how):
            raise paare.Failure("the damaged record could not be stored")
        game.open()
        game.wait_first_screen()
        game.win_round()
        game.type_name("REC")
        game.key("Enter")
        game.wait("the list saved with REC first",
                  lambda: (game.stored_list() or "").startswith("REC\r\n"))
        # START still answers.
        game.start_round()
    game.close()


def cleared(site, make_game):
    """The site's data cleared while the game runs: the next save is stored all the same."""
    game = make_game()
    game.open()
    game.wait_first_screen()
    game.win_round()
    game.type_name("CLR")
    game.key("Enter")
    game.wait("CLR saved", lambda: (game.stored_list() or "").startswith("CLR\r\n"))
    origin = site.url("").rstrip("/")
    game.browser.driver.execute_cdp_cmd("Storage.clearDataForOrigin",
                                        {"origin": origin, "storageTypes": "indexeddb"})
    game.wait("the list gone from the browser's storage", lambda: game.stored_list() is None)
    game.win_round()
    game.type_name("NEU")
    game.key("Enter")
    game.wait("NEU saved after the site's data was cleared",
              lambda: "NEU\r\n" in (game.stored_list() or ""))
    game.close()


def without_storage(site, make_game):
    for how in ("Object.defineProperty(window, 'indexedDB', {value: undefined});",
                "IDBFactory.prototype.open = function () {"
                " throw new DOMException('refused', 'SecurityError'); };"):
        game = make_game()
        game.browser.before_every_page(how)
        game.open()
        game.wait_first_screen()
        game.wait("the page's word that nothing is kept",
                  lambda: "speichert für diese Seite nichts" in (game.notice() or ""))
        game.win_round()
        game.type_name("MEM")
        game.key("Enter")
        game.wait("MEM in the game's folder", lambda: (game.list_file() or "").startswith("MEM"))
        game.close()


def tablet(site, make_game):
    game = make_game(width=1024, height=768, touch=True)
    game.open()
    game.wait_first_screen()
    # The frame fills the screen: the page's buttons are folded into the corner's button.
    menu = game.browser.run("""
        const menu = document.getElementById("paare-menu");
        const box = menu.getBoundingClientRect();
        return menu.hidden ? null : [box.left + box.width / 2, box.top + box.height / 2];""")
    if not menu:
        raise paare.Failure("no button for the page's buttons where the frame fills the screen")
    game.win_round()
    game.click(*menu)
    keyboard = game.wait("the Tastatur button unfolded", lambda: game.browser.run("""
        const button = document.getElementById("paare-keyboard");
        const box = button.getBoundingClientRect();
        return button.hidden || box.width === 0 ? null
                                                : [box.left + box.width / 2, box.top + box.height / 2];"""))
    game.click(*keyboard)
    game.wait("the key field focused", lambda: game.browser.run(
        "return document.activeElement && document.activeElement.id === 'paare-keys';"))
    if game.browser.run("return document.getElementById('paare-keys').getAttribute('aria-hidden');"):
        raise paare.Failure("the key field is out of the accessibility tree while it is typed into")
    # An on-screen keyboard that composes each word: "m", "ma", "max", then "1".
    untouched = game.ink(100, 40, 600, 440, "FF0000")
    cdp = game.browser.driver.execute_cdp_cmd
    for text in ("m", "ma", "max"):
        cdp("Input.imeSetComposition", {"text": text, "selectionStart": len(text),
                                        "selectionEnd": len(text)})
    cdp("Input.insertText", {"text": "max"})
    cdp("Input.insertText", {"text": "1"})
    game.wait("the name in the list", lambda: game.ink(100, 40, 600, 440, "FF0000") != untouched)
    game.key("Enter")
    game.wait("MAX1 saved", lambda: (game.stored_list() or "").startswith("MAX1\r\n"))
    game.close()


def keyboard_and_accessibility(site, make_game):
    game = make_game(width=1200, height=600)
    game.open()
    game.wait_first_screen()
    # No name can be typed: the key field is nowhere in the accessibility tree.
    tree = game.browser.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})
    for node in tree.get("nodes", []):
        name = node.get("name", {}).get("value")
        if name == "Name eingeben" and not node.get("ignored"):
            raise paare.Failure("the key field is in the accessibility tree")
    # Tab moves the focus to the page's buttons, Enter presses the one that has it.
    for _ in range(8):
        game.key("Tab")
        if game.browser.run("return document.activeElement.id;") == "paare-standard":
            break
    else:
        raise paare.Failure("Tab never brought the focus to Standardbilder")
    game.key("Enter")
    game.wait("the page's word that the defaults are there",
              lambda: "Standardbilder" in game.note())
    game.close()


def from_a_file(site, make_game):
    game = make_game()
    game.browser.open("file://" + os.path.abspath(os.path.join(sys.argv[1], "index.html")))
    game.wait("the page's word that it must be served", lambda: "Webserver" in (
        game.browser.run("return document.getElementById('paare-cannot').textContent;") or ""))
    game.close()


def test(site, make_game):
    for part in (damaged_record, cleared, without_storage, tablet, keyboard_and_accessibility,
                 from_a_file):
        part(site, make_game)


if __name__ == "__main__":
    sys.exit(paare.run(test))

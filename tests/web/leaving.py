#!/usr/bin/python3
"""However the page ends while a name is typed, the name is kept: a reload, another address in
the same tab (and back), Escape in full screen (which the page keeps from the browser where it can), and
leaving full screen as the browser does on Escape where the page cannot keep it.

Usage: leaving.py SITE-FOLDER
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game as paare  # noqa: E402

# Notes what the page asks of the Keyboard Lock API.
KEYBOARD_LOCK = """
  window.paareLocked = [];
  if (navigator.keyboard && navigator.keyboard.lock) {
    const lock = navigator.keyboard.lock.bind(navigator.keyboard);
    navigator.keyboard.lock = (keys) => {
      window.paareLocked.push(keys);
      return lock(keys);
    };
  }
"""


def fresh_page(game, before):
    """Waits for a page other than the one whose timeOrigin was before, showing its first
    screen."""
    game.wait("a new page", lambda: game.browser.run("return performance.timeOrigin") != before)
    game.wait_first_screen()


def named_then(game, name, leave):
    """Wins a round, types name without Enter, leaves the page by leave(), opens the game again
    and returns the stored list."""
    game.win_round()
    game.type_name(name)
    before = game.browser.run("return performance.timeOrigin")
    leave()
    if not game.browser.run("return location.pathname;").endswith("index.html"):
        game.open()
    fresh_page(game, before)
    return game.stored_list() or ""


def test(site, make_game):
    game = make_game()
    game.browser.before_every_page(KEYBOARD_LOCK)
    game.open()
    game.wait_first_screen()

    # A reload in name entry: the name is in the browser's storage afterwards.
    stored = named_then(game, "ABC", lambda: game.browser.run("location.reload();"))
    if not stored.startswith("ABC\r\n"):
        raise paare.Failure("after a reload in name entry the list begins %r" % stored[:20])

    # Another address in the same tab, and back: the page, which the browser may keep frozen for
    # going back (nothing in how it is served forbids that), saved the name before it was
    # frozen, and going back to it starts the game anew.
    def elsewhere():
        game.browser.open("about:blank")
        game.wait("the other address",
                  lambda: game.browser.run("return location.href;") == "about:blank")
        game.browser.driver.back()
    stored = named_then(game, "DEF", elsewhere)
    if "DEF\r\n" not in stored:
        raise paare.Failure("after leaving for another address the list is %r" % stored[:40])

    # The first press took the page into full screen; where the browser has the Keyboard Lock
    # API, the page keeps Escape, and the first Escape ends the game with the name kept.
    game.win_round()
    if not game.browser.run("return document.fullscreenElement !== null;"):
        raise paare.Failure("the first press did not take the page into full screen")
    locked = game.browser.run("return window.paareLocked;")
    has_lock = game.browser.run("return !!(navigator.keyboard && navigator.keyboard.lock);")
    if has_lock and locked != [["Escape"]]:
        raise paare.Failure("the page asked the Keyboard Lock for %r" % locked)
    game.type_name("GHI")
    game.key("Escape")
    game.wait("the page's line that the game has ended", game.ended)
    game.wait("GHI in the browser's storage", lambda: "GHI\r\n" in (game.stored_list() or ""))
    if game.browser.run("return document.fullscreenElement !== null;"):
        raise paare.Failure("the page stayed in full screen after the game ended")

    # Where the browser takes Escape to leave full screen, the page hears only that it left:
    # that ends name entry, and the game, as Escape does.
    game.open()
    game.wait_first_screen()
    game.win_round()
    game.wait("full screen", lambda: game.browser.run("return document.fullscreenElement !== null;"))
    game.type_name("JKL")
    game.browser.run("document.exitFullscreen();")
    game.wait("the page's line that the game has ended", game.ended)
    game.wait("JKL in the browser's storage", lambda: "JKL\r\n" in (game.stored_list() or ""))


if __name__ == "__main__":
    sys.exit(paare.run(test))

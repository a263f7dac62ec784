#!/usr/bin/python3
"""The game as a web app that plays offline: at the first visit the service worker keeps the
whole site, faces and sound included, in the browser's cache of the build (in Chromium the page
is then installable: the DevTools protocol names no reason against it); with the server gone,
the page loads again, plays a whole round with the known deal and the jingle, and saves a name,
which a further start, still offline, shows in the list. In a browser without service workers
the game plays and the page says that it needs the network. Opened from a file (file://)
instead, the page says in German that it must come from a web server.

Usage: offline.py SITE-FOLDER [ENGINE] (chromium, firefox, webkit; without one, Chromium through
the DevTools protocol)
"""

import os
import re
import sys
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game as paare  # noqa: E402


def worker_files(folder):
    """The cache's name and the files that the site's service worker keeps (from its sw.js)."""
    with open(os.path.join(folder, "sw.js"), encoding="utf-8") as worker:
        text = worker.read()
    cache = re.search(r'const CACHE = "([^"]+)";', text).group(1)
    listed = re.search(r"const FILES = \[(.*?)\];", text, re.S).group(1)
    return cache, re.findall(r'"([^"]+)"', listed)


# What the browser's cache of the name holds of the files, as [missing names].
MISSING = """
const [name, files] = arguments;
return caches.has(name).then((there) => !there ? files : caches.open(name).then((cache) =>
    Promise.all(files.map((file) => cache.match(file).then((found) => found ? null : file))))
  .then((missing) => missing.filter((file) => file !== null)));
"""


def wait_kept(game, folder):
    """Waits until the service worker controls the page and its cache holds the whole site."""
    cache, files = worker_files(folder)
    if "jingle.wav" not in files or "15.bmp" not in files or "paare.wasm" not in files:
        raise paare.Failure("the service worker keeps only %s" % files)
    game.wait("the service worker in control of the page",
              lambda: game.run("return navigator.serviceWorker.controller !== null;"))
    game.wait("the whole site in the cache %s" % cache, lambda: game.run(MISSING, cache, files) == [])
    return cache


def installable(game):
    """Chromium's own verdict on installing the page (its manifest, icons and worker)."""
    cdp = game.browser.driver.execute_cdp_cmd
    manifest = cdp("Page.getAppManifest", {})
    if not manifest.get("url", "").endswith("manifest.webmanifest") or manifest.get("errors"):
        raise paare.Failure("Chromium read no manifest, or one with errors: %r" % manifest)
    errors = cdp("Page.getInstallabilityErrors", {}).get("installabilityErrors")
    if errors:
        raise paare.Failure("Chromium finds the page not installable: %r" % errors)


def gone(site):
    """True once the site's server no longer answers."""
    try:
        urllib.request.urlopen(site.url("index.html"), timeout=5).close()
    except (urllib.error.URLError, OSError):
        return True
    return False


def new_start(game):
    """Loads the page again and waits for its first screen, of a page other than the one before."""
    before = game.run("return performance.timeOrigin;")
    game.open()
    game.wait("a new page", lambda: game.run("return performance.timeOrigin;") != before)
    game.wait_first_screen()


def offline_round(site, make_game):
    game = make_game()
    game.open()
    game.wait_first_screen()
    wait_kept(game, site.folder)
    if game.browser.name == "chromium":
        installable(game)

    site.close()
    if not gone(site):
        raise paare.Failure("the site's server still answers after it was stopped")
    new_start(game)
    game.win_round()
    game.wait("the jingle playing", lambda: game.run("return Paare.host.source !== null;"))
    # (No F: WebKitGTK's MiniBrowser takes that key in full screen to leave it.)
    game.type_name("NETZ")
    game.key("Enter")
    game.wait("NETZ saved offline", lambda: (game.stored_list() or "").startswith("NETZ\r\n"))

    new_start(game)
    saved = game.list_file() or ""
    if not saved.startswith("NETZ\r\n"):
        raise paare.Failure("a start offline after the save shows a list that begins %r"
                            % saved[:20])
    game.close()


def without_workers(site, make_game):
    """A browser without service workers (as some private modes are): the game plays, and the
    page says beside its buttons that it needs the network."""
    game = make_game()
    game.browser.before_every_page("delete Navigator.prototype.serviceWorker;")
    game.open()
    game.wait_first_screen()
    game.wait("the page's word that the game needs the network", lambda: "ohne Netz" in (
        game.run("return document.getElementById('paare-note').textContent;") or ""))
    game.start_round()
    game.close()


def from_a_file(site, make_game):
    game = make_game()
    game.browser.open("file://" + os.path.abspath(os.path.join(site.folder, "index.html")))
    game.wait("the page's word that it must be served", lambda: "Webserver" in (
        game.run("return document.getElementById('paare-cannot').textContent;") or ""))
    game.close()


def test(site, make_game):
    parts = [without_workers, offline_round, from_a_file]
    if paare.argument(2) == "webkit":
        parts.remove(without_workers)  # its driver runs no script before the page's own
    for part in parts:
        part(site, make_game)


if __name__ == "__main__":
    sys.exit(paare.run(test, paare.argument(2)))

#!/usr/bin/python3
"""A new build of the site, put on the server while the game is kept in the browser for offline
play, is taken up at the next start, and never before:
- the start that finds the new build still plays the build it came with, a whole round with no
  reload in it, while the new build's worker waits with the whole new site in a cache of its own;
- the start after it plays the new build; the old build's cache is gone, and the top-ten list is
  as the old build left it;
- while another tab of the game is open, a start does not take a waiting build up (that tab's
  round never runs on a mixture of two builds); once the other tab is closed, the next start
  does, in the same tab that took up the build before.
The builds differ as two real ones do: a file of the site changed (index.html, with a mark of
the build), so that the build's service worker, made by cmake/web_worker.cmake, names another
cache, both precompressed by cmake/precompress.cmake.

Usage: update.py SITE-FOLDER [ENGINE] (chromium, firefox, webkit; without one, Chromium through the
DevTools protocol). The site is served from a copy of its files, which the test changes.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game as paare  # noqa: E402
import offline  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The build's mark that the page shows (None for the build as it was made).
MARK = """
const mark = document.querySelector("meta[name=paare-build]");
return mark ? mark.content : null;"""
# The caches of the game's builds in the browser.
CACHES = """
return caches.keys().then((names) => names.filter((name) => name.startsWith("paare-")).sort());"""
# The state of a worker that waits to take over, or None.
WAITING = """
return navigator.serviceWorker.getRegistration().then((registration) =>
    registration && registration.waiting ? registration.waiting.state : null);"""


def copy_site(built, copy):
    """The site's own files (those its service worker keeps, the worker, and their compressed
    forms), copied from the build tree's top."""
    _, files = offline.worker_files(built)
    for name in [file for file in files if file != "./"] + ["sw.js"]:
        for form in ("", ".br", ".gz"):
            source = os.path.join(built, name + form)
            if os.path.exists(source):
                os.makedirs(os.path.dirname(os.path.join(copy, name)), exist_ok=True)
                shutil.copyfile(source, os.path.join(copy, name + form))


def cmake_script(script, **definitions):
    command = [shutil.which("cmake") or "cmake"]
    command += ["-D%s=%s" % item for item in definitions.items()]
    command += ["-P", os.path.join(SOURCE, "cmake", script)]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def new_build(folder, mark):
    """Makes the site in folder another build: index.html with the mark, and the worker made
    anew over the files as the build makes it. Returns the new build's cache."""
    cache, files = offline.worker_files(folder)
    page = os.path.join(folder, "index.html")
    with open(page, encoding="utf-8") as read:
        text = re.sub(r'<meta name="paare-build"[^>]*>\n', "", read.read())
    text = text.replace('<meta charset="utf-8">\n',
                        '<meta charset="utf-8">\n<meta name="paare-build" content="%s">\n' % mark)
    with open(page, "w", encoding="utf-8") as write:
        write.write(text)
    cmake_script("precompress.cmake", FILE=page)
    version = re.fullmatch(r"paare-(.+)-[0-9a-f]{16}", cache).group(1)
    cmake_script("web_worker.cmake", SITE=folder,
                 FILES=",".join(file for file in files if file != "./"), VERSION=version,
                 TEMPLATE=os.path.join(SOURCE, "install", "web", "sw.js.in"),
                 OUT=os.path.join(folder, "sw.js"))
    cmake_script("precompress.cmake", FILE=os.path.join(folder, "sw.js"))
    made, _ = offline.worker_files(folder)
    if made == cache:
        raise paare.Failure("the changed site's worker names the same cache %s" % cache)
    return made


def quietly(game, script):
    """What the script gives, or None while the page is loading again (the script's page went
    before it answered)."""
    try:
        return game.run(script)
    except Exception:
        return None


def won_and_named(game, name):
    game.win_round()
    game.type_name(name)
    game.key("Enter")
    return game.wait("%s saved" % name, lambda: "%s\r\n" % name in (game.stored_list() or "")
                     and game.stored_list())


def taken_up(game, mark, cache, kept_list):
    """Waits until the start plays the build of the mark, with its cache alone and the list as
    it was."""
    game.wait("the page of the build %s" % mark, lambda: quietly(game, MARK) == mark)
    game.wait_first_screen()
    game.wait("the old build's cache removed, %s alone" % cache,
              lambda: game.run(CACHES) == [cache])
    if game.run(WAITING) is not None:
        raise paare.Failure("a worker still waits after the build %s was taken up" % mark)
    if game.stored_list() != kept_list or game.list_file() != kept_list:
        raise paare.Failure("the build %s has the list %r, not %r"
                            % (mark, (game.list_file() or "")[:40], kept_list[:40]))


def test(site, make_game):
    game = make_game()
    game.open()
    game.wait_first_screen()
    first = offline.wait_kept(game, site.folder)
    won_and_named(game, "ALT")

    # The next start finds the new build; it plays the old one meanwhile.
    second = new_build(site.folder, "zwei")
    offline.new_start(game)
    game.wait("the new build's worker waiting", lambda: game.run(WAITING) == "installed")
    if game.run(MARK) is not None:
        raise paare.Failure("the start that found the new build plays it already")
    missing = game.run(offline.MISSING, second, offline.worker_files(site.folder)[1])
    if missing or game.run(CACHES) != sorted([first, second]):
        raise paare.Failure("beside the old build's cache, the waiting build's lacks %s (caches: %s)"
                            % (missing, game.run(CACHES)))
    page = game.run("return performance.timeOrigin;")
    kept_list = won_and_named(game, "NOCH")
    if game.run("return performance.timeOrigin;") != page or game.run(MARK) is not None:
        raise paare.Failure("the page changed builds during the round")

    # The start after it: the new build, the list untouched.
    game.open()
    taken_up(game, "zwei", second, kept_list)

    # Another tab of the game holds a waiting build back; once it is closed, the next start
    # takes it up.
    third = new_build(site.folder, "drei")
    other = make_game(beside=game)
    other.open()
    other.wait_first_screen()
    game.focus()
    offline.new_start(game)
    game.wait("the third build's worker waiting", lambda: game.run(WAITING) == "installed")
    offline.new_start(game)
    if game.run(MARK) != "zwei" or game.run(WAITING) != "installed":
        raise paare.Failure("a start beside another tab plays the build %s, a worker %s"
                            % (game.run(MARK), game.run(WAITING) or "no longer waits"))
    if other.run(MARK) != "zwei":
        raise paare.Failure("the other tab plays the build %s" % other.run(MARK))
    other.close_window()
    game.focus()
    game.open()
    taken_up(game, "drei", third, kept_list)


if __name__ == "__main__":
    with tempfile.TemporaryDirectory(prefix="paare-site-") as copy:
        copy_site(sys.argv[1], copy)
        status = paare.run(test, paare.argument(2), folder=copy)
    sys.exit(status)

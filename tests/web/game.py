"""The game's page in a browser, driven as a player drives it: presses and keys through the
browser's own input, the frame read from the page's canvas. The Chromium-only tests drive headless
Chromium through the DevTools protocol (browser.py); the tests that run in every engine name one
as their second argument (engines.py: chromium, firefox, webkit) and drive it through its
WebDriver input.

Every wait names the state it waits for, and the state must be one the page did not show before
the action, so that seeing it proves the action was handled. The wall clock of the page stands at
second 1 of 1970 when a round starts, as libfaketime makes it for the Linux game's tests: the
deal is then known. (Through the DevTools protocol the clock stands there from the page's start;
in the tests of every engine it is stopped there just before START is pressed, as WebKitGTK's
driver cannot run a script before the page's own.)
"""

import base64
import hashlib
import os
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import engines  # noqa: E402

# The limit of a wait, in seconds: a busy machine makes everything many times slower.
LIMIT = float(os.environ.get("E2E_LIMIT", "120"))

# The board dealt at second 1, slot 0 to 31 (as the Linux game's tests know it).
DEAL = [10, 14, 8, 12, 6, 6, 4, 4, 15, 10, 1, 3, 12, 1, 7, 7,
        15, 8, 0, 0, 2, 9, 13, 11, 3, 11, 9, 14, 13, 5, 2, 5]

FROZEN_CLOCK = "Date.now = () => 1000;"


def slot_centre(slot):
    return 27 + (slot % 8) * 95 + 40, 27 + (slot // 8) * 115 + 50


def slot_area(slot):
    """The card's rectangle of a slot: x, y, width, height."""
    return 27 + (slot % 8) * 95, 27 + (slot // 8) * 115, 80, 100


class Failure(Exception):
    pass


class Game:
    """One browser window on the game's page of a site."""

    def __init__(self, site, beside=None, width=800, height=600, profile=None, touch=False,
                 engine=None):
        """A window of a browser of its own (headless Chromium through the DevTools protocol, or
        the engine named), or a new window beside another game's (the same browser, so the same
        storage: another tab of the game); with touch, a touch screen without keys (a
        tablet)."""
        self.site = site
        self.touch = touch
        self.own_browser = beside is None
        self.closed = False
        if beside is None:
            if engine:
                self.browser = engines.start(engine, width, height)
            else:
                self.browser = browser.Browser(width, height, profile)
            if touch:
                self.browser.emulate_touch()
            self.window = self.browser.current_tab()
            # In every engine alike the clock is stopped just before START; through the DevTools
            # protocol it stands from the page's start.
            self.clock_from_start = engine is None
        else:
            self.browser = beside.browser
            self.window = self.browser.new_window(width, height)
            self.clock_from_start = beside.clock_from_start
        if self.clock_from_start:
            self.browser.before_every_page(FROZEN_CLOCK)

    def focus(self):
        """Makes this game's window the one the browser shows and the test drives."""
        self.browser.focus(self.window)

    def open(self):
        self.browser.open(self.site.url("index.html"))

    def close_window(self):
        """Closes this game's window beside another game's (another tab of the game goes)."""
        if not self.own_browser and not self.closed:
            self.closed = True
            self.browser.close_tab(self.window)

    def close(self):
        if self.own_browser and not self.closed:
            self.closed = True
            self.browser.close()

    def run(self, script, *args):
        """Runs script (a function's body) in the page; a promise it returns is waited for."""
        return self.browser.run(script, *args)

    # --- what the page shows ---

    def pixel(self, x, y):
        """The frame's pixel as RRGGBB (the page's canvas)."""
        return self.browser.run("""
            const data = document.getElementById("paare-frame").getContext("2d")
                .getImageData(arguments[0], arguments[1], 1, 1).data;
            return ((data[0] << 16) | (data[1] << 8) | data[2]).toString(16).padStart(6, "0")
                .toUpperCase();""", x, y)

    def region(self, x, y, w, h):
        """A signature of the frame's pixels in a rectangle."""
        data = self.browser.run("""
            const data = document.getElementById("paare-frame").getContext("2d")
                .getImageData(arguments[0], arguments[1], arguments[2], arguments[3]).data;
            let text = "";
            for (let i = 0; i < data.length; i += 4) text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
            return btoa(text);""", x, y, w, h)
        return hashlib.sha1(base64.b64decode(data)).hexdigest()

    def ink(self, x, y, w, h, colour):
        """How many pixels of the rectangle have the colour (RRGGBB)."""
        return self.browser.run("""
            const want = parseInt(arguments[4], 16);
            const data = document.getElementById("paare-frame").getContext("2d")
                .getImageData(arguments[0], arguments[1], arguments[2], arguments[3]).data;
            let count = 0;
            for (let i = 0; i < data.length; i += 4) {
              if (((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]) === want) ++count;
            }
            return count;""", x, y, w, h, colour)

    def box(self):
        """The text of the message box the page shows, or None."""
        return self.browser.run("""
            const box = document.getElementById("paare-box");
            return box ? box.textContent : null;""")

    def ended(self):
        """The page's line that the game has ended, or None while it runs."""
        return self.browser.run("""
            const end = document.getElementById("paare-end");
            return end.hidden ? null : end.textContent.trim();""")

    def note(self):
        return self.browser.run("return document.getElementById('paare-note').textContent;")

    def list_file(self):
        """The top-ten list in the game's folder (filled from the browser's storage), or None."""
        return self.browser.run("""
            try { return new TextDecoder("latin1").decode(FS.readFile("/paare/liste.dat")); }
            catch (error) { return null; }""")

    def stored_list(self):
        """The top-ten list as the browser's storage (IndexedDB) holds it, or None."""
        return self.browser.run("""
            return new Promise((done) => {
              const request = indexedDB.open("/paare");
              request.onerror = () => done(null);
              request.onsuccess = () => {
                const database = request.result;
                if (!database.objectStoreNames.contains("FILE_DATA")) {
                  database.close();
                  done(null);
                  return;
                }
                const read = database.transaction("FILE_DATA").objectStore("FILE_DATA")
                    .get("/paare/liste.dat");
                read.onsuccess = () => {
                  database.close();
                  const entry = read.result;
                  done(entry && entry.contents ? new TextDecoder("latin1").decode(entry.contents)
                                               : null);
                };
                read.onerror = () => {
                  database.close();
                  done(null);
                };
              };
            });""")

    # --- waiting ---

    def wait(self, what, check, limit=LIMIT):
        try:
            return browser.wait(what, limit, check)
        except browser.Timeout as timeout:
            raise Failure(str(timeout) + self.context()) from None

    def context(self):
        """What the reader of a failure needs: the page as it was, and its console."""
        said = ""
        try:
            kept = tempfile.NamedTemporaryFile(prefix="paare-web-failed-", suffix=".png",
                                               delete=False)
            with kept:
                kept.write(self.browser.screenshot())
            said += "\nthe page at that moment: %s" % kept.name
        except Exception as error:
            said += "\n(no screenshot: %s)" % error
        lines = self.browser.console()
        if lines:
            said += "\n--- the page's console:\n" + "\n".join(lines[-20:])
        return said

    def wait_pixel(self, x, y, colour, what=None):
        self.wait(what or "(%d, %d) %s" % (x, y, colour), lambda: self.pixel(x, y) == colour)

    def wait_first_screen(self):
        # The panel's white top line, which the page's black canvas before the first frame lacks.
        self.wait_pixel(400, 500, "FFFFFF", "the first screen")

    def wait_region_change(self, area, before, what):
        self.wait(what, lambda: self.region(*area) != before)

    # --- input ---

    def click(self, x, y, button="left"):
        """A press and release of the mouse at the page's pixel (x, y); a tap on a touch
        screen."""
        self.browser.click(x, y, button)

    def key(self, name):
        """A key as the keyboard gives it: a letter or digit, or Enter, Escape, Backspace, Tab."""
        self.browser.key(name)

    def offer_files(self, files, how="drop"):
        """The player's own files, {name: bytes}, dropped onto the page or chosen with its
        button."""
        encoded = {name: base64.b64encode(data).decode() for name, data in files.items()}
        self.browser.run("""
            const transfer = new DataTransfer();
            for (const name of Object.keys(arguments[0])) {
              const bytes = Uint8Array.from(atob(arguments[0][name]), (c) => c.charCodeAt(0));
              transfer.items.add(new File([bytes], name));
            }
            if (arguments[1] === "drop") {
              document.body.dispatchEvent(new DragEvent("drop", {dataTransfer: transfer,
                                                                 bubbles: true}));
            } else {
              const input = document.getElementById("paare-files");
              input.files = transfer.files;
              input.dispatchEvent(new Event("change"));
            }""", encoded, how)

    # --- the game ---

    def at(self, x, y):
        """The page's pixel where the frame's pixel (x, y) is shown."""
        return self.browser.run("""
            const box = document.getElementById("paare-frame").getBoundingClientRect();
            return [box.left + (arguments[0] + 0.5) * box.width / 800,
                    box.top + (arguments[1] + 0.5) * box.height / 600];""", x, y)

    def start_round(self):
        if not self.clock_from_start:
            self.browser.run(FROZEN_CLOCK)  # the deal of second 1
        self.click(*self.at(400, 523))  # START
        self.wait_pixel(335, 533, "808080", "the round running (START grey)")

    def turn(self, slot):
        self.click(*self.at(*slot_centre(slot)))

    def win_round(self):
        """Starts a round and finds every pair; waits until the round is won (START navy)."""
        self.start_round()
        for face in range(16):
            for slot, dealt in enumerate(DEAL):
                if dealt == face:
                    self.turn(slot)
        self.wait_pixel(335, 533, "000080", "the round won (START navy)")

    def type_name(self, name):
        """Types the letters of name at the rank being named and waits until the list shows
        them (the list's red ink changes)."""
        untouched = self.ink(100, 40, 600, 440, "FF0000")
        for key in name.lower():
            self.key(key)
        self.wait("the typed name %s in the list" % name,
                  lambda: self.ink(100, 40, 600, 440, "FF0000") != untouched)

    def put_record(self, name, record_js):
        """Puts a record for the game's file name straight into the browser's storage, as
        another tab, an older game or a damaged profile leaves it; record_js is a JavaScript
        expression of the value."""
        return self.browser.run("""
            const name = arguments[0];
            return new Promise((done) => {
              const request = indexedDB.open("/paare", 21);
              request.onupgradeneeded = () => request.result.createObjectStore("FILE_DATA")
                  .createIndex("timestamp", "timestamp", {unique: false});
              request.onerror = () => done(false);
              request.onsuccess = () => {
                const database = request.result;
                const transaction = database.transaction("FILE_DATA", "readwrite");
                transaction.objectStore("FILE_DATA").put(%s, "/paare/" + name);
                transaction.oncomplete = () => { database.close(); done(true); };
                transaction.onabort = () => { database.close(); done(false); };
              };
            });""" % record_js, name)

    def notice(self):
        """The line the page shows over everything, or None while it shows none."""
        return self.browser.run("""
            const notice = document.getElementById("paare-notice");
            return notice.hidden ? null : notice.textContent.trim();""")


def argument(index):
    """The command line's argument, or None where it has fewer."""
    return sys.argv[index] if len(sys.argv) > index else None


def run(test, engine=None, folder=None):
    """Runs test(site, make_game) with the site of the folder (the first argument's where none
    is given), and gives the process's status: 0 passed, 1 failed, 77 skipped. The games are the
    engine's (engines.py), or without one Chromium's through the DevTools protocol. Ended from
    outside (CTest's time limit), it still closes its browsers."""
    if engine:
        engines.require(engine)
    else:
        browser.require_browser()
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(1))
    site = browser.Site(folder or sys.argv[1])
    games = []

    def make_game(**options):
        if engine and "beside" not in options:
            options.setdefault("engine", engine)
        game = Game(site, **options)
        games.append(game)
        return game

    try:
        test(site, make_game)
    except Failure as failure:
        print("FAIL: %s" % failure)
        return 1
    finally:
        for game in games:
            game.close()
        site.close()
    print("all checks passed")
    return 0

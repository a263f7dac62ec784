"""The game's page in headless Chromium, driven as a player drives it: presses and keys through
the browser's own input (the DevTools protocol), the frame read from the page's canvas.

Every wait names the state it waits for, and the state must be one the page did not show before
the action, so that seeing it proves the action was handled. The wall clock of every page stands
at second 1 of 1970, as libfaketime makes it for the Linux game's tests: the deal is then known.
"""

import base64
import hashlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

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

    def __init__(self, site, beside=None, width=800, height=600, profile=None, touch=False):
        """A window of a browser of its own, or a new window beside another game's (the same
        browser, so the same storage: another tab of the game); with touch, a touch screen
        without keys (a tablet)."""
        self.site = site
        self.touch = touch
        self.own_browser = beside is None
        if beside is None:
            self.browser = browser.Browser(width, height, profile)
            if touch:
                self.browser.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                                    {"enabled": True, "maxTouchPoints": 5})
        else:
            self.browser = beside.browser
            self.browser.driver.switch_to.new_window("window")
            self.browser.resize(width, height)
        self.window = self.browser.driver.current_window_handle
        self.browser.before_every_page(FROZEN_CLOCK)

    def focus(self):
        """Makes this game's window the one the browser shows and the test drives."""
        self.browser.driver.switch_to.window(self.window)
        self.browser.driver.execute_cdp_cmd("Page.bringToFront", {})

    def open(self):
        self.browser.open(self.site.url("index.html"))

    def close(self):
        if self.own_browser:
            self.browser.close()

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
        return self.browser.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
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
            };""")

    # --- waiting ---

    def wait(self, what, check, limit=LIMIT):
        try:
            return self.browser.wait(what, limit, check)
        except browser.Timeout as timeout:
            raise Failure(str(timeout) + self.context()) from None

    def context(self):
        lines = self.browser.console()
        return "\n--- the page's console:\n" + "\n".join(lines[-20:]) if lines else ""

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
        if self.touch:
            for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
                self.browser.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
                    "type": kind, "touchPoints": points})
            return
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": button, "clickCount": 1})

    def key(self, name):
        """A key as the keyboard gives it: a letter or digit, or Enter, Escape, Backspace."""
        codes = {"Enter": (13, "\r"), "Escape": (27, ""), "Backspace": (8, ""), "Tab": (9, "")}
        code, text = codes[name] if name in codes else (ord(name.upper()), name)
        event = {"windowsVirtualKeyCode": code, "nativeVirtualKeyCode": code, "key": name,
                 "code": "Key" + name.upper() if name.isalpha() and len(name) == 1 else name}
        down = dict(event, type="keyDown" if text else "rawKeyDown")
        if text:
            down["text"] = text
        self.browser.driver.execute_cdp_cmd("Input.dispatchKeyEvent", down)
        self.browser.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(event, type="keyUp"))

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
        return self.browser.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const request = indexedDB.open("/paare", 21);
            request.onupgradeneeded = () => request.result.createObjectStore("FILE_DATA")
                .createIndex("timestamp", "timestamp", {unique: false});
            request.onerror = () => done(false);
            request.onsuccess = () => {
              const database = request.result;
              const transaction = database.transaction("FILE_DATA", "readwrite");
              transaction.objectStore("FILE_DATA").put(%s, "/paare/" + arguments[0]);
              transaction.oncomplete = () => { database.close(); done(true); };
              transaction.onabort = () => { database.close(); done(false); };
            };""" % record_js, name)

    def notice(self):
        """The line the page shows over everything, or None while it shows none."""
        return self.browser.run("""
            const notice = document.getElementById("paare-notice");
            return notice.hidden ? null : notice.textContent.trim();""")


def run(test):
    """Runs test(site, make_game) and ends the process: 0 passed, 1 failed, 77 skipped."""
    browser.require_browser()
    root = sys.argv[1]
    site = browser.Site(root)
    games = []

    def make_game(**options):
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

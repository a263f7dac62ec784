"""The browser's game's site served on 127.0.0.1, and headless Chromium driven through the
DevTools protocol: what the browser build's tests share.

The site is served by scripts/serve-web on a free port, as ./play --web serves it to players:
each file in the compressed form the browser takes. Debian's chromium is driven through
chromium-driver with selenium (python3-selenium, under /usr/bin/python3); its presses and keys
come through the DevTools protocol (the Chromium-only tests need its touch screen, IME and storage
clearing). Every browser gets a profile of its own in a temporary folder, removed when it closes.
The same tests in Firefox and WebKitGTK, and in Chromium with WebDriver's own input: engines.py.
"""

import contextlib
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVE_WEB = os.path.join(SOURCE, "scripts", "serve-web")
# How long the server and the browsers may take to start, in seconds: a busy machine makes
# everything many times slower.
START_LIMIT = float(os.environ.get("E2E_LIMIT", "120"))


def require_browser():
    """Ends the test as skipped, naming the Debian package, where the machine lacks one."""
    try:
        import selenium  # noqa: F401
    except ImportError:
        print("SKIP: selenium is not installed (Debian package python3-selenium)")
        sys.exit(SKIP)
    if not chromium():
        print("SKIP: chromium is not installed (Debian package chromium)")
        sys.exit(SKIP)
    if not shutil.which("chromedriver"):
        print("SKIP: chromedriver is not installed (Debian package chromium-driver)")
        sys.exit(SKIP)


def chromium():
    """The browser: PAARE_CHROMIUM where it is set, else chromium on the PATH."""
    return os.environ.get("PAARE_CHROMIUM") or shutil.which("chromium")


class Site:
    """A folder served by scripts/serve-web on 127.0.0.1, at a free port or at the one given (the
    same address again after a stop: the same origin, with its storage and service worker)."""

    def __init__(self, folder, port=0):
        self.folder = str(folder)
        self.port = port
        self.process = None
        self.start()

    def start(self):
        self.process = subprocess.Popen(
            [sys.executable, "-B", SERVE_WEB, "--port", str(self.port), "--quiet", self.folder],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # Its first line is the address it serves, once it takes connections.
        deadline = time.monotonic() + START_LIMIT
        line = b""
        while not line.endswith(b"\n"):
            ready, _, _ = select.select([self.process.stdout], [], [], 1)
            if ready:
                more = os.read(self.process.stdout.fileno(), 256)
                if not more:
                    break
                line += more
            elif self.process.poll() is not None or time.monotonic() >= deadline:
                break
        if not line.startswith(b"serving http://"):
            self.process.kill()
            error = self.process.communicate()[1].decode(errors="replace")
            raise RuntimeError("scripts/serve-web did not start: %s %s" % (line, error))
        self.port = int(line.split()[1].rstrip(b"/").rsplit(b":", 1)[1])

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def close(self):
        """Stops the server: the site is gone from the network (start() brings it back)."""
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=START_LIMIT)
        self.process = None


class Timeout(Exception):
    pass


class Browser:
    """A headless Chromium with a page of width x height CSS pixels; presses and keys through the
    DevTools protocol. The engines' common face (engines.py): open, run, click, key,
    new_window, focus, screenshot, console, close."""

    name = "chromium"
    # Scripts given to before_every_page run before the page's own.
    preloads = True

    def __init__(self, width=800, height=600, profile=None):
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service

        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="paare-chromium-")
        self.touch = False
        options = Options()
        options.binary_location = chromium()
        for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-background-timer-throttling",
                     "--disable-renderer-backgrounding",
                     "--disable-backgrounding-occluded-windows",
                     "--window-size=%d,%d" % (width, height),
                     "--user-data-dir=" + self.profile):
            options.add_argument(flag)
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            # Chromium refuses to start as root with its sandbox.
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")),
                                       options=options)
        self.driver.set_script_timeout(START_LIMIT)
        self.resize(width, height)

    def resize(self, width, height):
        """The page's size in CSS pixels, at one device pixel each."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def emulate_touch(self):
        """A touch screen without keys (a tablet): presses become taps."""
        self.touch = True
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": True, "maxTouchPoints": 5})

    def before_every_page(self, source):
        """Script run in every page before the page's own."""
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def open(self, url):
        self.driver.get(url)

    def run(self, script, *args):
        """Runs script (a function's body, given args as arguments[...]) in the page and returns
        what it returns; a promise it returns is waited for."""
        return self.driver.execute_script(script, *args)

    def new_window(self, width, height):
        """Opens another window of this browser (another tab of the game, of the same profile, so
        on the same storage) and makes it the current one; returns its handle."""
        self.driver.switch_to.new_window("window")
        self.resize(width, height)
        return self.driver.current_window_handle

    def current_tab(self):
        return self.driver.current_window_handle

    def close_tab(self, tab):
        self.driver.switch_to.window(tab)
        self.driver.close()

    def focus(self, tab):
        """Makes the tab the one the browser shows and the test drives."""
        self.driver.switch_to.window(tab)
        self.driver.execute_cdp_cmd("Page.bringToFront", {})

    def click(self, x, y, button="left"):
        """A press and release of the mouse at the page's pixel (x, y); a tap on a touch
        screen."""
        if self.touch:
            for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
                self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
                    "type": kind, "touchPoints": points})
            return
        for kind in ("mousePressed", "mouseReleased"):
            self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": button, "clickCount": 1})

    def key(self, name):
        """A key as the keyboard gives it: a letter or digit, or Enter, Escape, Backspace, Tab."""
        codes = {"Enter": (13, "\r"), "Escape": (27, ""), "Backspace": (8, ""), "Tab": (9, "")}
        code, text = codes[name] if name in codes else (ord(name.upper()), name)
        event = {"windowsVirtualKeyCode": code, "nativeVirtualKeyCode": code, "key": name,
                 "code": "Key" + name.upper() if name.isalpha() and len(name) == 1 else name}
        down = dict(event, type="keyDown" if text else "rawKeyDown")
        if text:
            down["text"] = text
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", down)
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(event, type="keyUp"))

    def wait(self, what, limit, check, interval=0.05):
        """Waits until check() gives something true and returns it; raises Timeout naming what
        never came."""
        return wait(what, limit, check, interval)

    def console(self):
        """The lines the page wrote to the console since the last call."""
        return [entry["message"] for entry in self.driver.get_log("browser")]

    def screenshot(self):
        """The page as PNG bytes."""
        return self.driver.get_screenshot_as_png()

    def close(self):
        with contextlib.suppress(Exception):
            self.driver.quit()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


def wait(what, limit, check, interval=0.05):
    """Waits until check() gives something true and returns it; raises Timeout naming what never
    came within limit seconds."""
    deadline = time.monotonic() + limit
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Timeout("%s did not come within %d s" % (what, limit))
        time.sleep(interval)

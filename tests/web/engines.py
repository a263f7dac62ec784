"""The three browser engines the game's page is tested in, behind one face, so that the same test
runs in each:

- chromium: Debian's chromium through chromium-driver and selenium;
- firefox: Debian's firefox-esr over WebDriver BiDi (bidi.py; no geckodriver);
- webkit: WebKitGTK's MiniBrowser through Debian's WebKitWebDriver and selenium's WebKitGTK
  driver, on an X server of its own (Xvfb).

Presses and keys come through each engine's WebDriver input (actions), as a player's would,
never through the DevTools protocol; what the page shows is read by scripts in the page (the
frame's pixels from its canvas). Every engine gets a profile of its own, removed when it closes.

An engine has: name; open(url), which waits until the page has loaded; run(body, *args), which
runs a function's body in the page (args as arguments[...]) and returns what it returns, a
promise waited for; click(x, y) and key(name) ("a", "7", "Enter", "Escape", "Backspace",
"Tab"); new_window(width, height) (another window of the same profile: another tab of the game,
on the same storage), current_tab(), focus(tab) and close_tab(tab); screenshot() (PNG
bytes); console() (the page's lines since the last call); close(). preloads says whether
before_every_page(source) runs a script before every page's own (WebKitWebDriver cannot).
"""

import base64
import glob
import json
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bidi  # noqa: E402
import browser  # noqa: E402

NAMES = ("chromium", "firefox", "webkit")
LIMIT = browser.START_LIMIT

# The keys WebDriver names by code points of its own.
WEBDRIVER_KEYS = {"Enter": "\ue007", "Escape": "\ue00c", "Backspace": "\ue003", "Tab": "\ue004"}


def skip(what, package):
    print("SKIP: %s is not installed (Debian package %s)" % (what, package))
    sys.exit(browser.SKIP)


def firefox():
    """The browser: PAARE_FIREFOX where it is set, else firefox-esr on the PATH."""
    return os.environ.get("PAARE_FIREFOX") or shutil.which("firefox-esr")


def minibrowser():
    """WebKitGTK's own browser, which WebKitWebDriver drives."""
    found = sorted(glob.glob("/usr/lib/*/webkit2gtk-4.1/MiniBrowser"))
    return found[0] if found else None


def require(name):
    """Ends the test as skipped, naming the Debian package, where the machine lacks what the
    engine needs."""
    if name == "chromium":
        browser.require_browser()
    elif name == "firefox":
        try:
            import websocket  # noqa: F401
        except ImportError:
            skip("websocket-client", "python3-websocket")
        if not firefox():
            skip("firefox-esr", "firefox-esr")
    elif name == "webkit":
        try:
            import selenium  # noqa: F401
        except ImportError:
            skip("selenium", "python3-selenium")
        if not shutil.which("WebKitWebDriver"):
            skip("WebKitWebDriver", "webkit2gtk-driver")
        if not minibrowser():
            skip("WebKitGTK's MiniBrowser", "libwebkit2gtk-4.1-0")
        if not shutil.which("Xvfb"):
            skip("Xvfb", "xvfb")
    else:
        raise ValueError("no engine %r (engines: %s)" % (name, ", ".join(NAMES)))


def start(name, width=800, height=600):
    """A new browser of the engine with a page of width x height CSS pixels."""
    return {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}[name](width, height)


def webdriver_click(driver, x, y):
    from selenium.webdriver.common.actions.action_builder import ActionBuilder

    actions = ActionBuilder(driver, duration=0)
    actions.pointer_action.move_to_location(round(x), round(y))
    actions.pointer_action.pointer_down()
    actions.pointer_action.pointer_up()
    actions.perform()


def webdriver_key(driver, name):
    from selenium.webdriver.common.actions.action_builder import ActionBuilder

    value = WEBDRIVER_KEYS.get(name, name)
    actions = ActionBuilder(driver, duration=0)
    actions.key_action.key_down(value)
    actions.key_action.key_up(value)
    actions.perform()


class Chromium(browser.Browser):
    """Headless Chromium with WebDriver's own input: the same actions as the other engines'."""

    preloads = False

    def click(self, x, y, button="left"):
        webdriver_click(self.driver, x, y)

    def key(self, name):
        webdriver_key(self.driver, name)


class Firefox:
    """Headless Firefox ESR, driven over WebDriver BiDi."""

    name = "firefox"
    preloads = True

    # First-run pages, telemetry, updates and background fetches off; timers of a tab in the
    # background as in the front one (another tab of the game plays meanwhile); full screen
    # without its transition.
    PREFERENCES = {
        "browser.shell.checkDefaultBrowser": False,
        "browser.startup.homepage_override.mstone": "ignore",
        "browser.startup.page": 0,
        "browser.aboutwelcome.enabled": False,
        "browser.newtabpage.enabled": False,
        "browser.tabs.warnOnClose": False,
        "browser.sessionstore.resume_from_crash": False,
        "datareporting.policy.dataSubmissionEnabled": False,
        "datareporting.healthreport.uploadEnabled": False,
        "toolkit.telemetry.reportingpolicy.firstRun": False,
        "toolkit.telemetry.enabled": False,
        "app.update.auto": False,
        "app.normandy.enabled": False,
        "extensions.update.enabled": False,
        "browser.safebrowsing.malware.enabled": False,
        "browser.safebrowsing.phishing.enabled": False,
        "browser.safebrowsing.downloads.enabled": False,
        "network.captive-portal-service.enabled": False,
        "network.connectivity-service.enabled": False,
        "network.proxy.type": 0,
        "dom.min_background_timeout_value": 4,
        "dom.timeout.enable_budget_timer_throttling": False,
        "full-screen-api.warning.timeout": 0,
        "full-screen-api.transition-duration.enter": "0 0",
        "full-screen-api.transition-duration.leave": "0 0",
    }

    def __init__(self, width=800, height=600):
        self.profile = tempfile.mkdtemp(prefix="paare-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as prefs:
            for key, value in self.PREFERENCES.items():
                prefs.write("user_pref(%s, %s);\n" % (json.dumps(key), json.dumps(value)))
        self.lines = []
        self.errors = []
        # The headless screen as large as the page: a page that goes full screen keeps its size
        # (the page's size alone, the viewport, is lost there in a second tab).
        self.process = subprocess.Popen(
            [firefox(), "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port", "0"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            env=dict(os.environ, MOZ_CRASHREPORTER_DISABLE="1", MOZ_HEADLESS_WIDTH=str(width),
                     MOZ_HEADLESS_HEIGHT=str(height)))
        self.connection = None
        try:
            self.connection = bidi.Connection(self.listening() + "/session", LIMIT)
            self.connection.on("log.entryAdded", self.logged)
            self.command("session.new", {"capabilities": {}})
            self.command("session.subscribe", {"events": ["log.entryAdded"]})
            # The window's first tab never has the focus in headless Firefox, and a page without
            # it may not go full screen: the game's tab is one of the test's own.
            first = self.command("browsingContext.getTree", {})["contexts"][0]["context"]
            self.tab = self.command("browsingContext.create", {"type": "tab"})["context"]
            self.size(self.tab, width, height)
            self.close_tab(first)
        except BaseException:
            self.close()
            raise

    def listening(self):
        """The address of the browser's BiDi server, which it names on its standard error."""
        found = queue.Queue()

        def read():
            for line in self.process.stderr:
                text = line.decode(errors="replace").rstrip()
                self.errors.append(text)
                match = re.search(r"WebDriver BiDi listening on (ws://\S+)", text)
                if match:
                    found.put(match.group(1))
            found.put(None)
        threading.Thread(target=read, daemon=True).start()
        try:
            url = found.get(timeout=LIMIT)
        except queue.Empty:
            url = None
        if not url:
            raise RuntimeError("firefox-esr did not start its WebDriver BiDi server within %d s:\n%s"
                               % (LIMIT, "\n".join(self.errors[-20:])))
        return url

    def logged(self, params):
        self.lines.append("%s %s" % (params.get("level", ""), params.get("text", "")))

    def command(self, method, params):
        return self.connection.command(method, params)

    def size(self, tab, width, height):
        self.command("browsingContext.setViewport",
                     {"context": tab, "viewport": {"width": width, "height": height}})

    def before_every_page(self, source):
        self.command("script.addPreloadScript", {"functionDeclaration": "() => { %s }" % source})

    def open(self, url):
        self.command("browsingContext.navigate", {"context": self.tab, "url": url,
                                                   "wait": "complete"})

    def run(self, body, *args):
        # Values cross as JSON text, which every value the tests use is.
        function = ("async function (json) {\n"
                    "  const value = await (function () {\n%s\n}).apply(window, JSON.parse(json));\n"
                    "  return JSON.stringify(value === undefined ? null : value);\n"
                    "}" % body)
        result = self.command("script.callFunction", {
            "functionDeclaration": function, "awaitPromise": True, "target": {"context": self.tab},
            "arguments": [{"type": "string", "value": json.dumps(list(args))}],
            "resultOwnership": "none"})
        if result.get("type") == "exception":
            details = result.get("exceptionDetails", {})
            raise bidi.Error("the page's script failed: %s" % details.get("text"))
        return json.loads(result["result"]["value"])

    def perform(self, source):
        self.command("input.performActions", {"context": self.tab, "actions": [source]})

    def click(self, x, y, button="left"):
        self.perform({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                      "actions": [{"type": "pointerMove", "x": round(x), "y": round(y),
                                   "origin": "viewport"},
                                  {"type": "pointerDown", "button": 0},
                                  {"type": "pointerUp", "button": 0}]})

    def key(self, name):
        value = WEBDRIVER_KEYS.get(name, name)
        self.perform({"type": "key", "id": "keyboard",
                      "actions": [{"type": "keyDown", "value": value},
                                  {"type": "keyUp", "value": value}]})

    def new_window(self, width, height):
        # A window of its own: a tab beside another leaves that one's full screen, and the game in
        # it takes that for Escape, as a tab that does not hide at once.
        self.tab = self.command("browsingContext.create", {"type": "window"})["context"]
        self.size(self.tab, width, height)
        return self.tab

    def current_tab(self):
        return self.tab

    def focus(self, tab):
        self.tab = tab
        self.command("browsingContext.activate", {"context": tab})

    def close_tab(self, tab):
        self.command("browsingContext.close", {"context": tab})

    def screenshot(self):
        return base64.b64decode(self.command("browsingContext.captureScreenshot",
                                             {"context": self.tab})["data"])

    def console(self):
        lines, self.lines = self.lines, []
        return lines

    def close(self):
        if self.connection:
            try:
                self.connection.command("browser.close", {}, limit=30)
            except Exception:
                pass
            self.connection.close()
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class Xvfb:
    """An X server of its own, on a free display."""

    def __init__(self, size="1920x1200"):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", size + "x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(write,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        # Xvfb writes its display's number once it takes connections.
        number = b""
        deadline = time.monotonic() + LIMIT
        import select
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read], [], [], 1)
            if ready:
                more = os.read(read, 16)
                if not more:
                    break
                number += more
        os.close(read)
        if not number.strip().isdigit():
            self.close()
            raise RuntimeError("Xvfb did not start within %d s" % LIMIT)
        self.display = ":" + number.strip().decode()

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=30)


class WebKit:
    """WebKitGTK's MiniBrowser on an X server of its own, through WebKitWebDriver. (In full
    screen MiniBrowser takes the key F for itself and leaves full screen: the tests type no
    F.)"""

    name = "webkit"
    preloads = False

    def __init__(self, width=800, height=600):
        from selenium import webdriver
        from selenium.webdriver.webkitgtk.options import Options

        self.x = Xvfb()
        self.log = tempfile.NamedTemporaryFile(prefix="paare-webkit-", suffix=".log", delete=False)
        self.log.close()
        self.shown = 0
        options = Options()
        options.binary_location = minibrowser()
        # The page's console goes to the browser's standard output, which is the driver's log.
        for flag in ("--automation", "--enable-write-console-messages-to-stdout=true"):
            options.add_argument(flag)
        # The driver, and the browser it starts, on this X server; GTK without accessibility's
        # bus, and its own temporary folders (the machine's may belong to another user).
        saved = {key: os.environ.get(key) for key in ("DISPLAY", "NO_AT_BRIDGE")}
        os.environ.update(DISPLAY=self.x.display, NO_AT_BRIDGE="1")
        try:
            self.driver = webdriver.WebKitGTK(executable_path=shutil.which("WebKitWebDriver"),
                                              options=options, service_log_path=self.log.name)
        except BaseException:
            self.x.close()
            raise
        finally:
            for key, value in saved.items():
                if value is None:
                    os.environ.pop(key, None)
                else:
                    os.environ[key] = value
        self.driver.set_script_timeout(LIMIT)
        self.size(width, height)

    def size(self, width, height):
        """The window made so large that its page is width x height CSS pixels (the window's own
        bars are around it)."""
        self.driver.set_window_rect(width=width, height=height)
        inner = self.driver.execute_script("return [innerWidth, innerHeight];")
        if inner != [width, height]:
            self.driver.set_window_rect(width=2 * width - inner[0], height=2 * height - inner[1])

    def open(self, url):
        self.driver.get(url)

    def run(self, body, *args):
        # WebKitWebDriver gives a promise back as it is: the callback of an asynchronous script
        # waits for it.
        script = ("const done = arguments[arguments.length - 1];\n"
                  "Promise.resolve().then(() => (function () {\n%s\n}).apply(window, "
                  "Array.prototype.slice.call(arguments, 0, -1)))\n"
                  "  .then((value) => done({value: value === undefined ? null : value}),\n"
                  "        (error) => done({error: String(error)}));" % body)
        result = self.driver.execute_async_script(script, *args)
        if "error" in result:
            raise RuntimeError("the page's script failed: %s" % result["error"])
        return result["value"]

    def click(self, x, y, button="left"):
        webdriver_click(self.driver, x, y)

    def key(self, name):
        webdriver_key(self.driver, name)

    def new_window(self, width, height):
        # A window of its own: MiniBrowser hands the input of a tab that it does not show to no
        # page.
        self.driver.switch_to.new_window("window")
        self.size(width, height)
        return self.driver.current_window_handle

    def current_tab(self):
        return self.driver.current_window_handle

    def focus(self, tab):
        self.driver.switch_to.window(tab)

    def close_tab(self, tab):
        self.driver.switch_to.window(tab)
        self.driver.close()

    def screenshot(self):
        return self.driver.get_screenshot_as_png()

    def console(self):
        with open(self.log.name, errors="replace") as log:
            lines = log.read().splitlines()
        new, self.shown = lines[self.shown:], len(lines)
        return new

    def close(self):
        try:
            self.driver.quit()
        except Exception:
            pass
        self.x.close()
        if os.path.exists(self.log.name):
            os.unlink(self.log.name)

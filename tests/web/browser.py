"""Headless Chromium against a folder served on 127.0.0.1: what the browser build's tests share.

The folder is served by the standard library's HTTP server on a free port; Debian's chromium is
driven through chromium-driver with selenium (python3-selenium, under /usr/bin/python3). Every
browser gets a profile of its own in a temporary folder, removed when it closes.
"""

import contextlib
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time

SKIP = 77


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


class _Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def log_message(self, *args):
        pass

    def end_headers(self):
        # Every test sees the files as they are now.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


class Site:
    """A folder served on 127.0.0.1 at a free port, as a static web server serves it."""

    def __init__(self, folder):
        handler = functools.partial(_Quiet, directory=str(folder))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.server.server_address[1], path)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Timeout(Exception):
    pass


class Browser:
    """A headless Chromium with a page of width x height CSS pixels."""

    def __init__(self, width=800, height=600, profile=None):
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service

        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="paare-chromium-")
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
        self.resize(width, height)

    def resize(self, width, height):
        """The page's size in CSS pixels, at one device pixel each."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def before_every_page(self, source):
        """Script run in every page before the page's own."""
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def open(self, url):
        self.driver.get(url)

    def run(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, what, limit, check, interval=0.05):
        """Waits until check() gives something true and returns it; raises Timeout naming what
        never came."""
        deadline = time.monotonic() + limit
        while True:
            value = check()
            if value:
                return value
            if time.monotonic() >= deadline:
                raise Timeout("%s did not come within %d s" % (what, limit))
            time.sleep(interval)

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

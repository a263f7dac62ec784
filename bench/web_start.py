#!/usr/bin/python3
"""The browser's game's start, measured in headless Chromium against two bare pages: one that
shows one filled canvas frame (bench/web_reference.html) and one whose WebAssembly program,
built by the same emcc, puts one 800 x 600 frame on a canvas (bench/web_reference_wasm.html).
All are served as ./play --web serves the game (scripts/serve-web: each file compressed as the
browser takes it), in turns, every run in a fresh browser profile with the browser's cache off:
- the time from navigation to the board on the screen (the page's mark "paare-board", made
  when the first frame is put on the canvas), median of the runs, on this machine's loopback and
  on "Slow 4G" (1.6 Mbps down, 750 kbps up, 150 ms, the DevTools protocol's network emulation),
  and its ratio to each reference's;
- the bytes on the wire before the board showed (each file's transfer, compressed as served,
  headers included), and the files;
- the page's processor time over ten idle seconds on its first screen (after the clock's two
  ticks of the start), as the browser counts its tasks.

Prints "name=value" lines for bench/run.
Usage: web_start.py SITE-FOLDER (the browser's build, whose bench/ holds the reference pages)
"""

import os
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "web"))
import browser  # noqa: E402

RUNS = 5
SLOW_4G = {"offline": False, "latency": 150, "downloadThroughput": 1.6e6 / 8,
           "uploadThroughput": 750e3 / 8}
PAGES = {"game": "index.html", "canvas": "bench/web_reference.html",
         "wasm": "bench/web_reference_wasm.html"}

MEASURE = """
const board = performance.getEntriesByName("paare-board")[0];
if (!board) return null;
const navigation = performance.getEntriesByType("navigation")[0];
let bytes = navigation ? navigation.transferSize : 0;
const files = [];
for (const entry of performance.getEntriesByType("resource")) {
  if (entry.responseEnd <= board.startTime) {
    bytes += entry.transferSize;
    files.push(entry.name.split("/").pop() + ":" + entry.transferSize);
  }
}
return [board.startTime, bytes, files.join(" ")];
"""


class Server:
    """scripts/serve-web on a free port of this machine."""

    def __init__(self, folder):
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(here, "..", "scripts", "serve-web"), "--port", "0",
             "--quiet", folder], stdout=subprocess.PIPE, text=True)
        self.address = self.process.stdout.readline().split()[1]

    def url(self, path):
        return self.address + path

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=30)


def measure(server, page, network):
    chromium = browser.Browser()
    try:
        chromium.driver.execute_cdp_cmd("Network.enable", {})
        chromium.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        if network:
            chromium.driver.execute_cdp_cmd("Network.emulateNetworkConditions", network)
        chromium.open(server.url(page))
        return chromium.wait(page + "'s board", 300, lambda: chromium.run(MEASURE))
    finally:
        chromium.close()


def idle_task_ms(server):
    """The page's tasks' time over ten seconds on the first screen, in milliseconds."""
    chromium = browser.Browser()
    try:
        chromium.open(server.url("index.html"))
        chromium.wait("the board", 120, lambda: chromium.run(MEASURE))
        time.sleep(4)  # the clock's two ticks after the start
        chromium.driver.execute_cdp_cmd("Performance.enable", {})

        def task_seconds():
            metrics = chromium.driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
            return next(m["value"] for m in metrics if m["name"] == "TaskDuration")
        before = task_seconds()
        time.sleep(10)
        return (task_seconds() - before) * 1000
    finally:
        chromium.close()


def main():
    browser.require_browser()
    server = Server(sys.argv[1])
    results = {}
    try:
        for network_name, network in (("local", None), ("slow4g", SLOW_4G)):
            runs = {name: [] for name in PAGES}
            for _ in range(RUNS):
                # Sides in turns, so that what the machine does meanwhile falls on each alike.
                for name, page in PAGES.items():
                    runs[name].append(measure(server, page, network))
            results[network_name] = runs
        idle_ms = idle_task_ms(server)
    finally:
        server.close()
    for network_name, runs in results.items():
        median = {name: statistics.median(run[0] for run in runs[name]) for name in PAGES}
        suffix = "" if network_name == "local" else "_" + network_name
        print("web_board_ms%s=%.1f" % (suffix, median["game"]))
        print("web_reference_ms%s=%.1f" % (suffix, median["canvas"]))
        print("web_wasm_reference_ms%s=%.1f" % (suffix, median["wasm"]))
        print("web_board_ratio%s=%.2f" % (suffix, median["game"] / median["wasm"]))
    game = results["local"]["game"]
    print("web_bytes_before_board=%d" % max(run[1] for run in game))
    print("web_files_before_board=%s" % game[-1][2])
    print("web_idle_task_ms=%.1f" % idle_ms)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The browser's game's start, measured in headless Chromium against a bare page that shows one
filled canvas frame (bench/web_reference.html), both served by the same local server, five runs
each in turns, every run in a fresh browser profile (nothing cached):
- the time from navigation to the board on the screen (the page's mark "paare-board", made
  when the first frame is put on the canvas), median of the runs, and its ratio to the
  reference's;
- the bytes the game's page transferred before the board showed (every file, uncompressed);
- the page's processor time over ten idle seconds on its first screen (after the clock's two
  ticks of the start), as the browser counts its tasks.

Prints "name=value" lines for bench/run.
Usage: web_start.py SITE-FOLDER (the browser's build, whose bench/ holds the reference page)
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser  # noqa: E402

RUNS = 5

MEASURE = """
const board = performance.getEntriesByName("paare-board")[0];
if (!board) return null;
const navigation = performance.getEntriesByType("navigation")[0];
let bytes = navigation ? navigation.decodedBodySize : 0;
const files = [];
for (const entry of performance.getEntriesByType("resource")) {
  if (entry.responseEnd <= board.startTime) {
    bytes += entry.decodedBodySize;
    files.push(entry.name.split("/").pop() + ":" + entry.decodedBodySize);
  }
}
return [board.startTime, bytes, files.join(" ")];
"""


def measure(site, page):
    chromium = browser.Browser()
    try:
        chromium.open(site.url(page))
        return chromium.wait(page + "'s board", 120, lambda: chromium.run(MEASURE))
    finally:
        chromium.close()


def idle_task_ms(site):
    """The page's tasks' time over ten seconds on the first screen, in milliseconds."""
    chromium = browser.Browser()
    try:
        chromium.open(site.url("index.html"))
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
    site = browser.Site(sys.argv[1])
    try:
        game, reference = [], []
        for _ in range(RUNS):
            reference.append(measure(site, "bench/web_reference.html"))
            game.append(measure(site, "index.html"))
        idle_ms = idle_task_ms(site)
    finally:
        site.close()
    game_ms = statistics.median(run[0] for run in game)
    reference_ms = statistics.median(run[0] for run in reference)
    print("web_board_ms=%.1f" % game_ms)
    print("web_reference_ms=%.1f" % reference_ms)
    print("web_board_ratio=%.2f" % (game_ms / reference_ms))
    print("web_bytes_before_board=%d" % max(run[1] for run in game))
    print("web_files_before_board=%s" % game[-1][2])
    print("web_idle_task_ms=%.1f" % idle_ms)
    return 0


if __name__ == "__main__":
    sys.exit(main())

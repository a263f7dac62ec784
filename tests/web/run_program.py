#!/usr/bin/python3
"""Runs one test program of the browser's build in headless Chromium and ends with its status.

The program (NAME.js beside NAME.wasm, in a folder under the site's root) is loaded by the test
page tests/web/unit.html, copied beside it, which gives it the fonts of the game's page. What it
prints is passed on as it comes.

Usage: run_program.py SITE-ROOT PROGRAM.js [ARGUMENTS...] (the program relative to SITE-ROOT)
"""

import os
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

# The longest test program takes minutes on a busy machine; valgrind does not run here.
LIMIT = float(os.environ.get("PAARE_WEB_TEST_LIMIT", "1800"))


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    browser.require_browser()
    root, program = sys.argv[1], sys.argv[2]
    arguments = " ".join(sys.argv[3:])
    folder = os.path.dirname(program)
    query = urllib.parse.urlencode({"program": os.path.basename(program), "args": arguments})
    site = browser.Site(root)
    chromium = browser.Browser()
    try:
        chromium.open(site.url("%s/unit.html?%s" % (folder, query)))
        deadline = time.monotonic() + LIMIT
        shown = 0
        while True:
            lines, status = chromium.run("return [paareOutput.slice(arguments[0]), paareStatus];",
                                         shown)
            for line in lines:
                print(line, flush=True)
            shown += len(lines)
            if status is not None:
                return int(status)
            if time.monotonic() >= deadline:
                print("FAIL: %s did not end within %d s" % (program, LIMIT))
                return 1
            time.sleep(0.2)
    finally:
        chromium.close()
        site.close()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The icons of the browser's game, made from the game's own icon (install/org.example.paare.svg)
at the sizes browsers and home screens ask for.

    web_icons.py ICON.svg OUT-DIR BACKGROUND

Writes OUT-DIR/icon-32.png (the page's own small icon), icon-192.png and icon-512.png (the icon
as it is), maskable-192.png and
maskable-512.png (the icon shrunk into the middle of a square of the colour BACKGROUND, so that a
launcher may cut it to any shape without cutting into the picture: everything of it lies within
the middle 80 %), and apple-touch-icon.png (180 pixels, maskable, as iOS wants it). Uses Debian's
rsvg-convert (librsvg2-bin); the same icon gives the same bytes.
"""

import os
import re
import subprocess
import sys
import tempfile


def render(svg_path, size, out_path):
    subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size),
                    "--format", "png", "--output", out_path, svg_path], check=True)


def maskable(svg_text, background):
    """The icon's drawing, shrunk to 70 % in the middle of a full square of the background."""
    found = re.search(r"<svg\b[^>]*>(.*)</svg>", svg_text, re.S)
    if not found:
        sys.exit("web_icons.py: the icon is no SVG")
    viewbox = re.search(r'viewBox="0 0 ([0-9.]+) ([0-9.]+)"', svg_text)
    if not viewbox or viewbox.group(1) != viewbox.group(2):
        sys.exit("web_icons.py: the icon needs a square viewBox from 0 0")
    side = float(viewbox.group(1))
    scale = 0.7
    offset = side * (1 - scale) / 2
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" viewBox="0 0 %g %g">'
            '<rect width="%g" height="%g" fill="%s"/>'
            '<g transform="translate(%g %g) scale(%g)">%s</g></svg>'
            % (side, side, side, side, side, side, background, offset, offset, scale,
               found.group(1)))


def main(arguments):
    if len(arguments) != 3:
        sys.exit(__doc__)
    icon, out_dir, background = arguments
    os.makedirs(out_dir, exist_ok=True)
    with open(icon, encoding="utf-8") as source:
        svg_text = source.read()
    for size in (32, 192, 512):
        render(icon, size, os.path.join(out_dir, "icon-%d.png" % size))
    with tempfile.TemporaryDirectory() as work:
        masked = os.path.join(work, "maskable.svg")
        with open(masked, "w", encoding="utf-8") as out:
            out.write(maskable(svg_text, background))
        for size in (192, 512):
            render(masked, size, os.path.join(out_dir, "maskable-%d.png" % size))
        render(masked, 180, os.path.join(out_dir, "apple-touch-icon.png"))


if __name__ == "__main__":
    main(sys.argv[1:])

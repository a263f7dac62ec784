#!/usr/bin/python3
"""The fonts the browser's game draws its text with, as the page brings them.

    web_fonts.py OUT-DIR METRICS-HEADER REGULAR.ttf BOLD.ttf

Writes OUT-DIR/<name>.woff2 for each font: a subset of the characters the game can ever draw (the
Windows-1252 repertoire: every text of the game and of its page, and every name a top-ten list
may hold), as WOFF2, with the fonts' metrics, kerning and layout unchanged. The glyphs' hinting
instructions are left out: browsers draw text smoothed without them.

The game's text cells are computed from the fonts' own metrics, exactly as FreeType computes them
on Linux: METRICS-HEADER gets those of each font (units per em, the ascender and descender as
FreeType takes them, the underline's position and thickness) as C++ constants.

Needs Debian's python3-fonttools and python3-brotli. Every run on the same fonts gives the same
bytes.
"""

import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def repertoire():
    """Every character that Windows-1252 has a byte for, from the space up."""
    characters = set()
    for byte in range(0x20, 0x100):
        if byte == 0x7F:
            continue
        try:
            characters.add(ord(bytes([byte]).decode("cp1252")))
        except UnicodeDecodeError:
            pass  # the five bytes that Windows-1252 leaves undefined
    return characters


def metrics(font):
    """What FreeType reads of a face's size: units per em, ascender, descender (hhea's, or where
    it leaves them out the typographic lines of OS/2, then its Windows lines), and the underline
    of post."""
    units = font["head"].unitsPerEm
    ascender = font["hhea"].ascent
    descender = font["hhea"].descent
    if ascender == 0 and descender == 0 and "OS/2" in font:
        os2 = font["OS/2"]
        ascender, descender = os2.sTypoAscender, os2.sTypoDescender
        if ascender == 0 and descender == 0:
            ascender, descender = os2.usWinAscent, -os2.usWinDescent
    post = font["post"]
    return units, ascender, descender, post.underlinePosition, post.underlineThickness


def main(arguments):
    if len(arguments) != 4:
        sys.exit(__doc__)
    out_dir, header, regular, bold = arguments
    os.makedirs(out_dir, exist_ok=True)
    faces = []
    for constant, path in (("kRegular", regular), ("kBold", bold)):
        options = subset.Options()
        options.flavor = "woff2"
        options.layout_features = ["*"]
        options.legacy_kern = True
        options.name_IDs = ["*"]
        options.name_languages = ["*"]
        options.notdef_outline = True
        options.hinting = False
        options.recalc_timestamp = False
        options.drop_tables += ["FFTM"]
        font = TTFont(path, recalcTimestamp=False)
        faces.append((constant, os.path.basename(path), metrics(font)))
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=repertoire())
        subsetter.subset(font)
        font.flavor = "woff2"
        name = os.path.splitext(os.path.basename(path))[0] + ".woff2"
        font.save(os.path.join(out_dir, name), reorderTables=False)

    lines = [
        "// Made by install/web/web_fonts.py from the fonts the game's page brings: what each",
        "// says of its size, as FreeType reads it.",
        "#pragma once",
        "",
        "namespace host::web_fonts {",
        "",
        "struct FaceMetrics {",
        "  int units_per_em;",
        "  int ascender;",
        "  int descender;",
        "  int underline_position;",
        "  int underline_thickness;",
        "};",
        "",
    ]
    for constant, source, values in faces:
        lines.append("// " + source)
        lines.append("inline constexpr FaceMetrics %s{%d, %d, %d, %d, %d};" % ((constant,) + values))
    lines += ["", "}  // namespace host::web_fonts", ""]
    with open(header, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))

if __name__ == "__main__":
    main(sys.argv[1:])

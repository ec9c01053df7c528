"""Build-time step after the fonts are subset: the glyph of the replacement
character (U+FFFD) is also mapped from a low code point that no text of the
program contains, U+0001, and the program makes that code point its fonts'
fallback.

Why: the toolkit indexes a font's glyphs by code point in a table as long as
the highest code point loaded. With U+FFFD loaded, each of the program's
fonts needs a 64K-entry table, and making them took a third of the time of
making the fonts at start. With the stand-in, the highest code point is
U+2193 and the replacement glyph is still the one drawn for every character
the fonts do not have.

Usage: python3 replacement_stand_in.py IN.ttf OUT.ttf
"""
import sys

from fontTools.ttLib import TTFont

REPLACEMENT = 0xFFFD
STAND_IN = 0x0001


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: replacement_stand_in.py IN.ttf OUT.ttf\n")
        return 2
    # The subset's time stamp is kept: the same input gives the same bytes.
    font = TTFont(argv[1], recalcTimestamp=False)
    mapped = False
    for table in font["cmap"].tables:
        if table.isUnicode() and REPLACEMENT in table.cmap:
            table.cmap[STAND_IN] = table.cmap[REPLACEMENT]
            mapped = True
    if not mapped:
        sys.stderr.write("replacement_stand_in.py: %s has no U+FFFD\n" % argv[1])
        return 1
    font.save(argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

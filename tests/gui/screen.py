#!/usr/bin/env python3
"""Finds widgets in a screenshot of the wizard by their fill colour.

The wizard's buttons are flat rectangles of one palette colour (primary
buttons accent blue, removal buttons red, secondary buttons white with a
light border), so a connected region of exactly that colour, of button size,
is a button. Used by the GUI tests to click what a person would click.

  screen.py SHOT.png regions R,G,B [--min W H] [--max W H] [--below Y] [--above Y]
                                   [--fill F]
      prints one line "x y w h" per region, top to bottom (a region counts
      when at least the fraction F, default 0.6, of its box has the colour)
  screen.py SHOT.png count R,G,B [--box X Y W H]
      prints the number of pixels of exactly that colour (in the box)
  screen.py SHOT.png ink R,G,B --box X Y W H
      prints "x0 x1", the columns of the leftmost and rightmost pixels in the
      box that are not of the background colour R,G,B ("-1 -1" for none)
  screen.py SHOT.png radios
      prints one line "x y w h selected" per radio button of the page body,
      top to bottom; selected is 1 for the one with the dark dot
  screen.py SHOT.png markers
      prints "done current pending": the numbers of step markers in the
      header's step list that are green, blue and grey
"""
import subprocess
import sys


def load(path):
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                         stdout=subprocess.PIPE).stdout
    # P6\n<w> <h>\n255\n<data>
    parts = ppm.split(b"\n", 3)
    w, h = map(int, parts[1].split())
    return w, h, parts[3]


def regions(path, rgb, min_size=(1, 1), max_size=(10**6, 10**6), below=0, above=None,
            fill=0.6, image=None):
    w, h, data = image or load(path)
    if above is not None:
        h = min(h, above)
    target = bytes(rgb)
    seen = bytearray(w * h)
    found = []
    for y in range(below, h):
        row = y * w
        for x in range(w):
            i = row + x
            if seen[i] or data[3 * i:3 * i + 3] != target:
                continue
            # Flood fill (4-neighbourhood) to the region's bounding box.
            stack = [i]
            seen[i] = 1
            x0 = x1 = x
            y0 = y1 = y
            count = 0
            while stack:
                j = stack.pop()
                count += 1
                jx, jy = j % w, j // w
                x0, x1, y0, y1 = min(x0, jx), max(x1, jx), min(y0, jy), max(y1, jy)
                for k in (j - 1 if jx > 0 else -1, j + 1 if jx < w - 1 else -1,
                          j - w if jy > below else -1, j + w if jy < h - 1 else -1):
                    if k >= 0 and not seen[k] and data[3 * k:3 * k + 3] == target:
                        seen[k] = 1
                        stack.append(k)
            bw, bh = x1 - x0 + 1, y1 - y0 + 1
            if min_size[0] <= bw <= max_size[0] and min_size[1] <= bh <= max_size[1]:
                # A button's fill is a (rounded) rectangle: mostly filled.
                if count >= fill * bw * bh:
                    found.append((x0, y0, bw, bh))
    found.sort(key=lambda r: (r[1], r[0]))
    return found


ACCENT = (59, 111, 214)
SUCCESS = (74, 139, 111)
STEP_PENDING = (199, 196, 191)
# The step list sits in the header, above this line of the window.
HEADER_BOTTOM = 200


def markers(path):
    """Step markers: filled circles of radius 8 (about 14 px of exact colour
    inside the anti-aliased edge) with a small white text in some."""
    image = load(path)
    return [len(regions(path, rgb, (11, 11), (19, 19), above=HEADER_BOTTOM, fill=0.5,
                        image=image))
            for rgb in (SUCCESS, ACCENT, STEP_PENDING)]


TINT = (234, 240, 252)
DARK = (31, 31, 31)


def radios(path):
    """Radio buttons: idle ones are light filled circles; the selected one is
    a dark dot inside a thin light ring (too thin to count as a region)."""
    image = load(path)
    w, _, data = image
    found = []
    for x, y, bw, bh in regions(path, TINT, (14, 14), (28, 28), below=HEADER_BOTTOM, fill=0.5,
                                image=image):
        if abs(bw - bh) <= 2:
            found.append((x, y, bw, bh, 0))
    for x, y, bw, bh in regions(path, DARK, (8, 8), (22, 22), below=HEADER_BOTTOM, fill=0.5,
                                image=image):
        if abs(bw - bh) > 2 or x < 3:
            continue
        # The ring: light pixels just left and right of the dot, on its middle line.
        row = (y + bh // 2) * w
        left = data[3 * (row + x - 3):3 * (row + x - 3) + 3]
        right = data[3 * (row + x + bw + 2):3 * (row + x + bw + 2) + 3]
        if left == bytes(TINT) and right == bytes(TINT):
            found.append((x - 3, y - 3, bw + 6, bh + 6, 1))
    found.sort(key=lambda r: (r[1], r[0]))
    return found


def count(path, rgb, box=None):
    w, h, data = load(path)
    x0, y0, bw, bh = box or (0, 0, w, h)
    target = bytes(rgb)
    n = 0
    for y in range(max(0, y0), min(h, y0 + bh)):
        for x in range(max(0, x0), min(w, x0 + bw)):
            i = 3 * (y * w + x)
            if data[i:i + 3] == target:
                n += 1
    return n


def ink(path, background, box):
    w, h, data = load(path)
    x0, y0, bw, bh = box
    bg = bytes(background)
    xs = [x for y in range(max(0, y0), min(h, y0 + bh))
          for x in range(max(0, x0), min(w, x0 + bw))
          if data[3 * (y * w + x):3 * (y * w + x) + 3] != bg]
    return (min(xs), max(xs)) if xs else (-1, -1)


def main(argv):
    if len(argv) >= 9 and argv[2] == "ink" and argv[4] == "--box":
        print("%d %d" % ink(argv[1], tuple(int(v) for v in argv[3].split(",")),
                            tuple(int(v) for v in argv[5:9])))
        return 0
    if len(argv) >= 3 and argv[2] == "radios":
        for r in radios(argv[1]):
            print("%d %d %d %d %d" % r)
        return 0
    if len(argv) >= 3 and argv[2] == "markers":
        print("%d %d %d" % tuple(markers(argv[1])))
        return 0
    if len(argv) >= 4 and argv[2] == "count":
        box = None
        if len(argv) >= 9 and argv[4] == "--box":
            box = tuple(int(v) for v in argv[5:9])
        print(count(argv[1], tuple(int(v) for v in argv[3].split(",")), box))
        return 0
    if len(argv) < 4 or argv[2] != "regions":
        print(__doc__, file=sys.stderr)
        return 2
    rgb = tuple(int(v) for v in argv[3].split(","))
    opts = {"--min": (1, 1), "--max": (10**6, 10**6), "--below": 0, "--above": None,
            "--fill": 0.6}
    i = 4
    while i < len(argv):
        if argv[i] in ("--min", "--max"):
            opts[argv[i]] = (int(argv[i + 1]), int(argv[i + 2]))
            i += 3
        elif argv[i] in ("--below", "--above"):
            opts[argv[i]] = int(argv[i + 1])
            i += 2
        elif argv[i] == "--fill":
            opts["--fill"] = float(argv[i + 1])
            i += 2
        else:
            print("unknown option " + argv[i], file=sys.stderr)
            return 2
    for r in regions(argv[1], rgb, opts["--min"], opts["--max"], opts["--below"],
                     opts["--above"], opts["--fill"]):
        print("%d %d %d %d" % r)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Finds widgets in a screenshot of the wizard by their fill colour.

The wizard's buttons are flat rectangles of one palette colour (primary
buttons accent blue, removal buttons red, secondary buttons white with a
light border), so a connected region of exactly that colour, of button size,
is a button. Used by the GUI tests to click what a person would click.

  screen.py SHOT.png regions R,G,B [--min W H] [--max W H] [--below Y]
      prints one line "x y w h" per region, top to bottom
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


def regions(path, rgb, min_size=(1, 1), max_size=(10**6, 10**6), below=0):
    w, h, data = load(path)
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
                if count >= 0.6 * bw * bh:
                    found.append((x0, y0, bw, bh))
    found.sort(key=lambda r: (r[1], r[0]))
    return found


def main(argv):
    if len(argv) < 4 or argv[2] != "regions":
        print(__doc__, file=sys.stderr)
        return 2
    rgb = tuple(int(v) for v in argv[3].split(","))
    opts = {"--min": (1, 1), "--max": (10**6, 10**6), "--below": 0}
    i = 4
    while i < len(argv):
        if argv[i] in ("--min", "--max"):
            opts[argv[i]] = (int(argv[i + 1]), int(argv[i + 2]))
            i += 3
        elif argv[i] == "--below":
            opts["--below"] = int(argv[i + 1])
            i += 2
        else:
            print("unknown option " + argv[i], file=sys.stderr)
            return 2
    for r in regions(argv[1], rgb, opts["--min"], opts["--max"], opts["--below"]):
        print("%d %d %d %d" % r)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

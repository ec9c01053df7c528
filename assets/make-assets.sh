#!/bin/sh
# Regenerates the Kavro CRM artwork in this folder from the drawing below:
#   logo.png      1254 x 1254 RGBA, the wizard's logo and window icon;
#   KavroCRM.ico  six images: 16, 32, 48, 64 px as 24-bit bitmaps with an AND mask,
#                 128 and 256 px as PNG; the application icon and the setup's icon group.
# Needs ImageMagick's `convert` and python3 (standard library only). Output is reproducible:
# PNG time stamps and text chunks are left out.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The drawing, on a 1254 px canvas: a rounded square shaded around the accent colour
# rgb(59,111,214), with a white "K" made of a stem and two arms meeting in a notch.
size=1254
convert -size "${size}x${size}" gradient:'#4E83E6-#285BC6' -alpha set \
  \( -size "${size}x${size}" xc:none -fill white \
     -draw 'roundrectangle 28,28 1225,1225 250,250' \) \
  -compose DstIn -composite -compose Over \
  -fill white \
  -draw 'rectangle 338,320 518,934' \
  -draw 'polygon 518,462 660,320 915,320 518,717' \
  -draw 'polygon 518,792 660,934 915,934 518,537' \
  -strip -define png:exclude-chunks=date,time \
  "PNG32:$work/logo.png"

python3 - "$work" "$here" <<'EOF'
"""Writes KavroCRM.ico from logo.png: bitmap entries for the small sizes, PNG for the large."""
import os
import shutil
import struct
import subprocess
import sys

work, out = sys.argv[1], sys.argv[2]
logo = os.path.join(work, "logo.png")
BMP_SIZES = (16, 32, 48, 64)
PNG_SIZES = (128, 256)


def scaled(n, fmt):
    """The logo scaled to n x n: raw RGBA bytes, or a PNG file's bytes."""
    args = ["convert", logo, "-filter", "Lanczos", "-resize", f"{n}x{n}!", "-strip"]
    if fmt == "rgba":
        args += ["-depth", "8", "rgba:-"]
    else:
        args += ["-define", "png:exclude-chunks=date,time", "PNG32:-"]
    data = subprocess.run(args, check=True, stdout=subprocess.PIPE).stdout
    if fmt == "rgba" and len(data) != n * n * 4:
        sys.exit(f"convert gave {len(data)} bytes for a {n} px picture")
    return data


def bmp_entry(n):
    """BITMAPINFOHEADER, 24-bit colour rows and the 1-bit AND mask, all bottom-up."""
    rgba = scaled(n, "rgba")
    colour_stride = (n * 3 + 3) & ~3
    mask_stride = ((n + 31) // 32) * 4
    colour = bytearray()
    mask = bytearray()
    for y in reversed(range(n)):
        row = bytearray()
        bits = bytearray(mask_stride)
        for x in range(n):
            r, g, b, a = rgba[(y * n + x) * 4:(y * n + x) * 4 + 4]
            if a < 128:  # transparent: mask bit set, colour black
                bits[x // 8] |= 0x80 >> (x % 8)
                row += b"\0\0\0"
            else:
                row += bytes((b, g, r))
        colour += row + bytes(colour_stride - len(row))
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 24, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


images = [(n, 24, bmp_entry(n)) for n in BMP_SIZES]
images += [(n, 32, scaled(n, "png")) for n in PNG_SIZES]

ico = bytearray(struct.pack("<HHH", 0, 1, len(images)))
offset = 6 + 16 * len(images)
for n, bits, data in images:
    side = 0 if n == 256 else n
    ico += struct.pack("<BBBBHHII", side, side, 0, 0, 1, bits, len(data), offset)
    offset += len(data)
for _, _, data in images:
    ico += data

# Read the directory back: six entries, each pointing at a bitmap of the stated size or a PNG.
for i, (n, bits, data) in enumerate(images):
    side, _, _, _, planes, count, length, at = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
    blob = bytes(ico[at:at + length])
    assert (side or 256) == n and planes == 1 and count == bits and blob == data
    if bits == 24:
        assert struct.unpack_from("<IiiHH", blob) == (40, n, 2 * n, 1, 24)
    else:
        assert blob.startswith(b"\x89PNG\r\n\x1a\n") and struct.unpack(">II", blob[16:24]) == (n, n)

with open(os.path.join(out, "KavroCRM.ico"), "wb") as f:
    f.write(ico)
shutil.copyfile(logo, os.path.join(out, "logo.png"))
EOF

echo "written: $here/logo.png $here/KavroCRM.ico"

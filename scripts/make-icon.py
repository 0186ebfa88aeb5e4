#!/usr/bin/env python3
"""Draws the viewer's icon, a signal trace over the bars of a spectrum on a
dark rounded square, and writes it as a Windows icon file holding the sizes
16, 32, 48 (32-bit bitmaps with a mask) and 256 (PNG) pixels:

    make-icon.py [ICO]           the icon file (default viewer/win32/viewer.ico)
    make-icon.py --png DIR       each size as DIR/icon-<size>.png as well
    make-icon.py --check [ICO]   fails unless ICO is what the script draws

Every size is drawn from the same shapes at its own scale, each pixel the
average of a grid of subsamples, so small sizes stay sharp rather than being
shrunk from the large one.  Only the standard library is used, and the output
is the same on every run."""
import math
import os
import struct
import sys
import zlib

SIZES = (16, 32, 48, 256)
DEFAULT_OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "viewer", "win32",
                           "viewer.ico")

# Colours, as (red, green, blue).
BACK_TOP = (38, 56, 108)
BACK_BOTTOM = (16, 24, 52)
BAR = (63, 183, 201)
TRACE = (255, 209, 102)

# Shapes on a unit square, y downwards.
CORNER = 0.19            # corner radius of the square
BAR_FLOOR = 0.84         # baseline of the bars
BAR_TOP = 0.40           # height of the tallest bar
MARGIN = 0.14            # left and right margin of bars and trace
TRACE_MID = 0.32         # the trace's centre line
TRACE_SWING = 0.15       # and its largest swing


def bar_count(size):
    return {16: 4, 32: 6, 48: 7}.get(size, 11)


def cycles(size):
    # Fewer turns of the trace where there are fewer pixels to draw them.
    return {16: 1.25, 32: 1.75, 48: 2.0}.get(size, 2.25)


def subsamples(size):
    return 8 if size <= 48 else 4


def trace_half_width(size):
    # At least about one pixel wide at every size.
    return max(0.62 / size, 0.032)


def trace(x, size):
    """The trace's height at x in [0, 1] and its slope: a tone whose swing
    grows and falls across the square."""
    span = 1 - 2 * MARGIN
    t = min(max((x - MARGIN) / span, 0.0), 1.0)
    w = 2 * math.pi * cycles(size)
    y = TRACE_MID - TRACE_SWING * math.sin(math.pi * t) * math.sin(w * t)
    dy = -TRACE_SWING * (math.pi * math.cos(math.pi * t) * math.sin(w * t)
                         + w * math.sin(math.pi * t) * math.cos(w * t))
    return y, dy / span


def bar_heights(count):
    # A peak a third of the way along over a falling floor.
    out = []
    for i in range(count):
        u = (i + 0.5) / count
        h = 0.25 + 0.75 * math.exp(-((u - 0.32) / 0.16) ** 2) + 0.2 * (1 - u)
        out.append(min(h, 1.0) * BAR_TOP)
    return out


def inside_square(x, y):
    # Rounded square: inside when within CORNER of the inner rectangle.
    cx = min(max(x, CORNER), 1 - CORNER)
    cy = min(max(y, CORNER), 1 - CORNER)
    return (x - cx) ** 2 + (y - cy) ** 2 <= CORNER ** 2


def colour_at(x, y, size, bars):
    """The colour of the point (x, y), or None outside the square."""
    if not inside_square(x, y):
        return None
    yt, slope = trace(x, size)
    if MARGIN <= x <= 1 - MARGIN and abs(y - yt) / math.sqrt(1 + slope * slope) <= trace_half_width(size):
        return TRACE
    span = (1 - 2 * MARGIN) / len(bars)
    if MARGIN <= x < 1 - MARGIN:
        i = min(int((x - MARGIN) / span), len(bars) - 1)
        gap = span * 0.22
        left = MARGIN + i * span + gap / 2
        if left <= x < left + span - gap and BAR_FLOOR - bars[i] <= y <= BAR_FLOOR:
            return BAR
    return tuple(round(a + (b - a) * y) for a, b in zip(BACK_TOP, BACK_BOTTOM))


def draw(size):
    """Rows of (r, g, b, a) tuples, top row first, straight (not
    premultiplied) alpha."""
    n = subsamples(size)
    bars = bar_heights(bar_count(size))
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    c = colour_at((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size, size, bars)
                    if c is not None:
                        hits += 1
                        for k in range(3):
                            acc[k] += c[k]
            if hits == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(a / hits) for a in acc) + (round(255 * hits / (n * n)),))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(rows):
    """A 32-bit bitmap with its mask, as an icon file holds it: height
    doubled, rows bottom-up in blue, green, red, alpha, then the AND mask
    (1 where transparent), each mask row padded to 32 bits."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row_bytes = (size + 31) // 32 * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_row_bytes)
        for x, px in enumerate(row):
            if px[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + colour + mask


def ico(images):
    """images: (size, data) pairs in the order they are listed."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        side = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset + len(body))
        body += data
    return out + body


def main(argv):
    out, png_dir, check = DEFAULT_OUT, None, False
    args = list(argv)
    while args:
        a = args.pop(0)
        if a == "--png" and args:
            png_dir = args.pop(0)
        elif a == "--check":
            check = True
        elif not a.startswith("-"):
            out = a
        else:
            sys.exit("usage: make-icon.py [ICO] [--png DIR] [--check]")
    images = []
    for size in SIZES:
        rows = draw(size)
        images.append((size, png(rows) if size >= 256 else dib(rows)))
        if png_dir:
            os.makedirs(png_dir, exist_ok=True)
            with open(os.path.join(png_dir, "icon-%d.png" % size), "wb") as f:
                f.write(png(rows))
    data = ico(images)
    if check:
        with open(out, "rb") as f:
            if f.read() != data:
                sys.exit("make-icon: %s is not what this script draws; run it to redraw the icon" % out)
        return
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1:])

#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Writes quenzel.ico: the module's icon group, nine images.

The picture is a sinc pulse (the impulse response of the ideal lowpass every
kernel starts from) in amber on a rounded blue tile. It is drawn by formula,
so the same script always writes the same bytes:

    make_icon.py OUTPUT.ico [--png-dir DIR]

Sizes 16, 32 and 48 pixels, each at 4 bits (the classic 16-colour palette),
8 bits (a 6x6x6 colour cube plus greys) and 32 bits (BGRA, alpha-blended
edges). Every image carries the 1-bit AND mask old loaders expect.
Standard library only.
"""

import math
import struct
import sys
import zlib

SIZES = (16, 32, 48)
SUPERSAMPLE = 4

TILE_TOP = (0x2F, 0x7C, 0xE6)
TILE_BOTTOM = (0x10, 0x34, 0x80)
PULSE = (0xFF, 0xC4, 0x2E)
BASELINE = (0x9F, 0xC2, 0xF5)


def tile_coverage(x, y):
    """1 inside the rounded square spanning [0.03, 0.97], else 0."""
    lo, hi, radius = 0.03, 0.97, 0.2
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return 1.0 if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius else 0.0


def pulse(x):
    """Height of the sinc pulse at x in [0, 1] (y grows downwards)."""
    t = (x - 0.5) * 7.0
    s = 1.0 if t == 0.0 else math.sin(math.pi * t) / (math.pi * t)
    return 0.68 - 0.50 * s


def pulse_slope(x):
    h = 1e-4
    return (pulse(x + h) - pulse(x - h)) / (2 * h)


def sample(x, y, size):
    """Colour and alpha of one supersample point, in [0, 1] coordinates."""
    if not tile_coverage(x, y):
        return (0.0, 0.0, 0.0, 0.0)
    # Strokes no thinner than about 1.3 pixels, so the 16-pixel image keeps them.
    width = max(0.055, 1.3 / size)
    fade = y
    colour = tuple(top + (bottom - top) * fade for top, bottom in zip(TILE_TOP, TILE_BOTTOM))
    if 0.12 <= x <= 0.88 and abs(y - 0.68) <= width * 0.35:
        colour = BASELINE
    if 0.1 <= x <= 0.9:
        distance = abs(y - pulse(x)) / math.sqrt(1.0 + pulse_slope(x) ** 2)
        if distance <= width * 0.5:
            colour = PULSE
    return (colour[0] / 255.0, colour[1] / 255.0, colour[2] / 255.0, 1.0)


def render(size):
    """size x size RGBA pixels (0..255), top row first, from 4x4 supersamples."""
    pixels = []
    n = SUPERSAMPLE
    for row in range(size):
        line = []
        for col in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    x = (col + (sx + 0.5) / n) / size
                    y = (row + (sy + 0.5) / n) / size
                    r, g, b, a = sample(x, y, size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / (n * n)
            if alpha > 0.0:
                rgb = [round(255 * c / acc[3]) for c in acc[:3]]
            else:
                rgb = [0, 0, 0]
            line.append((rgb[0], rgb[1], rgb[2], round(255 * alpha)))
        pixels.append(line)
    return pixels


VGA_PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def cube_palette():
    levels = (0, 51, 102, 153, 204, 255)
    palette = [(r, g, b) for r in levels for g in levels for b in levels]
    palette += [(round(255 * i / 25),) * 3 for i in range(1, 25)]
    palette += [(0, 0, 0)] * (256 - len(palette))
    return palette


def nearest(palette, rgb):
    best, best_d = 0, None
    for i, p in enumerate(palette):
        d = (p[0] - rgb[0]) ** 2 + (p[1] - rgb[1]) ** 2 + (p[2] - rgb[2]) ** 2
        if best_d is None or d < best_d:
            best, best_d = i, d
    return best


def row_stride(width, bits):
    return ((width * bits + 31) // 32) * 4


def and_mask(pixels, size):
    """1-bit mask, bottom row first: 1 where the pixel is transparent."""
    stride = row_stride(size, 1)
    out = bytearray()
    for line in reversed(pixels):
        row = bytearray(stride)
        for col, px in enumerate(line):
            if px[3] < 128:
                row[col // 8] |= 0x80 >> (col % 8)
        out += row
    return bytes(out)


def bitmap_header(size, bits, image_bytes, colours):
    # Height counts the XOR and AND bitmaps together, as icons require.
    return struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0,
                       image_bytes, 0, 0, colours, 0)


def paletted_image(pixels, size, bits, palette):
    stride = row_stride(size, bits)
    xor = bytearray()
    cache = {}
    for line in reversed(pixels):
        row = bytearray(stride)
        for col, px in enumerate(line):
            if px[3] < 128:
                index = 0
            else:
                key = px[:3]
                if key not in cache:
                    cache[key] = nearest(palette, key)
                index = cache[key]
            if bits == 4:
                row[col // 2] |= index << (4 if col % 2 == 0 else 0)
            else:
                row[col] = index
        xor += row
    mask = and_mask(pixels, size)
    colours = len(palette)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return bitmap_header(size, bits, len(xor) + len(mask), colours) + table + bytes(xor) + mask


def truecolour_image(pixels, size):
    xor = bytearray()
    for line in reversed(pixels):
        for r, g, b, a in line:
            xor += bytes((b, g, r, a))
    mask = and_mask(pixels, size)
    return bitmap_header(size, 32, len(xor) + len(mask), 0) + bytes(xor) + mask


def write_png(path, pixels, size):
    raw = b"".join(b"\x00" + bytes(c for px in line for c in px) for line in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--png-dir"):
        sys.stderr.write(__doc__)
        return 2
    images = []
    vga = VGA_PALETTE
    cube = cube_palette()
    for size in SIZES:
        pixels = render(size)
        images.append((size, 16, 4, paletted_image(pixels, size, 4, vga)))
        images.append((size, 0, 8, paletted_image(pixels, size, 8, cube)))
        images.append((size, 0, 32, truecolour_image(pixels, size)))
        if len(argv) == 4:
            write_png("%s/quenzel-%d.png" % (argv[3], size), pixels, size)

    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory = b""
    for size, colours, bits, data in images:
        directory += struct.pack("<BBBBHHII", size, size, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    with open(argv[1], "wb") as f:
        f.write(header + directory + b"".join(data for _, _, _, data in images))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

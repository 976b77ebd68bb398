#!/usr/bin/python3
"""Draws the two marker glyphs of the candlestick chart, white on transparent
(the chart tints them): the moving averages' deduction triangle, pointing up,
14 x 10, and the dot of the SAR and event-tag markers, 12 x 12; the disposal
page's notice icons, 24 x 24 (a flagged measure: a warning triangle; a
disposal period: a square; an announcement: a disc), and its list bullet,
16 x 16.

  /usr/bin/python3 tools/media/make_kline_glyphs.py   # writes media/charts/kline*.png
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(os.path.dirname(os.path.dirname(HERE)), "media", "charts")


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_png(name, width, height, inside):
    """inside(x, y) -> coverage 0..1, sampled 4 x 4 per pixel."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            hits = sum(inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) for sy in range(4) for sx in range(4))
            rows += bytes((255, 255, 255, int(round(255 * hits / 16.0))))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(FOLDER, exist_ok=True)
    with open(os.path.join(FOLDER, name), "wb") as out:
        out.write(png)


def triangle(x, y, w=14.0, h=10.0):
    # Apex at the top centre, base along the bottom.
    half = (y / h) * (w / 2.0)
    return 0 <= y <= h and abs(x - w / 2.0) <= half


def disc(x, y, size=12.0):
    c = size / 2.0
    r = c - 1
    return (x - c) ** 2 + (y - c) ** 2 <= r * r


def square(x, y, size=24.0):
    return 4 <= x <= size - 4 and 4 <= y <= size - 4


def main():
    write_png("klinetriangle.png", 14, 10, triangle)
    write_png("klinedot.png", 12, 12, disc)
    write_png("disposalflag.png", 24, 24, lambda x, y: triangle(x - 2, y - 3, 20.0, 18.0))
    write_png("disposalperiod.png", 24, 24, square)
    write_png("disposalnotice.png", 24, 24, lambda x, y: disc(x, y, 24.0))
    write_png("disposalspot.png", 16, 16, lambda x, y: disc(x, y, 16.0))


if __name__ == "__main__":
    main()

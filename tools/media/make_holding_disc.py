#!/usr/bin/python3
"""Draws the disc the directors' holdings page cuts its pie slices from: a
white disc with a soft edge on a transparent 256 x 256 square (each slice is
tinted with its category's colour).

  /usr/bin/python3 tools/media/make_holding_disc.py   # writes media/fundamentals/holdingdisc.png
"""
import os
import struct
import zlib

from make_calendar_dot import chunk

SIZE = 256
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "media", "fundamentals", "holdingdisc.png")


def coverage(x, y):
    """How much of the pixel the disc covers, from 4 x 4 samples."""
    centre = SIZE / 2.0
    radius = SIZE / 2.0 - 1
    inside = 0
    for sy in range(4):
        for sx in range(4):
            dx = x + (sx + 0.5) / 4 - centre
            dy = y + (sy + 0.5) / 4 - centre
            inside += dx * dx + dy * dy <= radius * radius
    return inside / 16.0


def main():
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)
        for x in range(SIZE):
            rows += bytes((255, 255, 255, int(round(255 * coverage(x, y)))))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()

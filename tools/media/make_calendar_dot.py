#!/usr/bin/python3
"""Draws the dot of the event calendar's timeline rows: a white disc with a
soft edge on a transparent 24 x 24 square (the page tints it with the row's
mark colour).

  /usr/bin/python3 tools/media/make_calendar_dot.py   # writes media/fundamentals/calendardot.png
"""
import os
import struct
import zlib

SIZE = 24
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "media", "fundamentals", "calendardot.png")


def coverage(x, y):
    """How much of the pixel the disc covers, from 4 x 4 samples."""
    centre = SIZE / 2.0
    radius = SIZE / 2.0 - 3
    inside = 0
    for sy in range(4):
        for sx in range(4):
            dx = x + (sx + 0.5) / 4 - centre
            dy = y + (sy + 0.5) / 4 - centre
            inside += dx * dx + dy * dy <= radius * radius
    return inside / 16.0


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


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

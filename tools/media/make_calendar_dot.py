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


def coverage(x, y, size=SIZE, margin=3):
    """How much of the pixel the disc covers, from 4 x 4 samples."""
    centre = size / 2.0
    radius = size / 2.0 - margin
    inside = 0
    for sy in range(4):
        for sx in range(4):
            dx = x + (sx + 0.5) / 4 - centre
            dy = y + (sy + 0.5) / 4 - centre
            inside += dx * dx + dy * dy <= radius * radius
    return inside / 16.0


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def disc_png(size=SIZE, margin=3):
    """A white disc with a soft edge, margin pixels in from a transparent square."""
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows += bytes((255, 255, 255, int(round(255 * coverage(x, y, size, margin)))))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    return png + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as out:
        out.write(disc_png())


if __name__ == "__main__":
    main()

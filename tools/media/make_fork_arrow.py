#!/usr/bin/python3
"""Draws the fork arrow glyph of the signal list rows: a white upward arrow on
a transparent 32 x 32 square (the list tints it and turns it for a negative
fork value).

  /usr/bin/python3 tools/media/make_fork_arrow.py   # writes media/lists/forkarrow.png
"""
import os
import struct
import zlib

SIZE = 32
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "media", "lists", "forkarrow.png")


def inside(x, y):
    cx = SIZE / 2.0
    if y < 14:  # the head: a triangle from the tip at the top
        half = (y + 0.5) * 0.9
        return abs(x + 0.5 - cx) <= half
    return abs(x + 0.5 - cx) <= 4 and y < SIZE - 2  # the shaft


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)
        for x in range(SIZE):
            rows += bytes((255, 255, 255, 255)) if inside(x, y) else bytes((0, 0, 0, 0))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(OUT, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()

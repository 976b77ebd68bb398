#!/usr/bin/python3
"""Draws the financial-report page's legend markers: ten white 20 x 20 frames
side by side on a transparent strip (200 x 20). A legend entry's leading digit
picks its frame; the page tints the frame with the series colour.

  0 bar (filled square)   1 line (stroke with a dot)   2 diamond   3 triangle
  4 disc   5 plus   6 triangle pointing down   7 small square   8 cross   9 flat bar

Every frame covers its centre pixel fully, so a tinted marker shows its
colour there.

  /usr/bin/python3 tools/media/make_report_marks.py   # writes media/fundamentals/reportmarks.png
"""
import os
import struct
import zlib

FRAME = 20
FRAMES = 10
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "media", "fundamentals", "reportmarks.png")


def inside(frame, x, y):
    """Whether the point (x, y), frame coordinates with the centre at 0, is on the marker."""
    ax, ay = abs(x), abs(y)
    if frame == 0:
        return ax <= 7 and ay <= 7
    if frame == 1:
        return (ax <= 9 and ay <= 1.5) or x * x + y * y <= 16
    if frame == 2:
        return ax + ay <= 8.5
    if frame == 3:
        return -7 <= y <= 7 and ax <= (y + 7) * 0.57
    if frame == 4:
        return x * x + y * y <= 49
    if frame == 5:
        return (ax <= 2.5 and ay <= 8) or (ay <= 2.5 and ax <= 8)
    if frame == 6:
        return -7 <= y <= 7 and ax <= (7 - y) * 0.57
    if frame == 7:
        return ax <= 4.5 and ay <= 4.5
    if frame == 8:
        return (abs(x - y) <= 3 or abs(x + y) <= 3) and ax <= 7.5 and ay <= 7.5
    return ax <= 9 and ay <= 3.5


def coverage(frame, x, y):
    """How much of the pixel (x, y) of a frame the marker covers, from 4 x 4 samples."""
    hits = 0
    for sy in range(4):
        for sx in range(4):
            hits += inside(frame, x + (sx + 0.5) / 4 - FRAME / 2.0, y + (sy + 0.5) / 4 - FRAME / 2.0)
    return hits / 16.0


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    rows = bytearray()
    for y in range(FRAME):
        rows.append(0)
        for x in range(FRAME * FRAMES):
            rows += bytes((255, 255, 255, int(round(255 * coverage(x // FRAME, x % FRAME, y)))))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", FRAME * FRAMES, FRAME, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()

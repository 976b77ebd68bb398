#!/usr/bin/python3
"""Draws the average-span marker of the flow pages' price charts: a white triangle
pointing up, on a transparent 28 x 20 rectangle with smoothed edges (the chart tints it
with the average's palette colour and stands it on the chart's bottom, under the row
where that average's span begins).

  /usr/bin/python3 tools/media/make_flow_triangle.py   # writes media/flow/flowtriangle.png
"""
import os
import struct
import zlib

WIDTH, HEIGHT = 28, 20
SAMPLES = 4  # per axis, for the edge coverage
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "media", "flow", "flowtriangle.png")


def inside(x, y):
    """The tip at the top centre, the base along the bottom edge."""
    half = (y / HEIGHT) * (WIDTH / 2.0)
    return abs(x - WIDTH / 2.0) <= half


def coverage(px, py):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            hits += inside(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
    return round(255 * hits / (SAMPLES * SAMPLES))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    rows = bytearray()
    for y in range(HEIGHT):
        rows.append(0)
        for x in range(WIDTH):
            alpha = coverage(x, y)
            rows += bytes((255, 255, 255, alpha)) if alpha else bytes((0, 0, 0, 0))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes the seed inputs of fuzz_screens into corpus/fuzz_screens/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_screens_seeds.py
Each seed is: window width and height (2 bytes each, little-endian), a wheel
amount (signed byte), then objects: widget type, left, top, width, height
(signed 16-bit, little-endian), anchor bits, flags (1 orientation given,
2 vertical, 4 list scroll bar), then a length byte and the Hint text.
"""
import struct

from seedfiles import write_seeds


def obj(kind, left, top, width, height, anchors=0, flags=0, hint=b""):
    return struct.pack("<BhhhhBB", kind, left, top, width, height, anchors, flags) + bytes([len(hint)]) + hint


def seed(width, height, wheel, objects):
    return struct.pack("<HHb", width, height, wheel) + b"".join(objects)


BASE = obj(3, 0, 0, 1920, 1024)

SEEDS = {
    "anchors": seed(1920, 1080, -1, [BASE, obj(2, 10, 10, 100, 20, 1), obj(2, 0, 0, 50, 1024, 15),
                                     obj(2, 10, 900, 100, 100, 6)]),
    "lists": seed(1366, 768, 3, [BASE, obj(2, 100, 100, 400, 300), obj(6, 500, 100, 20, 300, 0, 3),
                                 obj(8, 100, 500, 400, 300, 0, 4, b"1 2 x -3 1e308 0"),
                                 obj(15, 600, 500, 100, 30, 0, 1)]),
    "zero": seed(0, 0, 127, [obj(3, 0, 0, 0, 0), obj(2, -32768, 32767, 32767, -5, 12)]),
    "narrow": seed(640, 2000, -128, [BASE, obj(10, -10, -20, 30, 40, 3), obj(17, 50, 60, 300, 200, 10),
                                     obj(0, 5, 5, 90, 30, 5, 0, b"   ")]),
}


def main():
    write_seeds("fuzz_screens", SEEDS)


if __name__ == "__main__":
    main()

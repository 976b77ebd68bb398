#!/usr/bin/python3
"""Writes the seed inputs of fuzz_clipboard into corpus/fuzz_clipboard/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_clipboard_seeds.py
Each seed is the bytes another program could offer on the clipboard.
"""
import struct

from seedfiles import write_seeds


def bmp(width, height):
    """A 24-bit bitmap with rows padded to four bytes."""
    stride = (width * 3 + 3) & ~3
    pixels = bytes((x * 40 + y * 7) & 0xFF for y in range(height) for x in range(stride))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    return header + info + pixels


SEEDS = {
    "text": "股票 6A01 quote\n".encode(),
    "invalid": b"\xff\xfe ok \xc3 \xed\xa0\x80 \xc0\x80 \xf4\x90\x80\x80",
    "nul": b"before\x00after",
    "bitmap": bmp(3, 2),
    "bitmap-cut": bmp(4, 4)[:70],
}


def main():
    write_seeds("fuzz_clipboard", SEEDS)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes the pictures of the intraday pages' layouts.

  /usr/bin/python3 tools/media/make_realtime_pictures.py [--out DIR]

Output (into media/realtime/ unless --out names another folder):
  legend_check_on.png   a filled square with a dark tick: the legend row's line
                        is drawn (white, so the line's colour tints it)
  legend_check_off.png  an empty square outline: the line is hidden
  highlow_check_on.png  the same two squares at the left end of a clear strip four
  highlow_check_off.png times as wide as high: the face of a wide button whose own
                        caption stands in the clear part (the market page's
                        high-low levels button)
"""
import argparse
import os

from make_reference_tables import ROOT, png

SIZE = 16
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
TICK = (24, 24, 30, 255)


def on_tick(x, y):
    # Two strokes: down-right from (3, 8) to (6, 11), then up-right to (12, 4).
    if 3 <= x <= 6 and abs((y - 8) - (x - 3)) <= 1:
        return True
    return 6 <= x <= 12 and abs((y - 11) + (x - 6)) <= 1


def checked(x, y):
    return TICK if on_tick(x, y) else WHITE


def unchecked(x, y):
    edge = x in (0, 1, SIZE - 2, SIZE - 1) or y in (0, 1, SIZE - 2, SIZE - 1)
    return WHITE if edge else CLEAR


# The strip of the wide button's face: the square inset by a tenth of its height.
STRIP_W, STRIP_H, INSET = 80, 20, 2


def strip(square):
    def pixel(x, y):
        sx, sy = x - INSET, y - INSET
        if 0 <= sx < SIZE and 0 <= sy < SIZE:
            return square(sx, sy)
        return CLEAR
    return pixel


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", default=os.path.join(ROOT, "media", "realtime"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    files = {"legend_check_on.png": png(SIZE, SIZE, checked), "legend_check_off.png": png(SIZE, SIZE, unchecked),
             "highlow_check_on.png": png(STRIP_W, STRIP_H, strip(checked)),
             "highlow_check_off.png": png(STRIP_W, STRIP_H, strip(unchecked))}
    for name, data in files.items():
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

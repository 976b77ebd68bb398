#!/usr/bin/python3
"""Writes the pictures of the small dialogs' layouts.

  /usr/bin/python3 tools/media/make_dialog_pictures.py [--out DIR]

Output (into media/dialogs/ unless --out names another folder):
  timepick_day.png      the face of a day that can be picked (lit blue)
  timepick_dayoff.png   the face of a day without a bar (dark grey)
  viewnew_frame0.png .. viewnew_frame6.png
                        the new-view dialog's frame: top-left corner, right
                        column, top edge, bottom-left corner, bottom-right
                        corner, bottom edge and the middle, each a flat tone
                        with a lighter rim so that stretching keeps its look
"""
import argparse
import os

from make_reference_tables import ROOT, png

DAY = (46, 92, 150, 255)
DAY_OFF = (52, 52, 56, 255)
# Frame pieces: fill and rim.
FRAME = [((36, 48, 66), (90, 110, 140))] * 6 + [((24, 30, 40), (24, 30, 40))]


def solid(size, colour, rim=None):
    def pixel(x, y):
        if rim and (x == 0 or y == 0 or x == size - 1 or y == size - 1):
            return (*rim, 255)
        return colour if len(colour) == 4 else (*colour, 255)
    return png(size, size, pixel)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", default=os.path.join(ROOT, "media", "dialogs"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    files = {"timepick_day.png": solid(8, DAY), "timepick_dayoff.png": solid(8, DAY_OFF)}
    for i, (fill, rim) in enumerate(FRAME):
        files["viewnew_frame%d.png" % i] = solid(8, fill, rim)
    for name, data in files.items():
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

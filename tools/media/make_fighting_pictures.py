#!/usr/bin/python3
"""Writes the pictures of the long/short fighting page's layout and legend.

  /usr/bin/python3 tools/media/make_fighting_pictures.py [--out DIR]

Output (into media/realtime/ unless --out names another folder):
  fighting_triangle.png   a white upward triangle: the outstanding-minute marker
                          (tinted by the bar's colour, flipped for negative minutes)
  fighting_hl.png         the high/low button's face: a dark square with two bars
  fighting_hl_down.png    its pressed face (lighter)
  fighting_hl_off.png     its second pressed face (the bars only)
  fighting_ma3.png        legend icons: a step line (3-minute average),
  fighting_ma5.png        a wider step line (5-minute average)
  fighting_avg.png        and a slanted line (1-minute average price)
"""
import argparse
import os

from make_reference_tables import ROOT, png

WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def triangle(x, y):
    # 16 x 10, apex at the top centre.
    half = (y + 1) * 8 / 10.0
    return WHITE if abs(x + 0.5 - 8) <= half else CLEAR


def button(face, bar):
    def pixel(x, y):
        if (6 <= x <= 9 or 14 <= x <= 17) and 5 <= y <= 18:
            return bar
        if (6 <= x <= 17) and y in (5, 18):
            return bar
        return face
    return pixel


def step_icon(colour, step):
    def pixel(x, y):
        level = 11 if (x // step) % 2 == 0 else 4
        on_step = x % step == 0 and 4 <= y <= 11
        return colour if abs(y - level) <= 1 or on_step else CLEAR
    return pixel


def slant_icon(colour):
    def pixel(x, y):
        return colour if abs((14 - y) - x * 12 / 23.0) <= 1.2 else CLEAR
    return pixel


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", default=os.path.join(ROOT, "media", "realtime"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    files = {
        "fighting_triangle.png": png(16, 10, triangle),
        "fighting_hl.png": png(24, 24, button((58, 48, 48, 255), (230, 230, 230, 255))),
        "fighting_hl_down.png": png(24, 24, button((110, 90, 60, 255), (255, 255, 255, 255))),
        "fighting_hl_off.png": png(24, 24, button((40, 40, 56, 255), (240, 192, 64, 255))),
        "fighting_ma3.png": png(24, 16, step_icon((79, 179, 255, 255), 6)),
        "fighting_ma5.png": png(24, 16, step_icon((255, 111, 224, 255), 12)),
        "fighting_avg.png": png(24, 16, slant_icon((232, 232, 232, 255))),
    }
    for name, data in files.items():
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Draws the disc the directors' holdings page cuts its pie slices from: a
white disc with a soft edge on a transparent 256 x 256 square (each slice is
tinted with its category's colour).

  /usr/bin/python3 tools/media/make_holding_disc.py   # writes media/fundamentals/holdingdisc.png
"""
import os

from make_calendar_dot import disc_png

SIZE = 256
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "media", "fundamentals", "holdingdisc.png")


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as out:
        out.write(disc_png(SIZE, 1))


if __name__ == "__main__":
    main()

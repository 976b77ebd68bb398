#!/usr/bin/python3
"""Writes the seed inputs of fuzz_picturesfolder into corpus/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_picturesfolder_seeds.py
fuzz_picturesfolder reads the text of a "user-dirs.dirs" file.
"""
from seedfiles import write_seeds

STANDARD = "\n".join([
    "# This file is written by xdg-user-dirs-update",
    "# If you want to change or add directories, just edit the line you're",
    "# interested in. All local changes will be retained on the next run.",
    'XDG_DESKTOP_DIR="$HOME/Desktop"',
    'XDG_DOWNLOAD_DIR="$HOME/Downloads"',
    'XDG_PICTURES_DIR="$HOME/Pictures"',
    'XDG_VIDEOS_DIR="$HOME/Videos"',
    "",
])

write_seeds("fuzz_picturesfolder", {
    "standard": STANDARD,
    "absolute": 'XDG_PICTURES_DIR="/data/photos/"\r\n',
    "escaped": 'XDG_PICTURES_DIR="$HOME/My \\"Pics\\" \\\\ here"\n',
    "spaced": '   XDG_PICTURES_DIR  =  "$HOME"\n',
    "unicode": 'XDG_PICTURES_DIR="$HOME/圖片"\n',
    "repeated": 'XDG_PICTURES_DIR="/a"\nXDG_PICTURES_DIR="relative"\nXDG_PICTURES_DIR="/b',
    "empty": "",
})

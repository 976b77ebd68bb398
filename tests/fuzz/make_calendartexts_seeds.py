#!/usr/bin/python3
"""Writes the seed inputs of fuzz_calendartexts into corpus/fuzz_calendartexts/:
news times of every offset kind and event titles with markup in them (a title, a
NUL, then the day).

Run from anywhere: /usr/bin/python3 tests/fuzz/make_calendartexts_seeds.py
"""
from seedfiles import write_seeds

SEEDS = {
    "taiwan.txt": "2026-12-11T09:30:00+08:00",
    "utc-evening.txt": "2026-12-11T20:00:00+00:00",
    "west.txt": "2026-12-31T23:00:00-05:00",
    "half-hour.txt": "2026-12-11T23:00:00+05:30",
    "zulu.txt": "2026-12-11T16:00:00Z",
    "west-half-hour.txt": "2026-12-11T18:00:00-05:30",
    "no-offset.txt": "2026-12-11 09:30:00",
    "not-a-time.txt": "yesterday evening",
    "bad-day.txt": "2026-02-30T09:30:00+08:00",
    "title.bin": "股東會 <b>\"Annual\"</b> & more\x0020261215",
    "short-day.bin": "除息\x002026",
}


def main():
    write_seeds("fuzz_calendartexts", SEEDS)


if __name__ == "__main__":
    main()

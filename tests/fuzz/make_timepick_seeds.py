#!/usr/bin/python3
"""Writes the seed inputs of fuzz_timepick into corpus/fuzz_timepick/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_timepick_seeds.py
Each seed is a list of bars, one a line: the date key, a TAB, the date-time key.
"""
from seedfiles import write_seeds

SEEDS = {
    "one-bar": "20240229\t2024/02/29",
    "month": "\n".join("202406%02d\t2024/06/%02d" % (d, d) for d in range(1, 31)),
    "with-time": "202401031330\t2024/01/03 13:30",
    "year-end": "20231229\t2023/12/29\n20240102\t2024/01/02",
    "short-key": "2024\t2024/5",
    "month-zero": "20240006\t2024/00/06",
    "month-13": "20241306\t2024/13/06",
    "no-tab": "20240506",
    "empty-lines": "\n\n\n",
    "garbage": b"\xff\xfe\t\x00\x01zz/qq/rr\n\t\t",
    "year-zero": "00000101\t0000/01/01",
    "negative": "-2024/-1/01\t-024/-1/01",
}


def main():
    write_seeds("fuzz_timepick", SEEDS)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes the seed inputs of fuzz_groupname into corpus/fuzz_groupname/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_groupname_seeds.py
Each seed is a text as typed into a group name or the stock search.
"""
from seedfiles import write_seeds

SEEDS = {
    "ascii": b"Tech2330",
    "chinese": "半導體".encode(),
    "mixed": "半導體ETF50".encode(),
    "blank": b"big tech",
    "punctuation": b"a-b_c!",
    "joined-emoji": "\U0001F468\u200D\U0001F469\u200D\U0001F467".encode(),
    "variation": "\u2764\uFE0F".encode(),
    "invalid": b"\xff\xe4\xb8a\x80\xf0\x9f\x98",
    "nul": b"ab\0cd",
    "code-prefix": b"23",
    "name-fragment": "聯".encode(),
}


def main():
    write_seeds("fuzz_groupname", SEEDS)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes the seed inputs of fuzz_accounttexts into corpus/fuzz_accounttexts/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_accounttexts_seeds.py
Each seed is one byte, the cut's byte limit, then a text: release notes,
a subject or a pair of passwords.
"""
from seedfiles import write_seeds

SEEDS = {
    "notes": bytes([62]) + b"Morvanteska 2.0.3\r\n- Faster start-up.\r\n- <b>Charts</b> & lists.\n",
    "markup": bytes([10]) + b"<script>alert(1)</script><a href='x'>&amp;</a>\n\n\r\r",
    "subject": bytes([62]) + "Morvanteska 股市學堂 意見回饋 ".encode() * 4,
    "broken": bytes([5]) + b"ab\xe6\xb8\xac\xe6\xb8\xff\xc3",
    "passwords": bytes([0]) + b"abcd1234abcd1234",
    "blank": bytes([8]) + b"abc def12abc def12",
}


def main():
    write_seeds("fuzz_accounttexts", SEEDS)


if __name__ == "__main__":
    main()

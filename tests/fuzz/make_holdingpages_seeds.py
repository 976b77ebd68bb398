#!/usr/bin/python3
"""Writes the seed inputs of fuzz_holdingpages into corpus/fuzz_holdingpages/: three
bytes (thresholds, cursor x, keys), then a data-centre reply whose rows are read as
weekly candles, holding distribution, insiders' records and details, top holders and
the company profile at once.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_holdingpages_seeds.py
"""
import json

from seedfiles import write_seeds


def distribution_row(key, holders, shares):
    row = [key, "2330", "x", str(holders), str(shares)]
    for k in range(15):
        row += [str(k + 1), str(100 * (k + 1)), "%.2f" % ((k + 1) / 1.2)]
    return row


def reply(rows):
    return json.dumps({"Data": rows}, ensure_ascii=False)


def weeks(n):
    keys = ["202511%02d" % (7 + 7 * i) if 7 + 7 * i <= 28 else "202512%02d" % (7 * i - 23) for i in range(n)]
    return [distribution_row(k, 1000 + i, 500000 + i) for i, k in enumerate(keys)]


SEEDS = {
    "weeks.bin": b"\x07\x20\x55" + reply(weeks(6)).encode(),
    "zero-holders.bin": b"\x00\xff\x00" + reply([distribution_row("20251107", 0, 0)]).encode(),
    "short-keys.bin": b"\x23\x00\xff" + reply([distribution_row("2025", 1, 1), distribution_row("", 1, 1),
                                             ["20251107"]]).encode(),
    "huge.bin": b"\x11\x40\x0f" + reply([distribution_row("20251107", 2147483647, 2147483647),
                                         ["20251114", "9e30", "-9e30", "nan", "inf", "1e40"] + ["9e9"] * 46]).encode(),
    "holders.bin": b"\x05\x10\xaa" + reply([["2026/11", "<b>Holder</b> & co", "1", "12", "120", "1.5", "x",
                                             "--", "3"],
                                            ["late", "x" * 500, "2", "0", "-40", "0", "", "", ""]]).encode(),
    "empty.bin": b"\x00\x00\x00" + reply([]).encode(),
}


def main():
    write_seeds("fuzz_holdingpages", SEEDS)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes the seed inputs of fuzz_reporttables into corpus/fuzz_reporttables/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_reporttables_seeds.py
Each seed is a tab-order byte, then a data-centre reply body: the seeded report
companies of the stand-in, and short, empty, "null" and odd rows.
"""
import json
import os
import sys

from seedfiles import write_seeds

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "standin"))
import reportdemo  # noqa: E402


def body(rows, order=0):
    return bytes([order]) + json.dumps({"Data": rows}).encode()


def main():
    quarters = reportdemo.performance_rows()
    candles = [["2026%04d" % (101 + i)] + ["%d" % (10 + i)] * 52 for i in range(20)]
    seeds = {
        "performance": body(quarters[:12]),
        "dividends": body(reportdemo.dividend_rows(), 1),
        "etf": body(reportdemo.etf_rows()[:40], 2),
        "revenue": body(reportdemo.revenue_rows(), 3),
        "capex": body(reportdemo.capex_rows(), 4),
        "candles-and-quarters": body(candles + quarters[:8], 5),
        "short-keys": body([["2023"] + ["1"] * 60, ["20"] + ["null"] * 60, [""] * 60], 6),
        "short-rows": body([["202304", "1"], [], ["x"]]),
        "zeros": body([["202304"] + ["0"] * 60 for _ in range(6)]),
        "huge": body([["202304"] + ["1e308"] * 60, ["202303"] + ["-1e308"] * 60, ["202302"] + ["nan"] * 60]),
        "codes": body([["9038"] + ["9049"] * 60, ["99999999"] * 61]),
        "empty": body([]),
    }
    write_seeds("fuzz_reporttables", seeds)


if __name__ == "__main__":
    main()

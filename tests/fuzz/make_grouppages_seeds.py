#!/usr/bin/python3
"""Writes the seed inputs of fuzz_grouppages into corpus/fuzz_grouppages/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_grouppages_seeds.py
Each seed is a bond date, a pool button's Hint, eight bytes of two floats, a
futures quote message, a broker caption or search text, or a warrant name or
six floats of a warrant row.
"""
import struct

from seedfiles import write_seeds

SEEDS = {
    "date-today": b"20261214",
    "date-far": b"99991231",
    "date-short": b"202612",
    "date-letters": b"2026ab14",
    "date-dashes": b"2026-12-14",
    "range": b"09:00~09:59",
    "range-end": b"13:00~13:24",
    "range-bad": b"25:00~99:99",
    "range-word": b"abc",
    "range-negative": b"-1:-5~-9:-9",
    "flows": struct.pack("<ff", 15000.0, 3000.0),
    "flows-nan": struct.pack("<ff", float("nan"), 0.0),
    "flows-inf": struct.pack("<ff", float("inf"), float("-inf")),
    "flows-huge": struct.pack("<ff", 3.4e38, -3.4e38),
    "future-quote": b'{"bullBearRefPx":"110.00,90.00,100.00","match":"103.50,1,40,103.50,20261211100000,103.45,103.55",'
                    b'"spread":"-1.25","spreadRatio":"-0.40","dayHighLow":"104.00,99.00"}',
    "future-no-reference": b'{"match":"55.00,1,9,55.00,20261211100000,55.00,55.00","spread":"abc"}',
    "future-zero-reference": b'{"bullBearRefPx":"0,0,0","match":"1e39,1,2147483648,0,x,0,0"}',
    "future-short": b'{"bullBearRefPx":"1,2","match":"1,2"}',
    "future-kbars": b'[{"date":"20261211","hhmm":"0901","close":17000}]',
    "broker-caption": "9A00 永豐金".encode("utf-8"),
    "broker-short-code": "ABC 三碼".encode("utf-8"),
    "broker-code-prefix": b"9",
    "broker-name-part": "永豐".encode("utf-8"),
    "broker-blanks": b"   ",
    "warrant-name": "台積電元大58購01".encode("utf-8"),
    "warrant-both-markers": "台積電統一1購0售1".encode("utf-8"),
    "warrant-seven": "權證名七個字元".encode("utf-8"),
    "warrant-pair-on-cut": "AB\U0001F600CDEFGH".encode("utf-8"),
    "warrant-invalid": b"AB\xff\xfeCDEFG\xc3",
    "warrant-figures": struct.pack("<6f", 0.1, 600.0, 2.5, 2.4, 2.45, 600.0),
    "warrant-zero-ratio": struct.pack("<6f", 0.0, 600.0, 2.5, 0.0, 0.0, 0.0),
    "warrant-nan": struct.pack("<6f", float("nan"), float("inf"), -1.0, float("nan"), 0.0, float("inf")),
}


def main():
    write_seeds("fuzz_grouppages", SEEDS)


if __name__ == "__main__":
    main()

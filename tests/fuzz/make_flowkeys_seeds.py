#!/usr/bin/python3
"""Writes the seed inputs of fuzz_flowkeys into corpus/fuzz_flowkeys/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_flowkeys_seeds.py
Each seed is date keys one a line, then optionally "x width offset". A key may be
followed by up to two numbers, which the valuation series reads as a close or as a
quarter's earnings and book value.
Each seed is date keys one a line, then optionally "x width offset"; the whole
text is also read as a minute history, so some seeds are histories.
"""
from seedfiles import write_seeds

SEEDS = {
    "month": "\n".join("202611%02d" % d for d in range(1, 31)) + "\n120 10 0",
    "year-end": "20261230\n20261231\n20270104\n20270105\n15 10 -5",
    "short-keys": "2026\n2026121\n\n20261211",
    "separators": "2026/12/11\n2026-12-11\n2026.1211",
    "not-digits": b"abcd1211\n\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\n20261211\x00",
    "long-key": "202612110930\n20261211093000000",
    "odd-geometry": "20261211\n20261212\nnan inf -inf",
    "huge-offset": "20261211\n20261212\n1e30 1e-30 -1e30",
    "quarters": "\n".join("%04d%02d 1.5 40" % (2026 - i // 4, 4 - i % 4) for i in range(12))
                + "\n" + "\n".join("2025%02d15 %d" % (m, 50 + m) for m in range(1, 13)),
    "quarter-gap": "202602 2 40\n202204 1 30\n202203 -3 30\n202202 1 30\n20240601 80\n20250101 0",
    "bad-quarters": "\n2024Q1 1 1\n202405 1 1\n999999 1 1\n000001 1 1\n20240601 -5",
    "extreme-values": "202304 1e-38 1e-38\n202303 0 0\n202302 0 0\n202301 1e38 inf\n20230601 3e38\n20230602 nan",
    "history": '[{"date":"20261211","hhmm":"0905","close":101.5,"volume":30,"avgPrice":101},'
               '{"date":"20261211","hhmm":"0910","close":102,"volume":0},'
               '{"date":"20261212","hhmm":"0905","close":99,"volume":12}]',
    "history-odd": '{"kbars":[{"close":"x","volume":-5},{"date":"2","hhmm":"1"},'
                   '{"close":1e39,"volume":2147483647},{"close":-0,"volume":2147483647}]}',
}


def main():
    write_seeds("fuzz_flowkeys", SEEDS)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes the seed inputs of fuzz_flowkeys into corpus/fuzz_flowkeys/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_flowkeys_seeds.py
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

#!/usr/bin/python3
"""Writes the seed inputs of fuzz_chartwall into corpus/fuzz_chartwall/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_chartwall_seeds.py
Each seed is a mode byte, then texts separated by 0x1F: index quote bodies
(one a line), the minute K-bar text, the interval's K-bar text, the candle
text, the funds text, a futures K-bar array and the stock's quote body.
"""
import json

from seedfiles import write_seeds


def kbars(rows):
    return json.dumps({"kbars": [{"date": d, "hhmm": t, "open": o, "high": o + 2, "low": o - 2,
                                  "close": o + 1, "volume": 10 + i} for i, (d, t, o) in enumerate(rows)]})


def index_lines(rows):
    lines = [json.dumps({"high": "17100", "low": "16900", "previousClose": "17000"})]
    for hh, mm, ss, price in rows:
        lines.append(json.dumps({"data": "%.2f,100,0,2500000000,20261211%02d%02d%02d,17000" % (price, hh, mm, ss)}))
    return "\n".join(lines)


def seed(mode, texts):
    return bytes([mode]) + b"\x1f".join(t.encode() for t in texts)


MINUTES = kbars([("20261211", "09%02d" % m, 100 + m % 5) for m in range(0, 40)])
DAYS = kbars([("202612%02d" % d, "0000", 100 + d) for d in range(1, 12)])
FUNDS = json.dumps([{"date": "20261211", "hhmm": "09%02d" % m, "漲跌幅": str(m - 20)} for m in range(40)])
FUTURES = json.dumps([{"date": "20261211", "hhmm": "09%02d" % m, "open": 17000, "high": 17010, "low": 16990,
                       "close": 17000 + m, "volume": 3} for m in range(30)])
QUOTE = json.dumps({"exchange": "TWSE", "tradingSession": 2, "bullBearRefPx": "110,90,100",
                    "match": "101,5,5,101,20261211095959,100.5,101,1", "dayHighLow": "103,99"})
INDEX = index_lines([(9, 0, 0, 17010), (9, 0, 30, 17020), (13, 30, 5, 17050), (13, 35, 0, 17060), (14, 0, 0, 1)])

SEEDS = {
    "one-minute": seed(0x00, [INDEX, MINUTES, MINUTES, "", FUNDS, FUTURES, QUOTE]),
    "five-minute-zoom-in": seed(0x01 | 0x18, [INDEX, MINUTES, MINUTES, "", "", FUTURES, QUOTE]),
    "daily": seed(0x05, [INDEX, MINUTES, "", DAYS, "", FUTURES, QUOTE]),
    "weekly-zoom-out": seed(0x06 | 0x40 | 0x28, [INDEX, "", "", DAYS, "", "", QUOTE]),
    "monthly-daily-only": seed(0x07 | 0x80, ["", "", "", DAYS, "", "", QUOTE]),
    "broken": seed(0x00, ["{\"data\":\"1,2\"}\n{", "{\"kbars\":[{\"date\":\"2026\"}]}", "[", "x", "[{", "[1,2]",
                          "{"]),
    "empty": bytes([0x03]),
}


def main():
    write_seeds("fuzz_chartwall", SEEDS)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes the seed inputs of fuzz_brisvane into corpus/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_brisvane_seeds.py
fuzz_brisvane reads: byte 0 the reader (0 match text, 1 quote and match list,
2 K-bar text, 3 a stock client message), byte 1 the destination or shift, then
the text.
"""
import json

from seedfiles import write_seeds


def match(serial, second=0, day="20240115", price=100.5):
    return "%.2f,%d,%d,%.2f,%s09%02d%02d,%.2f,%.2f,%d" % (price, serial % 7 + 1, serial * 3, price, day,
                                                          serial % 60, second, price - 0.5, price + 0.5, serial)


def seed(reader, choice, text):
    return bytes([reader, choice]) + text.encode("utf-8")


QUOTE = json.dumps({"bullBearRefPx": "110,90,100", "dayHighLow": "105,95", "tradingSession": 0,
                    "exchange": "TWSE", "match": match(1)})
LIST = json.dumps({"exchange": "TWSE", "symbol": "2330",
                   "match": [match(i, i % 3) for i in (5, 3, 9, 0, 0, 1, -2)] + [match(4, day="20240114")]})
KBARS = json.dumps({"kbars": [{"date": "20240115", "hhmm": "0905", "open": 1, "high": "2", "low": 0.5,
                               "close": 1.5, "volume": 3, "price": 1.5, "avgPrice": 1.2},
                              {"date": "20240115", "hhmm": "1330", "close": 2}]})

SEEDS = {
    "match": seed(0, 0, match(12)),
    "match-short-time": seed(0, 0, "1,2,3,4,2024011509,5,6,7"),
    "match-seven": seed(0, 0, "1,2,3,4,20240115090000,5,6"),
    "quote": seed(1, 0, QUOTE),
    "list": seed(1, 0, LIST),
    "list-open": seed(1, 0, LIST[:-1]),
    "kbars": seed(2, 0, KBARS),
    "kbars-array-shift": seed(2, 1, json.dumps(json.loads(KBARS)["kbars"])),
    "live": seed(3, 0, json.dumps({"content": QUOTE})),
    "handover-list": seed(3, 1, LIST[:-1]),
    "handover-sellbuy": seed(3, 4, json.dumps({"symbol": "2330", "sell": "5", "buy": "7", "total": "12"})),
    "handover-kb": seed(3, 6, KBARS),
}

if __name__ == "__main__":
    write_seeds("fuzz_brisvane", SEEDS)

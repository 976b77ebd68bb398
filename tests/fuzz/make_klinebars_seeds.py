#!/usr/bin/python3
"""Writes the seed inputs of fuzz_klinebars into corpus/fuzz_klinebars/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_klinebars_seeds.py
Each seed is a byte (low nibble the period 0 to 8, high nibble the instrument:
0 a stock, 1 the night futures session, 2 the main index), then a minute K-bar
history (periods 0 to 5) or a data-centre reply body (day, week, month).
"""
import json

from seedfiles import write_seeds


def kbar(date, hhmm, close, volume, price=0):
    return {"date": date, "hhmm": hhmm, "open": close, "high": close + 1, "low": close - 1,
            "close": close, "volume": volume, "price": price}


def minutes(selector, bars):
    return bytes([selector]) + json.dumps(bars).encode()


def reply(selector, rows):
    return bytes([selector]) + json.dumps({"Data": rows}).encode()


DAY = [["20261209", 10, 11, 9, 10.5] + [1000] * 48, ["20261210", 10.5, 12, 10, 11] + [1200] * 48]
# A daily candle row that is also a bond row of the stock (24 values; dates in
# values 12, 15 to 18 and 21).
BOND_DAY = ["20261209", "2330", "n", "bond", 10, 11, 9, 10.5]
# Punish rows (a flagged measure, periods with and without a colour, hostile
# text) and announcements (types 2 and 1, pictures) among daily candles.
DISPOSAL = DAY + [
    ["20261209", "2330", "n", "注意", "2026-12-09", "2026-12-09", "r", "m", 0, "<b>x</b>"],
    ["20261201", "2330", "n", "Disposal", "2026-12-01T00:00:00", "2026-12-31", "r", "m", 5, "<script>"],
    ["20261201", "2330", "n", "Disposal", "2026/12/10", "", "r", "m", 7, ""],
    {"id": "D1", "stock_code": "2330", "start_time": "2026/12/10 09:00:00", "type": 2, "content": "<p>c</p>",
     "image1": "https://h/a.png", "image2": "", "image9": "https://h/b"},
    {"id": "D2", "stock_code": "2330", "start_time": "bad", "type": 1, "image1": "https://h/c.txt"},
]
SEEDS = {
    "disposal": reply(0x06, DISPOSAL),
    "one-minute": minutes(0x00, [kbar("20261210", "0901", 10, 5, 150000000), kbar("20261210", "0902", 11, 7)]),
    "days-apart": minutes(0x02, [kbar("20261209", "1330", 10, 5), kbar("20261210", "0905", 11, 7)]),
    "night": minutes(0x10, [kbar("20261210", "2355", 10, 5), kbar("20261211", "0005", 11, 7)]),
    "short-fields": minutes(0x01, [kbar("2026121", "0901", 10, 5), kbar("20261210", "9", 11, 7)]),
    "wrapped": bytes([0x05]) + b'{"kbars":[{"date":"20261210","hhmm":"1000","close":1}]}',
    "not-json": bytes([0x03]) + b"[{\"date\":",
    "daily": reply(0x06, DAY),
    "index-daily": reply(0x26, DAY),
    "weekly": reply(0x07, DAY),
    "monthly": reply(0x08, [["20261101"] + [1] * 40, ["20261201"] + [2] * 40]),
    "short-rows": reply(0x06, [["2026"], [], ["20261210", "x", None]]),
    "calendar": reply(0x06, [["2330", "\u9664\u606f", "20261210", "t", "2026-12-31", ""]]),
    "bonds": reply(0x06, [BOND_DAY + [""] * 4 + ["2026/12/09", "", "", "2026/12/10", "2026-12-11", "x", "", "",
                                                   "", "2031/01/01", "", ""],
                          ["20261210", "2330", "n", "<b>name</b>"] + [""] * 8 + ["soon", "", "", "2026/12/10", "",
                                                                             "", "", "", "", "", "", ""]]),
}


def main():
    write_seeds("fuzz_klinebars", SEEDS)


if __name__ == "__main__":
    main()

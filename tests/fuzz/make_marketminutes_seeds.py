#!/usr/bin/python3
"""Writes the seed inputs of fuzz_marketminutes into corpus/fuzz_marketminutes/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_marketminutes_seeds.py
Each seed is a kind byte (0 to 3), then five texts separated by 0x1F: index data
texts (one per line: price,volume,n,total,YYYYMMDDhhmmss,previous close), a
futures K-bar array, a futures quote body, and the 3- and 5-minute histories.
"""
import json

from seedfiles import write_seeds

SEP = b"\x1f"


def seed(kind, rows="", bars="", quote="", three="", five=""):
    return bytes([kind]) + SEP.join(t.encode() for t in (rows, bars, quote, three, five))


def history(minutes):
    return json.dumps([{"date": "20261211", "hhmm": "%02d%02d" % (9 + m // 60, m % 60), "open": 1, "high": 2,
                        "low": 1, "close": 17000 + m, "volume": 1} for m in minutes])


INDEX_DAY = "\n".join(["17010,10,1,100,20261211090005,17000", "17020,10,1,150,20261211090040,17000",
                       "17050,10,1,500,20261211133000,17000", "17070,10,1,600,20261211133100,17000",
                       "17080,10,1,700,20261211140000,17000"])
NIGHT_BARS = json.dumps([{"date": "20261211", "hhmm": "1500", "open": 1, "high": 3, "low": 1, "close": 2,
                          "volume": 5},
                         {"date": "20261212", "hhmm": "0300", "open": 4, "high": 5, "low": 3, "close": 4,
                          "volume": 7},
                         {"date": "2026121", "hhmm": "01", "close": 4, "volume": 7}])
QUOTE = json.dumps({"bullBearRefPx": "18700,15300,17000", "dayHighLow": "17050,16990", "tradingSession": 0,
                    "match": "17010,1,12,17000,20261212030000,17009,17011,1"})
SEEDS = {
    "index-day": seed(0, INDEX_DAY, three=history([0, 3, 6, 9]), five=history([0, 5, 10])),
    "second-index": seed(1, "17010,10,1,100,20261211091500,17000\n17011,10,1,120,20261211091501,17000"),
    "short-rows": seed(0, "1,2,3\n,,,,,\nx,y,z,w,2026121109ab00,1"),
    "no-reference": seed(0, "0,1,1,10,20261211090030,0"),
    "day-futures": seed(2, bars=json.dumps([{"date": "20261211", "hhmm": "0845", "close": 17000, "volume": 3}]),
                        quote=QUOTE),
    "night-futures": seed(3, bars=NIGHT_BARS, quote=QUOTE, three="[{\"date\":", five="not json"),
    "zero-reference": seed(2, bars="[]", quote=json.dumps({"bullBearRefPx": "0,0,0", "match": "17010,1,1"})),
    # Rows of the day as the market tab's mini charts read them (stamp first),
    # with a closing-auction row, a late row and a stamp of a month that is none.
    "chart-rows": seed(0, "\n".join(["20261211090000,17000,10,1,100,1", "20261211125930,17010,10,1,150,2",
                                     "20261211133100,17020,10,1,170,3", "20261211140000,1,1,1,1,4",
                                     "20261311090000,1,1,1,1,5"]),
                       bars=json.dumps([{"date": "20261211", "hhmm": "0900", "close": 17005, "volume": 3},
                                        {"date": "20261299", "hhmm": "0901", "close": 1, "volume": 1}]),
                       quote=QUOTE),
}

if __name__ == "__main__":
    write_seeds("fuzz_marketminutes", SEEDS)

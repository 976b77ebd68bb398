#!/usr/bin/python3
"""Writes the seed inputs of fuzz_quotereplies into corpus/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_quotereplies_seeds.py

Each seed is one selector byte (the symbol and period the candle readers are
chosen by) and a reply body: candle rows of each layout's width and one column
short, warrant rows, quote snapshots, disposal notices, minute groups, fund flow,
warrant issues, and broken texts.
"""
import json

from seedfiles import write_seeds


def row(width):
    return [str(100 + c) for c in range(width)]


def seed(selector, data):
    text = data if isinstance(data, str) else json.dumps(data, ensure_ascii=False)
    return bytes([selector]) + text.encode("utf-8")


SEEDS = {}
for width, selector in ((53, 0), (38, 4), (39, 8), (13, 1), (14, 5), (11, 2), (10, 0)):
    SEEDS["candles%02d" % width] = seed(selector, {"Data": [row(width), row(width - 1), row(width)]})
SEEDS["match"] = seed(0, {"data": [
    {"symbol": "2330", "match": "101.5,3,900,101,20261211100000,101,102", "bullBearRefPx": "110,90,100",
     "dayHighLow": "102,,99", "exchange": "TWSE", "tradingSession": 1, "seq": 2},
    {"symbol": "2317", "match": "1,2,3", "bullBearRefPx": "1e40,-1e40"}]})
SEEDS["sellbuy"] = seed(0, [{"symbol": "2330", "sell": "12", "buy": "x"}])
SEEDS["disposal"] = seed(0, {"data": [{"id": "1", "start_time": "2026/13/45 99:99:99", "image1": "a",
                                       "image3": "c", "image9": ""}]})
SEEDS["groups"] = seed(0, {"g1": [{"date": "20261211", "hhmm": "1359", "buy": 5, "sell": 9},
                                  {"date": "20261211", "hhmm": "-2147483648"}],
                           "g5": [{"date": "20261211", "hhmm": "2147483647", "buy": "2147483647"}]})
SEEDS["flow"] = seed(0, {"data": [{"date": "20261211", "hhmm": "930", "r": "1.5", "a": "-2e8"}]})
SEEDS["warrants"] = seed(0, {"data": [{"coid": "712345", "tsenm_c": "W", "iss_size": "99999999999",
                                       "gearing": "nan"}, {"in": "1", "out": "2", "symbol": "7"}]})
SEEDS["bare_array"] = seed(3, [["20261211", "n", "", "1", "2", "3", "4", "", "", "5"]])
SEEDS["not_json"] = seed(0, "<html>busy</html>")
SEEDS["truncated"] = seed(1, '{"Data":[["1","2",')
SEEDS["empty"] = seed(2, "")

write_seeds("fuzz_quotereplies", SEEDS)

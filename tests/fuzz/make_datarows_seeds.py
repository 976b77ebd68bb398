#!/usr/bin/python3
"""Writes the seed inputs of fuzz_datarows into corpus/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_datarows_seeds.py

Each seed is a data-centre reply body: rows of each record's width, one column
short, empty and "null" columns, nested values, named objects, the 24-entry
rise/fall table and broken texts.
"""
import json

from seedfiles import write_seeds


def row(width, empty=(), null=()):
    cells = [str(100 + c) for c in range(width)]
    for c in empty:
        cells[c] = ""
    for c in null:
        cells[c] = "null"
    return cells


def body(data):
    return json.dumps(data, ensure_ascii=False)


WIDTHS = [2, 6, 7, 8, 9, 10, 11, 12, 17, 22, 29, 32, 33, 41, 48, 51]

SEEDS = {}
for width in WIDTHS:
    SEEDS["width%02d" % width] = body({"Data": [row(width), row(width - 1)]})
SEEDS["empty_columns"] = body({"Data": [row(33, empty=(1, 4, 7)), row(51, empty=(3, 6)), row(48, empty=(9,))]})
SEEDS["null_texts"] = body({"Data": [row(33, null=(6, 7, 14))]})
SEEDS["nested"] = body({"Data": [[["x"], {"a": 1}, "", "3"] + row(20)]})
SEEDS["top_lists"] = body({"Data": [["2330", "n", "20261211", "15", "B", "1", "q"],
                                    ["2317", "n", "20261211", "-9", "S", "60", "t"], ["1101", "n"]]})
SEEDS["updown"] = body(["+8", "-0", "+10", "5", "-8", "-6", "-4", "-2", "-1", "+1", "+2", "+4"] +
                       [[{"symbol": "2330"}], [[900, 1], [901, 2]]] + [[] for _ in range(10)])
SEEDS["named"] = body({"data": [{"symbol": "CDF", "stock": "2330", "volume": "12"},
                                {"name": "Chips", "days": "3", "summary": [{"name": "x"}]}],
                       "buyTop15": [{"rownum": "1", "broker_id": "9A00", "avg_price": "1e40"}]})
SEEDS["supervisor"] = body({"Data": [["2024", "t", "n", "1", "2", "3", "4", "--", "5"],
                                     ["202403xx", "t", "n", "1", "2", "3", "4", "6", "5"]]})
SEEDS["not_json"] = "<html>busy</html>"
SEEDS["truncated"] = '{"Data":[["1","2",'
SEEDS["empty"] = ""

write_seeds("fuzz_datarows", SEEDS)

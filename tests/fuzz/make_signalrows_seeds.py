#!/usr/bin/python3
"""Writes the seed inputs of fuzz_signalrows into corpus/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_signalrows_seeds.py
Byte 0: bits 0-1 the data set (0 battery, 1 warnings, 2 pool history, 3 winds),
bits 2-3 the warning kind or the pool side; then the reply body.
"""
import json

from seedfiles import write_seeds


def seed(kind, value, body):
    return bytes([kind | (value << 2)]) + body.encode("utf-8")


def js(value):
    return json.dumps(value, separators=(",", ":"))


write_seeds("fuzz_signalrows", {
    "battery": seed(0, 0, js([{"stockNo": "1101", "battery": "12", "codeTable": "-5", "HL2Val": "0.7",
                               "MA5Val": "2.9", "beforeVolume": "1000", "deathCrossKeyVal": "1.5"},
                              {"stockNo": "1102", "battery": "-1", "codeTable": "5", "beforeVolume": "0"}])),
    "battery-texts": seed(0, 0, js([{"stockNo": "1103", "battery": "x", "codeTable": "1e40", "HL2Val": "nan",
                                     "beforeVolume": "-inf"}])),
    "warnings": seed(1, 2, js({"result": "0", "stocks": js([{"stockNo": "1101", "data": ["a", "b", "c"]},
                                                            {"stockNo": "1101", "data": ["d"]}])})),
    "warnings-missing": seed(1, 0, js({"result": "0", "stocks": "[{\"data\":[1,2]}]"})),
    "pool-short": seed(2, 1, js({"result": "0", "stocks": [{"stockNo": "1102", "price": "12.5"}]})),
    "winds": seed(3, 0, js([{"stockNo": "1101", "wind": "20"}, {"stockNo": "1102", "wind": "-20.5"},
                           {"stockNo": "1103"}])),
    "not-json": seed(0, 0, "<html>"),
})

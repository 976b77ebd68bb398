#!/usr/bin/python3
"""Writes the seed inputs of fuzz_presetrefresh into corpus/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_refresh_seeds.py

Byte 0 picks the refresh step (value % 13 + 1), the rest is the reply body as
the data centre sends it: one small reply per step, then broken ones (short
rows, wrong member names, not JSON, nulls inside rows).
"""
import json

from seedfiles import write_seeds


def seed(step, body):
    text = body if isinstance(body, str) else json.dumps(body, ensure_ascii=False)
    return bytes([step - 1]) + text.encode("utf-8")


BOND = ["11011", "1101", "One", "One CB", "", "5", "6", "", "8", "", "10", "11", "12", "13", "14",
        "2026/03/01", "16", "17", "18", "19", "20", "2031/03/01", "", "23"]

SEEDS = {
    "step01_list": seed(1, {"Data": [["1101", "One", "01", "Cement", "C01", "Old", "100", "1000", "", "", "G"],
                                     ["9999", "New", "02", "Food", "C02", "New", "5", "50", "", ""]]}),
    "step02_permissions": seed(2, {"Data": [["1101", "One", "2026/12/11 08:00:00", "1", "0", "Y", "N", "Y"],
                                            ["2330", "Two", "2026/12/11 08:00:00", "9", "0", "N", "N", "N"],
                                            ["7777", "Seven", "2026/12/11 08:00:00", "2", "1", "Y", "Y", "N"]]}),
    "step03_futures": seed(3, {"Data": [["CAA", "1101", "One", "One future"], ["QZZ", "2330"]]}),
    "step04_disposal": seed(4, {"Data": [["1101", "One", "a", "b", "c", "20"], ["2330"]]}),
    "step05_split": seed(5, {"Data": [["1101", "One", "a", "b", "1"], ["6488", "x", "a", "b", "0"]]}),
    "step06_delivery": seed(6, {"Data": [["2330", "Two"]]}),
    "step07_stopped": seed(7, {"Data": [["6488", "Three"]]}),
    "step08_attention": seed(8, {"Data": [["1101", "One"]]}),
    "step09_no_day_trading": seed(9, {"Data": [["1101", "One"]]}),
    "step10_valuation": seed(10, {"Data": [["1101", "One", "d", "12.5", "3.1", "x", "2.2"], ["2330", "Two", "d"]]}),
    "step11_brokers": seed(11, {"data": ["1000-First", "1001-Second", "10", "", "1002\u3000Wide"]}),
    "step12_groups": seed(12, {"data": [{"name": "Foreign brokers", "brokers": ["1000", "1001x"]},
                                        {"name": "none", "brokers": "1000"}]}),
    "step13_bonds": seed(13, {"Data": [BOND, BOND[:22], BOND[:5]]}),
    "array_top": seed(11, '["1000-First","1003-Third"]'),
    "not_json": seed(1, "<html>error</html>"),
    "empty": seed(4, ""),
    "wrong_member": seed(1, {"data": [["1101", "One"]]}),
    "nested_rows": seed(2, {"Data": [[["1101"], {"x": 1}, "", "3", "", "", "", ""]]}),
    "nulls": seed(1, '{"Data":[["1101",null,"01",null,"C01","Old","100","1000","","","G"]]}'),
}

write_seeds("fuzz_presetrefresh", SEEDS)

"""The stock lists' scenario: School data sets that put the rows of a signal list at
the thresholds the list shows (watch and battery digits at their clamps, HL2 and 5MA
either side of 0, winds at the colour bands, pool histories on either side, warning
and turn counts that give each letter rule), and chip rows whose flows lie on the
edges of the chip cells' colour bands, for the codes a test names.

    POST /_standin/lists/scenario   {"codes": [c0, c1, c2]} installs the scenario
    POST /_standin/lists/reset      back to the ordinary synthetic data sets
    GET  /_standin/lists/scenario   {"codes": [...], "rows": [...]} what is installed

While installed, the School feed host (school.py's GET /schoolWebSocket/<name>.do)
answers getBattery, getWind, poolHistoryV5, shortPoolHistoryV5 and the four warning
lists from the scenario, and the data centre (fundamentals.py) answers the chip data
sets BU1-10030b and BU1-10029b of those codes with CHIPS. Row i of ROWS and CHIPS
belongs to codes[i]; codes beyond the table get no records, so a list also shows a
row without any School data.
"""

import json
import threading

from httpwire import Reply

CONTROL_PREFIX = "/_standin/lists/"
FEED_HTTP_PREFIX = "/schoolWebSocket/"

# One row per code: the all-in-one record's values, the wind, the pool histories the
# code is in, and the number of entries of its item in each warning list (getWarningV5, getWarningEmptyV5,
# getTurnV5, getTurnEmptyV5).
ROWS = [
    {"codeTable": -5, "battery": 12, "HL2Val": 0.7, "MA5Val": 2.9, "beforeVolume": 1000,
     "deathCrossKeyVal": 1.5, "wind": 20, "pools": ["poolHistoryV5"], "warnings": [3, 0, 1, 1]},
    {"codeTable": 5, "battery": -1, "HL2Val": -2.5, "MA5Val": -3.5, "beforeVolume": 0,
     "deathCrossKeyVal": -0.5, "wind": -20, "pools": ["shortPoolHistoryV5"], "warnings": [2, 3, 0, 0]},
    {"codeTable": 0, "battery": 4, "HL2Val": 0, "MA5Val": 0, "beforeVolume": 500,
     "deathCrossKeyVal": 0, "wind": 0, "pools": [], "warnings": [0, 0, 4, 3]},
]
WARNING_LISTS = ["getWarningV5", "getWarningEmptyV5", "getTurnV5", "getTurnEmptyV5"]
API_DATA = "/kez2-api/api/data/"
# Chip rows: columns 3 to 10 of BU1-10030b (the list's cells take 3, 4, 5, 6 and 8, then
# 9 and 10 negated) and column 10 of BU1-10029b, against the previous day's volumes of
# ROWS (1000, 0 and 500): +20 %, +10 %, +5 %, +4.9 %, -5 %, -10 %, -20.1 % and a
# holding of 80 % for the first code.
CHIPS = [
    {"flows": [200, 100, 50, 49, 0, -50, 100, 201], "holding": 800},
    {"flows": [10, 10, 10, 10, 0, 10, 10, 10], "holding": 10},
    {"flows": [0, 0, 0, 0, 0, 0, 0, 0], "holding": 99},
]


def _json(data, status=200):
    return Reply(status, json.dumps(data, ensure_ascii=False).encode("utf-8"),
                 [("Content-Type", "application/json"), ("Cache-Control", "no-store")])


class ListScenario:
    def __init__(self):
        self.lock = threading.Lock()
        self.codes = []

    def rows(self):
        with self.lock:
            return list(zip(self.codes, ROWS))

    def answer(self, name):
        """The scenario's body of a School data set, or None to serve the ordinary one."""
        rows = self.rows()
        if not rows:
            return None
        if name == "getBattery":
            return [{"stockNo": code, "battery": str(row["battery"]), "codeTable": str(row["codeTable"]),
                     "HL2Val": str(row["HL2Val"]), "MA5Val": str(row["MA5Val"]),
                     "beforeVolume": str(row["beforeVolume"]), "deathCrossKeyVal": str(row["deathCrossKeyVal"])}
                    for code, row in rows]
        if name == "getWind":
            return [{"stockNo": code, "wind": str(row["wind"])} for code, row in rows]
        if name in ("poolHistoryV5", "shortPoolHistoryV5"):
            stocks = [{"stockNo": code, "stockName": "Stock " + code, "time": "2026/12/11 09:30:00",
                       "price": "100.00", "pxSpread": "1.00", "pxSpreadRate": "1.00", "spreadType": "1"}
                      for code, row in rows if name in row["pools"]]
            return {"result": "0", "stocks": stocks}
        if name in WARNING_LISTS:
            kind = WARNING_LISTS.index(name)
            # One item per code, holding that many entries.
            entries = [{"stockNo": code, "data": ["%s %d" % (name, n) for n in range(row["warnings"][kind])]}
                       for code, row in rows if row["warnings"][kind]]
            return {"result": "0", "stocks": json.dumps(entries)}
        return None

    def chip_rows(self, name, symbol):
        """The scenario's rows of a chip data set for symbol, or None."""
        for code, chips in zip([c for c, _ in self.rows()], CHIPS):
            if code != symbol:
                continue
            if name == "BU1-10030b":
                return [[symbol, "20261211", "2026/12/11"] + [str(v) for v in chips["flows"]] + ["0"]]
            if name == "BU1-10029b":
                return [[symbol, "20261211", "2026/12/11", "0", "0", "0", "0", "0", "0", "0", str(chips["holding"])]]
        return None

    def control(self, request, connection):
        what = request.path[len(CONTROL_PREFIX):]
        if what == "scenario" and request.method == "GET":
            rows = self.rows()
            return _json({"codes": [code for code, _ in rows], "rows": [row for _, row in rows]})
        if request.method != "POST":
            return _json({"error": "POST expected"}, 405)
        if what == "reset":
            with self.lock:
                self.codes = []
            return _json({"ok": True})
        if what != "scenario":
            return _json({"error": "no such control"}, 404)
        try:
            body = json.loads(request.body.decode("utf-8") or "{}")
            codes = body["codes"]
        except (UnicodeDecodeError, ValueError, KeyError, TypeError):
            return _json({"error": "a JSON body with codes is expected"}, 400)
        if not isinstance(codes, list) or not all(isinstance(c, str) and c for c in codes):
            return _json({"error": "codes must be a list of stock codes"}, 400)
        with self.lock:
            self.codes = list(codes)
        return _json({"ok": True, "rows": min(len(codes), len(ROWS))})


def register(table, state):
    scenario = ListScenario()
    state.lists = scenario
    table.add(CONTROL_PREFIX, scenario.control)
    # The School feed host answers through its _answer; the scenario goes first.
    host = getattr(table.find(FEED_HTTP_PREFIX), "__self__", None)
    if host is not None:
        ordinary_answer = host._answer

        def answer(name, query):
            body = scenario.answer(name)
            return ordinary_answer(name, query) if body is None else body

        host._answer = answer
    # The data centre's company data sets are made by its rows(); chip sets go first.
    data = getattr(table.find(API_DATA + "BU1-10030b/"), "__self__", None)
    if data is not None:
        ordinary_rows = data.rows

        def rows(name, symbol, count, seed_extra=""):
            chips = scenario.chip_rows(name, symbol)
            return ordinary_rows(name, symbol, count, seed_extra) if chips is None else chips

        data.rows = rows

"""The stock lists' scenario: School data sets that put the rows of a signal list at
the thresholds the list shows (watch and battery digits at their clamps, HL2 and 5MA
either side of 0, winds at the colour bands, pool histories on either side, warning
and turn counts that give each letter rule), for the codes a test names.

    POST /_standin/lists/scenario   {"codes": [c0, c1, c2]} installs the scenario
    POST /_standin/lists/reset      back to the ordinary synthetic data sets
    GET  /_standin/lists/scenario   {"codes": [...], "rows": [...]} what is installed

While installed, the School feed host (school.py's GET /schoolWebSocket/<name>.do)
answers getBattery, getWind, poolHistoryV5, shortPoolHistoryV5 and the four warning
lists from the scenario. Row i of ROWS belongs to codes[i]; codes beyond the table
get no records, so a list also shows a row without any School data.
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
    if host is None:
        return
    ordinary = host._answer

    def answer(name, query):
        body = scenario.answer(name)
        return ordinary(name, query) if body is None else body

    host._answer = answer

"""Seeded companies for the financial-report page, answered in place of the generic
company rows (fundamentals.py) for their codes only:

    9902   a stock: 30 quarters with empty cells, EPS sign changes and a zero share
           capital, 10 dividend years with a "null" day count and a future event,
           24 months of revenue, 10 years of capital expenditure
    00951  an ETF: 120 distributions over 12 years
    030865 a code starting with 0: the stock's rows under its own code

    GET  /kez2-api/api/data/<set>/<code>/<count>

The rows are fixed (no randomness), so tests can assert on them. Faults (401, 500)
are scripted on these paths like on any other (scripts.py).
"""

import json

from httpwire import Reply
import fundamentals

API = "/kez2-api/api/data/"
STOCK = "9902"
ETF = "00951"
ZERO = "030865"
QUARTERS = 30


def _json(data, status=200):
    return Reply(status, json.dumps(data, ensure_ascii=False).encode("utf-8"),
                 [("Content-Type", "application/json"), ("Cache-Control", "no-store")])


def quarter_key(index):
    """The quarter `index` steps back from the fourth quarter of 2026: 202604, 202603..."""
    return "%04d%02d" % (2026 - index // 4, 4 - index % 4)


def performance_rows():
    rows = []
    for i in range(QUARTERS):
        row = [quarter_key(i)] + ["%d" % (1000000 + 1000 * i + c) for c in range(1, 48)]
        # EPS (c10) changes sign now and then; c9, c11 small figures.
        row[10] = "%.2f" % ((-1 if i % 7 in (1, 2) else 1) * (1.5 + 0.1 * (i % 5)))
        row[9] = "%.2f" % (20 + i % 3)
        row[11] = "%.2f" % (5 - i % 11)
        if i == 3:
            row[33] = "0"  # a zero share capital
        if i % 9 == 4:
            for column in (8, 22, 38):  # empty cells
                row[column] = ""
        rows.append(row)
    return rows


def dividend_rows():
    rows = []
    for i in range(10):
        year = 2026 - i
        row = ["%04d" % year]
        for slot in range(1, 5):
            d1 = "%04d%02d15" % (year, 3 * slot)
            if i == 0 and slot == 4:
                d1 = "%04d1231" % (year + 1)  # an event still to come
            days = "null" if (i == 1 and slot == 2) else str(10 * slot + i)
            row += ["slot %d" % slot, d1, "%04d%02d28" % (year, 3 * slot), "%.2f" % (0.5 * slot),
                    "0.00", "%.2f" % (50 + i), days, "%.2f" % (1.0 + 0.1 * slot)]
        rows.append(row)
    return rows


def revenue_rows():
    return [["%04d%02d" % (2026 - i // 12, 12 - i % 12), "%d" % (2500000 + 1000 * i), "%d" % (2400000 + 900 * i),
             "%.2f" % (3 - i % 7), "%.2f" % (i % 5 - 2), "%.2f" % (i % 9 - 4)] for i in range(24)]


def capex_rows():
    return [["%04d" % (2026 - i), "%d" % (-(500000 + 10000 * i) if i != 5 else 0)] for i in range(10)]


def etf_rows():
    rows = []
    for i in range(120):
        year = 2026 - i // 10
        k = i % 10
        rows.append(["%04d" % year, "%04d%02d%02d" % (year, k + 1, 10 + k), "", "%04d%02d%02d" % (year, k + 1, 25),
                     "%.2f" % (0.3 + 0.01 * k), "%.2f" % (1.0 + 0.1 * k), "%.2f" % (30 + k), str(k * 30)])
    return rows


SETS = {
    "BU25-15026a": performance_rows,
    "BU1-10011a": dividend_rows,
    "BU25-15027a": revenue_rows,
    "BU25-15031a": capex_rows,
}


class ReportDemoService:
    def __init__(self, state):
        self.guard = fundamentals.FundamentalsService(state)

    def rows(self, request, connection):
        refused = self.guard._guard(request)
        if refused:
            return refused
        parts = request.path[len(API):].split("/")
        name = parts[0]
        count = int(parts[2]) if len(parts) > 2 and parts[2].isdigit() else 999
        if name == "BU1-10028a":
            data = etf_rows()
        elif name in SETS:
            data = SETS[name]()
        else:
            return _json({"error": "no such data set"}, 404)
        return _json({"Data": data[:count]})


def register(table, state):
    service = ReportDemoService(state)
    for code in (STOCK, ZERO):
        for name in SETS:
            table.add(API + name + "/" + code + "/", service.rows)
    table.add(API + "BU1-10028a/" + ETF + "/", service.rows)

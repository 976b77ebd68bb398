"""A seeded company for the valuation band page, answered in place of the generic
quarterly performance rows (fundamentals.py) for its code only:

    9909   16 quarters newest first (202604 .. 202301) with one quarter missing
           (202502, so the client fills the gap) and one loss-making quarter
           (202402); earnings per share in column 10, book value per share in
           column 12, the other columns of the 48 small figures

    GET  /kez2-api/api/data/BU25-15026a/9909/<count>

Its daily candles are the generic ones (candles.py), one a calendar day back from
2026-12-11, so 999 of them reach back into the first quarter of 2024. The rows are
fixed (no randomness), so tests can assert on them. Faults are scripted on this
path like on any other (scripts.py).
"""

import json

from httpwire import Reply
import fundamentals

API = "/kez2-api/api/data/"
NAME = "BU25-15026a"
STOCK = "9909"
COLUMNS = 48
EPS_COLUMN = 10
BOOK_COLUMN = 12
MISSING = "202502"
LOSS = "202402"


def _json(data, status=200):
    return Reply(status, json.dumps(data, ensure_ascii=False).encode("utf-8"),
                 [("Content-Type", "application/json"), ("Cache-Control", "no-store")])


def quarter_keys():
    """202604 back to 202301, newest first, without the missing quarter."""
    keys = ["%04d%02d" % (2026 - i // 4, 4 - i % 4) for i in range(16)]
    return [k for k in keys if k != MISSING]


def performance_rows():
    rows = []
    for i, key in enumerate(quarter_keys()):
        row = [key] + ["%.2f" % (0.5 + 0.01 * c) for c in range(1, COLUMNS)]
        # Earnings grow slowly towards the newest quarter; one quarter lost money.
        row[EPS_COLUMN] = "%.2f" % (-3.2 if key == LOSS else 2.0 + 0.1 * (15 - i))
        row[BOOK_COLUMN] = "%.2f" % (40.0 + 0.8 * (15 - i))
        rows.append(row)
    return rows


class ValuationDemoService:
    def __init__(self, state):
        self.guard = fundamentals.FundamentalsService(state)

    def rows(self, request, connection):
        refused = self.guard._guard(request)
        if refused:
            return refused
        parts = request.path[len(API):].split("/")
        count = int(parts[2]) if len(parts) > 2 and parts[2].isdigit() else 999
        return _json({"Data": performance_rows()[:count]})


def register(table, state):
    table.add(API + NAME + "/" + STOCK + "/", ValuationDemoService(state).rows)

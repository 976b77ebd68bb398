"""The chips page's broker data sets, dated on the one market calendar of flowrows.py so
that a broker's daily rows fall on the daily candles' days.

    POST /kez2-api/api/broker/buysellTop15/<symbol>?days=<n>[&startDate=..][&endDate=..]
        {"buyTop15": [15 rows], "sellTop15": [15 rows]}: thirty brokers of broker.txt,
        each row the sum of that broker's daily rows over the newest n days (at least
        one), buyers with a positive net, sellers with a negative one, largest first
    POST /kez2-api/api/broker/dailyByBroker/<symbol>?brokerId=<id>
        [20 rows]: the broker's rows of the newest 20 days, newest first; a brokerId of
        "code name" (the broker frame's branch) is brokerflow.py's

A day's row is seeded by stock, broker and day, so the top-15 sums and the daily rows
agree. Tokens are checked as fundamentals.py does; scripted replies make faults.
"""

import random
import urllib.parse

import brokerflow
import flowrows
from fundamentals import API, FundamentalsService, _json

DAILY_DAYS = 20
SIDE_ROWS = 15


class ChipsService:
    def __init__(self, state):
        self.base = FundamentalsService(state)

    def day_row(self, symbol, broker, back, name=""):
        key = flowrows.day(back)
        rng = random.Random("chips/%s/%s/%s" % (symbol, broker, key))
        return FundamentalsService.trade_row(rng, back, broker, symbol, key, name)

    def daily(self, request, connection):
        refused = self.base._guard(request)
        if refused:
            return refused
        params = dict(request.query_params())
        broker = params.get("brokerId", "")
        if not broker:
            return _json({"error": "brokerId wanted"}, 400)
        symbol = urllib.parse.unquote(request.path[len(API + "api/broker/dailyByBroker/"):])
        if " " in broker.strip():
            return brokerflow.daily_reply(symbol, broker)
        return _json([self.day_row(symbol, broker, back) for back in range(DAILY_DAYS)])

    def period_row(self, symbol, broker, days, buyer):
        """The broker's rows of the newest `days` days added up, turned so that a buyer
        nets a purchase and a seller a sale."""
        code, name = broker.get("CodeNo", ""), broker.get("Name", "")
        rows = [self.day_row(symbol, code, back, name) for back in range(max(days, 1))]
        bought = sum(r["buy_volume"] for r in rows)
        sold = sum(r["sell_volume"] for r in rows)
        if (bought > sold) != buyer:
            bought, sold = sold, bought
        if bought == sold:
            bought += 1 if buyer else 0
            sold += 0 if buyer else 1
        first = rows[0]
        out = dict(first)
        out.update({"date": flowrows.day(0), "buy_volume": bought * 1000, "sell_volume": sold * 1000,
                    "total": (bought - sold) * 1000, "volume": (bought + sold) * 1000})
        return out

    def top15(self, request, connection):
        refused = self.base._guard(request)
        if refused:
            return refused
        params = dict(request.query_params())
        symbol = urllib.parse.unquote(request.path[len(API + "api/broker/buysellTop15/"):])
        try:
            days = int(params.get("days", "1"))
        except ValueError:
            return _json({"error": "days wanted"}, 400)
        brokers = self.base.brokers
        picks = random.Random("chips/%s/%d" % (symbol, days)).sample(brokers, min(2 * SIDE_ROWS, len(brokers)))
        buys = [self.period_row(symbol, b, days, True) for b in picks[:SIDE_ROWS]]
        sells = [self.period_row(symbol, b, days, False) for b in picks[SIDE_ROWS:]]
        buys.sort(key=lambda r: -r["total"])
        sells.sort(key=lambda r: r["total"])
        return _json({"buyTop15": buys, "sellTop15": sells})


def register(table, state):
    service = ChipsService(state)
    # Longer than fundamentals.py's "api/broker/" prefix, so these win.
    table.add(API + "api/broker/buysellTop15/", service.top15)
    table.add(API + "api/broker/dailyByBroker/", service.daily)

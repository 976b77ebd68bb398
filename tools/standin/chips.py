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
agree; both count shares (the pages show lots, shares / 1000), and for a stock of the
table a broker trades a few hundredths of that day's volume (flowrows.day_trading). Tokens are checked as fundamentals.py does; scripted replies make faults.
"""

import random
import urllib.parse

import brokerflow
import flowrows
from fundamentals import API, FundamentalsService, _json

DAILY_DAYS = 20
SIDE_ROWS = 15
# The most of a day's volume one broker buys (or sells) of a stock.
BROKER_SHARE = 0.04


def settle(row):
    """Fills a row's figures that follow from its buys and sells: the net, the volume,
    the amount (bought and sold together) and the average prices (the close's when a
    side traded nothing)."""
    buy, sell = row["buy_volume"], row["sell_volume"]
    row["total"], row["volume"] = buy - sell, buy + sell
    row["amount"] = round(row["buy_amount"] + row["sell_amount"], 2)
    for side, volume in (("buy", buy), ("sell", sell)):
        if volume:
            row[side + "_avg_price"] = round(row[side + "_amount"] / volume, 2)
    if buy + sell:
        row["avg_price"] = round(row["amount"] / (buy + sell), 2)
    return row


class ChipsService:
    def __init__(self, state):
        self.base = FundamentalsService(state)

    def day_row(self, symbol, broker, back, name=""):
        """One broker's trading in a stock on a day, volumes in shares: for a stock of
        the table a few hundredths of that day's volume each way, each side at a price of
        its own within the day's range (brokers buy and sell at different moments, so
        their average prices differ)."""
        key = flowrows.day(back)
        rng = random.Random("chips/%s/%s/%s" % (symbol, broker, key))
        row = FundamentalsService.trade_row(rng, back, broker, symbol, key, name)
        bar = flowrows.day_bar(symbol, key)
        if bar is not None:
            import livemarket
            _, high, low, _, lots = bar
            volume = max(1, int(lots))
            buy = int(volume * rng.uniform(0.0, BROKER_SHARE)) * 1000
            sell = int(volume * rng.uniform(0.0, BROKER_SHARE)) * 1000
            bought_at = min(high, max(low, livemarket.on_grid(rng.uniform(low, high))))
            sold_at = min(high, max(low, livemarket.on_grid(rng.uniform(low, high))))
            row.update({"buy_volume": buy, "sell_volume": sell,
                        "buy_amount": round(buy * bought_at, 2), "sell_amount": round(sell * sold_at, 2)})
        return settle(row)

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

    def period_net(self, symbol, broker, days):
        """The shares the broker's rows of the newest `days` days net (bought less sold)."""
        rows = [self.day_row(symbol, broker.get("CodeNo", ""), back) for back in range(max(days, 1))]
        return sum(r["buy_volume"] - r["sell_volume"] for r in rows)

    def period_row(self, symbol, broker, days, buyer):
        """The broker's rows of the newest `days` days added up. A broker whose days net
        nothing gets a lot more on the side it is listed on (`buyer`); the top 15 lists
        a broker that netted a purchase or a sale only on that side (top15)."""
        code, name = broker.get("CodeNo", ""), broker.get("Name", "")
        rows = [self.day_row(symbol, code, back, name) for back in range(max(days, 1))]
        # Shares, as the daily rows have them, and what they cost.
        bought = [sum(r["buy_volume"] for r in rows), sum(r["buy_amount"] for r in rows)]
        sold = [sum(r["sell_volume"] for r in rows), sum(r["sell_amount"] for r in rows)]
        if bought[0] == sold[0]:
            # A lot more on the broker's side, at the newest day's average price.
            side = bought if buyer else sold
            side[0] += 1000
            side[1] += 1000 * rows[0]["avg_price"]
        out = dict(rows[0])
        out.update({"date": flowrows.day(0), "buy_volume": bought[0], "sell_volume": sold[0],
                    "buy_amount": round(bought[1], 2), "sell_amount": round(sold[1], 2)})
        return settle(out)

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
        # Brokers in a seeded order, each listed on the side its days net: a buyer
        # bought more than it sold over the period, a seller sold more. One that
        # netted nothing fills a side still short.
        order = random.Random("chips/%s/%d" % (symbol, days)).sample(brokers, len(brokers))
        buyers, sellers = [], []
        for broker in order:
            if len(buyers) == SIDE_ROWS and len(sellers) == SIDE_ROWS:
                break
            net = self.period_net(symbol, broker, days)
            if len(buyers) < SIDE_ROWS and (net > 0 or (net == 0 and len(buyers) <= len(sellers))):
                buyers.append(broker)
            elif len(sellers) < SIDE_ROWS and net <= 0:
                sellers.append(broker)
        buys = [self.period_row(symbol, b, days, True) for b in buyers]
        sells = [self.period_row(symbol, b, days, False) for b in sellers]
        buys.sort(key=lambda r: -r["total"])
        sells.sort(key=lambda r: r["total"])
        return _json({"buyTop15": buys, "sellTop15": sells})


def register(table, state):
    service = ChipsService(state)
    # Longer than fundamentals.py's "api/broker/" prefix, so these win.
    table.add(API + "api/broker/buysellTop15/", service.top15)
    table.add(API + "api/broker/dailyByBroker/", service.daily)

"""The broker-branch page's latest top lists, answered for the branch a caption names.

    POST /kez2-api/api/broker/latestTop10?brokerId=<code name>

The client sends the page's caption ("code name"); the branch is its first word, so the
same branch gets the same rows whatever name follows. Ten "buyTop10" rows {symbol, total}
with positive totals, then ten "sellTop10" rows with negative totals; the last sell row
repeats the first buy row's symbol, as a branch that bought and sold one stock reports it.
Scripted replies (scripts.py) make faults; the other broker data sets stay with
fundamentals.py. On the living market a row's total (shares) is a small part of what its
stock traded on the latest day whose branch figures are out (the day shown once the
session has closed, else the trading day before it), never more than that day's volume.
"""

import random

import fundamentals

PATH = fundamentals.API + "api/broker/latestTop10"


class BrokerBranchService:
    def __init__(self, state):
        self.data = fundamentals.FundamentalsService(state)

    def latest_top10(self, request, connection):
        refused = self.data._guard(request)
        if refused:
            return refused
        broker = dict(request.query_params()).get("brokerId", "")
        words = broker.split()
        branch = words[0] if words else ""
        if not branch:
            return fundamentals._json({"error": "brokerId wanted"}, 400)
        stocks = self.data.stocks
        rng = random.Random(fundamentals._seed("latestTop10", branch))
        picks = rng.sample(stocks, min(19, len(stocks)))
        shares = self._shares_of(rng) if getattr(self.data.state, "live_market", False) else \
            (lambda _symbol: rng.randint(1, 9999999))
        buys = [{"symbol": s["StockNo"], "total": shares(s["StockNo"])} for s in picks[:10]]
        sells = [{"symbol": s["StockNo"], "total": -shares(s["StockNo"])} for s in picks[10:19]]
        if buys:
            sells.append({"symbol": buys[0]["symbol"], "total": -shares(buys[0]["symbol"])})
        return fundamentals._json({"buyTop10": buys, "sellTop10": sells})

    @staticmethod
    def _shares_of(rng):
        import livemarket
        import marketclock
        day, until = marketclock.stock_day()
        if until < marketclock.CLOSE:
            day = marketclock.previous_trading_day(day)

        def shares(symbol):
            bar = livemarket.daily_bar(symbol, day) if livemarket.stock_row(symbol) else None
            lots = bar[4] if bar else 0
            # A branch's net is a few percent of the day's lots at most.
            return max(1, int(lots * 1000 * rng.uniform(0.005, 0.08)))
        return shares


def register(table, state):
    table.add(PATH, BrokerBranchService(state).latest_top10)

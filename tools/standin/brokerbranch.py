"""The broker-branch page's latest top lists, answered for the branch a caption names.

    POST /kez2-api/api/broker/latestTop10?brokerId=<code name>

The client sends the page's caption ("code name"); the branch is its first word, so the
same branch gets the same rows whatever name follows. Ten "buyTop10" rows {symbol, total}
with positive totals, then ten "sellTop10" rows with negative totals; the last sell row
repeats the first buy row's symbol, as a branch that bought and sold one stock reports it.
Scripted replies (scripts.py) make faults; the other broker data sets stay with
fundamentals.py.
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
        buys = [{"symbol": s["StockNo"], "total": rng.randint(1, 9999999)} for s in picks[:10]]
        sells = [{"symbol": s["StockNo"], "total": -rng.randint(1, 9999999)} for s in picks[10:19]]
        if buys:
            sells.append({"symbol": buys[0]["symbol"], "total": -rng.randint(1, 9999999)})
        return fundamentals._json({"buyTop10": buys, "sellTop10": sells})


def register(table, state):
    table.add(PATH, BrokerBranchService(state).latest_top10)

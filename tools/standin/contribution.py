"""The index feeds' point-contribution lists, mixed into what other modules serve.

The two index topics (strings 3021 and 3022) carry a "content" text holding
{"upList": [...], "downList": [...]}; each item has "symbol", "name", "point"
(signed text), "price", "upDown" and "upDownPercentage", all texts. Registered
after marketlists, whose shorter items it replaces.

In the living demo market the lists are the stocks of the index's market whose day
is at hand (breadth.live_quotes) at their prices now: a stock's points are its change
times its weight in the index (_weights) times the index's level; the largest first
on either side.
"""

import functools
import json
import random

import breadth
import indexday
import marketclock
from marketlists import FEED_CONTROL, listed_stocks

# The stock table's market of each index: listed ("1") and OTC ("2"); the index's number.
MARKETS = (("1", "1"), ("2", "101"))
LIST_MOST = 20


def contribution_items(market):
    stocks = listed_stocks()
    rng = random.Random("contribution%d" % market)
    picks = rng.sample(stocks, min(40, len(stocks)))
    up, down = [], []
    for i, stock in enumerate(picks):
        rising = i < len(picks) // 2
        rank = i if rising else i - len(picks) // 2
        price = round(rng.uniform(10, 900), 2)
        move = max(0.01, round(price * rng.uniform(0.002, 0.09), 2))
        # The change is the move over the price it moved from (below now on a rise).
        reference = price - move if rising else price + move
        item = {
            "symbol": stock["StockNo"], "name": stock["Name"],
            "point": ("+%.2f" if rising else "-%.2f") % (20 - rank * 0.5),
            "price": "%.2f" % price,
            "upDown": ("+%.2f" if rising else "-%.2f") % move,
            "upDownPercentage": ("+%.2f" if rising else "-%.2f") % (move / reference * 100),
        }
        (up if rising else down).append(item)
    return {"upList": up, "downList": down}


# The share of an index that the stocks the lists name weigh together.
LISTED_WEIGHT = 0.6


@functools.lru_cache(maxsize=2)
def _weights(listed):
    """{symbol: (weight, name)} of the stocks of a market the lists can name (the demo
    market's most quoted, breadth.pool): the index's large companies, weighing
    LISTED_WEIGHT together, each by its squared value at its first price."""
    import livemarket
    values = {}
    for symbol in breadth.pool():
        stock = livemarket.stock_row(symbol) or {}
        if stock.get("IsListed") != listed or stock.get("IsETF") == "1":
            continue
        value = float(stock.get("NumberOfShares") or 0) * livemarket.base_price(symbol)
        values[symbol] = (value * value, stock.get("Name", symbol))
    whole = sum(v for v, _ in values.values()) or 1.0
    return {symbol: (LISTED_WEIGHT * v / whole, name) for symbol, (v, name) in values.items()}


def heaviest(listed, count):
    """The `count` stocks of a market (listed "1", OTC "2") that weigh most in its index."""
    weights = _weights(listed)
    return sorted(weights, key=lambda symbol: (-weights[symbol][0], symbol))[:count]


def live_items(market):
    listed, number = MARKETS[market]
    weights = _weights(listed)
    # The index's level: its previous close on the day on show.
    level = indexday.previous_close(number, marketclock.stock_day()[0].strftime("%Y%m%d"))
    quotes = breadth.live_quotes(list(weights))
    rows = []
    for symbol, (price, reference, _) in quotes.items():
        weight, name = weights[symbol]
        move = price - reference
        points = level * weight * move / reference
        rows.append((points, symbol, name, price, move, move / reference * 100.0))
    rows.sort(key=lambda row: (-row[0], row[1]))
    up = [r for r in rows if r[0] >= 0.005][:LIST_MOST]
    down = [r for r in reversed(rows) if r[0] <= -0.005][:LIST_MOST]

    def item(row):
        points, symbol, name, price, move, percent = row
        return {"symbol": symbol, "name": name, "point": "%+.2f" % points, "price": "%.2f" % price,
                "upDown": "%+.2f" % move, "upDownPercentage": "%+.2f" % percent}

    return {"upList": [item(r) for r in up], "downList": [item(r) for r in down]}


def contribution_content(market, live=False):
    items = live_items(market) if live else contribution_items(market)
    return json.dumps({"content": json.dumps(items)})


def register(table, state):
    feed_control = table.find(FEED_CONTROL)
    hub = getattr(feed_control, "__self__", None)
    market = getattr(hub, "market", None)
    if market is None or not hasattr(hub, "texts"):
        return
    original = market.content
    destinations = {hub.texts.get(3021): 0, hub.texts.get(3022): 1}
    live = getattr(state, "live_market", False)

    def content(destination, first):
        if destination in destinations:
            return contribution_content(destinations[destination], live)
        return original(destination, first)

    market.content = content

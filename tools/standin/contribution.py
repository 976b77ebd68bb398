"""The index feeds' point-contribution lists, mixed into what other modules serve.

The two index topics (strings 3021 and 3022) carry a "content" text holding
{"upList": [...], "downList": [...]}; each item has "symbol", "name", "point"
(signed text), "price", "upDown" and "upDownPercentage", all texts. Registered
after marketlists, whose shorter items it replaces.
"""

import json
import random

from marketlists import FEED_CONTROL, listed_stocks


def contribution_items(market):
    stocks = listed_stocks()
    rng = random.Random("contribution%d" % market)
    picks = rng.sample(stocks, min(40, len(stocks)))
    up, down = [], []
    for i, stock in enumerate(picks):
        rising = i < len(picks) // 2
        rank = i if rising else i - len(picks) // 2
        price = rng.uniform(10, 900)
        move = price * rng.uniform(0.002, 0.09)
        item = {
            "symbol": stock["StockNo"], "name": stock["Name"],
            "point": ("+%.2f" if rising else "-%.2f") % (20 - rank * 0.5),
            "price": "%.2f" % price,
            "upDown": ("+%.2f" if rising else "-%.2f") % move,
            "upDownPercentage": ("+%.2f" if rising else "-%.2f") % (move / price * 100),
        }
        (up if rising else down).append(item)
    return {"upList": up, "downList": down}


def contribution_content(market):
    return json.dumps({"content": json.dumps(contribution_items(market))})


def register(table, state):
    feed_control = table.find(FEED_CONTROL)
    hub = getattr(feed_control, "__self__", None)
    market = getattr(hub, "market", None)
    if market is None or not hasattr(hub, "texts"):
        return
    original = market.content
    destinations = {hub.texts.get(3021): 0, hub.texts.get(3022): 1}

    def content(destination, first):
        if destination in destinations:
            return contribution_content(destinations[destination])
        return original(destination, first)

    market.content = content

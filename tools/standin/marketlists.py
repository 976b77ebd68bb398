"""The market lists pages' data, mixed into what other modules serve.

    GET  /kez2-api/api/news/all/300   the market's news: 300 rows of 5 columns
         (symbol, headline, address, source, time); the times cycle through
         offsets +08:00, +00:00 and "Z" and one row in ten has an unreadable
         time; addresses are https pages on a local name, one in ten a
         javascript: address that must never be opened
    GET  /schoolWebSocket/HL.do?type=N  a bare array of {"stockNo", "stockName"} of
         listed stocks: 60 for type 0, 5 for the others (the living market's
         lists are its stocks' own new highs and lows, schoollists.py)
    index feeds (the destinations of strings 3021 and 3022): a "content" text
         {"upList": [{"symbol", "name", "point"}], "downList": [...]}, 20 each

The other lists the pages read (the real-time rankings, the up/down counts and
lists of 24 entries) are fundamentals.py's.
"""

import datetime
import json
import random

import marketclock
import refdata
from httpwire import Reply

API = "/kez2-api/"
NEWS_PATH = API + "api/news/all/300"
NEWS_ROWS = 300
HL_PATH = "/schoolWebSocket/HL.do"
FEED_CONTROL = "/_standin/feed/"

_listed = None


def listed_stocks():
    global _listed
    if _listed is None:
        _listed = [s for s in refdata.read_table("stock.txt") if s.get("IsListed") == "1"]
    return _listed


def _json(data, status=200):
    return Reply(status, json.dumps(data).encode("utf-8"), [("Content-Type", "application/json")])


def news_time(i, now):
    """Row i's publication time: +08:00, +00:00 and Z in turn; every tenth in
    Taiwan time with a fraction of a second."""
    taiwan = now + datetime.timedelta(hours=8) - datetime.timedelta(minutes=17 * i)
    if i % 10 == 9:
        return taiwan.strftime("%Y-%m-%dT%H:%M:%S") + ".250+08:00"
    kind = i % 3
    if kind == 0:
        return taiwan.strftime("%Y-%m-%dT%H:%M:%S") + "+08:00"
    utc = taiwan - datetime.timedelta(hours=8)
    return utc.strftime("%Y-%m-%dT%H:%M:%S") + ("+00:00" if kind == 1 else "Z")


def news_rows(count=NEWS_ROWS, now=None):
    # The market's clock, in UTC: headlines are never later than the moment it stands at.
    now = now if now is not None else marketclock.taiwan_now() - datetime.timedelta(hours=8)
    stocks = listed_stocks()
    rows = []
    for i in range(count):
        stock = stocks[i % len(stocks)] if stocks else {"StockNo": "0000", "Name": ""}
        address = ("javascript:alert(%d)" % i) if i % 10 == 4 else "https://news.standin.test/market/%d" % (i + 1)
        rows.append(["all", "Market headline %d on %s" % (i + 1, stock["StockNo"]), address,
                     "Morvanteska wire" if i % 2 == 0 else "Standin daily", news_time(i, now)])
    return rows


def hl_rows(kind):
    stocks = listed_stocks()
    rng = random.Random("HL%d" % kind)
    # The School client's own tests read five rows for the other types.
    count = min(60 if kind == 0 else 5, len(stocks))
    return [{"stockNo": s["StockNo"], "stockName": s["Name"]} for s in rng.sample(stocks, count)]


def index_content(market):
    stocks = listed_stocks()
    rng = random.Random("index%d" % market)
    picks = rng.sample(stocks, min(40, len(stocks)))
    up = [{"symbol": s["StockNo"], "name": s["Name"], "point": "%.2f" % (20 - i * 0.5)}
          for i, s in enumerate(picks[:20])]
    down = [{"symbol": s["StockNo"], "name": s["Name"], "point": "%.2f" % (-20 + i * 0.5)}
            for i, s in enumerate(picks[20:])]
    return json.dumps({"content": json.dumps({"upList": up, "downList": down})})


def register(table, state):
    news_handler = table.find(API + "api/news/all/")
    guard = getattr(getattr(news_handler, "__self__", None), "_guard", None)

    def news(request, connection):
        refused = guard(request) if guard else None
        if refused:
            return refused
        return _json({"Data": news_rows()})

    table.add(NEWS_PATH, news)

    # The School's list types: a bare array of stock numbers per type.
    feed_handler = table.find(HL_PATH)
    host = getattr(feed_handler, "__self__", None)
    if host is not None and hasattr(host, "_answer"):
        answer = host._answer

        def hl_answer(name, query):
            if name == "HL":
                kind = query.get("type", "0")
                return hl_rows(int(kind) if kind.lstrip("-").isdigit() else 0)
            return answer(name, query)

        host._answer = hl_answer

    # The index feeds carry the up and down contribution lists.
    feed_control = table.find(FEED_CONTROL)
    hub = getattr(feed_control, "__self__", None)
    market = getattr(hub, "market", None)
    if market is not None and hasattr(hub, "texts"):
        original = market.content
        destinations = {hub.texts.get(3021): 0, hub.texts.get(3022): 1}

        def content(destination, first):
            if destination in destinations:
                return index_content(destinations[destination])
            return original(destination, first)

        market.content = content

"""Stock futures quotes as the futures feed carries them.

The snapshot of stock futures (POST api/futures/stockFuturesMatch) hands each item
to the client's futures feed as a quote message, so an item carries the same members
as a message on "/topic/futures.current.<code>": "match" (price, volume, day volume,
open, time, bid, ask), "bullBearRefPx" (limit up, limit down, reference), "spread",
"spreadRatio" and "dayHighLow". Prices come from a seed of the code, so the same
contract always gets the same quote.
"""

import random


def reference_of(code):
    """The contract's reference price, the same in the snapshot and on the feed."""
    return round(20 + random.Random("futures/%s" % code).random() * 400, 2)


def quote_members(code, day):
    """The feed members of one contract's quote; day is the trading date YYYYMMDD."""
    rng = random.Random("futures/%s" % code)
    reference = round(20 + rng.random() * 400, 2)
    price = round(reference * (1 + rng.uniform(-0.05, 0.05)), 2)
    volume = rng.randint(1, 50)
    total = rng.randint(100, 20000)
    spread = round(price - reference * (1 + rng.uniform(-0.01, 0.01)), 2)
    return {
        "bullBearRefPx": "%.2f,%.2f,%.2f" % (reference * 1.1, reference * 0.9, reference),
        "match": "%.2f,%d,%d,%.2f,%s100000,%.2f,%.2f" % (price, volume, total, price, day, price - 0.05,
                                                         price + 0.05),
        "dayHighLow": "%.2f,%.2f" % (max(price, reference), min(price, reference)),
        "spread": "%.2f" % spread,
        "spreadRatio": "%.2f" % (spread * 100.0 / price),
    }


_STOCK_FUTURES = None


def stock_futures():
    """The stock futures of future.txt (those with an underlying stock), in table order."""
    global _STOCK_FUTURES
    if _STOCK_FUTURES is None:
        import refdata
        _STOCK_FUTURES = [f for f in refdata.read_table("future.txt") if f.get("StockNo")]
    return _STOCK_FUTURES


def volume_ranking(rng, count=20):
    """The stock futures trading most: contract symbols are the code and a month ("ABCL6")."""
    chosen = rng.sample(stock_futures(), min(count, len(stock_futures())))
    rows = [{"symbol": f["Code"] + "L6", "stock": f["StockNo"], "volume": rng.randint(1, 99999)} for f in chosen]
    rows.sort(key=lambda row: -row["volume"])
    return rows

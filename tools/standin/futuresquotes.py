"""Stock futures quotes as the futures feed carries them.

The snapshot of stock futures (POST api/futures/stockFuturesMatch) hands each item
to the client's futures feed as a quote message, so an item carries the same members
as a message on "/topic/futures.current.<code>": "match" (price, volume, day volume,
the day's open, time, bid, ask), "bullBearRefPx" (limit up, limit down, reference), "spread",
"spreadRatio" and "dayHighLow".

A contract on a stock of the stock table trades with its stock (livemarket.py): its
price is the stock's price at the clock's second times a small basis of its own, its
reference and limits are the stock's, its day volume a share of the stock's, and its
spread (price less the stock's price) is that basis. A contract without such a stock
gets a quote from a seed of its code, so the same contract always gets the same quote.
"""

import random
import threading


def _seeded_reference(code):
    return round(20 + random.Random("futures/%s" % code).random() * 400, 2)


def underlying_of(code):
    """The stock of a stock future when the stock table has it, else None."""
    import livemarket
    for row in stock_futures():
        if row["Code"] == code:
            stock = row.get("StockNo")
            return stock if stock and livemarket.stock_row(stock) else None
    return None


def _basis(code):
    """The contract's premium over its stock, a fraction of the stock's price."""
    return random.Random("futures-basis/%s" % code).uniform(-0.004, 0.004)


def _volume_share(code):
    """The contract's day volume as a share of its stock's (in lots either way)."""
    return random.Random("futures-share/%s" % code).uniform(0.02, 0.2)


def reference_of(code):
    """The contract's reference price, the same in the snapshot and on the feed."""
    stock = underlying_of(code)
    if stock is None:
        return _seeded_reference(code)
    import livemarket
    import marketclock
    # The stock's quote in the pre-open matching already stands on today's
    # reference; before it and after the close, on the day the screens show.
    now = marketclock.taiwan_now()
    day = now.date() if marketclock.pre_open(now) else marketclock.stock_day(now)[0]
    return livemarket.reference_of(stock, day)


def _scaled(price, basis):
    import livemarket
    return livemarket.on_grid(price * (1 + basis))


def live_quote(code, now=None):
    """The quote members of a contract that trades with its stock at the clock's time
    (the stock's quote moved by the contract's basis), or None without such a stock."""
    stock = underlying_of(code)
    if stock is None:
        return None
    import livemarket
    quote = livemarket.quote(stock, now)
    up, down, reference = (float(v) for v in quote["bullBearRefPx"].split(","))
    match = quote["match"].split(",")
    price, last, total, stamp, serial = float(match[0]), int(match[1]), int(match[2]), match[4], int(match[7])
    high, low = (float(v) for v in quote["dayHighLow"].split(","))
    basis, share = _basis(code), _volume_share(code)
    own = min(up, max(down, _scaled(price, basis)))
    high = max(own, min(up, _scaled(high, basis)))
    low = min(own, max(down, _scaled(low, basis)))
    day_volume = int(total * share)
    volume = min(day_volume, max(1, int(last * share))) if last > 0 else 0
    step = livemarket.tick(own)
    spread = own - price
    # Value 3 of the match is the day's open: the stock's open moved by the basis.
    import marketclock
    moment = now or marketclock.taiwan_now()
    day = moment.date() if marketclock.pre_open(moment) else marketclock.stock_day(moment)[0]
    opened = min(up, max(down, _scaled(livemarket.day_path(stock, day).open, basis)))
    return {
        "bullBearRefPx": "%.2f,%.2f,%.2f" % (up, down, reference),
        "match": "%.2f,%d,%d,%.2f,%s,%.2f,%.2f,%d" % (own, volume, day_volume, opened, stamp, own - step,
                                                     own + step, serial),
        "dayHighLow": "%.2f,%.2f" % (high, low),
        "tradingSession": quote.get("tradingSession", 0),
        "exchange": "TAIFEX",
        "spread": "%.2f" % spread,
        "spreadRatio": "%.2f" % (spread * 100.0 / price if price else 0.0),
    }


def live_bars(code, first):
    """A contract's minute K-bars from its stock's: the session's so far when `first`,
    else the present minute's; None without such a stock."""
    stock = underlying_of(code)
    if stock is None:
        return None
    import livemarket
    if first:
        day, until = livemarket.stock_day(stock)
        bars = livemarket.minute_bars(stock, day, until)
    else:
        bars = livemarket.current_bar(stock)
    basis, share = _basis(code), _volume_share(code)
    return [{"date": bar["date"], "hhmm": bar["hhmm"], "open": _scaled(float(bar["open"]), basis),
             "high": _scaled(float(bar["high"]), basis), "low": _scaled(float(bar["low"]), basis),
             "close": _scaled(float(bar["close"]), basis), "volume": max(1, int(int(bar["volume"]) * share))}
            for bar in bars]


def quote_members(code, day):
    """The feed members of one contract's quote; day is the trading date YYYYMMDD (used
    for a contract without a stock of the table)."""
    live = live_quote(code)
    if live is not None:
        return {key: live[key] for key in ("bullBearRefPx", "match", "dayHighLow", "spread", "spreadRatio")}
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


# The ranking last worked out: (moment to the second, day, count) and its rows.
_RANKING = (None, None)
_RANKING_LOCK = threading.Lock()


def volume_ranking(count=20, day=None):
    """The `count` stock futures of the table whose quotes carry the largest day volumes
    at the clock's second, largest first (ties by symbol), each with that volume: every
    contract the snapshot quotes is ranked, so the list's order is the one the quotes
    give it. Contract symbols are the code and a month ("ABCL6"). day is the trading
    date YYYYMMDD a contract without a stock of the table quotes on, as in the
    snapshot. Quoting every contract takes a while, so the ranking of a second is kept
    for the requests of that second."""
    if day is None:
        import flowrows
        day = flowrows.candle_day(0)
    import marketclock
    key = (marketclock.taiwan_now().replace(microsecond=0), day, count)
    global _RANKING
    with _RANKING_LOCK:
        if _RANKING[0] == key:
            return [dict(row) for row in _RANKING[1]]
    rows = []
    for f in stock_futures():
        match = quote_members(f["Code"], day)["match"].split(",")
        rows.append({"symbol": f["Code"] + "L6", "stock": f["StockNo"], "volume": int(match[2])})
    rows.sort(key=lambda row: (-row["volume"], row["symbol"]))
    rows = rows[:count]
    with _RANKING_LOCK:
        _RANKING = (key, rows)
    return [dict(row) for row in rows]

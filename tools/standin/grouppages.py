"""Edge cases for the group pages, mixed into data sets other modules serve.

Today's convertible bonds (fundamentals.py, api/data/BU1-14399b): the first rows
get maturity dates (column 7) of today, today + 179 and today + 180 days in Taiwan
time, so the bond list's warning colour switches between the second and the third.

Warrant money flows (candles.py, api/realtime/warrantMoneyFlowAll): rows for listed
stocks (not ETFs) whose net flow, (first - second) x 0.1, sits on the group edges: 1200
(15000 and 3000), 1000, 999.9, -1000, -5000 and 5000, and 0; then sixty more listed
stocks with flows of every size group and either sign.

School topics of the stock-pool and stock-picking pages (school.py's feed): items
of listed stocks, each with "stockNo" and a "time" of today in Taiwan time, so the
pages find the codes in the stock table and show today's entry times; a list's
members change one at a time, a few times a minute, as a School list does.
"""

import datetime
import random

import marketclock
import refdata

# (first, second) of each edge row, in the order they are added.
FLOW_EDGES = [(15000.0, 3000.0), (10000.0, 0.0), (9999.0, 0.0), (0.0, 10000.0), (0.0, 50000.0),
              (50000.0, 0.0), (7000.0, 7000.0)]
BOND_DAYS = [0, 179, 180]

_listed = None


def _listed_codes():
    global _listed
    if _listed is None:
        _listed = [s["StockNo"] for s in refdata.read_table("stock.txt") if s.get("IsListed") == "1"]
    return _listed


def taiwan_today(now=None):
    """Today's date in Taiwan (UTC + 8 h, whatever the machine's zone) at `now` (an
    aware UTC datetime), or on the market's clock when None: a test that sets the
    clock sees entries and maturities of the day it stands at."""
    if now is None:
        return marketclock.taiwan_now().date()
    return (now + datetime.timedelta(hours=8)).date()


def bond_dates(rows, now=None):
    """Gives the first rows of a today-CB table the edge maturity dates."""
    today = taiwan_today(now)
    for row, days in zip(rows, BOND_DAYS):
        if isinstance(row, list) and len(row) > 7:
            row[7] = (today + datetime.timedelta(days=days)).strftime("%Y%m%d")
    return rows


def _flow_codes():
    """Listed stocks that are not ETFs: those whose warrants the flows are of."""
    stocks = {s["StockNo"]: s for s in refdata.read_table("stock.txt")}
    return [c for c in _listed_codes() if stocks.get(c, {}).get("IsETF") != "1"]


def flow_rows(first_key, second_key):
    """The warrant money-flow rows on the group edges, for listed stocks."""
    codes = _flow_codes()
    return [{"symbol": code, first_key: "%.2f" % first, second_key: "%.2f" % second}
            for code, (first, second) in zip(codes, FLOW_EDGES)]


# Net flows of the other stocks, in 10,000 NT$ (the difference of the call and the put
# flow, in 1,000 NT$, times 0.1): each of the three size groups of the boards, below
# 1,000, 1,000 to 5,000 and from 5,000, gets stocks of either sign.
FLOW_BANDS = [(80.0, 950.0), (1100.0, 4800.0), (5200.0, 30000.0)]
FLOW_STOCKS = 60


def stock_flows(first_key, second_key):
    """Warrant money flows of listed stocks (not ETFs, not those of the edge rows):
    FLOW_STOCKS rows, the size groups and signs taking turns."""
    import random
    codes = _flow_codes()[len(FLOW_EDGES):]
    rng = random.Random("warrant-flow")
    rows = []
    for index, code in enumerate(rng.sample(codes, min(FLOW_STOCKS, len(codes)))):
        low, high = FLOW_BANDS[index % len(FLOW_BANDS)]
        net = rng.uniform(low, high) * (1 if index // len(FLOW_BANDS) % 2 == 0 else -1)
        base = rng.uniform(500.0, 20000.0)
        first, second = base + max(net, 0.0) * 10, base + max(-net, 0.0) * 10
        rows.append({"symbol": code, first_key: "%.2f" % first, second_key: "%.2f" % second})
    return rows


# The pool and picking pages' topics; "/topic/daily..." and the filters are not theirs.
PAGE_TOPICS = ("/topic/pool.", "/topic/shortPool.", "/topic/poolHistory", "/topic/shortPoolHistory",
               "/topic/raise.", "/topic/gapHigh", "/topic/gapLow", "/topic/bollinger", "/topic/batteryUp",
               "/topic/batteryDown", "/topic/macdUp", "/topic/macdDown")


def is_page_topic(destination):
    return destination.startswith(PAGE_TOPICS) and not destination.startswith(
        ("/topic/poolHistoryDaily", "/topic/shortPoolHistoryDaily"))


# A page's list changes as the School's lists do, a member at a time: each place
# keeps its stock for MEMBER_SECONDS, the places turning over in turn, so a list
# on show keeps its other rows (and their quotes) when one stock comes or goes.
MEMBER_SECONDS = 60


def topic_members(destination, count, at=None):
    """count distinct listed stocks of destination's list at `at` (seconds since
    1970; now when None)."""
    at = marketclock.unix_now() if at is None else at
    codes = _listed_codes()
    count = min(count, len(codes))
    picked = []
    for place in range(count):
        turn = int((at + place * MEMBER_SECONDS / count) // MEMBER_SECONDS)
        rng = random.Random("%s/%d/%d" % (destination, place, turn))
        code = rng.choice(codes)
        while code in picked:
            code = rng.choice(codes)
        picked.append(code)
    return picked


def topic_items(destination, count, seed, now=None):
    """count items of distinct listed stocks entered today (Taiwan time), at
    09:00 plus a few minutes each: the members of destination's list at now
    (topic_members), their figures drawn for seed."""
    rng = random.Random(seed)
    picked = topic_members(destination, count, now.timestamp() if now is not None else None)
    today = taiwan_today(now).strftime("%Y/%m/%d")
    items = []
    for n, code in enumerate(picked):
        items.append({"stockNo": code, "stockName": "Stock " + code,
                      "time": "%s 09:%02d:%02d" % (today, (n * 7) % 60, (n * 13) % 60),
                      "price": "%.2f" % rng.uniform(10, 500), "pxSpread": "%.2f" % rng.uniform(-5, 5),
                      "pxSpreadRate": "%.2f" % rng.uniform(-10, 10), "spreadType": rng.choice(["1", "2"]),
                      "battery": str(rng.randint(0, 100)), "codeTable": "3"})
    return items

"""The living demo market: one price history per stock that every screen reads from,
on the market's clock (marketclock.py), switched on with the server's --live-market
option (the README's run command passes it; tests start the quiet market and switch
on only what they need).

With it on:
    - the feeds' market runs from the start (one message a second per subscribed
      destination); stock topics, the minute K-bar topics and the quote snapshot
      (POST api/stock/match) carry the stock's price at the clock's second;
    - GET api/stock/mk/<s>, mkRecently/<i>/<s>/<d>, mkHistory/<i>/<s> give the stock's
      minute bars, matchDetails/<s> its trades, BU1-10001a/<s>/<n> its daily candles
      (BU1-12181a and BU1-12179a the weekly and monthly ones made of them),
      priceVolumeSum/<s> its volume by price; sellBuy/<s> and POST api/stock/sellBuy
      the day's lots so far at the ask and at the bid (together its volume in lots);
      lastAverageVolume/<s> the average lots of its last five whole trading days;
      kestrova/sellBuyMinutes/<s> each whole minute's change and net money bought; the order
      book topic's sizes follow the quote's trade, so they stand still when it does;
    - the School feed host's pool histories (poolHistoryV5, shortPoolHistoryV5) mark
      minutes of the day so far for the demo groups' stocks, at their prices; a
      stock's own (poolHistoryDailyV5, poolEmptyHistoryDailyV5 ?id=<s>) minutes of its
      last ten trading days at which it entered and left the pool, at its prices;
    - the V5 pool topics (/topic/poolV5.n, /topic/shortPoolV5.n) carry the pool
      history's entries of their side and hour (pool 1 09:00, ... pool 5 13:00);
    - the member's signal topic (/topic/PCPusher.<member>) names the pool history's
      newest entry of either side while the market trades, and the School's notes
      (SCHOOL_O_56) are about the demo groups' stocks;
    - the demo account "demo01" has three watch-list groups of twenty stocks, and the
      service's default group holds twenty listed stocks;
    - the trading-day call answers "1" on weekdays and "0" at weekends.

The day each screen shows of a stock is stock_day(symbol), marketclock.stock_day() on
the stock's session: before the open the previous session whole, during the session
the day so far, after the close the whole day.

A stock's day: its reference is the previous trading day's close; from the open its
price runs minute by minute (270 minutes, 09:00 .. 13:30; an emerging stock's 360,
09:00 .. 15:00) to the day's close, on the
stock's tick grid, a tick inside its limits (reference +-10 %) but on its limit days
(limit_days: a few of the most quoted stocks at each limit every day), when it runs to
its limit by a minute of the session and stays locked there to the close. The
emerging market has no limits: its quotes carry NO_LIMIT_UP and NO_LIMIT_DOWN in
their place, and a day of it may move more than 10 %. Within a minute the price
moves every five seconds between the minute's low and high. Daily closes come from one
walk per stock from ANCHOR, so the candles, the minute bars, the trades and the quotes
of a day are the same figures.

Control API:
    POST /_standin/market/clock   {"now": "YYYY/MM/DD HH:MM:SS"} sets the market's Taiwan
                                  time (it runs on from there; with "held": true it stands
                                  still); {"now": null} the real time (the
                                  run's clock under MORV_STANDIN_NOW, see server.py)
    GET  /_standin/market/state   {"live": bool, "now": text, "day": "YYYYMMDD", "until":
                                  "HH:MM:SS", "groups": [...] (the demo groups)}
    GET  /_standin/market/stock/<s>  the stock's figures now: {"reference", "price",
                                  "high", "low", "open", "volume", "day", "limit_up",
                                  "limit_down"}
"""

import array
import bisect
import datetime
import functools
import hashlib
import json
import math
import os
import random
import shutil
import sys
import tempfile
import threading
import time
import urllib.parse

import candles
import flowrows
import marketclock
from httpwire import Reply
from refdata import read_strings, read_table

API = "/kez2-api/"
CONTROL_PREFIX = "/_standin/market/"
ANCHOR = datetime.date(2010, 1, 4)
MINUTES = 270
# The emerging market's session: 09:00 .. 15:00.
EMERGING_MINUTES = (marketclock.EMERGING_CLOSE - marketclock.OPEN) // 60
# A second of the day after every session's close: what asks for a whole day.
WHOLE_DAY = 24 * 3600
STEPS = 12          # five-second steps of a minute
FULL_PATH_DAYS = 80  # trading days back whose minutes are made; older candles are drawn alone
DEMO_ACCOUNT_MEMBER = "M0000000001"
GROUP_SIZE = 20


LOWEST_PRICE = 0.01


def tick(price):
    if price < 10:
        return 0.01
    if price < 50:
        return 0.05
    if price < 100:
        return 0.1
    if price < 500:
        return 0.5
    if price < 1000:
        return 1.0
    return 5.0


def on_grid(price):
    step = tick(price)
    return round(round(price / step) * step, 2)


def inside_band(up, down):
    """(up, down) moved onto the tick grid, each towards the other: the outermost
    prices of the grid that lie within the band."""
    return (round(math.floor(up / tick(up) + 1e-9) * tick(up), 2),
            round(math.ceil(down / tick(down) - 1e-9) * tick(down), 2))


def limits(reference):
    """(limit up, limit down): 10 % either side, inside the band on the tick grid."""
    return inside_band(reference * 1.1, reference * 0.9)


# The emerging market has no price limits: its quotes carry these in their place (a
# limit up of 9990 or more is read as none).
NO_LIMIT_UP, NO_LIMIT_DOWN = 9999.95, 0.01


def day_limits(symbol, reference):
    """(limit up, limit down) of the stock's day: limits(reference), or for a stock of
    the emerging market, which has none, (NO_LIMIT_UP, NO_LIMIT_DOWN)."""
    if share_counted(symbol):
        return NO_LIMIT_UP, NO_LIMIT_DOWN
    return limits(reference)


def inner_limits(reference):
    """(highest, lowest) price a stock not at its limit can trade at: a tick inside
    each limit (the reference itself where the band holds no such tick)."""
    up, down = limits(reference)
    top, bottom = round(up - tick(up - 1e-6), 2), round(down + tick(down), 2)
    return max(top, min(up, reference)), min(bottom, max(down, reference))


def _key(day):
    return day.strftime("%Y%m%d")


# ---- the stock table ----

@functools.lru_cache(maxsize=1)
def _stocks():
    return {row["StockNo"]: row for row in read_table("stock.txt")}


def stock_row(symbol):
    return _stocks().get(symbol) or _warrant_rows.get(symbol)


# The emerging market's stocks (market type 3 of the stock table) trade in shares: their
# feed (quotes, trades, minute bars, the order book) counts shares, which the program
# divides by SHARES_PER_LOT to show lots; their daily figures (candles, weeks and months,
# the institutional and broker rows, the School's figures of a day) and the day's lots at
# the ask and the bid (which the program prices as lots) count lots, as every other
# stock's do. Every amount is NT$ of the shares traded: a minute bar's, a minute's net
# money, a day's turnover.
SHARES_PER_LOT = 1000


def share_counted(symbol):
    """Whether the stock's feed counts shares rather than lots."""
    return (stock_row(symbol) or {}).get("IsListed") == "3"


# The stock the scripted days (intradayday, fightingday, poolday, realtimefixture,
# warrantday, klinehistory) serve when a test names none: a listed stock of the table,
# as their days are listed stocks' days.
LISTED_STOCK = "1194"


def off_the_listed_markets(symbol):
    """Whether the table puts the code on a market other than the exchange and OTC (the
    emerging market, a warrant); a code the table does not hold (an index, a futures
    contract, a test's own code) is not."""
    row = stock_row(symbol)
    return row is not None and row.get("IsListed") not in ("1", "2")


def listed_day_error(symbol):
    """Why a scripted listed stock's day (volumes in lots, the session to 13:30) cannot
    be served as the symbol's, or None when it can."""
    if not off_the_listed_markets(symbol):
        return None
    return "%s is not a listed stock (market type %s of the stock table)" % (symbol, stock_row(symbol).get("IsListed"))


def lots_of(symbol, volume):
    """A volume of the stock's feed in whole lots."""
    return volume // SHARES_PER_LOT if share_counted(symbol) else volume


def shares_per_unit(symbol):
    """The shares in one unit of the stock's feed volumes: what a volume is multiplied
    by, times the price, to make its amount in NT$."""
    return 1 if share_counted(symbol) else SHARES_PER_LOT


# The emerging market's stocks trade from 09:00 to 15:00, the others to 13:30.

def session_minutes(symbol):
    """The minutes of the stock's session."""
    return EMERGING_MINUTES if share_counted(symbol) else MINUTES


def session_end(symbol):
    """The second of the day the stock's session closes at."""
    return marketclock.EMERGING_CLOSE if share_counted(symbol) else marketclock.CLOSE


# A stock the table marks StopTrading is suspended from the table's day on: it does not
# trade (no trades, no volume, no minute bars), and its price stays at the close of its
# last day of trading.

def suspended_from(symbol):
    """The first day a suspended stock does not trade, or None for a stock that trades."""
    row = _stocks().get(symbol)
    if not row or row.get("StopTrading") != "1":
        return None
    stamp = (row.get("UpdateTime") or "").split(" ")[0].split("/")
    try:
        return datetime.date(int(stamp[0]), int(stamp[1]), int(stamp[2]))
    except (ValueError, IndexError):
        return ANCHOR


def suspended_on(symbol, day):
    first = suspended_from(symbol)
    return first is not None and day >= first


def stock_day(symbol, now=None):
    """(date, until) of marketclock.stock_day on the stock's own session."""
    return marketclock.stock_day(now, session_end(symbol))


# ---- warrants: priced from their underlying's closes (warrantday.py sets them) ----

_warrants = {}
_warrant_rows = {}


def set_warrants(terms):
    """Makes the codes of `terms` instruments of this market: {code: {"underlying", "strike",
    "ratio", "factor", "side" (1 call, -1 put), "listed" (date), "quoted"}}. A warrant's close
    on a day is its ratio times side times (factor x the underlying's close - strike), at
    least 0.01, so every series of it follows the underlying as the list's figures do."""
    with _chain_lock:
        _warrants.clear()
        _warrants.update(terms)
        _warrant_rows.clear()
        _warrant_rows.update({code: {"StockNo": code, "IsListed": "100", "IsETF": "0"} for code in terms})
        for code in terms:
            _chains.pop(code, None)
    day_path.cache_clear()
    _whole_day.cache_clear()


def add_warrants(terms):
    """Makes the codes of `terms` instruments of this market besides those already set:
    {code: {"underlying", "strike", "ratio", "side", "sigma", "maturity" (date), "listed",
    "quoted"}}, priced as options (option_value) times their ratio."""
    with _chain_lock:
        changed = [code for code, t in terms.items() if _warrants.get(code) != t]
        for code in changed:
            _warrants[code] = terms[code]
            _warrant_rows[code] = {"StockNo": code, "IsListed": "100", "IsETF": "0"}
            _chains.pop(code, None)
    if changed:
        day_path.cache_clear()
        _whole_day.cache_clear()


def warrant_terms(symbol):
    return _warrants.get(symbol)


def warrant_limits(terms, day, reference):
    """(limit up, limit down) of a warrant's day from its `reference`: as far either way
    as its underlying's limits lie from the underlying's reference, times the shares the
    warrant stands for (its ratio, times the factor of a scripted one), on the tick grid
    inside that band; never down to nought (LOWEST_PRICE). A warrant's own ten percent
    would leave a cheap one no tick to trade at above or below its reference."""
    underlying = terms["underlying"]
    base = reference_of(underlying, day)
    top, bottom = day_limits(underlying, base)
    per_share = terms["ratio"] * terms.get("factor", 1.0)
    up, down = inside_band(reference + (top - base) * per_share,
                           max(LOWEST_PRICE, reference - (base - bottom) * per_share))
    return max(up, reference), min(down, reference)


def _normal(x):
    return 0.5 * (1.0 + math.erf(x / math.sqrt(2.0)))


def option_value(side, spot, strike, sigma, years):
    """A call's (side 1) or a put's (side -1) value per share with `years` to run, at no
    interest (Black and Scholes): its intrinsic value and a time value that shrinks to
    nothing at maturity."""
    intrinsic = max(0.0, side * (spot - strike))
    if years <= 0 or sigma <= 0 or spot <= 0 or strike <= 0:
        return intrinsic
    root = sigma * math.sqrt(years)
    d1 = (math.log(spot / strike) + 0.5 * sigma * sigma * years) / root
    call = spot * _normal(d1) - strike * _normal(d1 - root)
    return max(intrinsic, call if side > 0 else call - spot + strike)


def option_delta(side, spot, strike, sigma, years):
    if years <= 0 or sigma <= 0:
        return float(side * spot > side * strike) * side
    d1 = (math.log(spot / strike) + 0.5 * sigma * sigma * years) / (sigma * math.sqrt(years))
    return _normal(d1) if side > 0 else _normal(d1) - 1.0


def _warrant_close(terms, day):
    underlying = close_of(terms["underlying"], day)
    if "maturity" in terms:
        years = (terms["maturity"] - day).days / 365.0
        value = terms["ratio"] * option_value(terms["side"], underlying, terms["strike"], terms["sigma"], years)
    else:
        value = terms["ratio"] * terms["side"] * (terms["factor"] * underlying - terms["strike"])
    return on_grid(max(0.01, value))


@functools.lru_cache(maxsize=4096)
def base_price(symbol):
    rng = random.Random("base/" + symbol)
    row = stock_row(symbol) or {}
    low, high = (15.0, 150.0) if row.get("IsETF") == "1" else (12.0, 800.0)
    return on_grid(math.exp(rng.uniform(math.log(low), math.log(high))))


# ---- daily closes: one walk per stock from ANCHOR ----

_chains = {}
_chain_lock = threading.Lock()


# The trading days from ANCHOR on, each with its key, made once for every
# stock's walk and grown as the clock goes on.
_walk_days = []
_walk_keys = []


def _walk_days_to(day):
    """How many of the trading days from ANCHOR lie on or before `day`."""
    current = _walk_days[-1] if _walk_days else ANCHOR - datetime.timedelta(days=1)
    while current < day:
        current += datetime.timedelta(days=1)
        if marketclock.is_trading_day(current):
            _walk_days.append(current)
            _walk_keys.append(_key(current))
    return bisect.bisect_right(_walk_days, day)


@functools.lru_cache(maxsize=65536)
def _limits_of(price):
    return limits(price) + inner_limits(price)


# ---- limit days ----
# The stocks the demo market quotes most (breadth.pool), ETFs and suspended stocks
# aside, are its speculative part: from LIMIT_FROM on, such a stock runs to its limit
# on a day whose drawn move lies far out (one day in about eighty each way), locks
# there at a minute of the session and closes there. Every trading day has at least
# LIMIT_FLOOR of them on each side (stocks picked by the day make up the rest), and
# on each side one locks within the first EARLY_LOCK minutes, so that the limit lists
# are never empty while the market trades. No other day of any stock touches a
# limit, so which stocks stand at their limits at any minute follows from the day
# alone (limit_days), and every reply that counts or names them names the same ones.
# The days before keep the closes they had: years of limit days would carry a walk
# far from its stock's price (and the terms set from it, a warrant's strike).

LIMIT_FROM = datetime.date(2026, 12, 1)
LIMIT_ODDS_Z = 2.25  # the draw's distance in standard deviations that makes a limit day
LIMIT_FLOOR = 3      # stocks at least at each limit on a day
EARLY_LOCK = 30      # the minutes by which the first stock of each side has locked
MOVE_MEAN, MOVE_SIGMA = 0.0003, 0.018
# From LIMIT_FROM on, an emerging stock's far-out day moves this many times its draw
# (some 14 % and more), beyond where the listed markets' limits would stop it.
EMERGING_WIDE = 3.5


@functools.lru_cache(maxsize=1)
def limit_symbols():
    """The stocks that have limit days (a frozen set)."""
    import breadth  # here: breadth reaches this module back
    return frozenset(s for s in breadth.pool() if (stock_row(s) or {}).get("IsETF") != "1" and s not in _warrants
                     and not share_counted(s) and suspended_from(s) is None)


def _side_of(move):
    """1 when a drawn day's move makes a limit-up day, -1 a limit-down day, else 0."""
    z = (move - MOVE_MEAN) / MOVE_SIGMA
    return 1 if z >= LIMIT_ODDS_Z else -1 if z <= -LIMIT_ODDS_Z else 0


def limit_minute(symbol, day):
    """The minute (0 .. MINUTES - 1) whose close first reaches the limit on a limit day:
    mostly in the morning."""
    rng = random.Random("lock/%s/%s" % (symbol, _key(day)))
    return min(MINUTES - 1, int(MINUTES * rng.random() ** 2))


@functools.lru_cache(maxsize=64)
def limit_days(day):
    """{symbol: (side: 1 up or -1 down, the minute it locks at)} of the stocks whose
    `day` is a limit day."""
    out = {}
    if day < LIMIT_FROM or not marketclock.is_trading_day(day):
        return out
    rng = random.Random()
    key = _key(day)
    symbols = sorted(limit_symbols())
    for symbol in symbols:
        rng.seed("close/%s/%s" % (symbol, key))
        side = _side_of(rng.gauss(MOVE_MEAN, MOVE_SIGMA))
        if side:
            out[symbol] = (side, limit_minute(symbol, day))
    picker = random.Random("limits/" + key)
    spare = [s for s in symbols if s not in out]
    picker.shuffle(spare)
    for side in (1, -1):
        have = [s for s, (s_side, _) in out.items() if s_side == side]
        while len(have) < LIMIT_FLOOR and spare:
            symbol = spare.pop()
            out[symbol] = (side, limit_minute(symbol, day))
            have.append(symbol)
        if have:
            first = min(have, key=lambda s: (out[s][1], s))
            if out[first][1] >= EARLY_LOCK:
                out[first] = (side, picker.randrange(EARLY_LOCK))
    return out


def limit_side(symbol, day):
    """1 when `day` is the stock's limit-up day, -1 its limit-down day, else 0."""
    return limit_days(day).get(symbol, (0, 0))[0]


# ---- walks kept on disk between starts ----
# A stock's first close walks every trading day from ANCHOR, a few thousand
# seeded draws; a page that quotes two hundred stocks waits seconds for it at
# every start of the services. The closes depend on nothing but the stock, the
# days and this code, so each walk is kept in a file and read back by the next
# start: in a folder named after this code's text and the Python version
# (MORV_STANDIN_WALKS sets the parent folder; "off" keeps nothing).

_WALK_MAGIC = b"standin-walk 1"
_WALK_MIN_NEW_DAYS = 20  # a walk that grew by fewer days is not written again
_walk_folder_cache = []


def _walk_folder():
    """The folder of this code's kept walks, or None when walks are not kept."""
    if _walk_folder_cache:
        return _walk_folder_cache[0]
    folder = None
    parent = os.environ.get("MORV_STANDIN_WALKS") or os.path.join(tempfile.gettempdir(), "standin-walks")
    if parent != "off":
        digest = hashlib.sha256(("%d.%d" % sys.version_info[:2]).encode())
        # The stocks with limit days walk otherwise.
        digest.update(" ".join(sorted(limit_symbols())).encode())
        here = os.path.dirname(os.path.abspath(__file__))
        try:
            for name in ("livemarket.py", "marketclock.py"):
                with open(os.path.join(here, name), "rb") as handle:
                    digest.update(handle.read())
            folder = os.path.join(parent, digest.hexdigest()[:16])
            os.makedirs(folder, exist_ok=True)
        except OSError:
            folder = None
        if folder is not None:
            # Walks of an older code that nothing has read for two days go.
            stale = time.time() - 2 * 86400
            for name in os.listdir(parent):
                other = os.path.join(parent, name)
                try:
                    if other != folder and os.path.isdir(other) and os.path.getmtime(other) < stale:
                        shutil.rmtree(other, ignore_errors=True)
                except OSError:
                    pass
    _walk_folder_cache.append(folder)
    return folder


def _walk_file(symbol):
    folder = _walk_folder()
    # A symbol comes from a request's path: only plain names make a file name.
    if folder is None or not symbol or symbol[0] == "." or not all(c.isalnum() or c in "._-" for c in symbol):
        return None
    return os.path.join(folder, symbol + ".walk")


def _read_walk(symbol):
    """A kept walk's (last day, {day: close}), or None when there is none or it does not fit."""
    path = _walk_file(symbol)
    if path is None:
        return None
    try:
        with open(path, "rb") as handle:
            data = handle.read()
    except OSError:
        return None
    head, _, body = data.partition(b"\n")
    fields = head.split(b" ")
    if len(fields) != 4 or b" ".join(fields[:2]) != _WALK_MAGIC:
        return None
    try:
        last = datetime.datetime.strptime(fields[2].decode("ascii"), "%Y%m%d").date()
        count = int(fields[3])
    except (UnicodeDecodeError, ValueError):
        return None
    values = array.array("d")
    if count <= 0 or len(body) != count * values.itemsize:
        return None
    values.frombytes(body)
    if _walk_days_to(last) != count or _walk_days[count - 1] != last:
        return None
    if not all(v > 0 and math.isfinite(v) for v in values):
        return None
    return last, dict(zip(_walk_days[:count], values))


def _write_walk(symbol, last, closes):
    """Keeps a walk's closes, from ANCHOR to `last`; a failure only means the next start walks again."""
    path = _walk_file(symbol)
    if path is None:
        return
    count = bisect.bisect_right(_walk_days, last)
    try:
        values = array.array("d", (closes[d] for d in _walk_days[:count]))
    except KeyError:
        return
    temporary = "%s.%d.%d" % (path, os.getpid(), threading.get_ident())
    try:
        with open(temporary, "wb") as handle:
            handle.write(b"%s %s %d\n" % (_WALK_MAGIC, _key(last).encode(), count))
            handle.write(values.tobytes())
        os.replace(temporary, path)
    except OSError:
        try:
            os.unlink(temporary)
        except OSError:
            pass


def close_of(symbol, day):
    """The stock's close on a trading day (on or after ANCHOR)."""
    terms = _warrants.get(symbol)
    if terms is not None:
        return _warrant_close(terms, day)
    with _chain_lock:
        chain = _chains.get(symbol)
        if chain is None:
            kept = _read_walk(symbol)
            if kept is not None:
                chain = {"last": kept[0], "price": kept[1][kept[0]], "closes": kept[1]}
            else:
                chain = {"last": ANCHOR - datetime.timedelta(days=1), "price": base_price(symbol), "closes": {}}
            _chains[symbol] = chain
        current, price = chain["last"], chain["price"]
        if current < day:
            # Each day's move comes from a generator seeded with the stock and
            # the day, so a walk gives the same closes however far it goes at
            # a time; one generator is seeded again for each day.
            end = _walk_days_to(day)
            start = bisect.bisect_right(_walk_days, current)
            closes = chain["closes"]
            rng = random.Random()
            prefix = "close/%s/" % symbol
            limited = symbol in limit_symbols()
            unlimited = share_counted(symbol)
            for i in range(start, end):
                rng.seed(prefix + _walk_keys[i])
                up, down, top, bottom = _limits_of(price)
                move = rng.gauss(MOVE_MEAN, MOVE_SIGMA)
                side = limit_side(symbol, _walk_days[i]) if limited and _walk_days[i] >= LIMIT_FROM else 0
                if side:
                    price = up if side > 0 else down
                elif unlimited and _walk_days[i] >= LIMIT_FROM:
                    # No limits hold an emerging stock: a far-out day moves it further.
                    if _side_of(move):
                        move *= EMERGING_WIDE
                    price = max(LOWEST_PRICE, on_grid(price * (1 + max(-0.5, min(0.5, move)))))
                else:
                    move = max(-0.085, min(0.085, move))
                    price = min(top, max(bottom, on_grid(price * (1 + move))))
                closes[_walk_days[i]] = price
            chain["last"], chain["price"] = day, price
            if end - start >= _WALK_MIN_NEW_DAYS:
                _write_walk(symbol, _walk_days[end - 1] if end else day, closes)
        found = chain["closes"].get(day)
    first = suspended_from(symbol)
    if first is not None and day >= first:
        # A suspended stock keeps the close of its last day of trading.
        return close_of(symbol, marketclock.previous_trading_day(first))
    return found if found is not None else base_price(symbol)


def reference_of(symbol, day):
    return close_of(symbol, marketclock.previous_trading_day(day))


def day_weight(rng):
    """How busy a day is: a minute's lots at noon, times 60."""
    return 800 + rng.randint(0, 4000)


def minute_shape(i, count=MINUTES):
    """A minute's share of the day's lots in a session of `count` minutes: busy at the
    open and the close, quiet at noon."""
    return 1.0 + 2.5 * math.exp(-i / 12.0) + 2.0 * math.exp(-(count - 1 - i) / 10.0)


@functools.lru_cache(maxsize=4)
def day_lots_per_weight(count=MINUTES):
    """A day's lots for each unit of its weight, over a session of `count` minutes."""
    return sum(minute_shape(i, count) for i in range(count)) / 60.0


class DayPath:
    """One stock's trading day: per minute of its session (count minutes from the open,
    ending at the second `end`) (open, high, low, close, volume)."""

    def __init__(self, symbol, day):
        self.symbol, self.day = symbol, day
        self.count, self.end = session_minutes(symbol), session_end(symbol)
        self.reference = reference_of(symbol, day)
        self.close = close_of(symbol, day)
        self.up, self.down = day_limits(symbol, self.reference)
        # Until it locks at its limit on a limit day, and on every other day, a
        # stock trades inside its limits (an emerging stock anywhere above nought).
        if share_counted(symbol):
            self.top, self.bottom = self.up, self.down
        else:
            self.top, self.bottom = inner_limits(self.reference)
        self.side, lock = limit_days(day).get(symbol, (0, self.count))
        self.suspended = suspended_on(symbol, day)
        if self.suspended:
            # Nothing trades: every minute stands at the reference with no volume.
            self.open = self.close = self.reference
            self.side = 0
            self.minutes = [(self.reference,) * 4 + (0,)] * self.count
            return
        if symbol in _warrants:
            # A warrant moves by its leverage: its limits are its underlying's (the
            # shares it stands for times the underlying's limit moves), and its day
            # reaches its close.
            self.up, self.down = warrant_limits(_warrants[symbol], day, self.reference)
            self.up, self.down = max(self.up, self.close), min(self.down, self.close)
            self.top, self.bottom, self.side, lock = self.up, self.down, 0, self.count
        rng = random.Random("day/%s/%s" % (self.symbol, _key(day)))
        scale = self.reference * 0.0012
        walk, w = [], 0.0
        for _ in range(self.count):
            w += rng.gauss(0, scale)
            walk.append(w)
        gap = max(-0.03, min(0.03, rng.gauss(0, 0.006)))
        self.open = self._clamp(on_grid(self.reference * (1 + gap)))
        # The path runs to the close by the last minute, or to the limit by the
        # minute it locks at and stays there.
        last = min(lock, self.count - 1)
        closes = []
        for i in range(self.count):
            if i >= last:
                closes.append(self.close)
                continue
            share = (i + 1) / (last + 1)
            value = self.open + (self.close - self.open) * share + walk[i] - walk[last] * share
            closes.append(self._clamp(on_grid(value)))
        heavy = day_weight(rng)
        self.minutes = []
        previous = self.open
        for i, close in enumerate(closes):
            step = tick(max(previous, close))
            high = self._clamp(max(previous, close) + step * rng.randint(0, 2))
            low = self._clamp(min(previous, close) - step * rng.randint(0, 2))
            # At least a lot a step: every five seconds a trade.
            volume = max(STEPS, int(heavy / 60.0 * minute_shape(i, self.count) * rng.uniform(0.3, 1.7)))
            if self.side and i >= last:
                # The minute it locks reaches the limit; after it the price stands
                # there and few sellers (or buyers) are left to trade.
                high, low = (self.up, low) if self.side > 0 else (high, self.down)
                if i > last:
                    high = low = close
                    volume = max(STEPS, volume // 5)
            self.minutes.append((previous, high, low, close, volume))
            previous = close

    def _clamp(self, price):
        return round(min(self.top, max(self.bottom, price)), 2)

    def steps(self, minute):
        """The price at each five-second step of a minute (step 0 the minute's open, the
        last its close), between the minute's low and high."""
        open_, high, low, close, _ = self.minutes[minute]
        if self.suspended:
            return [close] * STEPS
        rng = random.Random("steps/%s/%s/%d" % (self.symbol, _key(self.day), minute))
        prices = [open_]
        for k in range(1, STEPS - 1):
            guide = open_ + (close - open_) * k / (STEPS - 1)
            prices.append(min(high, max(low, on_grid(guide + tick(guide) * rng.randint(-2, 2)))))
        prices.append(close)
        return prices

    def minute_of(self, second):
        """The minute index a second of the day falls in, -1 before the open."""
        if second < marketclock.OPEN:
            return -1
        return min(self.count - 1, (second - marketclock.OPEN) // 60)

    def done(self, until):
        """How many of the session's minutes are whole by a second of the day."""
        return self.count if until >= self.end else max(0, (until - marketclock.OPEN) // 60)

    def figures(self, until):
        """The day up to a second: (price, open, high, low, total volume, last volume,
        trade serial, stamp seconds)."""
        minute = self.minute_of(until)
        if minute < 0:
            return None
        if self.suspended:
            ref, second = self.reference, min(until, self.end)
            return ref, ref, ref, ref, 0, 0, 0, second
        whole = [m for m in self.minutes[:minute]]
        high = max([m[1] for m in whole] + [self.open])
        low = min([m[2] for m in whole] + [self.open])
        total = sum(m[4] for m in whole)
        if until >= self.end:
            _, h, l, close, volume = self.minutes[-1]
            return (close, self.open, max(high, h), min(low, l), total + volume, step_volume(volume, STEPS - 1),
                    self.count * STEPS, self.end)
        step = min(STEPS - 1, (until - marketclock.OPEN - minute * 60) // 5)
        prices = self.steps(minute)[:step + 1]
        volume = self.minutes[minute][4]
        done = volume * (step + 1) // STEPS
        last = step_volume(volume, step)
        return (prices[-1], self.open, max([high] + prices), min([low] + prices), total + done, last,
                minute * STEPS + step + 1, marketclock.OPEN + minute * 60 + step * 5)


def step_volume(volume, step):
    """The lots of a minute's trade at a five-second step."""
    return volume * (step + 1) // STEPS - volume * step // STEPS


# Two trading days of every stock the lists rank (today's and the day before's,
# or the weekend's last) without one pushing the other out.
@functools.lru_cache(maxsize=1024)
def day_path(symbol, day):
    return DayPath(symbol, day)


def daily_bar(symbol, day, until=WHOLE_DAY, newest=None):
    """(open, high, low, close, volume in lots) of a trading day (traded_bar, its volume
    in lots for a stock whose feed counts shares)."""
    bar = traded_bar(symbol, day, until, newest)
    if bar is None or not share_counted(symbol):
        return bar
    return bar[:4] + (lots_of(symbol, bar[4]),)


# A whole day's bar, kept apart from its path: the days before today are asked
# for by every stock's figures, and their paths need not stay for it.
@functools.lru_cache(maxsize=16384)
def _whole_day(symbol, day):
    price, open_, high, low, total = day_path(symbol, day).figures(WHOLE_DAY)[:5]
    return open_, high, low, price, total


def traded_bar(symbol, day, until=WHOLE_DAY, newest=None):
    """(open, high, low, close, volume in the feed's units) of a trading day up to a
    second of it (WHOLE_DAY or the stock's session end: the whole day); a day older
    than FULL_PATH_DAYS before `newest` is drawn from its close alone."""
    newest = newest or day
    if (newest - day).days <= FULL_PATH_DAYS * 7 // 5:
        if until >= session_end(symbol):
            return _whole_day(symbol, day)
        figures = day_path(symbol, day).figures(until)
        if figures is None:
            return None
        price, open_, high, low, total = figures[:5]
        return open_, high, low, price, total
    reference = reference_of(symbol, day)
    close = close_of(symbol, day)
    if suspended_on(symbol, day):
        return reference, reference, reference, reference, 0
    rng = random.Random("candle/%s/%s" % (symbol, _key(day)))
    up, down = day_limits(symbol, reference)
    open_ = min(up, max(down, on_grid(reference * (1 + rng.uniform(-0.01, 0.01)))))
    high = min(up, on_grid(max(open_, close) * (1 + rng.uniform(0, 0.012))))
    low = max(down, on_grid(min(open_, close) * (1 - rng.uniform(0, 0.012))))
    # As many lots as a day whose minutes are made: a month of such days weighs
    # what the months after it do.
    return open_, high, low, close, int(day_weight(rng) * day_lots_per_weight(session_minutes(symbol)))


# ---- what the services send ----

def _hhmm(minute_index):
    minute = 9 * 60 + minute_index + 1
    return "%02d%02d" % (minute // 60, minute % 60)


def minute_bars(symbol, day, until, interval=1):
    """The day's K-bars of `interval` minutes up to a second, each named by its last
    minute (09:01 .. 13:30, an emerging stock's to 15:00), as the data centre sends them."""
    path = day_path(symbol, day)
    if path.suspended:
        return []
    done = path.done(until)
    unit = shares_per_unit(symbol)
    out, amount, volume_sum = [], 0.0, 0
    for start in range(0, done, interval):
        chunk = path.minutes[start:min(done, start + interval)]
        if not chunk:
            break
        volume = sum(m[4] for m in chunk)
        close = chunk[-1][3]
        amount += sum(m[3] * m[4] for m in chunk)
        volume_sum += volume
        out.append({"date": _key(day), "hhmm": _hhmm(start + len(chunk) - 1),
                    "open": "%.2f" % chunk[0][0], "high": "%.2f" % max(m[1] for m in chunk),
                    "low": "%.2f" % min(m[2] for m in chunk), "close": "%.2f" % close,
                    "volume": str(volume), "price": "%.0f" % (volume * unit * close),
                    "avgPrice": "%.2f" % (amount / volume_sum if volume_sum else close)})
    return out


def minute_flows(symbol, day, until):
    """The day's whole minutes up to a second as (hhmm of the minute's start, change % of
    its close against the reference, net money bought in it, NT$): its trades at the ask
    count as bought and those at the bid as sold, at their prices, so a minute's net is
    never more than what it traded."""
    path = day_path(symbol, day)
    if path.suspended:
        return []
    done = path.done(until)
    unit = shares_per_unit(symbol)
    out, previous = [], path.reference
    for minute in range(done):
        volume = path.minutes[minute][4]
        net = 0.0
        for step, price in enumerate(path.steps(minute)):
            part = step_volume(volume, step)
            net += part * unit * price if price >= previous else -part * unit * price
            previous = price
        start = 9 * 60 + minute
        change = (path.minutes[minute][3] / path.reference - 1.0) * 100.0 if path.reference else 0.0
        out.append(("%02d%02d" % (start // 60, start % 60), change, net))
    return out


def trades(symbol, day, until):
    """The day's trades up to a second: match texts "price,volume,total,price,stamp,bid,
    ask,serial", one every five seconds from 09:00:00; after the close the last one is
    the closing auction's at the close (13:30:00, an emerging stock's 15:00:00)."""
    path = day_path(symbol, day)
    figures = path.figures(until)
    if figures is None or path.suspended:
        return []
    last_serial = figures[6]
    out, total, serial, previous = [], 0, 0, path.reference
    for minute in range(path.count):
        prices = path.steps(minute)
        volume = path.minutes[minute][4]
        for step, price in enumerate(prices):
            serial += 1
            if serial > last_serial:
                return out
            part = step_volume(volume, step)
            total += part
            second = marketclock.OPEN + minute * 60 + step * 5
            if serial == path.count * STEPS and until >= path.end:
                # The day's last trade is the closing auction's, at the close, as
                # the quote after the close says.
                second = path.end
            stamp = "%s%02d%02d%02d" % (_key(day), second // 3600, second // 60 % 60, second % 60)
            bid, ask = quotes_around(price, previous)
            out.append("%.2f,%d,%d,%.2f,%s,%.2f,%.2f,%d" % (price, part, total, price, stamp, bid, ask, serial))
            previous = price
    return out


def quotes_around(price, previous):
    """(bid, ask) of a trade: a rise takes the ask (a buyer's trade), a fall the bid."""
    # A step down takes the grid of the price below (10.00 is bid at 9.99), and
    # nothing is bid below the lowest price: a trade there took the bid.
    below = round(price - tick(price - 0.001), 2)
    if price >= previous and below >= LOWEST_PRICE - 1e-9:
        return below, price
    return price, round(price + tick(price), 2)


def quote(symbol, now=None):
    """The quote members of the stock topic and of the quote snapshot at the clock's time."""
    now = now or marketclock.taiwan_now()
    exchange = "TWSE"
    if marketclock.pre_open(now):
        # The pre-open matching: today's indicative price, nothing traded yet.
        path = day_path(symbol, now.date())
        price = path.open
        stamp = now.strftime("%Y%m%d%H%M%S")
        # Nothing is bid below the lowest price: an indicative price there is the bid.
        bid = price - tick(price)
        bid = bid if bid >= LOWEST_PRICE - 1e-9 else price
        inner = {"bullBearRefPx": "%.2f,%.2f,%.2f" % (path.up, path.down, path.reference),
                 "dayHighLow": "%.2f,%.2f" % (price, price), "tradingSession": 1, "exchange": exchange,
                 "match": "%.2f,%d,%d,%.2f,%s,%.2f,%.2f,%d" % (price, 0, 0, price, stamp, bid,
                                                              price + tick(price), 0)}
        return inner
    day, until = stock_day(symbol, now)
    path = day_path(symbol, day)
    price, _, high, low, total, last, serial, second = path.figures(until)
    stamp = "%s%02d%02d%02d" % (_key(day), second // 3600, second // 60 % 60, second % 60)
    before = path.figures(max(marketclock.OPEN, second - 5))[0] if second > marketclock.OPEN else path.reference
    bid, ask = quotes_around(price, before)
    inner = {"bullBearRefPx": "%.2f,%.2f,%.2f" % (path.up, path.down, path.reference),
             "dayHighLow": "%.2f,%.2f" % (high, low), "tradingSession": 0, "exchange": exchange,
             "match": "%.2f,%d,%d,%.2f,%s,%.2f,%.2f,%d" % (price, last, total, price, stamp, bid, ask, serial)}
    return inner


def five_price(symbol, rng=None, now=None):
    """The order book topic's depth around the live quote: five bids from the bid down and
    five asks from the ask up, one tick apart, inside the day's limits (none for a
    suspended stock). The sizes follow
    the quote's trade: the book moves when the market trades and stands still when it
    is shut (`rng` is not used)."""
    now = now or marketclock.taiwan_now()
    if suspended_on(symbol, now.date() if marketclock.pre_open(now) else stock_day(symbol, now)[0]):
        # A suspended stock takes no orders: its book is empty.
        return {"depthBuy": "", "depthSell": ""}
    match = quote(symbol, now)["match"].split(",")
    rng = random.Random("book/%s/%s/%s" % (symbol, match[4], match[7]))
    bid, ask = float(match[5]), float(match[6])
    day = now.date() if marketclock.pre_open(now) else stock_day(symbol, now)[0]
    path = day_path(symbol, day)
    down, up = min(path.down, path.up), max(path.up, path.down)
    buy, sell = [], []
    price = bid
    for _ in range(5):
        if price < max(down, LOWEST_PRICE) - 1e-9:
            break
        buy.append("%.2f,%d" % (price, rng.randint(1, 500)))
        # A step down takes the grid of the price below (10.00 is followed by 9.99).
        price = round(price - tick(price - 0.001), 2)
    price = ask
    for _ in range(5):
        if price > up:
            break
        sell.append("%.2f,%d" % (price, rng.randint(1, 500)))
        price = round(price + tick(price), 2)
    return {"depthBuy": ",".join(buy), "depthSell": ",".join(sell)}


def sell_buy(symbol, now=None):
    """The day's lots so far traded at the ask (buy) and at the bid (sell): together the
    day's volume in lots (a share-counted stock's whole lots: the program prices these
    figures as lots), leaning to the side the price has moved to (all nought before the
    open)."""
    now = now or marketclock.taiwan_now()
    if marketclock.pre_open(now):
        return 0, 0
    day, until = stock_day(symbol, now)
    path = day_path(symbol, day)
    figures = path.figures(until)
    if figures is None:
        return 0, 0
    price, total = figures[0], lots_of(symbol, figures[4])
    move = (price - path.reference) / path.reference * 100.0 if path.reference else 0.0
    lean = random.Random("sellbuy/%s/%s" % (symbol, _key(day))).gauss(0.0, 0.04)
    share = max(0.2, min(0.8, 0.5 + move / 40.0 + lean))
    buy = int(round(total * share))
    return buy, total - buy


def pre_open_figures(symbol, now=None):
    """(indicative change %, indicative lots) of the stock's last pre-open matching: today's
    from 08:25 on a trading day, else the last trading day's. The indicative price is the
    day's open; the lots are those the open trades."""
    now = now or marketclock.taiwan_now()
    day = now.date() if marketclock.pre_open(now) else stock_day(symbol, now)[0]
    path = day_path(symbol, day)
    if not path.reference or path.suspended:
        return 0.0, 0
    change = (path.open - path.reference) / path.reference * 100.0
    return change, path.minutes[0][4] // STEPS + 1


def snapshot(symbol):
    """An item of the quote snapshot (POST api/stock/match)."""
    item = {"symbol": symbol, "seq": 0}
    item.update(quote(symbol))
    item["seq"] = int(item["match"].rsplit(",", 1)[-1])
    return item


def current_bar(symbol):
    """The minute K-bar topic's message: the bar of the present minute."""
    day, until = stock_day(symbol)
    bars = minute_bars(symbol, day, until)
    path = day_path(symbol, day)
    figures = path.figures(until)
    if until < path.end and figures is not None:
        minute = path.minute_of(until)
        prices = path.steps(minute)[:min(STEPS, (until - marketclock.OPEN - minute * 60) // 5 + 1)]
        volume = path.minutes[minute][4] * len(prices) // STEPS
        bar = {"date": _key(day), "hhmm": _hhmm(minute), "open": "%.2f" % prices[0],
               "high": "%.2f" % max(prices), "low": "%.2f" % min(prices), "close": "%.2f" % prices[-1],
               "volume": max(1, volume),
               "price": "%.0f" % (max(1, volume) * shares_per_unit(symbol) * prices[-1]),
               "avgPrice": bars[-1]["avgPrice"] if bars else "%.2f" % prices[-1]}
    elif bars:
        bar = dict(bars[-1])
    else:
        return []
    return [bar]


def daily_rows(symbol, count):
    """(date key, open, high, low, close, volume) of the `count` trading days up to the
    day the screens show (the newest only so far while it trades), oldest first."""
    day, until = stock_day(symbol)
    out = []
    terms = _warrants.get(symbol)
    first = terms["listed"] if terms else ANCHOR
    for d in marketclock.trading_days_back(day, count):
        if d < first:
            continue
        bar = daily_bar(symbol, d, until if d == day else WHOLE_DAY, day)
        if bar:
            out.append((_key(d),) + bar)
    return out


def period_rows(symbol, count, monthly):
    """(key, open, high, low, close, volume) of the `count` weeks or months up to the day
    the screens show, oldest first, made of their trading days' candles: a week is keyed
    by its last trading day, a month by its last calendar day (the current one by the
    day shown)."""
    day, until = stock_day(symbol)
    periods = []
    current = day
    while len(periods) < count and current >= ANCHOR:
        if monthly:
            first = current.replace(day=1)
        else:
            first = current - datetime.timedelta(days=current.weekday())
        days = []
        d = current
        while d >= first:
            if marketclock.is_trading_day(d) and d >= ANCHOR:
                days.append(d)
            d -= datetime.timedelta(days=1)
        if days:
            if monthly and current != day:
                following = datetime.date(first.year + (first.month == 12), first.month % 12 + 1, 1)
                key = following - datetime.timedelta(days=1)
            else:
                key = days[0]
            bars = [daily_bar(symbol, d, until if d == day else WHOLE_DAY, day) for d in reversed(days)]
            bars = [b for b in bars if b]
            if bars:
                periods.append((_key(key), bars[0][0], max(b[1] for b in bars), min(b[2] for b in bars),
                                bars[-1][3], sum(b[4] for b in bars)))
        current = first - datetime.timedelta(days=1)
    return periods[::-1]


def price_volume(symbol, days):
    """{price: volume} of the trades of the given trading days (minute closes)."""
    sums = {}
    for d in days:
        path = day_path(symbol, d)
        for _, _, _, close, volume in path.minutes:
            if volume:
                sums[close] = sums.get(close, 0) + volume
    return sums


# ---- the demo account's groups ----

# The whole trading days the average volume of the last days is taken over.
AVERAGE_DAYS = 5


def last_average_volume(symbol, now=None):
    """The average lots a day of the stock's last AVERAGE_DAYS whole trading days before
    the day the screens show, or None for a code without a stock's days."""
    if stock_row(symbol) is None or warrant_terms(symbol) is not None:
        return None
    shown = marketclock.stock_day(now)[0]
    days = marketclock.trading_days_back(marketclock.previous_trading_day(shown), AVERAGE_DAYS)
    lots = [daily_bar(symbol, d, WHOLE_DAY, shown)[4] for d in days]
    return int(round(sum(lots) / float(len(lots))))


def demo_groups():
    return [dict(g, stockList=[dict(s) for s in g["stockList"]]) for g in _demo_groups()]


@functools.lru_cache(maxsize=1)
def _demo_groups():
    rows = [r for r in read_table("stock.txt") if r.get("IsListed") in ("1", "2")]
    listed = [r["StockNo"] for r in rows if r["IsListed"] == "1" and r.get("IsETF") != "1"]
    otc = [r["StockNo"] for r in rows if r["IsListed"] == "2" and r.get("IsETF") != "1"]
    etfs = [r["StockNo"] for r in rows if r.get("IsETF") == "1"]
    picks = (("demo1", "上市精選", listed[10:10 + GROUP_SIZE]), ("demo2", "上櫃精選", otc[10:10 + GROUP_SIZE]),
             ("demo3", "ETF", etfs[:GROUP_SIZE]))
    return [{"id": gid, "name": name, "sort": str(n),
             "stockList": [{"stock_no": code, "sort": str(i)} for i, code in enumerate(codes)]}
            for n, (gid, name, codes) in enumerate(picks)]


def pool_history(short, now=None):
    """The School robots' pool history of the day the market shows, so far: each stock
    of the demo groups enters the long pool (spreadType "1") or the short one ("0") once,
    at a minute of the day, at its price of that minute."""
    now = now or marketclock.taiwan_now()
    day, until = marketclock.stock_day(now)
    done = MINUTES if until >= marketclock.CLOSE else (until - marketclock.OPEN) // 60
    items = []
    # The day's order of the demo stocks takes the sides in turn and, on each
    # side, the V5 pools' hours in turn: every pool of either side gets stocks
    # every day.
    symbols = [entry["stock_no"] for group in demo_groups() for entry in group["stockList"]]
    symbols.sort(key=lambda symbol: random.Random("pool/order/%s/%s" % (symbol, _key(day))).random())
    hours = sorted(V5_POOL_HOURS.values())
    for place, symbol in enumerate(symbols):
        rng = random.Random("pool/%s/%s" % (symbol, _key(day)))
        side = place % 2 == 0
        first, last = _pool_minutes(hours[place // 2 % len(hours)])
        minute = rng.randint(first, last)
        if side != short and minute < done:
            path = day_path(symbol, day)
            price = path.minutes[minute][3]
            at = marketclock.OPEN + (minute + 1) * 60
            row = stock_row(symbol) or {}
            items.append({"stockNo": symbol, "stockName": row.get("Name", ""),
                          "time": "%s %02d:%02d:00" % (day.strftime("%Y/%m/%d"), at // 3600, at // 60 % 60),
                          "price": "%.2f" % price, "pxSpread": "%.2f" % (price - path.reference),
                          "pxSpreadRate": "%.2f" % ((price - path.reference) * 100.0 / path.reference),
                          "spreadType": "0" if short else "1"})
    items.sort(key=lambda item: item["time"])
    return items


def _pool_minutes(hour):
    """The first and last minute (0 the session's first) whose end falls in the
    V5 pool hour: 09:01 .. 09:59, then hh:00 .. hh:59, the last hour to 13:24."""
    first = max((hour - 9) * 60 - 1, 0)
    last = min((hour - 9) * 60 + 58, 263)
    return first, last


# How many trading days back a stock's daily pool history reaches.
POOL_DAILY_DAYS = 10


def pool_daily_history(symbol, short, now=None):
    """One stock's own pool history (poolHistoryDailyV5 and poolEmptyHistoryDailyV5
    ?id=<symbol>): on some of its last trading days the robot took the stock into its
    pool (spreadType "0") at a minute and dropped it ("1") at a later one, each at the
    stock's price of that minute, the change against the day's reference; the day the
    market shows only so far. Oldest first; none for a code the stock table lacks."""
    if not stock_row(symbol):
        return []
    now = now or marketclock.taiwan_now()
    day, until = stock_day(symbol, now)
    done = day_path(symbol, day).done(until)
    name = stock_row(symbol).get("Name", "")
    items = []
    for d in marketclock.trading_days_back(day, POOL_DAILY_DAYS):
        rng = random.Random("pooldaily/%s/%s/%s" % (symbol, _key(d), "short" if short else "long"))
        if d < ANCHOR or rng.random() < 0.4:
            continue
        enter = rng.randrange(MINUTES - 1)
        leave = rng.randrange(enter + 1, MINUTES)
        path = day_path(symbol, d)
        for minute, kind in ((enter, "0"), (leave, "1")):
            if d == day and minute >= done:
                continue
            price = path.minutes[minute][3]
            at = marketclock.OPEN + (minute + 1) * 60
            items.append({"stockNo": symbol, "stockName": name,
                          "time": "%s %02d:%02d:00" % (d.strftime("%Y/%m/%d"), at // 3600, at // 60 % 60),
                          "price": "%.2f" % price, "pxSpread": "%.2f" % (price - path.reference),
                          "pxSpreadRate": "%.2f" % ((price - path.reference) * 100.0 / path.reference),
                          "spreadType": kind})
    return items


# The V5 pools' hours: pool n holds the stocks that entered in its hour
# (the fifth ends with the session at 13:24).
V5_POOL_HOURS = {1: 9, 2: 10, 3: 11, 4: 12, 5: 13}


def v5_pool_content(destination, now=None):
    """The body of a V5 pool topic ("/topic/poolV5.n", "/topic/shortPoolV5.n")
    on the live market: the pool history's entries of its side and hour, so
    the pool page lists stocks the stock table holds; None for other topics."""
    for prefix, short in (("/topic/poolV5.", False), ("/topic/shortPoolV5.", True)):
        if destination.startswith(prefix):
            hour = V5_POOL_HOURS.get(int(destination[len(prefix):])) \
                if destination[len(prefix):].isdigit() else None
            if hour is None:
                return json.dumps({"result": "0", "stocks": []})
            items = [item for item in pool_history(short, now) if int(item["time"][11:13]) == hour]
            return json.dumps({"result": "0", "stocks": items}, ensure_ascii=False)
    return None


def notification_content(now=None):
    """The member's notification topic on the live market: robot 1's newest pool entry
    of either side (pool_history), worded as the School words a signal: the stock, the
    pool's side and the minute it entered, so that every signal is one the pool page
    lists. Signals come only while the market trades: before the open, after the close
    and on days without a session the topic holds none."""
    now = now or marketclock.taiwan_now()
    second = marketclock.seconds_of_day(now)
    if not marketclock.is_trading_day(now.date()) or not marketclock.OPEN <= second < marketclock.CLOSE:
        return "[]"
    entries = pool_history(False, now) + pool_history(True, now)
    if not entries:
        return "[]"
    newest = max(entries, key=lambda item: (item["time"], item["spreadType"], item["stockNo"]))
    side = "多方" if newest["spreadType"] == "1" else "空方"
    content = "%s %s 進入%s訊號池（%s）" % (newest["stockNo"], newest["stockName"], side, newest["time"][11:16])
    key = "".join(c for c in newest["time"] if c.isdigit())
    return json.dumps([{"id": "N%s%s" % (key, newest["stockNo"]), "type": "1", "content": content,
                        "time": newest["time"][11:]}], ensure_ascii=False)


def default_groups():
    """The service's default watch-list group on the live market: listed stocks
    the stock table holds."""
    rows = [r for r in read_table("stock.txt") if r.get("IsListed") == "1" and r.get("IsETF") != "1"]
    codes = [r["StockNo"] for r in rows][:GROUP_SIZE]
    return [{"id": "D1", "name": "Default", "sort": "0",
             "stockList": [{"stock_no": code, "sort": str(i)} for i, code in enumerate(codes)]}]


# ---- wiring ----

def _json(data, status=200):
    return Reply(status, json.dumps(data, ensure_ascii=False).encode("utf-8"),
                 [("Content-Type", "application/json"), ("Cache-Control", "no-store")])


def _reply_json(reply):
    try:
        return json.loads(reply.body.decode("utf-8"))
    except (AttributeError, UnicodeDecodeError, ValueError):
        return None


class LiveMarket:
    def __init__(self, state):
        self.state = state

    # Each wrapper asks the service it wraps first, so that the token check, the
    # errors and the columns this market does not own stay that service's.

    def wrap(self, table, prefix, answer):
        original = table.find(prefix)
        if original is None:
            return

        def handler(request, connection):
            reply = original(request, connection)
            if reply is None or getattr(reply, "status", 0) != 200:
                return reply
            mended = answer(request, _reply_json(reply))
            return reply if mended is None else _json(mended)

        table.replace(prefix, handler)

    @staticmethod
    def _tail(request, prefix):
        return [urllib.parse.unquote(p) for p in request.path[len(prefix):].split("/")]

    def minute_kbars(self, request, data):
        parts = self._tail(request, API + "api/stock/mk/")
        if parts and parts[0] in candles.INDEX_NUMBERS:
            return self._history(parts[0], 1, 1)
        if not parts or stock_row(parts[0]) is None:
            return None
        day, until = stock_day(parts[0])
        return minute_bars(parts[0], day, until)

    def recent_kbars(self, request, data):
        parts = self._tail(request, API + "api/stock/mkRecently/")
        try:
            interval, symbol, count = int(parts[0]), parts[1], max(1, min(60, int(parts[2])))
        except (ValueError, IndexError):
            return None
        return self._history(symbol, interval, count)

    def history_kbars(self, request, data):
        parts = self._tail(request, API + "api/stock/mkHistory/")
        try:
            interval, symbol = int(parts[0]), parts[1]
        except (ValueError, IndexError):
            return None
        return self._history(symbol, interval, 5)

    @staticmethod
    def _history(symbol, interval, count):
        day, until = marketclock.stock_day()
        if symbol in candles.INDEX_NUMBERS:
            # The data centre's own (candles.index_minute_history): its feed's days.
            return None
        # Other instruments with no stock's day path: the data centre's own bars stand.
        if stock_row(symbol) is None:
            return None
        day, until = stock_day(symbol)
        out = []
        for d in marketclock.trading_days_back(day, count):
            out += minute_bars(symbol, d, until if d == day else WHOLE_DAY, max(1, interval))
        return out

    def match_details(self, request, data):
        kind, _, symbol = request.path[len(API + "api/stock/"):].partition("/")
        if kind == "sellBuy" and isinstance(data, dict):
            symbol = urllib.parse.unquote(symbol)
            if stock_row(symbol) is None:
                return None
            buy, sell = sell_buy(symbol)
            return {"symbol": symbol, "sell": sell, "buy": buy, "total": buy + sell}
        if kind == "lastAverageVolume" and isinstance(data, (int, float)):
            return last_average_volume(urllib.parse.unquote(symbol))
        if kind != "matchDetails" or not isinstance(data, list):
            return None
        day, until = stock_day(urllib.parse.unquote(symbol))
        if marketclock.pre_open():
            return []
        page = 0
        try:
            page = max(0, int(dict(request.query_params()).get("page", 0) or 0))
        except ValueError:
            return None
        every = trades(urllib.parse.unquote(symbol), day, until)
        return every[page * 8000:(page + 1) * 8000]

    def daily_candles(self, request, data):
        if not isinstance(data, dict) or not isinstance(data.get("Data"), list):
            return None
        rest = request.path[len(API + "api/data/BU1-10001a/"):]
        symbol = urllib.parse.unquote(rest.rpartition("/")[0])
        symbol = candles.INDEX_ALIASES.get(symbol, symbol)
        if symbol in candles.INDEX_NUMBERS:
            # The data centre's own (candles.market_candles): the days of its feed.
            return None
        if stock_row(symbol) is None:
            return None
        rows = data["Data"]
        days = daily_rows(symbol, len(rows))
        rows = rows[len(rows) - len(days):] if days else []
        closes = []
        for row, (key, open_, high, low, close, volume) in zip(rows, days):
            row[0] = key
            row[3:7] = ["%.2f" % v for v in (open_, high, low, close)]
            row[7] = str(volume)
            row[22] = candles.amount_millions(volume, close)
            closes.append(close)
        for i, row in enumerate(rows):
            for column, span in ((23, 5), (25, 20), (26, 60)):
                window = closes[max(0, i - span + 1):i + 1]
                row[column] = "%.2f" % (sum(window) / len(window))
        return {"Data": rows}

    def period_candles(self, request, data):
        if not isinstance(data, dict) or not isinstance(data.get("Data"), list):
            return None
        name, _, rest = request.path[len(API + "api/data/"):].partition("/")
        monthly = name == "BU1-12179a"
        key_column, open_column, volume_column, amount_column = (1, 4, 8, 32) if monthly else (0, 3, 7, 31)
        symbol = urllib.parse.unquote(rest.rpartition("/")[0])
        if stock_row(symbol) is None:
            return None
        rows = data["Data"]
        periods = period_rows(symbol, len(rows), monthly)
        rows = rows[len(rows) - len(periods):] if periods else []
        for row, (key, open_, high, low, close, volume) in zip(rows, periods):
            row[key_column] = key
            row[open_column:open_column + 4] = ["%.2f" % v for v in (open_, high, low, close)]
            row[volume_column] = str(volume)
            row[amount_column] = candles.amount_millions(volume, close)
        return {"Data": rows}

    def insider_weeks(self, request, data):
        """The insiders' holdings keyed as the weekly candles are (a week by its
        last trading day), newest first: the holders page finds a week's
        insiders by its candle's key. A week's holdings come out with its
        distribution (flowrows.holding_week_key): a week still trading has none,
        so the directors' page's newest week is the holders page's."""
        if not isinstance(data, dict) or not isinstance(data.get("Data"), list):
            return None
        symbol = urllib.parse.unquote(self._tail(request, API + "api/data/BU25-15030a/")[0])
        if stock_row(symbol) is None:
            return None
        rows = data["Data"]
        newest = flowrows.holding_week_key(0)
        keys = [period[0] for period in reversed(period_rows(symbol, len(rows) + 2, False))]
        keys = [key for key in keys if key <= newest][:len(rows)]
        for row, key in zip(rows, keys):
            row[0] = key
        return {"Data": rows[:len(keys)]}

    def sell_buys(self, request, data):
        """POST api/stock/sellBuy: each stock's day of lots at the ask and the bid."""
        if request.path != API + "api/stock/sellBuy" or not isinstance(data, dict):
            return None
        items = []
        for item in data.get("data", []):
            symbol = item.get("symbol", "")
            if stock_row(symbol) is not None:
                buy, sell = sell_buy(symbol)
                item = {"symbol": symbol, "sell": sell, "buy": buy}
            items.append(item)
        return {"data": items}

    def quotes(self, request, data):
        if request.path != API + "api/stock/match" or not isinstance(data, dict):
            return None
        items = []
        for item in data.get("data", []):
            symbol = item.get("symbol", "")
            terms = _warrants.get(symbol)
            if terms is not None and not terms.get("quoted", True):
                continue
            items.append(snapshot(symbol) if stock_row(symbol) else item)
        return {"data": items}

    def warrant_candles(self, request, data):
        """A warrant's daily candles (BU1-10041a, newest first) from its own days."""
        if not isinstance(data, dict) or not isinstance(data.get("Data"), list):
            return None
        rest = request.path[len(API + "api/data/BU1-10041a/"):]
        symbol = urllib.parse.unquote(rest.rpartition("/")[0])
        if symbol not in _warrants:
            return None
        rows = list(reversed(data["Data"]))
        days = daily_rows(symbol, len(rows))
        rows = rows[len(rows) - len(days):] if days else []
        for row, (key, open_, high, low, close, volume) in zip(rows, days):
            row[0] = key
            row[3:7] = ["%.2f" % v for v in (open_, high, low, close)]
            row[9] = str(volume)
        return {"Data": list(reversed(rows))}

    def sell_buy_minutes(self, request, data):
        if not isinstance(data, dict) or not isinstance(data.get("data"), list):
            return None
        symbol = urllib.parse.unquote(request.path[len(API + "api/kestrova/sellBuyMinutes/"):])
        if stock_row(symbol) is None:
            return None
        day, until = stock_day(symbol)
        # The member names are the service's own (its change and turnover titles).
        names = read_strings({68, 69})
        change, money = names.get(68, "68"), names.get(69, "69")
        return {"data": [{"date": _key(day), "hhmm": hhmm, change: "%.2f" % rate, money: "%.0f" % net}
                         for hhmm, rate, net in minute_flows(symbol, day, until)]}

    def price_volume_sums(self, request, data):
        if not isinstance(data, dict):
            return None
        symbol = urllib.parse.unquote(request.path[len(API + "api/realtime/priceVolumeSum/"):])
        if stock_row(symbol) is None:
            return None
        day, until = stock_day(symbol)
        before = marketclock.trading_days_back(marketclock.previous_trading_day(day), 239)[::-1]

        def node(sums):
            prices = sorted(sums)
            return [["%.2f" % p for p in prices] + [str(sums[p]) for p in prices]]

        today = {}
        for text in trades(symbol, day, until):
            values = text.split(",")
            price = float(values[0])
            today[price] = today.get(price, 0) + int(values[1])
        out = {"current": node(today)}
        for name, span in (("pre2Sum", 2), ("pre4Sum", 4), ("pre9Sum", 9), ("pre19Sum", 19)):
            out[name] = node(price_volume(symbol, before[:span]))
        for name, span in (("pre59Sum", 59), ("pre119Sum", 119), ("pre239Sum", 239)):
            # Long spans from the daily candles: each day's volume at its close.
            sums = {}
            for d in before[:span]:
                bar = traded_bar(symbol, d, newest=day)
                if bar:
                    sums[bar[3]] = sums.get(bar[3], 0) + bar[4]
            out[name] = node(sums)
        return out

    def control(self, request, connection):
        name = request.path[len(CONTROL_PREFIX):]
        if name == "clock" and request.method == "POST":
            try:
                body = json.loads(request.body.decode("utf-8")) if request.body.strip() else {}
                if (not isinstance(body, dict) or not (body.get("now") is None or isinstance(body["now"], str))
                        or not isinstance(body.get("held", False), bool)):
                    raise ValueError("{\"now\": \"YYYY/MM/DD HH:MM:SS\" or null, \"held\": bool} is expected")
                marketclock.set_now(body.get("now"), body.get("held", False))
            except (UnicodeDecodeError, ValueError) as error:
                return _json({"error": str(error)}, 400)
            return _json({"ok": True, "now": marketclock.taiwan_now().strftime("%Y/%m/%d %H:%M:%S")})
        if name == "state" and request.method == "GET":
            day, until = marketclock.stock_day()
            return _json({"live": bool(getattr(self.state, "live_market", False)),
                          "now": marketclock.taiwan_now().strftime("%Y/%m/%d %H:%M:%S"),
                          "day": _key(day), "until": "%02d:%02d:%02d" % (until // 3600, until // 60 % 60, until % 60),
                          "groups": demo_groups()})
        if name.startswith("stock/") and request.method == "GET":
            symbol = urllib.parse.unquote(name[len("stock/"):])
            if stock_row(symbol) is None:
                return _json({"error": "no stock %s" % symbol}, 404)
            day, until = stock_day(symbol)
            path = day_path(symbol, day)
            price, open_, high, low, total = path.figures(until)[:5]
            return _json({"day": _key(day), "reference": path.reference, "price": price, "open": open_,
                          "high": high, "low": low, "volume": total, "limit_up": path.up,
                          "limit_down": path.down})
        return _json({"error": "no control endpoint %s %s" % (request.method, request.path)}, 404)


def _trading_day_wrapper(original, management):
    def handler(request, connection):
        with management.lock:
            management.state["tradingDay"] = "1" if marketclock.is_trading_day(marketclock.taiwan_now().date()) else "0"
        return original(request, connection)
    return handler


def register(table, state):
    # Both read this market's days.
    import dayflows
    import schoolwatch
    live = LiveMarket(state)
    table.add(CONTROL_PREFIX, live.control)
    if not getattr(state, "live_market", False):
        return
    live.wrap(table, API + "api/stock/mk/", live.minute_kbars)
    live.wrap(table, API + "api/stock/mkRecently/", live.recent_kbars)
    live.wrap(table, API + "api/stock/mkHistory/", live.history_kbars)
    live.wrap(table, API + "api/stock/", live.match_details)
    live.wrap(table, API + "api/data/BU1-10001a/", live.daily_candles)
    live.wrap(table, API + "api/data/BU1-10041a/", live.warrant_candles)
    live.wrap(table, API + "api/data/BU1-12181a/", live.period_candles)
    live.wrap(table, API + "api/data/BU1-12179a/", live.period_candles)
    live.wrap(table, API + "api/data/BU25-15030a/", live.insider_weeks)
    live.wrap(table, API + "api/stock/match", live.quotes)
    live.wrap(table, API + "api/stock/sellBuy", live.sell_buys)
    live.wrap(table, API + "api/realtime/priceVolumeSum/", live.price_volume_sums)
    live.wrap(table, API + "api/kestrova/sellBuyMinutes/", live.sell_buy_minutes)
    live.wrap(table, API + "api/realtime/gow/sellBuyGroup/", dayflows.sell_buy_group)
    management = getattr(state, "management", None)
    if management is not None:
        import management as service_module
        original = table.find(service_module.TRADING_DAY_PATH)
        table.replace(service_module.TRADING_DAY_PATH, _trading_day_wrapper(original, management))
        management.add_start_groups(DEMO_ACCOUNT_MEMBER, demo_groups())
        management.add_start_groups(service_module.DEFAULT_GROUPS_MEMBER, default_groups())
    flowrows.LIVE = True
    school_service = getattr(state, "school", None)
    if school_service is not None and hasattr(school_service, "_answer"):
        school_call = school_service._answer

        def school_call_answer(txid, params):
            reply = school_call(txid, params)
            if txid == "SCHOOL_O_56" and isinstance(reply, dict):
                # A note is about a stock the market quotes: one of the demo groups'
                # in place of a code the stock table lacks.
                codes = [entry["stock_no"] for group in demo_groups() for entry in group["stockList"]]
                for note in reply.get("notes", []):
                    number = str(note.get("id", ""))
                    if codes and number.isdigit() and stock_row(note.get("stockNo", "")) is None:
                        note["stockNo"] = codes[int(number) % len(codes)]
            return reply

        school_service._answer = school_call_answer
    school_host = getattr(table.find("/schoolWebSocket/"), "__self__", None)
    if school_host is not None and hasattr(school_host, "_answer"):
        answer = school_host._answer

        def school_answer(name, query):
            if name in ("poolHistoryV5", "shortPoolHistoryV5"):
                return {"result": "0", "stocks": pool_history(name == "shortPoolHistoryV5")}
            if name in ("poolHistoryDailyV5", "poolEmptyHistoryDailyV5"):
                return {"result": "0", "stocks": pool_daily_history(query.get("id", ""),
                                                                    name == "poolEmptyHistoryDailyV5")}
            # The stock lists' test scenario, when one is set, goes first.
            scenario = getattr(state, "lists", None)
            if name in ("getBattery", "getWind") and (scenario is None or scenario.answer(name) is None):
                return schoolwatch.battery_list() if name == "getBattery" else schoolwatch.wind_list()
            return answer(name, query)

        school_host._answer = school_answer
        # The watch list's answer walks its stocks' price histories and figures
        # their days before, and the client waits for it after signing in: done
        # here beforehand (a year of a stock at a time), and for each stock the
        # market walks later, so the requests served meanwhile never wait long.
        threading.Thread(target=schoolwatch.keep_warm, name="standin-school-warm", daemon=True).start()
    feeds = getattr(table.find("/_standin/feed/"), "__self__", None)
    if feeds is not None:
        feeds.market.live = True
        school_content = feeds.market.content

        def live_content(destination, first):
            if destination.startswith("/topic/PCPusher."):
                return notification_content()
            body = v5_pool_content(destination)
            if body is None:
                body = schoolwatch.topic_content(destination)
            if body is None:
                body = schoolwatch.page_content(destination)
            return school_content(destination, first) if body is None else body

        feeds.market.content = live_content
        feeds.market.configure(True, 1.0)

"""The whole market's breadth through a trading day: how many of the listed and OTC
stocks stand in each rise/fall band, and how many at their limits, minute by minute,
following the two indexes (indexday.py) on the market's clock (marketclock.py).

A day has about 1,700 stocks. Each minute their changes spread around the market's
move of that minute (the two indexes' changes, weighted by their stocks): most near
it, few far off, a small speculative part of the market on wider, rightward-leaning
tails. The spread widens from the open to the close. The stocks at their limits are
the living market's own (livemarket.limit_days: a few of the most quoted stocks lock
at their limits on a day), so that the counts and the lists that name them agree;
the far bands hold them.

    counts(day, minute)      the twelve bands' counts (UPDOWN order, "-8" .. "+8") and
                             the limit-up and limit-down counts at minute 0..270 of
                             the day (minute 0: 09:00, 270: 13:30, the close): the
                             stocks that have reached their limits by that minute
    now()                    (day, minute) the screens show at the clock's time: before
                             the open the previous session's close, after the close the
                             close (marketclock.stock_day)
    trend(day, minute)       per band, [hhmm, count] of every minute from 09:00 up to
                             `minute`, the last the count now
    live_changes(symbols)    {symbol: (change %, turnover)} now of the stocks whose
                             price history is already at hand (livemarket's walks in
                             memory or kept on disk): a stock with neither is left out,
                             as walking it would take a request tens of milliseconds
                             a stock (live_quotes: their prices)
"""

import bisect
import datetime
import functools
import math
import os
import random
import time

import indexday
import marketclock

UPDOWN = ["-8", "-6", "-4", "-2", "-1", "-0", "+0", "+1", "+2", "+4", "+6", "+8"]
# The bands' lower edges (percent); "+0" takes the unchanged stocks.
EDGES = [-8.0, -6.0, -4.0, -2.0, -1.0, 0.0, 1.0, 2.0, 4.0, 6.0, 8.0]
MINUTES = 270
# The indexes' shares of the market's stocks: listed ("1") and OTC ("101").
WEIGHTS = (("1", 0.56), ("101", 0.44))


def band_of(change):
    """The band (index into UPDOWN) of a change in percent: a fall of 8 % or more is
    "-8", an unchanged stock "+0", a rise of 8 % or more "+8"."""
    if change < 0:
        return bisect.bisect_left(EDGES, change)
    return bisect.bisect_right(EDGES, change)


def _skewed_cdf(x, mu, left, right):
    """P(X <= x) of a two-sided exponential (Laplace) law with scales left and right of mu."""
    if x < mu:
        return left / (left + right) * math.exp(-(mu - x) / left)
    return 1.0 - right / (left + right) * math.exp(-(x - mu) / right)


def index_move(date, minute, number="1"):
    """The change in percent of an index ("1" listed, "101" OTC) at a minute of the day."""
    previous, rows = indexday._index_day(number, date)
    second = marketclock.OPEN + max(0, min(MINUTES, minute)) * 60
    row = min(len(indexday.SECONDS) - 1, (second - marketclock.OPEN) // indexday.STEP)
    return (rows[row][1] / previous - 1.0) * 100.0


@functools.lru_cache(maxsize=16)
def _day(date):
    """The day's fixed traits and the market's move at each minute."""
    rng = random.Random("breadth/" + date)
    traits = {"stocks": 1690 + rng.randint(0, 40), "spread": rng.uniform(0.95, 1.45),
              "hot": rng.uniform(0.07, 0.12), "theme": rng.gauss(0.8, 0.8), "small": rng.gauss(0.0, 0.2)}
    moves = [sum(weight * index_move(date, minute, number) for number, weight in WEIGHTS)
             for minute in range(MINUTES + 1)]
    return traits, moves


def _law(date, minute):
    """The day's stocks and the law of their changes (a cumulative distribution over
    percent) at a minute."""
    traits, moves = _day(date)
    move = moves[minute]
    grown = math.sqrt((minute + 1.0) / (MINUTES + 1.0))
    width = 0.35 + 0.65 * grown
    mu = move + traits["small"] * grown
    spread = traits["spread"] * width
    hot_mu = 1.4 * mu + traits["theme"] * grown
    # The speculative stocks gap at the open already.
    hot_width = 0.6 + 0.4 * grown
    hot_right = (3.3 + 1.5 * max(0.0, move)) * hot_width
    hot_left = (2.2 + 1.5 * max(0.0, -move)) * hot_width
    hot = traits["hot"]

    def cdf(x):
        return (1.0 - hot) * _skewed_cdf(x, mu, spread, spread) + hot * _skewed_cdf(x, hot_mu, hot_left, hot_right)

    return traits["stocks"], cdf


@functools.lru_cache(maxsize=16)
def _limits(date):
    """Per minute, the stocks that have reached their limits up and down by it: a
    stock at its limit stays locked there to the close."""
    import livemarket  # here: livemarket's own imports reach this module
    day = datetime.date(int(date[:4]), int(date[4:6]), int(date[6:8]))
    locks = {1: [0] * (MINUTES + 1), -1: [0] * (MINUTES + 1)}
    for side, minute in livemarket.limit_days(day).values():
        locks[side][minute] += 1
    out, up, down = [], 0, 0
    for minute in range(MINUTES + 1):
        up, down = up + locks[1][minute], down + locks[-1][minute]
        out.append((up, down))
    return out


@functools.lru_cache(maxsize=2048)
def counts(date, minute):
    """(twelve band counts, limit up, limit down) of the day `date` (YYYYMMDD) at
    `minute` (0 = 09:00 .. 270 = 13:30, the close)."""
    minute = max(0, min(MINUTES, minute))
    total, cdf = _law(date, minute)
    below = [0.0] + [cdf(edge) for edge in EDGES] + [1.0]
    exact = [(below[i + 1] - below[i]) * total for i in range(len(UPDOWN))]
    # Whole stocks that add up to the day's: the largest remainders get the rest.
    out = [int(e) for e in exact]
    for i in sorted(range(len(out)), key=lambda i: exact[i] - out[i], reverse=True)[:total - sum(out)]:
        out[i] += 1
    limit_up, limit_down = _limits(date)[minute]
    out = hold_limits(out, limit_up, limit_down)
    return out, limit_up, limit_down


def hold_limits(bands, limit_up, limit_down):
    """The twelve band counts with at least the stocks at their limits in the far bands,
    taken from the bands next to them (a locked stock moved 8 % or more)."""
    out = list(bands)
    half = len(out) // 2
    # Nearest bands first, then on towards the flat middle when they run short
    # (early in a quiet day the 4 % and 6 % bands may hold only a few stocks).
    for far, inner in ((len(out) - 1, range(len(out) - 2, half - 1, -1)), (0, range(1, half))):
        wanted = limit_up if far else limit_down
        for band in inner:
            moved = max(0, min(wanted - out[far], out[band]))
            out[band] -= moved
            out[far] += moved
    return out


def now(moment=None):
    """(date "YYYYMMDD", minute) the screens show at the clock's time."""
    day, until = marketclock.stock_day(moment)
    return day.strftime("%Y%m%d"), max(0, min(MINUTES, (until - marketclock.OPEN) // 60))


def hhmm(minute):
    return (9 + minute // 60) * 100 + minute % 60


def trend(date, minute):
    """Per band, [hhmm, count] of each minute from 09:00 to `minute`."""
    rows = [counts(date, m)[0] for m in range(minute + 1)]
    return [[[hhmm(m), rows[m][band]] for m in range(minute + 1)] for band in range(len(UPDOWN))]


@functools.lru_cache(maxsize=1)
def pool():
    """The stocks the demo market quotes most (the demo account's groups, the service's
    default group, the stock futures' stocks): those warmwalks.py walks beforehand."""
    import warmwalks
    return tuple(warmwalks._symbols())


def _at_hand(symbol):
    import livemarket
    if symbol in livemarket._chains or livemarket.warrant_terms(symbol) is not None:
        return True
    path = livemarket._walk_file(symbol)
    return path is not None and os.path.exists(path)


def walk(symbols, moment=None, pause=0.0):
    """Makes the days of `symbols` at hand: walks their closes (a few tens of
    milliseconds a stock not kept on disk), as a server's warming thread does,
    pausing `pause` seconds after each stock so that the requests served beside it
    (a client signing in asks for much at once) are not held up."""
    import livemarket
    day = marketclock.stock_day(moment)[0]
    for symbol in symbols:
        if livemarket.stock_row(symbol) is not None:
            livemarket.day_path(symbol, day)
            if pause > 0:
                time.sleep(pause)


def live_quotes(symbols, moment=None):
    """{symbol: (price, reference, day's lots)} now of those of `symbols` whose price
    history is at hand."""
    import livemarket
    out = {}
    for symbol in symbols:
        if not _at_hand(symbol) or livemarket.stock_row(symbol) is None:
            continue
        day, until = livemarket.stock_day(symbol, moment)
        path = livemarket.day_path(symbol, day)
        figures = path.figures(until)
        if figures is None or not path.reference:
            continue
        out[symbol] = (figures[0], path.reference, livemarket.lots_of(symbol, figures[4]))
    return out


def live_changes(symbols, moment=None):
    """{symbol: (change %, turnover in lots times price)} now of those of `symbols`
    whose price history is at hand."""
    return {symbol: ((price / reference - 1.0) * 100.0, lots * price)
            for symbol, (price, reference, lots) in live_quotes(symbols, moment).items()}

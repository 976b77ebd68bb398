"""The day of the two indexes and of the index futures as the real-time feeds send it.

An index topic (/topic/securitiesIndex.<n>) gets with its first message the day's
rows so far, compressed ("details"): one row every 5 seconds from 09:00:00 to
13:30:00, the closing auction's rows at 13:30:05 and 13:31:00 and a late row at
14:00:00 without new volume; every 400th row has five fields only, which clients
skip. A row is [stamp "YYYYMMDDhhmmss", price, volume, "1", the day's total, n].
Each message carries the latest row as its "data" ("price,volume,1,total,stamp,
previous close") with the day's open, high, low and previous close. A day's rows start
from the close of the trading day before and end at the day's own close
(close_level), so one day follows on from the other; its daily candle is its rows'
open, high, low and close (day_figures), and its minute bars are made of its rows.

A futures topic (/topic/futures.current.<code>) gets with its first message the
session's minute K-bars so far: the day session (08:45 .. 13:45) for TXF, the
night session (15:00 .. 05:00 the next morning) for TXFF. The index futures follow
the index (futures_level): the near month's premium over it is a fraction of a
percent, drifting slowly and shrinking to nothing at the month's settlement; before
the stocks' open the index stands at its previous close, after their close at the
day's close, and at night the futures wander a little about that close, starting
and ending the night on it.

The day is the one the market's clock shows (marketclock.stock_day): today with the
rows up to the present from the open on, none later than the clock; before the open
and on a day without trading the last trading day, whole. A fixed day (YYYYMMDD,
through the feed's market control) gives that whole day. A futures
session's bars run to the minute now trading and no further: its first trade is at
the open second, so from 08:45:00 (15:00:00 at night) on the open minute's bar is
there, and a bar of a minute still to come never is; before the open, and on a day
without trading, the last session is shown whole.
"""

import array
import bisect
import base64
import datetime
import functools
import itertools
import json
import math
import operator
import random
import zlib

import marketclock

STEP = 5
OPEN = 9 * 3600
CLOSE = 13 * 3600 + 30 * 60
CLOSING_ROWS = (13 * 3600 + 30 * 60 + 5, 13 * 3600 + 31 * 60)
LATE_ROW = 14 * 3600
CLOSE_ROWS_END = CLOSING_ROWS[-1]
SHORT_ROW_EVERY = 400
BASES = {"1": 17000.0, "101": 240.0}
# The turnover, in dollars, of one volume unit of a row: a whole day comes to
# about 330 billion for the listed market and 80 billion for the OTC one.
AMOUNT_PER_UNIT = {"1": 5e5, "101": 1.2e5}

_days = {}


SECONDS = list(range(OPEN, CLOSE + 1, STEP)) + list(CLOSING_ROWS)
# A row's volume units average 200; a day turns over between three quarters and five
# fourths of the average day.
MEAN_DAY_UNITS = len(SECONDS) * 200


def day_units(number, date):
    """The volume units an index turns over in the whole day `date` (YYYYMMDD): what
    the day's rows add up to, and what its daily candle and minute bars carry, so the
    figures of one day agree on every screen. Drawn on its own, so that a history of
    many days costs no walk through each day's rows."""
    rng = random.Random("index-volume/%s/%s" % (number, date))
    return int(MEAN_DAY_UNITS * rng.uniform(0.75, 1.25))


def amount_per_unit(number):
    return AMOUNT_PER_UNIT.get(number, 1e5)


# The slow swings of an index's closes: (share of the level, period in days); with a
# day's own part (CLOSE_NOISE either way) a day closes some tenths of a percent from
# the day before, and the index stays within a few percent of its base.
CLOSE_SWINGS = ((0.025, 97.0), (0.012, 31.0), (0.005, 9.0))
CLOSE_NOISE = 0.003


def _date_of(date):
    return datetime.date(int(date[:4]), int(date[4:6]), int(date[6:8]))


@functools.lru_cache(maxsize=1 << 14)
def close_level(number, date):
    """The index's close of the day `date` (YYYYMMDD): a level of that day alone, so
    that a day's rows can start at the close of the trading day before without a walk
    through all the days before it."""
    phases = random.Random("index-swings/%s" % number)
    t = _date_of(date).toordinal()
    swing = sum(share * math.sin(2 * math.pi * t / period + phases.uniform(0, 2 * math.pi))
                for share, period in CLOSE_SWINGS)
    swing += random.Random("index-close/%s/%s" % (number, date)).uniform(-CLOSE_NOISE, CLOSE_NOISE)
    return round(BASES.get(number, 1000.0) * math.exp(swing), 2)


def previous_close(number, date):
    """The close of the trading day before `date`: the day's previous close."""
    before = marketclock.previous_trading_day(_date_of(date))
    return close_level(number, before.strftime("%Y%m%d"))


def _walk(number, date):
    """(previous close, the day's walk of SECONDS' rows, its bend): a walk from the close
    of the trading day before; bent evenly, row n (from 1) by n times the bend, its last
    row comes to the day's own close (close_level), so the days follow on from one
    another."""
    # The steps drawn at once, 32 bits each: a whole history of days is quick to make.
    count = len(SECONDS)
    bits = random.Random("index/%s/%s" % (number, date)).getrandbits(32 * count)
    scale = 2 * 0.0006 / 2 ** 32
    steps = map((0.9994).__add__, map(scale.__mul__, array.array("I", bits.to_bytes(4 * count, "little"))))
    previous = previous_close(number, date)
    walk = list(itertools.accumulate(steps, operator.mul, initial=previous))[1:]
    return previous, walk, (close_level(number, date) - walk[-1]) / len(walk)


def _prices(number, date):
    """(previous close, the price of each row of SECONDS) of the day `date`."""
    previous, walk, bend = _walk(number, date)
    return previous, [round(p + bend * n, 2) for n, p in enumerate(walk, 1)]


def _index_day(number, date):
    """Every row of the day: (seconds of the day, price, volume, total), cached."""
    key = (number, date)
    if key in _days:
        return _days[key]
    if len(_days) >= 64:
        _days.clear()
    previous, prices = _prices(number, date)
    price = prices[-1]
    rng = random.Random("index-rows/%s/%s" % (number, date))
    raw = [rng.randint(1, 400) for _ in SECONDS]
    # The rows' volumes in their drawn proportions, scaled to the day's units: the
    # running total of row i is the scaled running total of the drawn ones, so the
    # last row's total is the day's units exactly.
    rows, total = [], 0
    for second, price, volume in zip(SECONDS, prices, scaled(raw, day_units(number, date))):
        total += volume
        rows.append((second, price, volume, total))
    rows.append((LATE_ROW, price, 0, total))
    _days[key] = (previous, rows)
    return _days[key]


_figures = {}


def day_figures(number, date):
    """(open, high, low, close) of the whole day `date` (YYYYMMDD): its daily candle."""
    key = (number, date)
    figures = _figures.get(key)
    if figures is None:
        # Rounded as the rows are (rounding keeps the order, so the highest row's
        # price is the rounded highest of the walk).
        _, walk, bend = _walk(number, date)
        bent = list(map(operator.add, walk, map(bend.__mul__, range(1, len(walk) + 1))))
        figures = tuple(round(v, 2) for v in (bent[0], max(bent), min(bent), bent[-1]))
        if len(_figures) >= 1 << 13:
            _figures.clear()
        _figures[key] = figures
    return figures


def minute_units(number, date):
    """{minute of the day (its end, as "hhmm" bars name it): volume units} of the day's
    rows: a row at 09:00:05 .. 09:01:00 belongs to the minute ending 09:01; the closing
    auction's rows to 13:30 (the session's last minute)."""
    out = {}
    for second, _, volume, _ in _index_day(number, date)[1]:
        if second > CLOSE:
            second = CLOSE
        minute = max(OPEN // 60 + 1, -(-second // 60))
        out[minute] = out.get(minute, 0) + volume
    return out


def held_until(second, now=None):
    """The last second of the rows the market has sent by the second `second` of the
    day on show: none later than the clock. After the close the closing rows and the
    late row come as the clock reaches them: on the clock's own day (`now`) none is
    later than it."""
    if second < CLOSE:
        return second
    now = now or marketclock.taiwan_now()
    if marketclock.stock_day(now)[0] == now.date():
        return max(CLOSE, min(LATE_ROW, marketclock.seconds_of_day(now)))
    return LATE_ROW


def minute_bars(number, date, until, interval):
    """The day's K-bars of `interval` minutes made of its rows up to the second
    `until`, as the data centre sends them ({"date", "hhmm", "open", "high", "low",
    "close", "volume", "price" (turnover, NT$), "avgPrice"}, each named by its end; the
    last one ends at 13:30): the same prices and volumes as the day's feed."""
    # The first bar opens at the day's first row, the open the feed gives.
    rows = _index_day(number, date)[1]
    per_unit = amount_per_unit(number)
    out, span, open_ = [], [], rows[0][1]
    first_end = OPEN // 60 + interval
    for n, (second, price, volume, _) in enumerate(rows):
        if second > until or second > CLOSE_ROWS_END:
            break
        span.append((price, volume))
        minute = min(CLOSE // 60, max(OPEN // 60 + 1, -(-second // 60)))
        # The bar ends at the first multiple of the interval (from the open) not
        # before the row's minute, or at the close.
        end = min(CLOSE // 60, first_end + max(0, -(-(minute - first_end) // interval)) * interval)
        following = rows[n + 1][0] if n + 1 < len(rows) else None
        if following is not None and following <= until and following <= CLOSE_ROWS_END:
            next_minute = min(CLOSE // 60, max(OPEN // 60 + 1, -(-following // 60)))
            if next_minute <= end:
                continue
        prices = [open_] + [p for p, _ in span]
        units = sum(v for _, v in span)
        close = span[-1][0]
        out.append({"date": date, "hhmm": "%02d%02d" % (end // 60, end % 60), "open": "%.2f" % open_,
                    "high": "%.2f" % max(prices), "low": "%.2f" % min(prices), "close": "%.2f" % close,
                    "volume": str(units), "price": "%.0f" % (units * per_unit),
                    "avgPrice": "%.2f" % ((open_ + close) / 2)})
        open_, span = close, []
    return out


def _stamp(date, second):
    return "%s%02d%02d%02d" % (date, second // 3600, second // 60 % 60, second % 60)


def index_content(destination, first, fixed_day=None):
    """The inner JSON text of one message on an index topic."""
    number = destination.rsplit(".", 1)[-1]
    if fixed_day:
        date, until = fixed_day, LATE_ROW
    else:
        day, second = marketclock.stock_day()
        date = day.strftime("%Y%m%d")
        until = held_until(second)
    previous, rows = _index_day(number, date)
    held = [r for r in rows if r[0] <= until]
    last = held[-1]
    prices = [r[1] for r in held]
    per_unit = AMOUNT_PER_UNIT.get(number, 1e5)
    inner = {"data": "%.2f,%d,1,%.0f,%s,%.2f" % (last[1], last[2], last[3] * per_unit, _stamp(date, last[0]),
                                                  previous),
             "open": "%.2f" % prices[0], "high": "%.2f" % max(prices), "low": "%.2f" % min(prices),
             "previousClose": "%.2f" % previous}
    if first:
        table = []
        for n, (second, price, volume, total) in enumerate(held):
            row = [_stamp(date, second), "%.2f" % price, str(volume), "1", "%.0f" % (total * per_unit), str(n + 1)]
            table.append(row[:5] if (n + 1) % SHORT_ROW_EVERY == 0 else row)
        packed = json.dumps(table, separators=(",", ":")).encode()
        inner["details"] = base64.b64encode(zlib.compress(packed)).decode()
    return json.dumps(inner)


def _session(night, fixed_day):
    """The session's first minute as a datetime, and how many of its minutes have run:
    a fixed day's session whole, else the session the screens show by the clock
    (marketclock.futures_session): the one trading now up to the minute trading now,
    or the last one whole, never a minute the clock has not reached."""
    length = 840 if night else 300
    if fixed_day:
        day = datetime.datetime.strptime(fixed_day, "%Y%m%d")
        start = day + (datetime.timedelta(hours=15) if night else datetime.timedelta(hours=8, minutes=45))
        return start, length
    start, run, _ = marketclock.futures_session(night)
    return start, run


# A futures minute's contracts average 250.
FUTURES_MINUTE_UNITS = 250


def session_units(night, start_key):
    """The contracts the index futures trade in the whole session that opens on
    `start_key` (YYYYMMDD; the night session opens at 15:00 of that day): what the
    session's minute bars add up to and what its daily candle carries."""
    rng = random.Random("futures-volume/%s/%s" % ("night" if night else "day", start_key))
    return int((840 if night else 300) * FUTURES_MINUTE_UNITS * rng.uniform(0.75, 1.25))


def scaled(raw, units):
    """Volumes in the drawn proportions that add up to `units` (the running total of
    each is the scaled running total of the drawn ones)."""
    whole = sum(raw) or 1
    out, drawn, total = [], 0, 0
    for volume in raw:
        drawn += volume
        running = drawn * units // whole
        out.append(running - total)
        total = running
    return out


def futures_bars(destination, fixed_day=None, reference=17000.0):
    """The session's minute K-bars so far, as the array a futures topic sends."""
    night = destination.rsplit(".", 1)[-1] == "TXFF"
    start, count = _session(night, fixed_day)
    code = destination.rsplit(".", 1)[-1]
    if code in ("TXF", "TXFF"):
        # The index futures follow the index (futures_level); the minute under way
        # closes at the clock's moment.
        bars = _futures_session_bars(night, start, None)
        units = session_units(night, start.strftime("%Y%m%d"))
        for bar, volume in zip(bars, scaled([b["volume"] for b in bars], units)):
            bar["volume"] = volume
        bars = bars[:count]
        now = marketclock.taiwan_now()
        length = 840 if night else 300
        if not fixed_day and count < length and start <= now:
            present = bars[-1]
            close = float(round(futures_level(night, start, now)))
            # Its range is the minute's own, taking in the trade now.
            present.update(close=close, high=max(present["high"], close), low=min(present["low"], close))
        return json.dumps(bars)
    rng = random.Random("futures/%s/%s" % (destination, start.strftime("%Y%m%d%H")))
    price, bars = reference, []
    # The whole session is drawn, so the minutes so far carry their share of the
    # session's volume; the bars sent are those so far.
    length = 840 if night else 300
    for m in range(length):
        at = start + datetime.timedelta(minutes=m)
        open_ = price
        price = round(max(1.0, price + rng.uniform(-6, 6)))
        bars.append({"date": at.strftime("%Y%m%d"), "hhmm": at.strftime("%H%M"), "open": open_,
                     "high": max(open_, price) + rng.randint(0, 3), "low": min(open_, price) - rng.randint(0, 3),
                     "close": price, "volume": rng.randint(1, 500)})
    code = destination.rsplit(".", 1)[-1]
    if code in ("TXF", "TXFF"):
        units = session_units(night, start.strftime("%Y%m%d"))
        for bar, volume in zip(bars, scaled([b["volume"] for b in bars], units)):
            bar["volume"] = volume
    return json.dumps(bars[:count])


# ---- the index futures' level ----------------------------------------------------

# The near-month contract's premium over the index, a share of the index: two slow
# swings (amplitude, period in days), shrinking to nothing at the settlement.
BASIS_SWINGS = ((0.0035, 23.0), (0.0015, 6.3))
# The night session's own wander about the day's close, a share of the level: it
# starts and ends at nothing, so the night joins the day before and the day after.
NIGHT_SWINGS = ((0.003, 1.0), (0.0015, 3.0))
# The days over which the premium shrinks to nothing before the settlement.
CONVERGENCE_DAYS = 30.0
# Where a futures bar's close may lie from the level: whole points either way.
FUTURES_NOISE = 3


def settlement(day):
    """The near month's settlement on or after `day`: 13:30 of the month's third
    Wednesday, or of the next month's once that has passed."""
    year, month = day.year, day.month
    for _ in range(2):
        first = datetime.date(year, month, 1)
        wednesday = first + datetime.timedelta(days=(2 - first.weekday()) % 7 + 14)
        at = datetime.datetime(wednesday.year, wednesday.month, wednesday.day, 13, 30)
        if at.date() >= day:
            return at
        year, month = (year + 1, 1) if month == 12 else (year, month + 1)
    return at


def futures_basis(moment):
    """The near-month index futures' premium over the index at `moment` (a share of
    the index, well under one percent): a slow swing that shrinks toward the
    settlement, where the contract closes at the index."""
    phases = _basis_phases()
    t = (moment - datetime.datetime(1970, 1, 1)).total_seconds() / 86400.0
    swing = sum(share * math.sin(2 * math.pi * t / period + phase)
                for (share, period), phase in zip(BASIS_SWINGS, phases))
    left = (settlement(moment.date()) - moment).total_seconds() / 86400.0
    return swing * max(0.0, min(1.0, left / CONVERGENCE_DAYS))


@functools.lru_cache(maxsize=1)
def _basis_phases():
    rng = random.Random("futures-basis-swings")
    return [rng.uniform(0, 2 * math.pi) for _ in BASIS_SWINGS]


@functools.lru_cache(maxsize=64)
def _night_phases(date):
    rng = random.Random("futures-night/%s" % date)
    return [rng.uniform(0, 6.3) for _ in NIGHT_SWINGS]


def index_at(date, second):
    """The TAIEX at the second `second` of the trading day `date` (YYYYMMDD): the
    previous close before its first row, the last row's price after its close."""
    previous, rows = _index_day("1", date)
    if second < rows[0][0]:
        return previous
    at = bisect.bisect_right(SECONDS, min(second, CLOSE_ROWS_END)) - 1
    return rows[at][1]


def futures_level(night, start, moment):
    """The index futures' fair level at `moment` of the session opening at `start`
    (a datetime: 08:45 for the day session, 15:00 for the night): the index (before
    the stocks' open its previous close, after their close the day's close) with the
    near month's premium; at night the day's close with a wander of the night's
    own."""
    date = start.strftime("%Y%m%d")
    if night:
        minutes = max(0.0, min(NIGHT_MINUTES, (moment - start).total_seconds() / 60.0))
        envelope = math.sin(math.pi * minutes / NIGHT_MINUTES)
        wander = envelope * sum(share * math.sin(math.pi * cycles * minutes / NIGHT_MINUTES + phase)
                                for (share, cycles), phase in zip(NIGHT_SWINGS, _night_phases(date)))
        base = close_level("1", date) * (1 + wander)
    else:
        second = marketclock.seconds_of_day(moment) if moment.date() == start.date() else LATE_ROW
        if second < OPEN:
            base = previous_close("1", date)
        elif second >= CLOSE_ROWS_END:
            base = close_level("1", date)
        else:
            base = index_at(date, second)
    return base * (1 + futures_basis(moment))


NIGHT_MINUTES = 840


def futures_reference(night, start):
    """The reference price of the index futures session opening at `start`: the
    close of the session before it (for the day session the day session of the
    trading day before, for the night the day session of its own day)."""
    day = start.date()
    if not night:
        day = marketclock.previous_trading_day(day)
    opened = datetime.datetime(day.year, day.month, day.day, 8, 45)
    return float(round(futures_level(False, opened, opened + datetime.timedelta(minutes=DAY_MINUTES))))


DAY_MINUTES = 300


def futures_day_figures(night, start):
    """(open, high, low, close) of a whole index futures session opening at `start`,
    as its minute bars make them."""
    bars = _futures_session_bars(night, start)
    return (bars[0]["open"], max(b["high"] for b in bars), min(b["low"] for b in bars), bars[-1]["close"])


def _futures_session_bars(night, start, now=None):
    """The index futures' minute bars of the session opening at `start`, whole, each
    closing a few points from the level at its minute's end."""
    length = NIGHT_MINUTES if night else DAY_MINUTES
    rng = random.Random("futures-level/%s/%s" % ("night" if night else "day", start.strftime("%Y%m%d")))
    price = float(round(futures_level(night, start, start)))
    bars = []
    for m in range(length):
        at = start + datetime.timedelta(minutes=m)
        open_ = price
        price = float(round(futures_level(night, start, at + datetime.timedelta(minutes=1)))
                      + rng.randint(-FUTURES_NOISE, FUTURES_NOISE))
        bars.append({"date": at.strftime("%Y%m%d"), "hhmm": at.strftime("%H%M"), "open": open_,
                     "high": max(open_, price) + rng.randint(0, 3), "low": min(open_, price) - rng.randint(0, 3),
                     "close": price, "volume": rng.randint(1, 500)})
    return bars


@functools.lru_cache(maxsize=1 << 13)
def futures_candle(night, start):
    """(open, high, low, close) of the index futures session opening at `start`, as
    its daily candle shows it: the session's open and close levels, its high and low
    those of the index's day (or the night's wander) with the premium. Worked out
    without the session's minutes, so a long history of candles is quick to make."""
    length = NIGHT_MINUTES if night else DAY_MINUTES
    end = start + datetime.timedelta(minutes=length)
    opened, closed = futures_level(night, start, start), futures_level(night, start, end)
    if night:
        levels = [futures_level(True, start, start + datetime.timedelta(minutes=m)) for m in range(0, length + 1, 15)]
    else:
        _, high, low, _ = day_figures("1", start.strftime("%Y%m%d"))
        basis = 1 + futures_basis(start + datetime.timedelta(minutes=length // 2))
        levels = [high * basis, low * basis]
    levels += [opened, closed]
    return tuple(float(round(v)) for v in (opened, max(levels), min(levels), closed))

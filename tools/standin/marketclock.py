"""The market's clock and calendar: Taiwan time (UTC + 8 h, never the machine's zone),
settable so that a test or a demo can stand at any hour, and which day each session
of the market shows at that hour.

The clock runs on from the time it was set to: set_now("2026/12/14 10:00:00") makes it
10:00:00 now and 10:00:05 five seconds later. set_now(None) goes back to the real time,
or to the run's clock when MORV_STANDIN_NOW is set: a test run started with that
variable ("YYYY/MM/DD HH:MM:SS") has its clock start there when this module loads,
running on, so that the whole run stands at one hour of the market's day.
set_now(text, held=True) stands still at that time, for tests that compare what several
requests answer, however slowly the machine serves them: every reply and every feed
message of the services reads this clock (unix_now() for those that count seconds since
1970), and the feeds' market sends nothing new while it is held (feeds.py), so two looks
at one moment agree; set_now(text) or set_now(None) lets it run on again.

Trading days are the weekdays (the synthetic market keeps no holidays). What a real
trading day shows at an hour:

    stocks and indexes   before 09:00 the previous session, whole; 09:00 .. 13:30 the
                         day so far; after 13:30 the whole day; a weekend shows Friday
    emerging stocks      likewise, but their session runs to 15:00 (EMERGING_CLOSE)
    index futures (day)  08:45 .. 13:45, likewise
    index futures (night) 15:00 .. 05:00 of the next morning, likewise; outside it the
                         last night session, whole
"""

import datetime
import os
import threading
import time

OPEN = 9 * 3600
CLOSE = 13 * 3600 + 30 * 60
# The emerging market (興櫃, market type 3 of the stock table) trades to 15:00.
EMERGING_CLOSE = 15 * 3600
FUTURES_OPEN = 8 * 3600 + 45 * 60
FUTURES_CLOSE = 13 * 3600 + 45 * 60
NIGHT_OPEN = 15 * 3600
NIGHT_MINUTES = 840
DAY_FUTURES_MINUTES = 300
# The matching before the open: quotes are the pre-open ones.
PRE_OPEN = 8 * 3600 + 25 * 60

# The Taiwan time a test run starts at (see the module's description).
START_VARIABLE = "MORV_STANDIN_NOW"

_lock = threading.Lock()
_held = None


def parse_taiwan(text):
    """A datetime of "YYYY/MM/DD HH:MM:SS" (or with "-" or "T"); raises ValueError."""
    text = text.strip().replace("-", "/").replace("T", " ")
    return datetime.datetime.strptime(text, "%Y/%m/%d %H:%M:%S")


def _run_offset():
    """(seconds the run's clock is ahead of the real one, error text or None)."""
    text = os.environ.get(START_VARIABLE, "")
    if not text:
        return 0.0, None
    try:
        return (parse_taiwan(text) - _real_taiwan()).total_seconds(), None
    except ValueError:
        return 0.0, "%s=%r is not YYYY/MM/DD HH:MM:SS" % (START_VARIABLE, text)


def set_now(text, held=False):
    """Sets the Taiwan time to `text` (it runs on from there, or stands still when held);
    None for the run's clock (the real time unless MORV_STANDIN_NOW is set)."""
    global _offset, _held
    if text is None:
        offset, still = _RUN_OFFSET, None
    else:
        wanted = parse_taiwan(text)
        offset = (wanted - _real_taiwan()).total_seconds()
        still = wanted if held else None
    with _lock:
        _offset = offset
        _held = still


def offset():
    with _lock:
        return _offset


def _real_taiwan():
    return datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=time.time() + 8 * 3600)


# Read once: every set_now(None) goes back to the same running clock. A bad value
# leaves the real time and is named in START_ERROR (the server refuses to start).
_RUN_OFFSET, START_ERROR = _run_offset()
_offset = _RUN_OFFSET


def taiwan_now():
    """The market's present, Taiwan time, as a naive datetime."""
    with _lock:
        if _held is not None:
            return _held
    return _real_taiwan() + datetime.timedelta(seconds=offset())


def held_at():
    """The moment the clock stands still at, or None while it runs."""
    with _lock:
        return _held


def unix_now():
    """The market's present as seconds since 1970 (UTC), held or running as taiwan_now()."""
    return (taiwan_now() - datetime.datetime(1970, 1, 1)).total_seconds() - 8 * 3600


def seconds_of_day(moment):
    return moment.hour * 3600 + moment.minute * 60 + moment.second


def is_trading_day(day):
    return day.weekday() < 5


def previous_trading_day(day):
    day -= datetime.timedelta(days=1)
    while not is_trading_day(day):
        day -= datetime.timedelta(days=1)
    return day


def trading_days_back(day, count):
    """The `count` trading days up to and including `day` (a trading day), oldest first."""
    days = [day]
    while len(days) < count:
        days.append(previous_trading_day(days[-1]))
    return days[::-1]


def stock_day(now=None, close=CLOSE):
    """(date, until): the day the stock and index screens show and the second of the
    day up to which it has traded (`close`, the session's end, when the day is whole;
    EMERGING_CLOSE for an emerging stock)."""
    now = now or taiwan_now()
    today = now.date()
    second = seconds_of_day(now)
    if not is_trading_day(today) or second < OPEN:
        return previous_trading_day(today), close
    return today, min(second, close)


def pre_open(now=None):
    """True in the pre-open matching of a trading day (08:25 .. 08:59:59)."""
    now = now or taiwan_now()
    return is_trading_day(now.date()) and PRE_OPEN <= seconds_of_day(now) < OPEN


def futures_session(night, now=None):
    """(first minute as a datetime, minutes run, session length) of the session of the
    index futures that the screens show now."""
    now = now or taiwan_now()
    today = datetime.datetime(now.year, now.month, now.day)
    if night:
        start = today + datetime.timedelta(seconds=NIGHT_OPEN)
        if now < start or not is_trading_day(today):
            # The night that began on the last trading day before now.
            day = today.date() if now >= start else previous_trading_day(today.date())
            while not is_trading_day(day):
                day = previous_trading_day(day)
            start = datetime.datetime(day.year, day.month, day.day) + datetime.timedelta(seconds=NIGHT_OPEN)
        length = NIGHT_MINUTES
    else:
        day = today.date()
        if not is_trading_day(day) or seconds_of_day(now) < FUTURES_OPEN:
            day = previous_trading_day(day)
        start = datetime.datetime(day.year, day.month, day.day) + datetime.timedelta(seconds=FUTURES_OPEN)
        length = DAY_FUTURES_MINUTES
    run = int((now - start).total_seconds() // 60) + 1
    return start, max(1, min(run, length)), length

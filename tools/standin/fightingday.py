"""One stock's morning as the long/short fighting page reads it: the minute bars, the
trades of both sides with their quotes, the 3- and 5-minute history with the previous
day, and the daily candles, ending on a minute that stands out.

    POST /_standin/fighting/day   {"symbol": "1194", "now": "2026/12/11 10:00:50", "age": 50}
                                  (all optional; "now" is Taiwan time, "age" the seconds
                                  from the outstanding minute's start to "now")

"now" falls on a trading day (a weekday). The day runs from 09:00 to the outstanding
minute M = now - age (a whole minute), one record a minute. Installs scripted replies
(kept until the scripts are cleared) for

    GET /kez2-api/api/stock/mk/<symbol>                  the minute K-bars 09:00 .. M, each
                                                         named one minute late
    GET /kez2-api/api/stock/mkRecently/3/<symbol>/2      3-minute bars of the previous trading day
    GET /kez2-api/api/stock/mkRecently/5/<symbol>/2      (09:00 .. 13:30) and of the day to M
    GET /kez2-api/api/data/BU1-10001a/<symbol>/<n>       CANDLES daily candles, the newest the
                                                         previous trading day, closes 590 .. 610

and answers {"minutes": n, "outstanding": "HH:MM", "feed": {"quote", "matches"}}, each a
{"destination", "body"} message for /_standin/feed/send. Every trade carries both quote
prices: one at the second quote's price is on the first side, one at the first quote's on
the second (the opening row goes by the reference instead).
Prices lie on the living market's tick grid (TICK, a tick of the reference's price): minute
i closes ((i * 5) % 17 - 8) ticks from the reference and a trade's two quotes are a tick apart.
Minute i trades side(i) x (i % 4 + 1) lots in (i % 6 + 1) trades, no more trades than lots
(each trades a lot or more, so the trades add up to the minute bar's volume); M trades BIG_LOTS lots
in BIG_TRADES trades on the first side, so it stands out in power and in speed. The
first trade is the opening row at 09:00:00.
"""

import datetime
import json

import candles
import marketclock
from httpwire import Reply
from livemarket import LISTED_STOCK, listed_day_error, tick
from realtimefixture import _match
from scripts import parse_scripts

CONTROL_PATH = "/_standin/fighting/day"
API = "/kez2-api/"
REFERENCE = 600.0
CANDLES = 121
BIG_LOTS = 400
BIG_TRADES = 20
TICK = tick(REFERENCE)


def minute_close(i):
    return round(REFERENCE + ((i * 5) % 17 - 8) * TICK, 2)


def minute_side(i):
    """+1: the minute's trades are on the first side; -1: on the second."""
    return 1 if (i * 7) % 5 < 3 else -1


def minute_trades(i, last):
    """(lots, trades, side) of minute i; the last minute stands out."""
    if i == last:
        return BIG_LOTS, BIG_TRADES, 1
    lots = i % 4 + 1
    return lots, min(i % 6 + 1, lots), minute_side(i)


def matches(day, count):
    """The trades of minutes 0 .. count - 1, oldest first, each with the day's volume so
    far; the first at 09:00:00."""
    rows = []
    serial = total = 0
    for i in range(count):
        lots, trades, side = minute_trades(i, count - 1)
        price = minute_close(i)
        # The program's first side trades at the second quote, its second side at the first.
        quote1, quote2 = (price - TICK, price) if side > 0 else (price, price + TICK)
        start = day + datetime.timedelta(minutes=i)
        for k in range(trades):
            serial += 1
            volume = lots // trades + (1 if k < lots % trades else 0)
            total += volume
            rows.append(_match(price, volume, start + datetime.timedelta(seconds=k * 50 // trades),
                               quote1, quote2, serial, total))
    return rows


def minute_bars(day, count):
    out = []
    for i in range(count):
        close = minute_close(i)
        open_ = minute_close(i - 1) if i else REFERENCE
        late = day + datetime.timedelta(minutes=i + 1)
        lots, _, _ = minute_trades(i, count - 1)
        out.append({"date": late.strftime("%Y%m%d"), "hhmm": late.strftime("%H%M"), "open": "%.2f" % open_,
                    "high": "%.2f" % max(open_, close), "low": "%.2f" % min(open_, close), "close": "%.2f" % close,
                    "volume": str(lots), "price": "%.0f" % (lots * close * 1000),
                    "avgPrice": "%.2f" % ((open_ + close) / 2)})
    return out


def history(day, count, interval):
    """Bars of the interval: the previous trading day's whole session, then the day's
    bars closed by minute `count` (each named by its closing minute)."""
    previous = datetime.datetime.combine(marketclock.previous_trading_day(day.date()), day.time())
    out = []

    def bar(start, minutes, close):
        end = start + datetime.timedelta(minutes=minutes)
        out.append({"date": end.strftime("%Y%m%d"), "hhmm": end.strftime("%H%M"), "open": "%.2f" % close,
                    "high": "%.2f" % close, "low": "%.2f" % close, "close": "%.2f" % close, "volume": "10"})

    for k in range(270 // interval):
        bar(previous + datetime.timedelta(minutes=k * interval), interval, REFERENCE + (k % 5 - 2) * TICK)
    for k in range(count // interval):
        bar(day + datetime.timedelta(minutes=k * interval), interval, minute_close(k * interval + interval - 1))
    return out


def candle_close(k):
    return REFERENCE + ((k * 13) % 41 - 20) * TICK


def daily_candles(symbol, day):
    """Closes around the reference, so the nearest closes lie on both sides of the day's prices.
    One a calendar day, as the fixed market's candles, the newest the trading day before."""
    rows = candles.candle_rows("BU1-10001a", symbol, CANDLES)
    newest = marketclock.previous_trading_day(day.date())
    previous = REFERENCE
    for k, row in enumerate(rows):
        row[0] = (newest - datetime.timedelta(days=CANDLES - 1 - k)).strftime("%Y%m%d")
        close = candle_close(k)
        row[3:7] = ["%.2f" % v for v in (previous, max(previous, close), min(previous, close), close)]
        previous = close
    return rows


def scenario(symbol, now, age):
    day = now.replace(hour=9, minute=0, second=0)
    outstanding = now - datetime.timedelta(seconds=age)
    if not marketclock.is_trading_day(day.date()):
        raise ValueError("%s is no trading day" % day.strftime("%Y/%m/%d"))
    count = int((outstanding - day).total_seconds()) // 60 + 1
    if count < 1 or outstanding.second != 0:
        raise ValueError("now - age must be a whole minute at or after 09:00")
    rows = matches(day, count)
    scripts = [
        {"path": API + "api/stock/mk/" + symbol, "reply": {"json": minute_bars(day, count)}},
        {"path": API + "api/stock/mkRecently/3/%s/2" % symbol, "reply": {"json": history(day, count, 3)}},
        {"path": API + "api/stock/mkRecently/5/%s/2" % symbol, "reply": {"json": history(day, count, 5)}},
        {"path": API + "api/data/BU1-10001a/" + symbol + "/*", "reply": {"json": {"Data": daily_candles(symbol, day)}}},
    ]
    closes = [minute_close(i) for i in range(count)]
    quote = {"exchange": "TWSE", "tradingSession": 2,
             "bullBearRefPx": "%.2f,%.2f,%.2f" % (REFERENCE * 1.1, REFERENCE * 0.9, REFERENCE),
             "dayHighLow": "%.2f,%.2f" % (max(closes), min(closes)), "match": rows[-1]}
    feed = {
        "quote": {"destination": "/topic/stock." + symbol, "body": json.dumps(quote)},
        "matches": {"destination": "/inject/matchDetails",
                    "body": json.dumps({"exchange": "TWSE", "symbol": symbol, "match": rows})},
    }
    return count, outstanding.strftime("%H:%M"), scripts, feed


class FightingDay:
    def __init__(self, state):
        self.state = state

    def __call__(self, request, connection):
        if request.method != "POST":
            return Reply(405, b'{"error": "POST only"}', [("Content-Type", "application/json")])
        try:
            body = json.loads(request.body.decode("utf-8")) if request.body.strip() else {}
            symbol = str(body.get("symbol", LISTED_STOCK))
            now = datetime.datetime.strptime(body.get("now", "2026/12/11 10:00:50"), "%Y/%m/%d %H:%M:%S")
            count, minute, scripts, feed = scenario(symbol, now, int(body.get("age", 50)))
        except (UnicodeDecodeError, ValueError, TypeError, AttributeError) as error:
            return Reply(400, json.dumps({"error": str(error)}).encode("utf-8"),
                         [("Content-Type", "application/json")])
        if not symbol or "/" in symbol or "*" in symbol:
            return Reply(400, b'{"error": "no symbol"}', [("Content-Type", "application/json")])
        if listed_day_error(symbol):
            return Reply(400, json.dumps({"error": listed_day_error(symbol)}).encode("utf-8"),
                         [("Content-Type", "application/json")])
        self.state.scripts.install(parse_scripts(scripts))
        return Reply(200, json.dumps({"minutes": count, "outstanding": minute, "feed": feed}).encode("utf-8"),
                     [("Content-Type", "application/json")])


def register(table, state):
    table.add(CONTROL_PATH, FightingDay(state))

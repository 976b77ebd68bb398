"""The data centre's price history and quote details of one instrument, with synthetic
rows shaped as the client reads them:

    GET  /kez2-api/api/data/BU1-10001a/<symbol>/<n>    daily candles, 53 columns per row (averages of
                                                       5, 20, 60 closes in 23, 25, 26; 49 as flowrows)
    GET  /kez2-api/api/data/BU1-12181a/<symbol>/<n>    weekly candles, 38 columns (groups' sums in 23-25)
    GET  /kez2-api/api/data/BU1-12179a/<symbol>/<n>    monthly candles, 39 columns (key in column 1,
                                                       groups' sums in 24-26)
    GET  /kez2-api/api/data/BU25-304988a/TX<yyyymm>/<n>  index futures daily, 13 columns
    GET  /kez2-api/api/data/BU25-304989a/ZTXA/<n>      index futures weekly, 14 columns
    GET  /kez2-api/api/data/BU25-304990a/ZTXA/<n>      index futures monthly, 14 columns
    GET  /kez2-api/api/data/BU1-1002[567]a/TX/<n>      after-hours futures day/week/month, 11 columns
    GET  /kez2-api/api/data/BU1-10041a/<symbol>/<n>    warrant candles, 10 columns, newest first
        all {"Data": [[...], ...]}, oldest first unless said
    GET  /kez2-api/api/stock/mkHistory/<interval>/<symbol>
    GET  /kez2-api/api/stock/mkRecently/<interval>/<symbol>/<days>
    GET  /kez2-api/api/futures/txfMkHistory/<interval>
    GET  /kez2-api/api/futures/txfMkAfterHoursHistory/<interval>
    GET  /kez2-api/api/stock/mk/<symbol>
        K-bars: a JSON array of {"date", "hhmm", "open", "high", "low", "close", "volume",
        "price", "avgPrice"}
    GET  /kez2-api/api/kestrova/sellBuyMinutes/<symbol>
        {"data": [{"date", "hhmm", <string 68>, <string 69>}, ...]}
    POST /kez2-api/api/stock/match               {"symbols": [...]} -> {"data": [quote, ...]}
    POST /kez2-api/api/stock/sellBuy             {"symbols": [...]} -> {"data": [{symbol, sell, buy}]}
    POST /kez2-api/api/sc/disposalNoticeMatch    {"symbols": [...]} -> {"data": [notice, ...]}
    POST /kez2-api/api/futures/stockFuturesMatch {"codes": [...]}   -> {"data": [quote, ...]}
    (the price-volume sums are pricevolume.py's)
    GET  /kez2-api/api/realtime/gow/sellBuyGroup/<symbol>
        {<string 161>: [rows], <162>: [...], <163>: [...], <168>: [...], <167>: [...]},
        rows {"date", "hhmm", "buy", "sell"}
    GET  /kez2-api/api/warrant/iss/symbol/<symbol>   {"data": [warrant, ...]}, five warrants named
        by the stock and a tail holding the call or put word (strings 8601, 8602): calls,
        puts, calls (warrantday.default_issues)
    GET  /kez2-api/api/realtime/warrantMoneyFlowAll  {"data": [{"symbol", <2131>, <2132>}]}: the call
        and put flows of listed stocks (grouppages.py)

Every call wants "Authorization: Bearer <token>" (401 otherwise). Rows are made from a
random generator seeded with the symbol and the path, so a reply is the same every time.
The candles of the indexes (TAIEX, TPEX and Y9999, the whole market's code) and of the
index futures are those of their feeds' days instead (market_candles), in every mode, a
week or month made of its days; an index's minute bars are its feed's rows
(index_minute_history).
"""

import collections
import datetime
import json
import random
import threading
import urllib.parse

from httpwire import Reply, bearer_ok
import disposal
import flowrows
import futuresquotes
import grouppages
import indexday
import marketclock
import refdata

API = "/kez2-api/"
MAX_ROWS = 2000

# Data set -> (columns, key column, open column, reversed)
CANDLE_SETS = {
    "BU1-10001a": (53, 0, 3, False),
    "BU1-12181a": (38, 0, 3, False),
    "BU1-12179a": (39, 1, 4, False),
    "BU25-304988a": (13, 0, 4, False),
    "BU25-304989a": (14, 0, 5, False),
    "BU25-304990a": (14, 0, 5, False),
    "BU1-10025a": (11, 0, 3, False),
    "BU1-10026a": (11, 0, 3, False),
    "BU1-10027a": (11, 0, 3, False),
    "BU1-10041a": (10, 0, 3, True),
}
# Where the volume and amount sit in each layout (column numbers).
VOLUME_COLUMN = {"BU1-10001a": 7, "BU1-12181a": 7, "BU1-12179a": 8, "BU25-304988a": 10, "BU25-304989a": 11,
                 "BU25-304990a": 11, "BU1-10025a": 10, "BU1-10026a": 10, "BU1-10027a": 10, "BU1-10041a": 9}
AMOUNT_COLUMN = {"BU1-10001a": 22, "BU1-12181a": 31, "BU1-12179a": 32}
def amount_millions(lots, price):
    """A candle's traded amount as the candle sets carry it: millions of NT$ (a lot is a
    thousand shares), which the client shows in hundreds of millions."""
    return "%.2f" % (lots * price / 1000.0)


SPANS = ("current", "pre2Sum", "pre4Sum", "pre9Sum", "pre19Sum", "pre59Sum", "pre119Sum", "pre239Sum")


def _json(data, status=200):
    return Reply(status, json.dumps(data, ensure_ascii=False).encode("utf-8"),
                 [("Content-Type", "application/json"), ("Cache-Control", "no-store")])


def _day(back):
    # The candles' own calendar (flowrows.candle_day): calendar days back from NEWEST, or
    # with the live market the trading days up to the day the screens show, as the live
    # daily candles are keyed, so the columns made here (49) are those of the row's day.
    return flowrows.candle_day(back)


# Period sets keyed by week or month: the key of row `back` periods before the newest,
# the days it sums and the columns of the three groups' sums.
PERIOD_KEYS = {
    "BU1-12181a": (flowrows.week_key, flowrows.week_days, 23),
    "BU1-12179a": (flowrows.month_key, flowrows.month_days, 24),
}
DAILY_AVERAGE_COLUMNS = (23, 25, 26)
DAILY_FLOW_COLUMN = 49


def index_level(symbol):
    """The level an index or index-futures symbol trades near (the feeds' own), or None
    for a stock."""
    if symbol in ("TAIEX", "TXF", "TXFF") or symbol.startswith(("TX", "ZTX")):
        return 17000.0
    if symbol == "TPEX":
        return 240.0
    return None


# The index feeds' numbers of the indexes (indexday.py's days).
INDEX_NUMBERS = {"TAIEX": "1", "TPEX": "101"}


# The candle sets of the index futures: the night session's or not.
FUTURES_NIGHT = {"BU25-304988a": False, "BU25-304989a": False, "BU25-304990a": False,
                 "BU1-10025a": True, "BU1-10026a": True, "BU1-10027a": True}


def _before(key):
    """The weekday before the day key `key`."""
    day = datetime.date(int(key[:4]), int(key[4:6]), int(key[6:])) - datetime.timedelta(days=1)
    while day.weekday() >= 5:
        day -= datetime.timedelta(days=1)
    return day.strftime("%Y%m%d")


# The first trading day of the indexes' and the index futures' histories: a chart of
# many weeks or months shows the periods since, each made of its days.
HISTORY_START = datetime.date(2023, 1, 2)


def index_last_day():
    """The newest day of an index's daily candles: the trading day before the one the
    screens show (the client makes the day on show of the index's feed)."""
    return marketclock.previous_trading_day(marketclock.stock_day()[0])


def futures_last_day(night):
    """The newest day of the index futures' daily candles (a night keyed by the day
    it ends in): the trading day before the session on show ends, which the client
    makes of the futures' feed."""
    start, run, _ = marketclock.futures_session(night)
    return marketclock.previous_trading_day((start + datetime.timedelta(minutes=run - 1)).date())


def _session_start(night, key):
    """The first minute of the index futures session a candle keyed `key` is of: the
    day session of that day, or the night that opened the weekday before."""
    opened = _before(key) if night else key
    return datetime.datetime.strptime(opened, "%Y%m%d") + (datetime.timedelta(hours=15) if night
                                                           else datetime.timedelta(hours=8, minutes=45))


def _futures_day(night, key):
    """(open, high, low, close, contracts) of the index futures session of candle key."""
    start = _session_start(night, key)
    return indexday.futures_candle(night, start) + (indexday.session_units(night, start.strftime("%Y%m%d")),)


def _index_day(symbol, key):
    """(open, high, low, close, volume units) of an index's day `key` as its feed trades it."""
    number = INDEX_NUMBERS[symbol]
    return indexday.day_figures(number, key) + (indexday.day_units(number, key),)


def _period_of(name, day):
    """What groups the days of a weekly or monthly set: the calendar week or month."""
    return day.isocalendar()[:2] if name in WEEKLY_SETS else (day.year, day.month)


# The weekly and monthly sets, and the daily set each is made of.
WEEKLY_SETS = ("BU1-12181a", "BU25-304989a", "BU1-10026a")
MONTHLY_SETS = ("BU1-12179a", "BU25-304990a", "BU1-10027a")


def market_candles(name, symbol, count):
    """[(key, open, high, low, close, volume), ...] oldest first: the `count` newest
    candles of an index or of the index futures (day session or night), each day's
    prices and volume its feed's (indexday), a week or month made of its days (the
    open of the first, the close of the last, the extremes, the sum of the volumes)
    and keyed by its last day; none before HISTORY_START. With the live market the
    days are the trading days up to the one before the day on show (index_last_day,
    futures_last_day); without it they are the days of the fixed calendar the other
    rows are dated on (flowrows: calendar days up to its newest, a week the seven
    days up to its key, a month its days up to its key), so the futures and chips
    page finds the index's close on each of its rows' days."""
    if symbol in INDEX_NUMBERS:
        figures_of = lambda key: _index_day(symbol, key)  # noqa: E731
    else:
        night = FUTURES_NIGHT[name]
        figures_of = lambda key: _futures_day(night, key)  # noqa: E731
    out = []
    for keys in market_days(name, symbol, count):
        days = [figures_of(key) for key in keys]
        out.append((keys[-1], days[0][0], max(d[1] for d in days), min(d[2] for d in days), days[-1][3],
                    sum(d[4] for d in days)))
    return out


def market_days(name, symbol, count):
    """The day keys of each of the `count` newest candles of market_candles, oldest
    first (fewer where its history begins)."""
    if not flowrows.LIVE:
        return _calendar_days(name, count)
    if symbol in INDEX_NUMBERS:
        return _market_days(name, count, index_last_day)
    return _market_days(name, count, lambda: futures_last_day(FUTURES_NIGHT[name]))


def _market_days(name, count, last):
    """The day keys of each of the `count` newest candles, oldest first, on the
    trading days up to last() (a week or month its calendar week's or month's)."""
    periodic = name in WEEKLY_SETS or name in MONTHLY_SETS
    groups, day = [], last()
    while day >= HISTORY_START:
        period = _period_of(name, day) if periodic else day
        if not groups or groups[-1][0] != period:
            if len(groups) == count:
                break
            groups.append((period, []))
        groups[-1][1].append(day.strftime("%Y%m%d"))
        day = marketclock.previous_trading_day(day)
    return [list(reversed(keys)) for _, keys in reversed(groups)]


def _calendar_days(name, count):
    """The day keys of each of the `count` newest candles on the fixed calendar."""
    start = HISTORY_START.strftime("%Y%m%d")
    if name in WEEKLY_SETS:
        keys_of, days_of = flowrows.week_key, flowrows.week_days
    elif name in MONTHLY_SETS:
        keys_of, days_of = flowrows.month_key, flowrows.month_days
    else:
        keys_of, days_of = flowrows.candle_day, (lambda key: [key])
    groups = []
    for back in range(count):
        key = keys_of(back)
        if key < start:
            break
        groups.append([day for day in days_of(key) if day >= start])
    return groups[::-1]


def _market_rows(name, symbol, rows, key_column, open_column):
    """The drawn rows of an index's or the index futures' set given market_candles'
    keys, prices and volumes (and an index's turnover); fewer when the history is
    shorter than the rows asked for."""
    candles = market_candles(name, symbol, len(rows))
    rows = rows[len(rows) - len(candles):] if candles else []
    figures_out = flowrows.day(0)
    for row, (key, open_, high, low, close, volume) in zip(rows, candles):
        row[key_column] = key
        row[open_column:open_column + 4] = ["%.2f" % v for v in (open_, high, low, close)]
        row[VOLUME_COLUMN[name]] = str(volume)
        if symbol in INDEX_NUMBERS and name in AMOUNT_COLUMN:
            row[AMOUNT_COLUMN[name]] = "%.2f" % (volume * indexday.amount_per_unit(INDEX_NUMBERS[symbol]) / 1e6)
        if name in PERIOD_KEYS:
            first = PERIOD_KEYS[name][2]
            row[first:first + 3] = [str(v) for v in flowrows.group_sums(symbol, PERIOD_KEYS[name][1](key))]
        elif name == "BU1-10001a":
            row[DAILY_FLOW_COLUMN] = (str(flowrows.day_trade_offsets(symbol, key))
                                      if key <= figures_out else "0")
    return rows


def is_market_set(name, symbol):
    """Whether the set's candles are an index's or the index futures' (market_candles)."""
    if symbol in INDEX_NUMBERS:
        return name in ("BU1-10001a",) + WEEKLY_SETS[:1] + MONTHLY_SETS[:1]
    return name in FUTURES_NIGHT


def _near_level(level, values):
    """Prices of a stock-like walk (oldest first) moved to an index's level: the newest
    ends at the level and the swings are damped, so an index's history stays near where
    its feed trades."""
    last = values[-1] if values else 0.0
    if not last > 0:
        return values
    return [level * (v / last) ** 0.3 if v > 0 else level for v in values]


# The rows _drawn_rows made last, by what they follow from: a chart opened
# again (or by another window) is answered without drawing its rows again.
_DRAWN = collections.OrderedDict()
_DRAWN_KEPT = 32
_DRAWN_LOCK = threading.Lock()


# The data centre's code of the TAIEX (its institutional and chips data sets name the
# whole market so): its candles are the index's own, which the futures and chips page
# draws as the index line over its chip ratios.
INDEX_ALIASES = {"Y9999": "TAIEX"}


def candle_rows(name, symbol, count):
    asked = symbol
    symbol = INDEX_ALIASES.get(symbol, symbol)
    columns, key_column, open_column, newest_first = CANDLE_SETS[name]
    if is_market_set(name, symbol):
        # No more rows than the history has periods.
        count = len(market_days(name, symbol, count))
    figures_out = flowrows.day(0)
    key = (name, symbol, count, figures_out, _day(0))
    with _DRAWN_LOCK:
        drawn = _DRAWN.get(key)
        if drawn is not None:
            _DRAWN.move_to_end(key)
    if drawn is None:
        drawn = _drawn_rows(name, symbol, count, figures_out)
        with _DRAWN_LOCK:
            _DRAWN[key] = drawn
            while len(_DRAWN) > _DRAWN_KEPT:
                _DRAWN.popitem(last=False)
    # The callers change the rows they get.
    rows = [list(row) for row in drawn]
    if key_column == 1:
        for row in rows:
            row[0] = asked
    return _finish_rows(name, symbol, rows, key_column, open_column, newest_first)


def _drawn_rows(name, symbol, count, figures_out):
    """The rows of a data set as drawn from the symbol's own generator, oldest first."""
    columns, key_column, open_column, newest_first = CANDLE_SETS[name]
    rng = random.Random("%s/%s" % (name, symbol))
    price = 20.0 + rng.random() * 400.0
    rows = []
    for i in range(count):
        row = [str(round(rng.uniform(0, 100), 2)) for _ in range(columns)]
        open_ = price
        price = max(1.0, round(price * (1 + rng.uniform(-0.03, 0.03)), 2))
        high = round(max(open_, price) * (1 + rng.random() * 0.01), 2)
        low = round(min(open_, price) * (1 - rng.random() * 0.01), 2)
        back = count - 1 - i
        if name in PERIOD_KEYS:
            key_of, days_of, first = PERIOD_KEYS[name]
            row[key_column] = key_of(back)
            row[first:first + 3] = [str(v) for v in flowrows.group_sums(symbol, days_of(row[key_column]))]
        else:
            row[key_column] = _day(back)
        if name == "BU1-10001a":
            # A day whose figures are not out yet (today's, with the live market, until
            # they come out) has none.
            key = row[key_column]
            row[DAILY_FLOW_COLUMN] = str(flowrows.day_trade_offsets(symbol, key)) if key <= figures_out else "0"
        row[open_column:open_column + 4] = ["%.2f" % v for v in (open_, high, low, price)]
        volume = rng.randint(100, 90000)
        row[VOLUME_COLUMN[name]] = str(volume)
        if name in AMOUNT_COLUMN:
            row[AMOUNT_COLUMN[name]] = amount_millions(volume, price)
        if key_column == 1:
            row[0] = symbol
        rows.append(row)
    return rows


def _finish_rows(name, symbol, rows, key_column, open_column, newest_first):
    """The drawn rows moved to an index's level and given the daily averages."""
    if rows and is_market_set(name, symbol):
        rows = _market_rows(name, symbol, rows, key_column, open_column)
    elif index_level(symbol) is not None and rows:
        level = index_level(symbol)
        # An index's candles end at its level with the swings of an index, not a stock's.
        flat = [float(v) for row in rows for v in row[open_column:open_column + 4]]
        moved = _near_level(level, flat)
        for i, row in enumerate(rows):
            row[open_column:open_column + 4] = ["%.2f" % v for v in moved[4 * i:4 * i + 4]]
            if name in AMOUNT_COLUMN:
                row[AMOUNT_COLUMN[name]] = amount_millions(int(row[VOLUME_COLUMN[name]]), moved[4 * i + 3])
    if name == "BU1-10001a":
        # The daily averages are those of the closes, as the data centre sends them.
        closes = [float(r[open_column + 3]) for r in rows]
        for row, averages in zip(rows, flowrows.moving_averages(closes)):
            for column, value in zip(DAILY_AVERAGE_COLUMNS, averages):
                row[column] = "%.2f" % value
    if newest_first:
        rows.reverse()
    return rows


def kbars(seed, interval, days, symbol="", fixed_day=None):
    if symbol in INDEX_NUMBERS:
        return index_minute_history(symbol, max(1, interval), days, fixed_day)
    rng = random.Random(seed)
    price = 20.0 + rng.random() * 400.0
    out = []
    for back in range(days - 1, -1, -1):
        minute = 9 * 60
        while minute < 13 * 60 + 30:
            minute = min(minute + interval, 13 * 60 + 30)
            open_ = price
            price = max(1.0, round(price * (1 + rng.uniform(-0.004, 0.004)), 2))
            volume = rng.randint(1, 900)
            out.append({"date": _day(back), "hhmm": "%02d%02d" % (minute // 60, minute % 60),
                        "open": "%.2f" % open_, "high": "%.2f" % max(open_, price), "low": "%.2f" % min(open_, price),
                        "close": "%.2f" % price, "volume": str(volume), "price": "%.0f" % (volume * price * 1000),
                        "avgPrice": "%.2f" % ((open_ + price) / 2)})
    level = index_level(symbol)
    if level is not None and out:
        fields = ("open", "high", "low", "close")
        moved = _near_level(level, [float(bar[f]) for bar in out for f in fields])
        for i, bar in enumerate(out):
            for k, f in enumerate(fields):
                bar[f] = "%.2f" % moved[4 * i + k]
            bar["price"] = "%.0f" % (int(bar["volume"]) * moved[4 * i + 3] * 1000)
            bar["avgPrice"] = "%.2f" % ((moved[4 * i] + moved[4 * i + 3]) / 2)
    return out


FUTURES_SESSIONS = 3


def futures_history(night, interval, sessions=FUTURES_SESSIONS, fixed_day=None):
    """The index futures' minute history of the day session (08:45 to 13:45) or of the
    night (15:00 to 05:00 the next morning): the bars of the futures feed's sessions
    (indexday.futures_bars) joined into bars of `interval` minutes, each named by its
    first minute as the feed names its own. The session the feed trades now comes
    last, up to its present minute, so the last bar closes at the feed's price; the
    sessions before it (opened on the trading days before) whole. With the feed's
    day fixed (its market control's "day", fixed_day YYYYMMDD) the feed trades that
    day's session whole, and so does the history."""
    destination = "/topic/futures.current." + ("TXFF" if night else "TXF")
    start, _ = indexday._session(night, fixed_day)
    days = [start.date()]
    while len(days) < sessions:
        days.append(marketclock.previous_trading_day(days[-1]))
    out = []
    for day in reversed(days):
        fixed = None if day == start.date() and not fixed_day else day.strftime("%Y%m%d")
        minutes = json.loads(indexday.futures_bars(destination, fixed))
        for first in range(0, len(minutes), interval):
            part = minutes[first:first + interval]
            open_, close = float(part[0]["open"]), float(part[-1]["close"])
            volume = sum(int(m["volume"]) for m in part)
            out.append({"date": part[0]["date"], "hhmm": part[0]["hhmm"], "open": "%.2f" % open_,
                        "high": "%.2f" % max(float(m["high"]) for m in part),
                        "low": "%.2f" % min(float(m["low"]) for m in part), "close": "%.2f" % close,
                        "volume": str(volume), "price": "%.0f" % (volume * close * 1000),
                        "avgPrice": "%.2f" % ((open_ + close) / 2)})
    return out


def index_minute_history(symbol, interval, count, fixed_day=None):
    """An index's minute bars of the `count` trading days up to the day on show: its
    feed's rows of those days (indexday.minute_bars), so they end where the day has
    come to, add up to its quotes and end each day before at its daily candle's close.
    With the feed's day fixed (YYYYMMDD) the feed trades that day whole, and so do the
    bars."""
    if fixed_day:
        day, until = datetime.datetime.strptime(fixed_day, "%Y%m%d").date(), None
    else:
        day, until = marketclock.stock_day()
    out = []
    for d in marketclock.trading_days_back(day, count):
        last = indexday.held_until(until) if d == day and until is not None else indexday.LATE_ROW
        out += indexday.minute_bars(INDEX_NUMBERS[symbol], d.strftime("%Y%m%d"), last, max(1, interval))
    return out


class CandleService:
    def __init__(self, state):
        self.state = state
        self.strings = refdata.read_strings({68, 69, 161, 162, 163, 167, 168, 2131, 2132, 8601, 8602})

    def _token_ok(self, request):
        return bearer_ok(self.state, request)

    def _parts(self, request, prefix):
        rest = request.path[len(API + prefix):]
        return [urllib.parse.unquote(p) for p in rest.split("/")]

    def _guard(self, request, method="GET"):
        if request.method != method:
            return Reply(405, "only %s\n" % method, [("Allow", method), ("Content-Type", "text/plain")])
        if not self._token_ok(request):
            return _json({"error": "token not accepted"}, 401)
        return None

    def candles(self, request, connection):
        refused = self._guard(request)
        if refused:
            return refused
        name, _, rest = request.path[len(API + "api/data/"):].partition("/")
        symbol, _, count = rest.rpartition("/")
        try:
            count = max(0, min(MAX_ROWS, int(count)))
        except ValueError:
            return _json({"error": "count is not a number"}, 400)
        if name not in CANDLE_SETS:
            return _json({"error": "no such data set"}, 404)
        return _json({"Data": candle_rows(name, urllib.parse.unquote(symbol), count)})

    def minute_history(self, request, connection):
        refused = self._guard(request)
        if refused:
            return refused
        path = request.path[len(API):]
        parts = [urllib.parse.unquote(p) for p in path.split("/")]
        try:
            fixed = getattr(self.state, "feed_day", None)
            if path.startswith("api/stock/mk/"):
                return _json(kbars("mk/" + parts[3], 1, 1, parts[3], fixed))
            if path.startswith("api/stock/mkRecently/"):
                interval, symbol, days = int(parts[3]), parts[4], int(parts[5])
                return _json(kbars("%s/%d" % (symbol, interval), interval, max(1, min(days, 60)), symbol, fixed))
            if path.startswith("api/stock/mkHistory/"):
                interval, symbol = int(parts[3]), parts[4]
                return _json(kbars("%s/%d" % (symbol, interval), interval, 5, symbol, fixed))
            interval = int(parts[3])
            if interval < 1:
                raise ValueError(interval)
            return _json(futures_history(parts[2] == "txfMkAfterHoursHistory", interval,
                                         fixed_day=getattr(self.state, "feed_day", None)))
        except (ValueError, IndexError):
            return _json({"error": "bad path"}, 400)

    def sell_buy_minutes(self, request, connection):
        refused = self._guard(request)
        if refused:
            return refused
        symbol = self._parts(request, "api/kestrova/sellBuyMinutes/")[0]
        rng = random.Random("flow/" + symbol)
        rows = []
        for minute in range(9 * 60, 9 * 60 + 30):
            rows.append({"date": _day(0), "hhmm": "%02d%02d" % (minute // 60, minute % 60),
                         self.strings.get(68, "68"): "%.2f" % rng.uniform(-5, 5),
                         self.strings.get(69, "69"): "%.0f" % rng.uniform(-1e8, 1e8)})
        return _json({"data": rows})

    def _symbols(self, request, member):
        try:
            body = json.loads(request.body.decode("utf-8"))
            values = body[member]
        except (UnicodeDecodeError, ValueError, KeyError, TypeError):
            return None
        return [str(v) for v in values] if isinstance(values, list) else None

    def symbol_lists(self, request, connection):
        refused = self._guard(request, "POST")
        if refused:
            return refused
        path = request.path[len(API):]
        member = "codes" if path == "api/futures/stockFuturesMatch" else "symbols"
        symbols = self._symbols(request, member)
        if symbols is None:
            return _json({"error": "a JSON body with %s is expected" % member}, 400)
        out = []
        for s in symbols:
            rng = random.Random("%s/%s" % (path, s))
            ref = round(20 + rng.random() * 400, 2)
            last = round(ref * (1 + rng.uniform(-0.05, 0.05)), 2)
            if path == "api/stock/match":
                out.append({"symbol": s, "exchange": "TWSE", "tradingSession": 0, "seq": rng.randint(1, 999),
                            "bullBearRefPx": "%.2f,%.2f,%.2f" % (ref * 1.1, ref * 0.9, ref),
                            "dayHighLow": "%.2f,%.2f" % (max(ref, last), min(ref, last)),
                            "match": "%.2f,%d,%d,%.2f,%s100000,%.2f,%.2f" % (
                                last, rng.randint(1, 50), rng.randint(100, 9999), last, _day(0), last - 0.05,
                                last + 0.05)})
            elif path == "api/stock/sellBuy":
                out.append({"symbol": s, "sell": rng.randint(0, 9000), "buy": rng.randint(0, 9000)})
            elif path == "api/sc/disposalNoticeMatch":
                # Only a stock of the exchange or the OTC market is put under disposal.
                if not disposal.disposable(s):
                    continue
                today = _day(0)
                name = disposal.stock_name(s)
                out.append({"id": "D" + s, "stock_code": s, "stock_name": name,
                            "start_time": "%s/%s/%s 09:00:00" % (today[:4], today[4:6], today[6:]), "type": 1,
                            "subject": "%s %s 處置" % (s, name),
                            "content": "Matched every 5 minutes.", "image1": "https://example.invalid/%s.png" % s})
                if s == disposal.SYMBOL:
                    out.extend(disposal.notices(request.header("Host", "")))
            else:
                members = futuresquotes.quote_members(s, _day(0))
                match = members["match"].split(",")
                item = {"symbol": s + "L6", "price": match[0], "reference": members["bullBearRefPx"].split(",")[2],
                        "volume": int(match[2])}
                item.update(members)
                out.append(item)
        return _json({"data": out})

    def sell_buy_group(self, request, connection):
        refused = self._guard(request)
        if refused:
            return refused
        symbol = self._parts(request, "api/realtime/gow/sellBuyGroup/")[0]
        rng = random.Random("groups/" + symbol)
        out = {}
        for sid in (161, 162, 163, 168, 167):
            out[self.strings.get(sid, str(sid))] = [
                {"date": _day(0), "hhmm": "%d" % (900 + m), "buy": rng.randint(0, 500), "sell": rng.randint(0, 500)}
                for m in range(0, 20)]
        return _json(out)

    def warrant_issues(self, request, connection):
        refused = self._guard(request)
        if refused:
            return refused
        symbol = self._parts(request, "api/warrant/iss/symbol/")[0]
        import warrantday
        out = warrantday.default_issues(symbol, (self.strings.get(8601), self.strings.get(8602)),
                                        bool(getattr(self.state, "live_market", False)))
        return _json({"data": out})

    def warrant_money_flow(self, request, connection):
        refused = self._guard(request)
        if refused:
            return refused
        first, second = self.strings.get(2131, "in"), self.strings.get(2132, "out")
        return _json({"data": grouppages.stock_flows(first, second) + grouppages.flow_rows(first, second)})


def register(table, state):
    service = CandleService(state)
    for name in CANDLE_SETS:
        table.add(API + "api/data/" + name + "/", service.candles)
    for prefix in ("api/stock/mkHistory/", "api/stock/mkRecently/", "api/stock/mk/", "api/futures/txfMkHistory/",
                   "api/futures/txfMkAfterHoursHistory/"):
        table.add(API + prefix, service.minute_history)
    table.add(API + "api/kestrova/sellBuyMinutes/", service.sell_buy_minutes)
    for path in ("api/stock/match", "api/stock/sellBuy", "api/sc/disposalNoticeMatch",
                 "api/futures/stockFuturesMatch"):
        table.add(API + path, service.symbol_lists)
    table.add(API + "api/realtime/gow/sellBuyGroup/", service.sell_buy_group)
    table.add(API + "api/warrant/iss/symbol/", service.warrant_issues)
    table.add(API + "api/realtime/warrantMoneyFlowAll", service.warrant_money_flow)

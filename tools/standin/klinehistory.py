"""One consistent price history per instrument for the candlestick screens, so that the
candles of every period, the rows joined to them and the minute K-bars agree on the
trading days and the prices of each day.

    POST /_standin/kline/history   {"symbols": [...]}   (optional; default INSTRUMENTS)

installs scripted replies (kept until the scripts are cleared) for each instrument:

    daily, weekly and monthly candles    the paths the client asks for the instrument (a
                                         stock or index: BU1-10001a, BU1-12181a, BU1-12179a;
                                         "TXF": BU25-304988a/9a/90a; "TXFF": BU1-1002[567]a)
    GET .../api/data/BU1-10002a/<s>/<n>  corporate rows, one per trading day, newest first
    GET .../api/data/BU1-12189a/<s>/<n>  indicator rows, the same days
    GET .../api/data/BU1-10033a/<s>/999  punish rows on PUNISH_BACK trading days, naming tags
    GET .../api/data/D7-14600b/<s>       calendar rows: CALENDAR (see there)
    minute K-bars of the six intervals   the stock paths mkHistory/<i>/<s> and mkRecently/
                                         <i>/<s>/<d>; txfMkHistory/<i> for "TXF";
                                         txfMkAfterHoursHistory/<i> for "TXFF" (15:00 to
                                         05:00 of the next calendar day)

and answers {"newest": key, "days": [keys...], "instruments": {symbol: {"closes": {key:
close}, "calendar": [...], "punish": [...]}}} so a test knows what to expect.

The days: the DAYS weekdays up to the newest trading day of the synthetic market
(flowrows.NEWEST or the Friday before it). A day's open, high, low and close come from one
walk per instrument (day_prices); a week's candle is its days' (keyed by its last trading
day), a month's likewise; each day's minute bars run open -> high -> low -> close, so the
newest day's minute bars end at the daily close and stay within its high and low. The row
layouts (columns other than the key, prices and volume) are those of candles.py and
fundamentals.py, so each column still means what it means there.

The figures count what the living market's count (livemarket.py, indexday.py): a
stock's prices lie on its tick grid and its volumes count lots, its amounts NT$ of a
thousand shares a lot; the index futures trade whole points in contracts, with no
amount; an index's volumes are its feed's units, each turning over the index's NT$ a
unit (indexday.amount_per_unit), however high the index stands.
"""

import datetime
import json
import random

import candles
import flowrows
import fundamentals
import indexday
import livemarket
from httpwire import Reply
from scripts import parse_scripts

CONTROL_PATH = "/_standin/kline/history"
API = "/kez2-api/"
INSTRUMENTS = (livemarket.LISTED_STOCK, "TAIEX", "TPEX", "TXF", "TXFF")
DAYS = 130
INTERVALS = (1, 3, 5, 15, 30, 60)
MINUTE_DAYS = 3
# Trading days back from the newest that carry a punish row, and the tag each names.
PUNISH_BACK = ((3, "處置"), (12, "注意"))
# Calendar rows: (tag, start, end) as trading days back from the newest; None for a start
# on the Saturday before the newest day (no bar) or an end past the newest bar.
CALENDAR = (("除息", 20, 15), ("除權", 6, None), ("股東會", None, 2))

# Candle sets per instrument kind: daily, weekly, monthly, as (data set, path symbol).
STOCK_SETS = ("BU1-10001a", "BU1-12181a", "BU1-12179a")
TXF_SETS = ("BU25-304988a", "BU25-304989a", "BU25-304990a")
TXFF_SETS = ("BU1-10025a", "BU1-10026a", "BU1-10027a")
# The indexes by their feed's numbers, and the index futures.
INDEXES = {"TAIEX": "1", "TPEX": "101"}
FUTURES = ("TXF", "TXFF")


def on_grid(symbol, price):
    """A price as the instrument trades it: an index to the hundredth, the index
    futures in whole points, a stock on its tick grid."""
    if symbol in INDEXES:
        return round(price, 2)
    if symbol in FUTURES:
        return float(round(price))
    return livemarket.on_grid(price)


def amount(symbol, volume, price):
    """NT$ traded by `volume` at `price`, or None for the futures (they carry no amount)."""
    if symbol in INDEXES:
        return volume * indexday.amount_per_unit(INDEXES[symbol])
    if symbol in FUTURES:
        return None
    return volume * price * 1000


def newest_day():
    day = flowrows.NEWEST
    while day.weekday() >= 5:
        day -= datetime.timedelta(days=1)
    return day


def trading_days(count=DAYS):
    """The date keys of the last `count` weekdays, oldest first."""
    out = []
    day = newest_day()
    while len(out) < count:
        if day.weekday() < 5:
            out.append(day)
        day -= datetime.timedelta(days=1)
    return [d.strftime("%Y%m%d") for d in reversed(out)]


def day_prices(symbol, days):
    """{key: (open, high, low, close, volume)} from one walk per instrument."""
    rng = random.Random("kline/" + symbol)
    price = {"TAIEX": 17000.0, "TPEX": 240.0, "TXF": 17050.0, "TXFF": 17040.0}.get(symbol, 500.0)
    price = on_grid(symbol, price)
    out = {}
    for key in days:
        open_ = price
        price = on_grid(symbol, price * (1 + rng.uniform(-0.02, 0.02)))
        high = on_grid(symbol, max(open_, price) * (1 + rng.random() * 0.008))
        low = on_grid(symbol, min(open_, price) * (1 - rng.random() * 0.008))
        volume = rng.randint(1000, 90000)
        if symbol in INDEXES:
            volume = indexday.day_units(INDEXES[symbol], key)
        out[key] = (open_, high, low, price, volume)
    return out


def groups(days, key_of):
    """Days grouped by key_of(day), in order: [(last day, [days...]), ...]."""
    out = []
    for key in days:
        group = key_of(key)
        if out and out[-1][0] == group:
            out[-1][1].append(key)
        else:
            out.append((group, [key]))
    return [(members[-1], members) for _, members in out]


def _week(key):
    return datetime.date(int(key[:4]), int(key[4:6]), int(key[6:])).isocalendar()[:2]


def _month(key):
    return key[:6]


def merged(symbol, prices, members):
    """A week's or a month's candle: its days' first open, highest high, lowest low, last
    close, summed volume and summed amount (None for the futures)."""
    first, last = prices[members[0]], prices[members[-1]]
    amounts = [amount(symbol, prices[k][4], prices[k][3]) for k in members]
    return (first[0], max(prices[k][1] for k in members), min(prices[k][2] for k in members), last[3],
            sum(prices[k][4] for k in members), None if None in amounts else sum(amounts))


def candle_set(name, symbol, rows_of):
    """Rows of a candle data set laid out as candles.py lays them, with the given keys and
    prices: rows_of is [(key, (open, high, low, close, volume[, amount])), ...] oldest first;
    without an amount the row's is its volume's at its close."""
    columns, key_column, open_column, newest_first = candles.CANDLE_SETS[name]
    rows = candles.candle_rows(name, symbol, len(rows_of))
    if newest_first:
        rows.reverse()
    for row, (key, figures) in zip(rows, rows_of):
        open_, high, low, close, volume = figures[:5]
        row[key_column] = key
        row[open_column:open_column + 4] = ["%.2f" % v for v in (open_, high, low, close)]
        row[candles.VOLUME_COLUMN[name]] = str(volume)
        if name in candles.AMOUNT_COLUMN:
            traded = figures[5] if len(figures) > 5 else amount(symbol, volume, close)
            row[candles.AMOUNT_COLUMN[name]] = "%.2f" % (traded / 1e6)
    if name == "BU1-10001a":
        closes = [float(r[open_column + 3]) for r in rows]
        for row, averages in zip(rows, flowrows.moving_averages(closes)):
            for column, value in zip(candles.DAILY_AVERAGE_COLUMNS, averages):
                row[column] = "%.2f" % value
    if newest_first:
        rows.reverse()
    return rows


def session(symbol):
    """(start minute, minutes) of the instrument's session; TXFF runs past midnight."""
    if symbol == "TXF":
        return 8 * 60 + 45, 300
    if symbol == "TXFF":
        return 15 * 60, 14 * 60
    return 9 * 60, 270


def minute_path(symbol, day, count):
    """count closes running open -> high -> low -> close, on the instrument's grid."""
    open_, high, low, close = day[:4]
    legs = ((open_, high), (high, low), (low, close))
    out = []
    for i in range(count):
        leg, at = divmod(3 * (i + 1), count)
        if leg >= 3:
            out.append(close)
            continue
        a, b = legs[leg]
        out.append(on_grid(symbol, a + (b - a) * at / count))
    out[-1] = close
    return out


def minute_bars(symbol, key, day, interval):
    """One trading day's K-bars of the interval, each named by its end ("0905" for
    09:00-09:05; the last one ends at the session end, "1330" for stocks)."""
    start, minutes = session(symbol)
    closes = minute_path(symbol, day, minutes)
    volume = max(1, day[4] // minutes)
    date = datetime.date(int(key[:4]), int(key[4:6]), int(key[6:]))
    out = []
    previous = day[0]
    for first in range(0, minutes, interval):
        last = min(first + interval, minutes)
        span = closes[first:last]
        open_ = previous
        end = start + last
        when = date + datetime.timedelta(days=end // (24 * 60))
        end %= 24 * 60
        bar_volume = volume * len(span)
        bar = {"date": when.strftime("%Y%m%d"), "hhmm": "%02d%02d" % (end // 60, end % 60),
               "open": "%.2f" % open_, "high": "%.2f" % max([open_] + span),
               "low": "%.2f" % min([open_] + span), "close": "%.2f" % span[-1],
               "volume": str(bar_volume), "avgPrice": "%.2f" % ((open_ + span[-1]) / 2)}
        traded = amount(symbol, bar_volume, span[-1])
        if traded is not None:
            bar["price"] = "%.0f" % traded
        out.append(bar)
        previous = span[-1]
    return out


def minute_history(symbol, days, prices, interval, count=MINUTE_DAYS):
    out = []
    for key in days[-count:]:
        out.extend(minute_bars(symbol, key, prices[key], interval))
    return out


def _dashed(key):
    return "%s-%s-%s" % (key[:4], key[4:6], key[6:])


def calendar_rows(symbol, days):
    """Calendar rows newest first, as the data centre sends them."""
    newest = datetime.date(int(days[-1][:4]), int(days[-1][4:6]), int(days[-1][6:]))
    saturday = newest - datetime.timedelta(days=newest.weekday() + 2)
    after = newest + datetime.timedelta(days=10)
    rows = []
    for tag, start, end in CALENDAR:
        first = saturday.strftime("%Y%m%d") if start is None else days[-1 - start]
        last = after.strftime("%Y%m%d") if end is None else days[-1 - end]
        rows.append([symbol, tag, first, "%s %s" % (tag, symbol), _dashed(last), ""])
    return list(reversed(rows))


def punish_rows(symbol, days):
    rows = []
    for back, tag in PUNISH_BACK:
        key = days[-1 - back]
        rows.append([key, symbol, "Stock " + symbol, tag, key, days[min(len(days) - 1, len(days) - 1 - back + 5)],
                     "reason", "measure", "5", ""])
    return rows


def dated_rows(service, name, symbol, days, prices=None):
    """A fundamentals data set's rows, one per trading day newest first; the corporate
    set carries flowrows' figures of each day as fundamentals.py's does, with the main
    force's cost near this history's own close of the day."""
    keys = list(reversed(days))
    rows = service.rows(name, symbol, len(keys), "kline")
    for key, row in zip(keys, rows):
        row[0] = key
        if name == "BU1-10002a":
            for column, value in flowrows.figures(symbol, key).items():
                if column < len(row):
                    row[column] = str(value)
            if prices and key in prices:
                ratio = random.Random("cost/%s/%s" % (symbol, key)).uniform(0.92, 1.08)
                row[28] = "%.2f" % (prices[key][3] * ratio)
    return rows


def scenario(service, symbols):
    days = trading_days()
    prices_of = {}
    scripts = []
    summary = {"newest": days[-1], "days": days, "instruments": {}}

    def add(path, data):
        scripts.append({"path": API + path, "reply": {"json": data}})

    for symbol in symbols:
        prices = day_prices(symbol, days)
        prices_of[symbol] = prices
        daily = [(k, prices[k]) for k in days]
        weekly = [(last, merged(symbol, prices, members)) for last, members in groups(days, _week)]
        monthly = [(last, merged(symbol, prices, members)) for last, members in groups(days, _month)]
        if symbol == "TXF":
            sets, paths = TXF_SETS, ("api/data/BU25-304988a/*", "api/data/BU25-304989a/*", "api/data/BU25-304990a/*")
            minute_paths = ["api/futures/txfMkHistory/%d" % i for i in INTERVALS]
        elif symbol == "TXFF":
            sets, paths = TXFF_SETS, ("api/data/BU1-10025a/*", "api/data/BU1-10026a/*", "api/data/BU1-10027a/*")
            minute_paths = ["api/futures/txfMkAfterHoursHistory/%d" % i for i in INTERVALS]
        else:
            sets = STOCK_SETS
            paths = tuple("api/data/%s/%s/*" % (name, symbol) for name in STOCK_SETS)
            minute_paths = ["api/stock/mkHistory/%d/%s" % (i, symbol) for i in INTERVALS]
        for name, path, rows_of in zip(sets, paths, (daily, weekly, monthly)):
            add(path, {"Data": candle_set(name, symbol, rows_of)})
        for interval, path in zip(INTERVALS, minute_paths):
            bars = minute_history(symbol, days, prices, interval)
            add(path, bars)
            if symbol not in ("TXF", "TXFF"):
                add("api/stock/mkRecently/%d/%s/*" % (interval, symbol), bars)
        calendar = calendar_rows(symbol, days)
        punish = punish_rows(symbol, days)
        add("api/data/BU1-10002a/%s/*" % symbol, {"Data": dated_rows(service, "BU1-10002a", symbol, days, prices)})
        add("api/data/BU1-12189a/%s/*" % symbol, {"Data": dated_rows(service, "BU1-12189a", symbol, days)})
        add("api/data/BU1-10033a/%s/*" % symbol, {"Data": punish})
        add("api/data/D7-14600b/%s" % symbol, {"Data": calendar})
        summary["instruments"][symbol] = {"closes": {k: prices[k][3] for k in days}, "calendar": calendar,
                                          "punish": punish}
    return scripts, summary


class KLineHistory:
    def __init__(self, state):
        self.state = state
        self.service = fundamentals.FundamentalsService(state)

    def __call__(self, request, connection):
        if request.method != "POST":
            return Reply(405, b'{"error": "POST only"}', [("Content-Type", "application/json")])
        try:
            body = json.loads(request.body.decode("utf-8")) if request.body.strip() else {}
            symbols = body.get("symbols", list(INSTRUMENTS))
            if not isinstance(symbols, list) or not all(isinstance(s, str) for s in symbols):
                raise ValueError("symbols must be a list of texts")
        except (UnicodeDecodeError, ValueError, AttributeError) as error:
            return Reply(400, json.dumps({"error": str(error)}).encode("utf-8"),
                         [("Content-Type", "application/json")])
        if any(not s or "/" in s or "*" in s for s in symbols):
            return Reply(400, b'{"error": "a symbol is empty or has / or *"}', [("Content-Type", "application/json")])
        refused = [livemarket.listed_day_error(s) for s in symbols if livemarket.listed_day_error(s)]
        if refused:
            return Reply(400, json.dumps({"error": refused[0]}).encode("utf-8"), [("Content-Type", "application/json")])
        scripts, summary = scenario(self.service, symbols)
        self.state.scripts.install(parse_scripts(scripts))
        return Reply(200, json.dumps(summary, ensure_ascii=False).encode("utf-8"),
                     [("Content-Type", "application/json")])


def register(table, state):
    table.add(CONTROL_PATH, KLineHistory(state))

"""One stock's trading day as the intraday charts read it, with known figures, and the
instruments whose quotes test the charts' edge rules.

    POST /_standin/intraday/day   {"symbol": "1194"}   (optional; the default is LISTED_STOCK)

installs scripted replies (kept until the scripts are cleared) for the symbol:

    GET /kez2-api/api/stock/mk/<symbol>                  270 minute K-bars, 09:01 .. 13:30
    GET /kez2-api/api/stock/matchDetails/<symbol>        two trades a minute, 09:00:00 .. 13:29:30,
                                                         at the minute bars' prices, of their lots
    GET /kez2-api/api/data/BU1-10001a/<symbol>/<n>       six daily candles, closes CLOSES
    GET /kez2-api/api/realtime/gow/sellBuyGroup/<symbol> large trades of every minute 09:00 .. 13:29, in
                                                         lots: each group's a part of the minute's lots
                                                         (GROUP_SHARES), the five together less than it;
                                                         each of the four groups' net flows (buy - sell)
                                                         takes both signs and 0 over the day
    GET /kez2-api/api/kestrova/sellBuyMinutes/<symbol>   every minute's flows: its close's change against
                                                         the reference, and a net money bought (NT$) of
                                                         either sign within half the minute's turnover
    GET /schoolWebSocket/poolHistoryV5.do                School pool histories: POOL_ITEMS (at known
    GET /schoolWebSocket/shortPoolHistoryV5.do           minutes, spreadType "0" and "1") and an item
                                                         of another stock
and for the other instruments of the day:
    GET /kez2-api/api/stock/mk/<etf>, mk/<oes>, mk/<warrant>   their minute K-bars (the OES's to 15:00)
    GET /kez2-api/api/warrant/iss/symbol/<symbol>              the warrant among the symbol's issues

and answers {"codes": {"symbol", "etf", "oes", "warrant"}, "feed": {name: {"destination",
"body"}}} with the quote messages for /_standin/feed/send:

    quote          the symbol: reference REFERENCE, limits +-10 %, the day's high and low
    etf            an ETF whose quote carries no real limit (limit-up 9990), its day inside +-10 %
    etf_beyond     the same ETF on a day whose high went past reference x 1.1 (no limits at all)
    oes            a stock of market type 3 (the long session)
    warrant        a warrant (market type 100) whose underlying is the symbol

The minute bars: close = reference + ((i * 7) % 23 - 8) ticks of the reference's price (the
living market's tick grid) for minute i from 09:00 (592 .. 614 around 600), so the day crosses
the reference both ways; volume 10 + i % 50 lots, with HEAVY_MINUTE the heaviest. A trade's
quotes are a tick either side of its price.

An emerging stock's (market type 3) minute bars count shares, as the living market's do
(the program divides them by SHARES_PER_LOT to show lots): the same lots a minute as
the others, times SHARES_PER_LOT; every bar's amount is NT$ of the shares it traded.
"""

import datetime
import json

import candles
import refdata
from httpwire import Reply
from livemarket import LISTED_STOCK, listed_day_error, tick
from realtimefixture import _match
from scripts import parse_scripts

CONTROL_PATH = "/_standin/intraday/day"
API = "/kez2-api/"
DATE = "20261211"
REFERENCE = 600.0
MINUTES = 270
OES_MINUTES = 360
SHARES_PER_LOT = 1000
HEAVY_MINUTE = 75  # 10:15
HEAVY_VOLUME = 900
CLOSES = [590.0, 596.0, 600.0, 602.0, 604.0, 606.0]
# (list, hh, mm, ss, spreadType): the symbol's School pool-history items.
POOL_ITEMS = [
    ("poolHistoryV5", 10, 15, 20, "0"),
    ("poolHistoryV5", 11, 30, 5, "1"),
    ("shortPoolHistoryV5", 9, 45, 10, "1"),
    ("shortPoolHistoryV5", 12, 5, 40, "0"),
]
OTHER_STOCK = "1101"
GROUPS = (161, 162, 163, 168, 167)
# The share of a minute's lots each group trades, as the living market's groups do.
GROUP_SHARES = (0.22, 0.06, 0.05, 0.18, 0.02)


def minute_close(i, reference=REFERENCE):
    return round(reference + ((i * 7) % 23 - 8) * tick(reference), 2)


def minute_volume(i):
    return HEAVY_VOLUME if i == HEAVY_MINUTE else 10 + i % 50


def minute_bars(count, reference=REFERENCE, lot=SHARES_PER_LOT):
    """The minute K-bars, each named by the minute after its trades ("0901" for 09:00);
    `lot` is the shares in a unit of their volumes: SHARES_PER_LOT for volumes in lots,
    1 for an emerging stock's in shares."""
    out = []
    for i in range(count):
        open_ = minute_close(i - 1, reference) if i else reference
        close = minute_close(i, reference)
        late = 9 * 60 + i + 1
        shares = minute_volume(i) * SHARES_PER_LOT
        volume = shares // lot
        out.append({"date": DATE, "hhmm": "%02d%02d" % (late // 60, late % 60), "open": "%.2f" % open_,
                    "high": "%.2f" % max(open_, close), "low": "%.2f" % min(open_, close), "close": "%.2f" % close,
                    "volume": str(volume), "price": "%.0f" % (shares * close),
                    "avgPrice": "%.2f" % ((open_ + close) / 2)})
    return out


def matches():
    """Two trades a minute at the minute's open and close, oldest first, each with the
    day's volume so far; the two trade the minute bar's lots between them."""
    rows = []
    serial = total = 0
    for i in range(MINUTES):
        hh, mm = divmod(9 * 60 + i, 60)
        open_ = minute_close(i - 1) if i else REFERENCE
        first = minute_volume(i) // 2
        for second, price, volume in ((0, open_, first), (30, minute_close(i), minute_volume(i) - first)):
            serial += 1
            total += volume
            when = datetime.datetime(2026, 12, 11, hh, mm, second)
            rows.append(_match(price, volume, when, round(price - tick(price - 0.001), 2),
                               round(price + tick(price), 2), serial, total))
    return rows


def group_flows(i, group):
    """Buy and sell lots of one group in minute i: half its share of the minute's lots each
    way, the net = buy - sell walking -3 .. +3 sixths of that share."""
    lots = minute_volume(i) * GROUP_SHARES[group]
    net = int(round(lots * ((i + 2 * group) % 7 - 3) / 6.0))
    base = int(lots * 0.5)
    return base + max(net, 0), base + max(-net, 0)


def sell_buy_group(names):
    out = {}
    for n, sid in enumerate(GROUPS):
        rows = []
        for i in range(MINUTES):
            hh, mm = divmod(9 * 60 + i, 60)
            buy, sell = group_flows(i, n)
            rows.append({"date": DATE, "hhmm": "%02d%02d" % (hh, mm), "buy": buy, "sell": sell})
        out[names.get(sid, str(sid))] = rows
    return out


def sell_buy_minutes(names):
    rows = []
    for i in range(MINUTES):
        hh, mm = divmod(9 * 60 + i, 60)
        close = minute_close(i)
        turnover = minute_volume(i) * 1000 * close
        rows.append({"date": DATE, "hhmm": "%02d%02d" % (hh, mm),
                     names.get(68, "68"): "%.2f" % ((close / REFERENCE - 1) * 100),
                     names.get(69, "69"): "%.0f" % (((i * 3) % 13 - 6) / 12.0 * turnover)})
    return rows


def pool_history(symbol, name):
    stocks = []
    for list_name, hh, mm, ss, spread in POOL_ITEMS:
        if list_name != name:
            continue
        stocks.append({"stockNo": symbol, "stockName": "Stock " + symbol,
                       "time": "2026/12/11 %02d:%02d:%02d" % (hh, mm, ss),
                       "price": "%.2f" % minute_close((hh - 9) * 60 + mm), "pxSpread": "1.00",
                       "pxSpreadRate": "0.17", "spreadType": spread})
    stocks.append({"stockNo": OTHER_STOCK, "stockName": "Stock " + OTHER_STOCK, "time": "2026/12/11 10:15:00",
                   "price": "50.00", "pxSpread": "1.00", "pxSpreadRate": "2.00", "spreadType": "1"})
    return {"result": "0", "stocks": stocks}


def daily_candles(symbol):
    rows = candles.candle_rows("BU1-10001a", symbol, len(CLOSES))
    previous = CLOSES[0]
    for row, close in zip(rows, CLOSES):
        row[3:7] = ["%.2f" % v for v in (previous, max(previous, close), min(previous, close), close)]
        previous = close
    return rows


def instruments(symbol):
    """The ETF, the market-type-3 stock and the warrant of the reference table."""
    stocks = refdata.read_table("stock.txt")

    def first(test):
        return next((s["StockNo"] for s in stocks if test(s) and s["StockNo"] != symbol), "")

    return {"symbol": symbol,
            "etf": first(lambda s: s.get("IsETF") == "1"),
            "oes": first(lambda s: s.get("IsListed") == "3"),
            "warrant": first(lambda s: s.get("IsListed") == "100")}


def quote(symbol, limits, reference, high, low, last):
    body = {"exchange": "TWSE", "tradingSession": 2,
            "bullBearRefPx": "%.2f,%.2f,%.2f" % (limits[0], limits[1], reference),
            "dayHighLow": "%.2f,%.2f" % (high, low),
            "match": _match(last, 5, datetime.datetime(2026, 12, 11, 10, 30), round(last - tick(last - 0.001), 2),
                            round(last + tick(last), 2), 1)}
    return {"destination": "/topic/stock." + symbol, "body": json.dumps(body)}


def scenario(symbol):
    codes = instruments(symbol)
    names = refdata.read_strings({68, 69} | set(GROUPS))
    closes = [minute_close(i) for i in range(MINUTES)]
    scripts = [
        {"path": API + "api/stock/mk/" + symbol, "reply": {"json": minute_bars(MINUTES)}},
        {"path": API + "api/stock/matchDetails/" + symbol, "reply": {"json": matches()}},
        {"path": API + "api/data/BU1-10001a/" + symbol + "/*", "reply": {"json": {"Data": daily_candles(symbol)}}},
        {"path": API + "api/realtime/gow/sellBuyGroup/" + symbol, "reply": {"json": sell_buy_group(names)}},
        {"path": API + "api/kestrova/sellBuyMinutes/" + symbol, "reply": {"json": {"data": sell_buy_minutes(names)}}},
        {"path": "/schoolWebSocket/poolHistoryV5.do", "reply": {"json": pool_history(symbol, "poolHistoryV5")}},
        {"path": "/schoolWebSocket/shortPoolHistoryV5.do",
         "reply": {"json": pool_history(symbol, "shortPoolHistoryV5")}},
    ]
    feed = {"quote": quote(symbol, (REFERENCE * 1.1, REFERENCE * 0.9), REFERENCE, max(closes), min(closes),
                           closes[-1])}
    if codes["etf"]:
        scripts.append({"path": API + "api/stock/mk/" + codes["etf"], "reply": {"json": minute_bars(MINUTES, 50.0)}})
        feed["etf"] = quote(codes["etf"], (9990.0, 0.01), 50.0, 53.0, 48.0, 51.0)
        feed["etf_beyond"] = quote(codes["etf"], (9990.0, 0.01), 50.0, 56.0, 49.0, 55.5)
    if codes["oes"]:
        scripts.append({"path": API + "api/stock/mk/" + codes["oes"],
                        "reply": {"json": minute_bars(OES_MINUTES, 80.0, 1)}})
        feed["oes"] = quote(codes["oes"], (88.0, 72.0), 80.0, 82.0, 79.0, 81.0)
    if codes["warrant"]:
        scripts.append({"path": API + "api/stock/mk/" + codes["warrant"],
                        "reply": {"json": minute_bars(MINUTES, 1.5)}})
        scripts.append({"path": API + "api/warrant/iss/symbol/" + symbol, "reply": {"json": {"data": [
            {"coid": codes["warrant"], "tsenm_c": symbol + " W1", "wartp_type": "C", "lst_d": "2026/06/01",
             "zltrade_d": "2027/05/28", "mat_d": "2027/06/01", "iss_size": 5000, "outstand_ratio": "12.50",
             "l_ex_prc1": "620.00", "share1": "0.100", "aivolt": "35.00", "delta": "0.450", "theta": "-0.020",
             "rtime": 170, "iaonm_c": "Broker 1", "gearing": "5.20"}]}}})
        feed["warrant"] = quote(codes["warrant"], (2.0, 1.0), 1.5, 1.6, 1.4, 1.55)
    return codes, scripts, feed


def posted_symbol(request):
    """(symbol, None) from a POST body {"symbol": ...} (LISTED_STOCK when left out),
    or (None, the 400 reply) for a body that is not JSON, a symbol that could not
    name a stock, or a stock the table puts on a market other than the listed ones."""
    try:
        body = json.loads(request.body.decode("utf-8")) if request.body.strip() else {}
        symbol = str(body.get("symbol", LISTED_STOCK))
    except (UnicodeDecodeError, ValueError, AttributeError) as error:
        return None, Reply(400, json.dumps({"error": str(error)}).encode("utf-8"),
                           [("Content-Type", "application/json")])
    if not symbol or "/" in symbol or "*" in symbol:
        return None, Reply(400, b'{"error": "no symbol"}', [("Content-Type", "application/json")])
    if listed_day_error(symbol):
        return None, Reply(400, json.dumps({"error": listed_day_error(symbol)}).encode("utf-8"),
                           [("Content-Type", "application/json")])
    return symbol, None


class DayControl:
    """The POST control of a made-up day: the posted symbol picks the day
    (day(symbol) gives its scripts and the answer), whose scripts are
    installed and whose answer goes back as JSON."""

    def __init__(self, state, day):
        self.state = state
        self.day = day

    def __call__(self, request, connection):
        if request.method != "POST":
            return Reply(405, b'{"error": "POST only"}', [("Content-Type", "application/json")])
        symbol, error = posted_symbol(request)
        if error:
            return error
        scripts, answer = self.day(symbol)
        self.state.scripts.install(parse_scripts(scripts))
        return Reply(200, json.dumps(answer).encode("utf-8"), [("Content-Type", "application/json")])


def intraday_day(symbol):
    codes, scripts, feed = scenario(symbol)
    return scripts, {"codes": codes, "feed": feed}


def register(table, state):
    table.add(CONTROL_PATH, DayControl(state, intraday_day))

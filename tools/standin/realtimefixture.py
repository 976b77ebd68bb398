"""The scenario of the order book view and the School panel for one stock, as the
program's tests of those views use it: the data centre's chip figures, the School
battery, and the feed messages of the stock's book, trades and averages.

    POST /_standin/realtime/fixture   {"symbol": "1194", "now": "2026/12/11 10:00:00"}
                                      (both optional; "now" is Taiwan time)

installs scripted replies (kept until the scripts are cleared) for

    GET /kez2-api/api/data/BU1-10030b/<symbol>   one chip row: column 5 = 12, column 11 = -3
    GET /kez2-api/api/data/BU1-10029b/<symbol>   the second set: column 10 = 1500
    GET /schoolWebSocket/getBattery.do           the symbol's battery, "beforeVolume" 1000

and answers the feed side, each a {"destination", "body"} message for
/_standin/feed/send (the hand-overs are what the data service passes to the stock feed):

    depth     /topic/fivePrice.<symbol>: three bids, five asks, one volume 0.4, one price 0
    quote     /topic/stock.<symbol>: limit-up 110, limit-down 90, reference 100, last match
    matches   /inject/matchDetails: the day's trades from the 09:00 opening row, ending with
              big trades stamped 60 s and 59 s before "now"
    aux       /inject/lastAverageVolume: "2.3", so the big-trade unit is 10
    ohlc      /topic/OHLC.<symbol>: sums and counts of the six averages
"""

import datetime
import json

from httpwire import Reply
from livemarket import LISTED_STOCK, listed_day_error
from scripts import parse_scripts

CONTROL_PATH = "/_standin/realtime/fixture"
API = "/kez2-api/"
REFERENCE = 100.0


def _match(price, volume, when, quote1, quote2, serial, total=None):
    """A match text; `total` is the day's volume with this trade (its own volume when
    left out)."""
    total = volume if total is None else total
    return "%.2f,%d,%d,%.2f,%s,%.2f,%.2f,%d" % (price, volume, total, price, when.strftime("%Y%m%d%H%M%S"),
                                               quote1, quote2, serial)


def trades(now):
    """The day's match texts, oldest first: the opening row at 09:00, small trades, then two
    big trades (volume 25 against the unit 10) 60 s and 59 s before now."""
    opening = now.replace(hour=9, minute=0, second=0)
    rows = [_match(REFERENCE, 3, opening, 99.5, 100.0, 1)]
    for i in range(1, 6):
        rows.append(_match(REFERENCE + 0.5 * (i % 3), 2 + i, opening + datetime.timedelta(minutes=i), 100.0, 100.5,
                           1 + i))
    rows.append(_match(101.0, 25, now - datetime.timedelta(seconds=60), 101.0, 101.5, 100))
    rows.append(_match(101.5, 25, now - datetime.timedelta(seconds=59), 101.5, 102.0, 101))
    return rows


def chip_rows(symbol, now):
    """The two chip data sets' rows as the data centre sends them (texts)."""
    first = [symbol, now.strftime("%Y%m%d"), now.strftime("%Y/%m/%d %H:%M")] + ["0"] * 9
    first[3], first[4], first[5], first[11] = "5", "-7", "12", "-3"
    second = [symbol, now.strftime("%Y%m%d"), "cap"] + ["0"] * 8
    second[10] = "1500"
    return first, second


def scenario(symbol, now):
    """The scripts and the feed messages of the scenario."""
    first, second = chip_rows(symbol, now)
    battery = [{"stockNo": symbol, "battery": "50", "codeTable": "2", "beforeVolume": "1000"}]
    scripts = [
        {"path": API + "api/data/BU1-10030b/" + symbol, "reply": {"json": {"Data": [first]}}},
        {"path": API + "api/data/BU1-10029b/" + symbol, "reply": {"json": {"Data": [second]}}},
        {"path": "/schoolWebSocket/getBattery.do", "reply": {"json": battery}},
    ]
    rows = trades(now)
    feed = {
        "depth": {"destination": "/topic/fivePrice." + symbol,
                  "body": json.dumps({"depthBuy": "100.5,12,100,30,99.5,0.4",
                                      "depthSell": "101,8,101.5,20,0,5,102.5,7,103,9"})},
        "quote": {"destination": "/topic/stock." + symbol,
                  "body": json.dumps({"exchange": "TWSE", "tradingSession": 2, "bullBearRefPx": "110,90,100",
                                      "dayHighLow": "102,99.5", "match": rows[-1]})},
        "matches": {"destination": "/inject/matchDetails",
                    "body": json.dumps({"exchange": "TWSE", "symbol": symbol, "match": rows})},
        "aux": {"destination": "/inject/lastAverageVolume", "body": "2.3"},
        "ohlc": {"destination": "/topic/OHLC." + symbol,
                 "body": json.dumps({"mv3": 200, "mv3Count": 2, "mv5": 400, "mv5Count": 4, "mv15": 1000,
                                     "mv15Count": 9, "mv30": 3000, "mv30Count": 29, "mv60": 5900,
                                     "mv60Count": 59, "mvDay": 95, "mvDayCount": 1})},
    }
    return scripts, feed


class RealtimeFixture:
    def __init__(self, state):
        self.state = state

    def __call__(self, request, connection):
        try:
            body = json.loads(request.body.decode("utf-8")) if request.body.strip() else {}
            symbol = str(body.get("symbol", LISTED_STOCK))
            now = datetime.datetime.strptime(body.get("now", "2026/12/11 10:00:00"), "%Y/%m/%d %H:%M:%S")
        except (UnicodeDecodeError, ValueError, AttributeError) as error:
            return Reply(400, json.dumps({"error": str(error)}).encode("utf-8"),
                         [("Content-Type", "application/json")])
        if not symbol or "/" in symbol:
            return Reply(400, b'{"error": "no symbol"}', [("Content-Type", "application/json")])
        if listed_day_error(symbol):
            return Reply(400, json.dumps({"error": listed_day_error(symbol)}).encode("utf-8"),
                         [("Content-Type", "application/json")])
        scripts, feed = scenario(symbol, now)
        self.state.scripts.install(parse_scripts(scripts))
        return Reply(200, json.dumps(feed).encode("utf-8"), [("Content-Type", "application/json")])


def register(table, state):
    table.add(CONTROL_PATH, RealtimeFixture(state))

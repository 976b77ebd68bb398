"""One stock's day as the battery page and the pool-history page read it.

    POST /_standin/realtime/poolday   {"symbol": "1194"}   (optional; the default is LISTED_STOCK)

installs scripted replies (kept until the scripts are cleared) for the symbol:

    GET /kez2-api/api/stock/mkRecently/5/<symbol>/1      the day's 54 five-minute K-bars, 09:05 .. 13:30
    GET /kez2-api/api/stock/mkRecently/1/<symbol>/1      the 270 minute K-bars of intradayday
    GET /schoolWebSocket/poolHistoryDailyV5.do           robot 1's daily history of the symbol (long)
    GET /schoolWebSocket/poolEmptyHistoryDailyV5.do      robot 1's daily history of the symbol (short)
    GET /schoolWebSocket/poolHistoryV5.do                robot 1's pool-wide history (long), holding
                                                         SHARED_EVENT too, and an item of another stock
    GET /schoolWebSocket/shortPoolHistoryV5.do           robot 1's pool-wide history (short)

(the corporate rows come from fundamentals' BU1-10002a) and answers {"feed": {name:
{"destination", "body"}}} with the School feed messages for /_standin/feed/send:

    battery        /topic/batteryCodeTable.<symbol>: BATTERY (time = date + hhmm) on the
                   09:05, 09:10 and 09:15 bars, code table CODE_TABLE throughout
    pool, short_pool, daily, empty_daily
                   /topic/poolHistory, /topic/shortPoolHistory, /topic/poolHistoryDaily.<symbol>,
                   /topic/poolEmptyHistoryDaily.<symbol>: robot 2's histories, the same events

The five-minute bars: close = reference + ((i * 5) % 13 - 6) / 2 for bar i, volume 100 + i.
"""

import json

from intradayday import DATE, REFERENCE, MINUTES, OTHER_STOCK, DayControl, minute_bars

CONTROL_PATH = "/_standin/realtime/poolday"
API = "/kez2-api/"
FIVE_MINUTE_BARS = 54
BATTERY = [("0905", 3), ("0910", 3), ("0915", 4)]
CODE_TABLE = 2
# (side, hh, mm, ss, spreadType, pxSpreadRate): the symbol's events of the day (side 0 long, 1 short).
DAILY_EVENTS = [
    (0, 9, 31, 0, "1", "1.20"),
    (0, 10, 15, 20, "0", "1.50"),
    (1, 11, 2, 45, "1", "-0.80"),
]
# In the daily and the pool-wide long history, at the same second.
SHARED_EVENT = (0, 10, 15, 20, "0", "1.50")
POOL_EVENTS = [SHARED_EVENT, (0, 13, 1, 10, "1", "2.10"), (1, 12, 40, 0, "0", "0.60")]


def five_minute_close(i):
    return REFERENCE + ((i * 5) % 13 - 6) / 2.0


def five_minute_bars():
    out = []
    for i in range(FIVE_MINUTE_BARS):
        minute = 9 * 60 + 5 * (i + 1)
        open_ = five_minute_close(i - 1) if i else REFERENCE
        close = five_minute_close(i)
        out.append({"date": DATE, "hhmm": "%02d%02d" % (minute // 60, minute % 60), "open": "%.2f" % open_,
                    "high": "%.2f" % (max(open_, close) + 0.5), "low": "%.2f" % (min(open_, close) - 0.5),
                    "close": "%.2f" % close, "volume": str(100 + i)})
    return {"kbars": out}


def event(symbol, hh, mm, ss, spread, rate):
    return {"stockNo": symbol, "stockName": "Stock " + symbol,
            "time": "%s/%s/%s %02d:%02d:%02d" % (DATE[:4], DATE[4:6], DATE[6:], hh, mm, ss),
            "price": "%.2f" % REFERENCE, "pxSpread": "1.00", "pxSpreadRate": rate, "spreadType": spread}


def history(symbol, events, side, with_other=False):
    stocks = [event(symbol, *e[1:]) for e in events if e[0] == side]
    if with_other:
        stocks.append(event(OTHER_STOCK, 10, 15, 20, "1", "2.00"))
    return {"result": "0", "stocks": stocks}


def battery(symbol):
    items = [{"time": DATE + hhmm, "battery": str(figure), "codeTable": str(CODE_TABLE)}
             for hhmm, figure in BATTERY]
    return {"destination": "/topic/batteryCodeTable." + symbol, "body": json.dumps(items)}


def scenario(symbol):
    scripts = [
        {"path": API + "api/stock/mkRecently/5/" + symbol + "/1", "reply": {"json": five_minute_bars()}},
        {"path": API + "api/stock/mkRecently/1/" + symbol + "/1", "reply": {"json": minute_bars(MINUTES)}},
        {"path": "/schoolWebSocket/poolHistoryDailyV5.do", "reply": {"json": history(symbol, DAILY_EVENTS, 0)}},
        {"path": "/schoolWebSocket/poolEmptyHistoryDailyV5.do", "reply": {"json": history(symbol, DAILY_EVENTS, 1)}},
        {"path": "/schoolWebSocket/poolHistoryV5.do", "reply": {"json": history(symbol, POOL_EVENTS, 0, True)}},
        {"path": "/schoolWebSocket/shortPoolHistoryV5.do", "reply": {"json": history(symbol, POOL_EVENTS, 1, True)}},
    ]

    def message(destination, body):
        return {"destination": destination, "body": json.dumps(body)}

    feed = {
        "battery": battery(symbol),
        "pool": message("/topic/poolHistory", history(symbol, POOL_EVENTS, 0, True)),
        "short_pool": message("/topic/shortPoolHistory", history(symbol, POOL_EVENTS, 1, True)),
        "daily": message("/topic/poolHistoryDaily." + symbol, history(symbol, DAILY_EVENTS, 0)),
        "empty_daily": message("/topic/poolEmptyHistoryDaily." + symbol, history(symbol, DAILY_EVENTS, 1)),
    }
    return scripts, feed


def pool_day(symbol):
    scripts, feed = scenario(symbol)
    return scripts, {"feed": feed}


def register(table, state):
    table.add(CONTROL_PATH, DayControl(state, pool_day))

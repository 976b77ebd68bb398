"""The market tab's day as its tests use it: sector lists with Chinese names, the two
index topics' rows through the day and the index futures' quote and minute bars.

    POST /_standin/sectorday/fixture   {"now": "2026/12/11 10:30:00", "count": 20}
                                       (both optional; "now" is Taiwan time, "count"
                                       the sectors of each ranking list)

installs scripted replies (kept until the scripts are cleared), for every sector
kind (0 mainSector, 1 sector, 2 groupShares, 3 concept):

    GET /kez2-api/api/realtime/<word>LongRanking    "count" sectors, amounts rising
    GET /kez2-api/api/realtime/<word>ShortRanking   "count" sectors, amounts falling
    GET /kez2-api/api/realtime/<word>Summary        3, 5, 10 and 20 days of 12 sectors
    GET <the kind's member path><percent-encoded name>   five members of that sector

Sector names are Chinese (so every member path is percent-encoded) and a few hold
"/", "?", "%" or a space. The answer lists the names per kind and the feed messages,
each a {"destination", "body"} for /_standin/feed/send:

    tse, two   the index topics (string ids 3003, 3006): every row of the day from
               09:00:00 to "now", stamped YYYYMMDDHHMMSS, in "details" (Base64 of
               zlib-packed JSON rows: stamp, value, volume, count, amount, serial),
               the last row as "data", the day's high, low and previous close
    txf        the index futures quote (id 3009): reference 17000, last match (the
               last bar's close) and the day's high and low (the bars' extremes)
    kbars      the index futures minute bars (id 3012) from 08:45 to "now"
"""

import base64
import datetime
import json
import urllib.parse
import zlib

from httpwire import Reply
from scripts import parse_scripts
import refdata

CONTROL_PATH = "/_standin/sectorday/fixture"
API = "/kez2-api/"
KIND_WORDS = ["mainSector", "sector", "groupShares", "concept"]
MEMBER_PATHS = ["api/realtime/mainSectorStock/", "api/realtime/sectorStock/", "api/sc/groupSharesSymbol/",
                "api/sc/conceptSymbol/"]
# Synthetic names; the last ones carry characters a path must encode.
NAMES = ["水泥窯業", "食品飲料", "塑膠化工", "紡織纖維", "電機機械", "電器電纜", "玻璃陶瓷", "造紙印刷",
         "鋼鐵金屬", "橡膠輪胎", "汽車零件", "半導體業", "光電面板", "通信網路", "電子零組件", "資訊服務",
         "建材營造", "航運物流", "觀光餐旅", "金融保險", "貿易百貨", "油電燃氣", "生技醫療", "數位雲端",
         "綠能/環保", "運動?休閒", "其他%電子", "文化 創意"]
INDEX_REFERENCE = {3003: 17000.0, 3006: 200.0}
FUTURES_REFERENCE = 17000.0
DAYS = (3, 5, 10, 20)


def _strings():
    return refdata.read_strings({35, 36, 60, 68, 152, 160, 3003, 3006, 3009, 3012})


def sector_rows(kind, count, falling, strings, salt=0):
    """`count` sectors of the kind: amounts (key text 60, with a unit word) rising or
    falling by rank, a ratio (68), a volume (152) and a change percent (160)."""
    rows = []
    for i in range(count):
        j = i + kind * 3 + salt
        # Past the catalogue's end the names go round again with a number.
        name = NAMES[j % len(NAMES)] + ("" if j < len(NAMES) else str(j // len(NAMES) + 1))
        amount = (count - i) * 1.25 * (-1 if falling else 1)
        unit = strings.get(35 if i % 2 else 36, "")
        rows.append({"name": name, "id": "%d-%02d" % (kind, i + 1),
                     strings.get(60, "net"): "%.2f%s" % (amount, unit),
                     strings.get(68, "pct"): "%.2f" % (amount / 4.0),
                     strings.get(152, "volume"): str(1000 * (i + 1)),
                     strings.get(160, "share"): "%.2f" % (-amount / 10.0 if i % 3 == 0 else amount / 10.0)})
    return rows


def index_rows(reference, now):
    """Every 30 s from 09:00:00 to now (at most to 13:30), a slow wave around the
    reference."""
    rows = []
    start = now.replace(hour=9, minute=0, second=0)
    end = min(now, now.replace(hour=13, minute=30, second=0))
    t, n = start, 0
    while t <= end:
        value = reference * (1.0 + 0.01 * ((n % 40) - 20) / 20.0)
        rows.append([t.strftime("%Y%m%d%H%M%S"), "%.2f" % value, str(10 + n), "1", str(1000 * n), str(n + 1)])
        t += datetime.timedelta(seconds=30)
        n += 1
    return rows


def index_message(topic, reference, now):
    rows = index_rows(reference, now)
    packed = json.dumps(rows, separators=(",", ":")).encode("utf-8")
    values = [float(r[1]) for r in rows] or [reference]
    last = rows[-1] if rows else [now.strftime("%Y%m%d%H%M%S"), "%.2f" % reference, "0", "0", "0", "0"]
    body = {"details": base64.b64encode(zlib.compress(packed)).decode("ascii"),
            "data": "%s,%s,%s,%s,%s,%.2f" % (last[1], last[2], last[3], last[4], last[0], reference),
            "open": "%.2f" % values[0], "high": "%.2f" % max(values), "low": "%.2f" % min(values),
            "previousClose": "%.2f" % reference}
    return {"destination": topic, "body": json.dumps(body)}


def futures_bars(now):
    bars = []
    t = now.replace(hour=8, minute=45, second=0)
    end = min(now, now.replace(hour=13, minute=45, second=0))
    n = 0
    while t <= end:
        close = FUTURES_REFERENCE + 30 * (((n % 20) - 10) / 10.0)
        bars.append({"date": t.strftime("%Y%m%d"), "hhmm": t.strftime("%H%M"), "open": close - 1,
                     "high": close + 2, "low": close - 3, "close": round(close, 2), "volume": 5 + n % 7})
        t += datetime.timedelta(minutes=1)
        n += 1
    return bars


def scenario(now, count):
    strings = _strings()
    scripts = []
    names = {}
    for kind, word in enumerate(KIND_WORDS):
        long_rows = sector_rows(kind, count, False, strings)
        short_rows = sector_rows(kind, count, True, strings, salt=count)
        summary = [{"days": days, "summary": sector_rows(kind, 12, d % 2 == 1, strings, salt=d)}
                   for d, days in enumerate(DAYS)]
        scripts.append({"path": API + "api/realtime/" + word + "LongRanking", "reply": {"json": {"data": long_rows}}})
        scripts.append({"path": API + "api/realtime/" + word + "ShortRanking",
                        "reply": {"json": {"data": short_rows}}})
        scripts.append({"path": API + "api/realtime/" + word + "Summary", "reply": {"json": {"data": summary}}})
        kind_names = sorted({row["name"] for row in long_rows + short_rows})
        names[str(kind)] = kind_names
        stocks = [s for s in refdata.read_table("stock.txt") if s.get("IsListed") in ("1", "2")]
        for n, name in enumerate(kind_names):
            members = [{"symbol": s["StockNo"], "name": s["Name"], "sector": name}
                       for s in stocks[n * 5 % max(1, len(stocks) - 5):][:5]]
            scripts.append({"path": API + MEMBER_PATHS[kind] + urllib.parse.quote(name, safe=""),
                            "reply": {"json": {"data": members}}})
    feed = {"tse": index_message(strings.get(3003, ""), INDEX_REFERENCE[3003], now),
            "two": index_message(strings.get(3006, ""), INDEX_REFERENCE[3006], now)}
    bars = futures_bars(now)
    price = bars[-1]["close"] if bars else FUTURES_REFERENCE
    # The day's extremes are its bars' (before the first bar, the reference's).
    highs = [b["high"] for b in bars] or [price]
    lows = [b["low"] for b in bars] or [price]
    quote = {"bullBearRefPx": "%.2f,%.2f,%.2f" % (FUTURES_REFERENCE * 1.1, FUTURES_REFERENCE * 0.9,
                                                   FUTURES_REFERENCE),
             "dayHighLow": "%.2f,%.2f" % (max(highs), min(lows)), "tradingSession": 0, "exchange": "TAIFEX",
             "match": "%.2f,1,100,%.2f,%s,%.2f,%.2f,1" % (price, price, now.strftime("%Y%m%d%H%M%S"), price - 1,
                                                       price + 1)}
    feed["txf"] = {"destination": strings.get(3009, ""), "body": json.dumps(quote)}
    feed["kbars"] = {"destination": strings.get(3012, ""), "body": json.dumps(bars)}
    return scripts, {"names": names, "feed": feed}


class SectorDayFixture:
    def __init__(self, state):
        self.state = state

    def __call__(self, request, connection):
        try:
            body = json.loads(request.body.decode("utf-8")) if request.body.strip() else {}
            now = datetime.datetime.strptime(body.get("now", "2026/12/11 10:30:00"), "%Y/%m/%d %H:%M:%S")
            count = int(body.get("count", 20))
        except (UnicodeDecodeError, ValueError, AttributeError, TypeError) as error:
            return Reply(400, json.dumps({"error": str(error)}).encode("utf-8"),
                         [("Content-Type", "application/json")])
        if count < 0 or count > 500:
            return Reply(400, b'{"error": "count is 0 to 500"}', [("Content-Type", "application/json")])
        scripts, answer = scenario(now, count)
        self.state.scripts.install(parse_scripts(scripts))
        return Reply(200, json.dumps(answer, ensure_ascii=False).encode("utf-8"),
                     [("Content-Type", "application/json")])


def register(table, state):
    table.add(CONTROL_PATH, SectorDayFixture(state))

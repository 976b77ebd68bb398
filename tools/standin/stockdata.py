"""The data centre's per-stock replies that the client hands on to its stock feed:

    GET /kez2-api/api/stock/matchDetails/<symbol>[?page=N]
        the day's trades as a JSON array of match texts "price,volume,total volume,
        price,YYYYMMDDHHMMSS,bid,ask,serial" (Taiwan time, serials from 1), at most
        8000 per page; page N (from 0) continues the list
    GET /kez2-api/api/stock/sellBuy/<symbol>
        {"symbol": S, "sell": N, "buy": N, "total": N}
    GET /kez2-api/api/stock/lastAverageVolume/<symbol>
        the average volume of the last days, a bare number

Every call wants "Authorization: Bearer <token>" as the reference lists do (401
otherwise). The trades are synthetic and the same for a symbol all day: a random walk
from 09:00:00 in steps of a few seconds, up to the configured count.

Control API:
    POST /_standin/stockdata/config  {"matches": N}  trades per symbol (default 150)
    POST /_standin/stockdata/reset   defaults back
"""

import json
import random
import threading
import time
import urllib.parse

from httpwire import Reply, bearer_ok

API = "/kez2-api/api/stock/"
KINDS = ("matchDetails", "sellBuy", "lastAverageVolume")
CONTROL_PREFIX = "/_standin/stockdata/"
PAGE = 8000
DEFAULT_MATCHES = 150
MAX_MATCHES = 200000


def _json(data, status=200):
    return Reply(status, json.dumps(data).encode("utf-8"),
                 [("Content-Type", "application/json"), ("Cache-Control", "no-store")])


def taiwan_day():
    return time.strftime("%Y%m%d", time.gmtime(time.time() + 8 * 3600))


def day_matches(symbol, day, count):
    """The symbol's trades of the day, oldest first."""
    rng = random.Random("%s/%s" % (symbol, day))
    price = 20.0 + rng.random() * 500.0
    seconds = 9 * 3600
    total = 0
    out = []
    for serial in range(1, count + 1):
        # Past 13:30 the trades crowd into the last second rather than run on.
        seconds = min(seconds + rng.randint(0, 3), 13 * 3600 + 30 * 60)
        price = max(1.0, round(price * (1 + rng.uniform(-0.002, 0.002)), 2))
        volume = rng.randint(1, 50)
        total += volume
        stamp = "%s%02d%02d%02d" % (day, seconds // 3600, seconds // 60 % 60, seconds % 60)
        bid, ask = round(price - 0.05, 2), round(price + 0.05, 2)
        out.append("%.2f,%d,%d,%.2f,%s,%.2f,%.2f,%d" % (price, volume, total, price, stamp, bid, ask, serial))
    return out


class StockDataService:
    def __init__(self, state):
        self.state = state
        self.lock = threading.Lock()
        self.matches = DEFAULT_MATCHES

    def _token_ok(self, request):
        return bearer_ok(self.state, request)

    def handle(self, request, connection):
        rest = request.path[len(API):]
        kind, _, symbol = rest.partition("/")
        symbol = urllib.parse.unquote(symbol)
        if kind not in KINDS or not symbol or "/" in symbol:
            return _json({"error": "no such reply"}, 404)
        if request.method != "GET":
            return Reply(405, "only GET\n", [("Allow", "GET"), ("Content-Type", "text/plain")])
        if not self._token_ok(request):
            return _json({"error": "token not accepted"}, 401)
        with self.lock:
            count = self.matches
        day = taiwan_day()
        if kind == "matchDetails":
            params = dict(request.query_params())
            try:
                page = max(0, int(params.get("page", 0) or 0))
            except ValueError:
                return _json({"error": "page is not a number"}, 400)
            every = day_matches(symbol, day, count)
            return _json(every[page * PAGE:(page + 1) * PAGE])
        if kind == "sellBuy":
            rng = random.Random("sellbuy/%s/%s" % (symbol, day))
            buy, sell = rng.randint(100, 90000), rng.randint(100, 90000)
            return _json({"symbol": symbol, "sell": sell, "buy": buy, "total": buy + sell})
        rng = random.Random("average/%s" % symbol)
        return Reply(200, ("%d" % rng.randint(1000, 500000)).encode("ascii"),
                     [("Content-Type", "text/plain"), ("Cache-Control", "no-store")])

    def control(self, request, connection):
        name = request.path[len(CONTROL_PREFIX):]
        if request.method != "POST":
            return _json({"error": "POST only"}, 405)
        try:
            body = json.loads(request.body.decode("utf-8")) if request.body.strip() else {}
        except (UnicodeDecodeError, ValueError) as error:
            return _json({"error": "body is not JSON: %s" % error}, 400)
        if not isinstance(body, dict):
            return _json({"error": "a JSON object is expected"}, 400)
        if name == "config":
            matches = body.get("matches", DEFAULT_MATCHES)
            if not isinstance(matches, int) or not 0 <= matches <= MAX_MATCHES:
                return _json({"error": "matches: 0 to %d" % MAX_MATCHES}, 400)
            with self.lock:
                self.matches = matches
            return _json({"ok": True})
        if name == "reset":
            with self.lock:
                self.matches = DEFAULT_MATCHES
            return _json({"ok": True})
        return _json({"error": "no control endpoint %s" % request.path}, 404)


def register(table, state):
    service = StockDataService(state)
    table.add(API, service.handle)
    table.add(CONTROL_PREFIX, service.control)

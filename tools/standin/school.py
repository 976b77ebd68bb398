"""The School service's HTTPS API.

    POST /schoolApi/dataTrans.do      form fields "txid" and "data"; answers
                                      {"response_data": "<encrypted reply>"}

The envelope is the management service's scheme (management.py's key material,
PKCS#7 and URL-safe Base64), with the School's own common fields: deviceToken,
deviceUUID, deviceType "A" (all three in the checksum), memberToken (in the checksum,
only when the client has one) and memberId (not in the checksum, only when set).
Each function code has its own fields after those, in a fixed order with fixed
checksum flags (FIELDS below); a call whose field names, order or checksum do not
match is answered with result 915 and logged with what was wrong.

Synthetic content: research reports, daily reports of types 1..5 and notes in pages
(ids are decimal texts, so "99" and "100" both occur), media, industries with
second-level industries, stocks and candles, stock pools. A keyword ("keywork" of the
daily reports, "keyword" of the notes) keeps the records whose title or text holds it,
letters of either case alike, paged as the whole list is.

Control API (never recorded):

    GET  /_standin/school/log      {"calls": [{"txid", "params": [[k, v]...], "plain",
                                   "checksum_ok", "order_ok", "result", "error"}]}
    POST /_standin/school/queue    one special answer for the next call of a code:
                                   {"txid": T, "reply": {...}} | {"txid": T, "plain": P}
                                   | {"txid": T, "response_data": R} | {"txid": T, "body": B}
                                   | {"txid": T, "status": 401}
    POST /_standin/school/state    merges into the content ({"notes": [...], ...})
    POST /_standin/school/pictures the newest daily report of type 2 names every kind of
                                   picture of the file route (PICTURE_KINDS), for the
                                   tests of pictures that fail or are huge
    POST /_standin/school/reset    back to the start state

The School feed host's plain data sets, GET /schoolWebSocket/<name>.do (no envelope):
getBattery, getWarningV5, getWarningEmptyV5, getTurnV5, getTurnEmptyV5 ("stocks" is a
text holding a JSON array), poolHistoryV5, shortPoolHistoryV5, HL (?type=N), market,
getWind, poolHistoryDailyV5 and poolEmptyHistoryDailyV5 (?id=X); in the living demo
market, HL and the warning and turn lists are made from the stocks' own days
(schoollists.py): market counts the stocks the HL lists name (limit up type 10, limit
down 11, new highs 0, new lows 5), so each count is its list's length. A special answer for the next request of a name:

    POST /_standin/school/feedhttp  {"name": N, "status": 500} | {"name": N, "body": B}
    GET  /_standin/school/feedhttp  {"requests": [{"name", "query"}...]}

Messages of the School feed (feeds.py serves /schoolWebSocket/chat/websocket; its
market simulator asks `feed_content` here for School topics): numbers for codeTable,
battery, averagePrice, fivekHigh and macdN; pools, warnings, signal boards, logs, OHLC,
match volumes, death crosses and notifications for theirs. In the living demo market the
warning topics, the pool filters and the day's pools are the boards' and the robots' pool
history's stocks (schoollists.py).
"""

import copy
import datetime
import hashlib
import json
import random
import threading
import time

import grouppages
import marketclock
import schoolwatch
from httpwire import Reply
from refdata import read_table
from management import checksum_bytes, encrypt, json_bytes, key_material, open_envelope, take_special

SCHOOL_PATH = "/schoolApi/dataTrans.do"
FEED_HTTP_PREFIX = "/schoolWebSocket/"
FEED_CONTROL = "/_standin/feed/"
CONTROL_PREFIX = "/_standin/school/"

# Refusals carry 915 (資料格式錯誤 in media/string.txt): the program shows the
# text of the string id equal to the code.
RESULT_BAD_ENVELOPE = 915
RESULT_UNKNOWN_CALL = 915

# The call's own fields after the common ones: (name, checksum flag, optional).
FIELDS = {
    "SCHOOL_O_06": [],
    "SCHOOL_O_07": [("id", "0", False)],
    "SCHOOL_O_08": [("type", "1", False), ("keywork", "0", True), ("page", "0", True)],
    "SCHOOL_O_09": [],
    "SCHOOL_O_15": [],
    "SCHOOL_O_16": [("first_id", "0", False)],
    "SCHOOL_O_47": [],
    "SCHOOL_O_17": [("second_id", "0", False)],
    "SCHOOL_O_20": [("first_id", "0", False)],
    "SCHOOL_O_29": [("second_id", "0", False)],
    "SCHOOL_O_40": [("type", "0", False), ("id", "0", False)],
    "SCHOOL_O_41": [],
    "SCHOOL_O_48": [("stocks", "0", False)],
    "SCHOOL_O_50": [],
    "SCHOOL_O_53": [],
    "SCHOOL_O_54": [("pool", "0", False)],
    "SCHOOL_O_55": [("id", "0", False)],
    "SCHOOL_O_56": [("category", "0", False), ("stockNo", "0", False), ("keyword", "0", True),
                    ("page", "0", True)],
}

PAGE_SIZE = 10


def _json(data, status=200):
    return Reply(status, json_bytes(data),
                 [("Content-Type", "application/json"), ("Cache-Control", "no-store")])


# A daily report's release time as the start state keeps it: the trading days back from
# the newest report's, filled in when the reports are asked for (release_time).
RELEASE_MARK = "@back="
RELEASE_SECOND = 8 * 3600 + 30 * 60


def release_time(back, now=None):
    """The release time of the daily report `back` trading days before the newest: the
    reports come out at 08:30 of each trading day, so the newest is today's from 08:30
    on a trading day, else the last trading day's."""
    now = now or marketclock.taiwan_now()
    day = now.date()
    if not marketclock.is_trading_day(day) or marketclock.seconds_of_day(now) < RELEASE_SECOND:
        day = marketclock.previous_trading_day(day)
    for _ in range(back):
        day = marketclock.previous_trading_day(day)
    return day.strftime("%Y-%m-%d") + " 08:30"


def _released(rows):
    for row in rows:
        text = row.get("releaseTime")
        if isinstance(text, str) and text.startswith(RELEASE_MARK) and text[len(RELEASE_MARK):].isdigit():
            row["releaseTime"] = release_time(int(text[len(RELEASE_MARK):]))
    return rows


def _start_state():
    daily = {}
    for kind in range(1, 6):
        # Ids 120 down to 91: the text order puts "99".."91" before "120".."100".
        daily[str(kind)] = [{"id": str(n), "content": "daily %d-%d" % (kind, n), "type": str(kind),
                             "releaseTime": RELEASE_MARK + str(120 - n), "point": str(n % 7),
                             "isBuy": str(n % 2), "images": "", "images3": "d%d.png" % n}
                            for n in range(120, 90, -1)]
    # The newest daily report of type 2 carries a chart, as a real one does, from the file
    # route (schoolfiles.py); answers give such paths with the asking host.
    daily["2"][0]["images"] = "/files/school/c600x300.png"
    notes = [{"id": str(n), "title": "note %d" % n, "stockNo": "6A%02d" % (n % 50), "category": "0",
              "type": str(n % 3), "icon": str(n % 4), "content": "text %d" % n,
              "releaseTime": "2026-12-01 09:%02d" % (n % 60)} for n in range(115, 85, -1)]
    industries = []
    for f in range(1, 4):
        industries.append({
            "first_id": "F%d" % f, "title": "Industry %d" % f, "history": "1", "real_time": "0",
            "industrySecond": [{"second_id": "F%dS%d" % (f, s), "title": "Sub %d.%d" % (f, s)}
                               for s in range(1, 3)]})
    return {
        "reports": [{"id": "R%d" % n, "title": "Report %d" % n, "content": "body %d" % n,
                     "releaseTime": "2026-12-0%d" % n, "images": "r%d.png" % n,
                     "stock": [{"id": "6A0%d" % n, "title": "Stock %d" % n}]} for n in range(1, 4)],
        "daily": daily,
        "notes": notes,
        "media": [{"id": "M%d" % n, "title": "Media %d" % n, "mediaLink": "https://media.example.test/%d%s" % (n, ".m3u8" if n == 4 else ""),
                   "originalLink": "https://orig.example.test/%d" % n, "releaseTime": "2026-11-%d" % (23 + n),
                   "point": "1", "isBuy": "0"} for n in range(1, 5)],
        "industries": industries,
        "pools": {"SCHOOL_O_50": [{"groupId": "G1", "groupName": "Growth",
                                   "stocks": [{"stockNo": "6A01", "stockName": "Stock 1"}]}],
                  "SCHOOL_O_53": [{"groupName": "Value",
                                   "stocks": [{"stockNo": "6A02", "industryId": "F1"}]}]},
        "memberToken": "school-token-1",
    }


# Every kind of picture on the file route, good and bad, in the order a page fetches
# them: what POST /_standin/school/pictures puts on the newest daily report of type 2.
PICTURE_KINDS = {"images": "/files/school/p600x300.png", "images1": "/files/school/j64x32.jpg",
                 "images2": "/files/school/missing.png", "images3": "/files/school/corrupt.png",
                 "images4": "/files/school/n80x40", "images5": "/files/school/huge.png"}


def _page(rows, page):
    page = max(page, 1)
    return rows[(page - 1) * PAGE_SIZE:page * PAGE_SIZE], page


def _matching(rows, keyword):
    """The rows whose title or text holds the keyword, letters of either case alike, in
    their order; every row for an empty keyword."""
    if not keyword:
        return rows
    wanted = keyword.casefold()
    return [r for r in rows
            if wanted in str(r.get("title", "")).casefold() or wanted in str(r.get("content", "")).casefold()]


def _absolute_pictures(reply, host):
    """Picture fields naming a path of the file route become addresses on the host
    that was asked."""
    for name in ("daily", "notes"):
        for row in reply.get(name, []) if host else []:
            for key, value in row.items():
                if key.startswith("images") and isinstance(value, str) and value.startswith("/files/"):
                    row[key] = "https://" + host + value


class SchoolService:
    def __init__(self):
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        with getattr(self, "lock", threading.Lock()):
            self.state = _start_state()
            self.queue = {}
            self.calls = []

    def _check_order(self, txid, members):
        """None when the field names and order match the call, else the reason."""
        names = [k for k, _ in members]
        common = ["deviceToken", "deviceUUID", "deviceType"]
        if names[:3] != common:
            return "common fields %r" % names[:3]
        rest = names[3:]
        if rest and rest[0] == "memberToken":
            rest = rest[1:]
        if rest and rest[0] == "memberId":
            rest = rest[1:]
        expected = FIELDS.get(txid)
        if expected is None:
            return None
        at = 0
        for name, _, optional in expected:
            if at < len(rest) and rest[at] == name:
                at += 1
            elif not optional:
                return "missing %s" % name
        if at != len(rest):
            return "unexpected fields %r" % rest[at:]
        return None

    def _flags(self, txid, members):
        flags = {"deviceToken": "1", "deviceUUID": "1", "deviceType": "1", "memberToken": "1", "memberId": "0"}
        for name, flag, _ in FIELDS.get(txid, []):
            flags[name] = flag
        return [flags.get(k, "0") for k, _ in members]

    def handle(self, request, connection):
        opened = open_envelope(request)
        if isinstance(opened, Reply):
            return opened
        txid, call, params, sent = opened
        call["order_ok"] = False
        special = take_special(self.lock, self.queue, txid)
        if params is not None:
            salt, _, _ = key_material(txid)
            flags = self._flags(txid, params)
            source = "".join(v for (_, v), f in zip(params, flags) if f == "1")
            expected = hashlib.md5(checksum_bytes(source + salt)).hexdigest()
            call["checksum_ok"] = bool(sent) and sent[-1] == expected
            reason = self._check_order(txid, params)
            call["order_ok"] = reason is None
            if reason:
                call["error"] = reason
        if special is not None:
            with self.lock:
                self.calls.append(call)
            return self._special_answer(txid, special)
        if params is None or not call["checksum_ok"] or not call["order_ok"]:
            reply = {"result": RESULT_BAD_ENVELOPE, "message": call.get("error") or "checksum mismatch"}
        else:
            with self.lock:
                reply = self._answer(txid, dict(params))
            _absolute_pictures(reply, request.header("Host", ""))
        call["result"] = reply.get("result")
        with self.lock:
            self.calls.append(call)
        return _json({"response_data": encrypt(txid, json.dumps(reply, ensure_ascii=False).encode("utf-8"))})

    def _special_answer(self, txid, special):
        if "status" in special:
            return Reply(int(special["status"]), b"{}", [("Content-Type", "application/json")])
        if "body" in special:
            return Reply(200, special["body"].encode("utf-8"), [("Content-Type", "application/json")])
        if "response_data" in special:
            return _json({"response_data": special["response_data"]})
        if "plain" in special:
            return _json({"response_data": encrypt(txid, special["plain"].encode("utf-8"))})
        plain = json.dumps(special.get("reply", {}), ensure_ascii=False).encode("utf-8")
        return _json({"response_data": encrypt(txid, plain)})

    def _find_industry(self, first_id):
        for industry in self.state["industries"]:
            if industry["first_id"] == first_id:
                return industry
        return None

    def _answer(self, txid, p):
        ok = {"result": 0, "message": "OK"}
        s = self.state
        if txid == "SCHOOL_O_06":
            return dict(ok, report=copy.deepcopy(s["reports"]))
        if txid == "SCHOOL_O_07":
            for report in s["reports"]:
                if report["id"] == p.get("id"):
                    return dict(ok, **copy.deepcopy(report))
            return {"result": 404, "message": "no such report"}
        if txid == "SCHOOL_O_08":
            rows = s["daily"].get(p.get("type", ""), [])
            rows = _matching(rows, p.get("keywork", ""))
            page_rows, page = _page(rows, int(p.get("page", "1") or "1"))
            return dict(ok, daily=_released(copy.deepcopy(page_rows)), page=str(page), pageSize=str(PAGE_SIZE))
        if txid == "SCHOOL_O_09":
            return dict(ok, memberToken=s["memberToken"])
        if txid == "SCHOOL_O_15":
            return dict(ok, industryFirst=copy.deepcopy(s["industries"]))
        if txid in ("SCHOOL_O_16", "SCHOOL_O_47"):
            industry = self._find_industry(p.get("first_id", s["industries"][0]["first_id"]))
            if not industry:
                return {"result": 404, "message": "no such industry"}
            return dict(ok, **copy.deepcopy(industry))
        if txid in ("SCHOOL_O_17", "SCHOOL_O_29"):
            second = p.get("second_id", "")
            first = second.split("S")[0]
            rows = ([{"id": "6A%02d" % n, "title": "Stock %d" % n, "fraction": "%.2f" % (n / 10)}
                     for n in range(1, 6)] if txid == "SCHOOL_O_17" else self._candles(second))
            return dict(ok, first_id=first, second_id=second, stock=rows)
        if txid == "SCHOOL_O_20":
            first = p.get("first_id", "")
            return dict(ok, first_id=first, stock=self._candles(first))
        if txid in ("SCHOOL_O_40", "SCHOOL_O_54"):
            if txid == "SCHOOL_O_54":
                try:
                    pool = json.loads(p.get("pool", ""))
                except ValueError:
                    return {"result": RESULT_BAD_ENVELOPE, "message": "pool is not JSON"}
                if not isinstance(pool, dict) or not isinstance(pool.get("pool"), list):
                    return {"result": RESULT_BAD_ENVELOPE, "message": "pool is not an array"}
                s["pools"]["SCHOOL_O_50"] = pool["pool"]
            return ok
        if txid == "SCHOOL_O_41":
            return dict(ok, media=copy.deepcopy(s["media"]))
        if txid == "SCHOOL_O_48":
            stocks = [n for n in p.get("stocks", "").split(",") if n]
            return dict(ok, stocks=[{"stockNo": n, "stockName": "Stock " + n, "industryId": "F1",
                                     "industryName": "Industry 1"} for n in stocks])
        if txid in ("SCHOOL_O_50", "SCHOOL_O_53"):
            return dict(ok, pool=copy.deepcopy(s["pools"][txid]))
        if txid == "SCHOOL_O_55":
            ids = set(n for n in p.get("id", "").split(",") if n)
            s["notes"] = [n for n in s["notes"] if n["id"] not in ids]
            return ok
        if txid == "SCHOOL_O_56":
            rows = s["notes"]
            rows = _matching(rows, p.get("keyword", ""))
            page_rows, page = _page(rows, int(p.get("page", "1") or "1"))
            return dict(ok, notes=copy.deepcopy(page_rows), page=str(page), pageSize=str(PAGE_SIZE))
        return {"result": RESULT_UNKNOWN_CALL, "message": "unknown function code"}

    @staticmethod
    def _candles(key):
        """An industry's last ten trading days up to the day the screens show, oldest
        first."""
        seed = sum(ord(c) for c in key)
        rows = []
        price = 50.0 + seed % 30
        days = marketclock.trading_days_back(marketclock.stock_day()[0], 10)
        for day, date in enumerate(days, start=1):
            step = ((seed * day) % 7 - 3) / 2.0
            close = max(1.0, price + step)
            rows.append({"tradingDate": date.strftime("%Y-%m-%d"), "openPrice": "%.2f" % price,
                         "highPrice": "%.2f" % (max(price, close) + 0.5),
                         "lowPrice": "%.2f" % (min(price, close) - 0.5), "closePrice": "%.2f" % close})
            price = close
        return rows

    def control(self, request, connection):
        name = request.path[len(CONTROL_PREFIX):]
        try:
            body = json.loads(request.body.decode("utf-8")) if request.body.strip() else {}
        except (UnicodeDecodeError, ValueError) as error:
            return _json({"error": "body is not JSON: %s" % error}, 400)
        if name == "reset":
            self.reset()
            if getattr(self, "feed_host", None):
                self.feed_host.reset()
            return _json({"ok": True})
        if name == "feedhttp" and getattr(self, "feed_host", None):
            return self.feed_host.control(request, body)
        with self.lock:
            if name == "log":
                return _json({"calls": list(self.calls)})
            if name == "state" and request.method == "GET":
                return _json(self.state)
            if name == "state":
                self.state.update(body)
                return _json({"ok": True})
            if name == "pictures":
                self.state["daily"]["2"][0].update(PICTURE_KINDS)
                return _json({"ok": True})
            if name == "queue":
                self.queue.setdefault(body.get("txid", ""), []).append(body)
                return _json({"ok": True})
        return _json({"error": "no such control call: %s" % name}, 404)


def _stocks(seed, count):
    rng = random.Random(seed)
    rows = []
    for n in range(count):
        code = "6A%02d" % rng.randint(1, 60)
        rows.append({"stockNo": code, "stockName": "Stock " + code,
                     "time": "2026/12/%02d 09:%02d:00" % (rng.randint(1, 11), rng.randint(0, 59)),
                     "price": "%.2f" % rng.uniform(10, 500), "pxSpread": "%.2f" % rng.uniform(-5, 5),
                     "pxSpreadRate": "%.2f" % rng.uniform(-10, 10), "spreadType": rng.choice(["1", "2"])})
    return rows


NOTIFICATION_EVERY = 180
BATTERY_BAR_MINUTES = 5


def battery_code_table(code, now=None):
    """The stock's battery and code table on each five-minute bar of the day the market
    shows, so far; "time" names the bar as its K-bar does (date and hhmm of its end)."""
    day, until = schoolwatch._at(now, code)
    items = []
    for end in range(marketclock.OPEN + BATTERY_BAR_MINUTES * 60, until + 1, BATTERY_BAR_MINUTES * 60):
        battery, code_table = schoolwatch.levels(code, day, end)
        items.append({"time": "%s%02d%02d" % (day.strftime("%Y%m%d"), end // 3600, end // 60 % 60),
                      "battery": str(battery), "codeTable": str(code_table)})
    return json.dumps(items)


def notification_content(now=None):
    """The member's notification topic: a new signal every NOTIFICATION_EVERY seconds
    (the same one in between, which the client keeps once), worded as the School
    words them: the stock, the robot's side and the minute. Signals enter the pools
    only while the market trades: before the open, after the close and on days
    without a session the topic holds none."""
    now = marketclock.unix_now() if now is None else now
    taiwan = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=now + 8 * 3600)
    second = marketclock.seconds_of_day(taiwan)
    if not marketclock.is_trading_day(taiwan.date()) or not marketclock.OPEN <= second < marketclock.CLOSE:
        return "[]"
    slot = int(now // NOTIFICATION_EVERY)
    rng = random.Random("notification/%d" % slot)
    stocks = [r for r in read_table("stock.txt") if r.get("IsListed") in ("1", "2") and r.get("IsETF") != "1"]
    stock = stocks[rng.randrange(len(stocks))] if stocks else {"StockNo": "2330", "Name": ""}
    at = time.gmtime(slot * NOTIFICATION_EVERY + 8 * 3600)
    side = rng.choice(("多方", "空方"))
    content = "%s %s 進入%s訊號池（%s）" % (stock["StockNo"], stock["Name"], side, time.strftime("%H:%M", at))
    return json.dumps([{"id": "N%d" % slot, "type": "1", "content": content,
                        "time": time.strftime("%H:%M:%S", at)}], ensure_ascii=False)


def feed_content(destination):
    """The body of one synthetic School feed message, or None for other feeds."""
    # A new draw each second of the market's clock (none while it is held).
    seed = destination + str(int(marketclock.unix_now()))
    rng = random.Random(seed)
    number_int = ("/topic/codeTable.", "/topic/battery.", "/topic/amountOfYesterday.")
    if destination.startswith(number_int):
        return str(rng.randint(0, 100))
    if destination.startswith(("/topic/averagePrice.", "/topic/fivekHigh.")) or \
            (destination.startswith("/topic/macd") and "." in destination):
        return "%.2f" % rng.uniform(1, 100)
    if destination.startswith(("/topic/warning", "/topic/shortWarning", "/topic/turnWarning",
                               "/topic/turnShortWarning")):
        return json.dumps({"pool%d" % k: [{"stockNo": r["stockNo"], "data": ["a%d" % k, r["price"]]}
                                           for r in _stocks(seed + str(k), 3)] for k in range(1, 5)})
    if destination.startswith("/topic/batteryCodeTable."):
        return battery_code_table(destination[len("/topic/batteryCodeTable."):])
    if grouppages.is_page_topic(destination):
        key = {"/topic/batteryUp": "battery", "/topic/batteryDown": "battery", "/topic/macdUp": "macdUp",
               "/topic/macdDown": "macdDown"}.get(destination, "stocks")
        return json.dumps({"result": "0", key: grouppages.topic_items(destination, 5, seed)})
    if destination.startswith(("/topic/poolFilter", "/topic/poolEmptyFilter", "/topic/batteryUp",
                               "/topic/batteryDown", "/topic/macdUp", "/topic/macdDown")):
        key = {"/topic/batteryUp": "battery", "/topic/batteryDown": "battery", "/topic/macdUp": "macdUp",
               "/topic/macdDown": "macdDown"}.get(destination, "stocks")
        return json.dumps({"result": "0", key: [{"stockNo": r["stockNo"], "stockName": r["stockName"],
                                                 "battery": str(rng.randint(0, 100)), "codeTable": "3"}
                                                for r in _stocks(seed, 4)]})
    if destination.startswith(("/topic/rebotEmptyLog.", "/topic/rebotLog.")):
        return json.dumps([{"id": r["stockNo"], "name": r["stockName"]}
                           for r in grouppages.topic_items(destination, 3, seed)])
    if destination.startswith("/topic/OHLC."):
        return json.dumps(dict({k: "%.2f" % rng.uniform(1, 9) for k in ("mv3", "mv5", "mv15", "mv30", "mv60", "mvDay")},
                               **{k + "Count": str(rng.randint(0, 99)) for k in ("mv3", "mv5", "mv15", "mv30", "mv60", "mvDay")},
                               result="0"))
    if destination.startswith("/topic/stockMatch5."):
        base = rng.uniform(20, 200)
        return json.dumps([{"%.1f" % (base + i * 0.5): str(rng.randint(1, 500)) for i in range(5)}])
    if destination.startswith("/topic/deathCross."):
        return json.dumps({"deathCross": "%.2f" % rng.uniform(1, 100), "triggerLong": "1", "triggerShort": "0"})
    if destination.startswith("/topic/PCPusher."):
        return notification_content()
    if destination.startswith(("/topic/pool", "/topic/shortPool", "/topic/gap", "/topic/daily",
                               "/topic/bollinger", "/topic/raise.")):
        return json.dumps({"result": "0", "stocks": _stocks(seed, 5)})
    return None


# The quiet market's limit-up and limit-down counts and new highs and lows.
QUIET_MARKET = {"result": "0", "UpCount": "23", "DownCount": "6", "HCount": "17", "LCount": "9"}


# The market call's counts and the HL list each counts: a count and the list the
# overview opens from it are one set of stocks.
MARKET_COUNT_LISTS = {"UpCount": 10, "DownCount": 11, "HCount": 0, "LCount": 5}


def market_counts(moment=None):
    """The market call's answer at the clock's time: how many stocks stand at their limit
    up and down and at new highs and lows, the lengths of the HL lists of those kinds."""
    import schoollists
    out = {"result": "0"}
    for key, kind in MARKET_COUNT_LISTS.items():
        out[key] = str(len(schoollists.hl_list(kind, moment)))
    return out


class FeedHost:
    """GET /schoolWebSocket/<name>.do."""

    def __init__(self, live=False):
        self.lock = threading.Lock()
        self.special = {}
        self.requests = []
        # The living demo market counts the stocks its HL lists name.
        self.live = live

    def handle(self, request, connection):
        name = request.path[len(FEED_HTTP_PREFIX):]
        if not name.endswith(".do"):
            return Reply(404, "no such data set\n", [("Content-Type", "text/plain")])
        name = name[:-3]
        query = dict(request.query_params())
        with self.lock:
            self.requests.append({"name": name, "query": query})
            special = self.special.get(name, [])
            special = special.pop(0) if special else None
        if special is not None:
            if "status" in special:
                return Reply(int(special["status"]), b"{}", [("Content-Type", "application/json")])
            return Reply(200, special.get("body", "").encode("utf-8"), [("Content-Type", "application/json")])
        body = self._answer(name, query)
        if name == "market" and self.live:
            body = market_counts()
        if body is None:
            return Reply(404, "no such data set\n", [("Content-Type", "text/plain")])
        return _json(body)

    @staticmethod
    def _answer(name, query):
        if name == "getBattery":
            return [{"stockNo": r["stockNo"], "battery": "50", "codeTable": "2", "MA5": r["price"],
                     "mv3Count": "4", "k1mPrice": r["price"]} for r in _stocks("battery", 6)]
        if name in ("getWarningV5", "getWarningEmptyV5", "getTurnV5", "getTurnEmptyV5"):
            rows = [{"stockNo": r["stockNo"], "data": [name, r["price"]]} for r in _stocks(name, 4)]
            return {"result": "0", "stocks": json.dumps(rows)}
        if name in ("poolHistoryV5", "shortPoolHistoryV5"):
            return {"result": "0", "stocks": _stocks(name, 8)}
        if name == "HL":
            return [{"id": r["stockNo"], "name": r["stockName"]} for r in _stocks("HL" + query.get("type", ""), 5)]
        if name == "market":
            # Limit-up and limit-down counts, and today's new highs and lows.
            return dict(QUIET_MARKET)
        if name == "getWind":
            return [{"stockNo": r["stockNo"], "wind": r["pxSpread"]} for r in _stocks("wind", 7)]
        if name in ("poolHistoryDailyV5", "poolEmptyHistoryDailyV5"):
            return {"result": "0", "stocks": _stocks(name + query.get("id", ""), 6)}
        return None

    def control(self, request, body):
        with self.lock:
            if request.method == "GET":
                return _json({"requests": list(self.requests)})
            self.special.setdefault(body.get("name", ""), []).append(body)
        return _json({"ok": True})

    def reset(self):
        with self.lock:
            self.special.clear()
            self.requests.clear()


def register(table, state):
    service = SchoolService()
    host = FeedHost(getattr(state, "live_market", False))
    service.feed_host = host
    state.school = service
    table.add(SCHOOL_PATH, service.handle)
    table.add(CONTROL_PREFIX, service.control)
    table.add(FEED_HTTP_PREFIX, host.handle)
    # The feed simulator (feeds.py) publishes School topics with our bodies.
    feed_control = table.find(FEED_CONTROL)
    hub = getattr(feed_control, "__self__", None)
    market = getattr(hub, "market", None)
    if market is not None:
        original = market.content

        def content(destination, first):
            body = feed_content(destination)
            return original(destination, first) if body is None else body

        market.content = content

"""The demo market read as the program reads it, at five clock times (a Monday before
the open, in the session, after the close, at night, and a Sunday): every figure it
serves is possible and agrees with the figures it can be derived from.

One server with the living market is asked, over HTTPS, every reply kind these rules
speak of at each time (the data centre's, and the School's through its envelope), and
its feeds' topics are subscribed over STOMP as the program subscribes them (the picking
lists, the robots' logs and pool histories among them), the clock held still while it
answers; each test is one rule, checked at every time. The order book, and the picking
lists a few seconds apart, are built here by the functions the server builds them
with."""

import datetime
import http.client
import json
import itertools
import os
import re
import urllib.parse

from standin_case import FIVE_TIMES, GatheredOnce, LiveMarketCase, tool

clock = tool("marketclock")
market = tool("livemarket")
management = tool("management")
flowrows = tool("flowrows")
holdings = tool("holdings")
breadth = tool("breadth")
disposal = tool("disposal")
school = tool("school")
schoolwatch = tool("schoolwatch")

TIMES = FIVE_TIMES
# Moments that must answer as their neighbour does (the night and the weekend stand
# still) and moments that must not (the session moves on).
STILL = {"monday 20:00": "2026/12/14 20:40:00", "sunday": "2026/12/13 16:00:00"}
MOVING = {"monday 10:30": "2026/12/14 11:30:00"}
STOCKS = ("2330", "2553", "1194")
# Stocks whose feed counts shares (market type 3, shown in lots of a thousand) beside
# those of STOCKS (2330 is one): each reply of a stock's flows is asked for them too.
COUNTED = ("8065",)
SHARES_PER_LOT = 1000
# The markets whose stocks can be put under attention or disposal (the stock table's
# market types of the exchange and the OTC market).
LISTED = ("1", "2")
# The stocks the table marks StopTrading: suspended, they do not trade.
SUSPENDED = tuple(sorted(code for code, row in market._stocks().items() if row.get("StopTrading") == "1"))
# The minute flows' members (the change and the net money), named as the program names
# them, by its string table.
FLOW_MEMBERS = tuple(tool("refdata").read_strings({68, 69}).get(i, str(i)) for i in (68, 69))
ETF = "00126"
SECTOR_PATHS = ["api/realtime/%s%s" % (word, side) for word in ("mainSector", "sector", "groupShares", "concept")
                for side in ("LongRanking", "ShortRanking")]
PRE_OPEN = ("api/stock/preOpenUpPercentageRanking", "api/stock/preOpenDownPercentageRanking",
            "api/stock/preOpenVolumeRanking")
# The bearish picking lists of the stock picker (電池降, MACD降, 空方四, 跳空低, 空布一,
# 空布二) and their bullish twins.
BEARISH = ("/topic/batteryDown", "/topic/macdDown", "/topic/shortPool.4", "/topic/gapLow",
           "/topic/bollingerEmpty.1", "/topic/bollingerEmpty.2")
BULLISH = ("/topic/batteryUp", "/topic/macdUp", "/topic/pool.4", "/topic/gapHigh", "/topic/bollinger.1",
           "/topic/bollinger.2")
# The feed topics the stock, index and futures screens and the School panel subscribe
# (other than the order book and the picking lists), by feed path; the futures send
# their session's bars first and a quote at once after them.
FEEDS = {
    "/kez2-realtime/portfolio/websocket": ["/topic/stock." + s for s in STOCKS] + ["/topic/mk1." + s for s in STOCKS]
    + ["/topic/securitiesIndex.1"],
    "/kez2-taifex/portfolio/websocket": ["/topic/futures.current.TXF", "/topic/futures.current.TXFF"],
    "/schoolWebSocket/chat/websocket": [prefix + s for s in STOCKS for prefix in schoolwatch.STOCK_TOPICS]
    + ["/topic/batteryCodeTable." + s for s in STOCKS] + ["/topic/PCPusher.M1"],
}
# The stock picker's lists as it subscribes them (bearish, bullish and the others), the
# pool page's robot logs and the reach page's robot 2 histories of a stock.
PICKING = BEARISH + BULLISH + ("/topic/raise.1", "/topic/raise.2")
POOL_HISTORIES = ("/topic/poolHistory", "/topic/shortPoolHistory")
ROBOT_LOGS = ("/topic/rebotLog.0", "/topic/rebotEmptyLog.0", "/topic/rebotLog.2", "/topic/rebotEmptyLog.2")
DAILY_HISTORIES = tuple(prefix + s for s in STOCKS for prefix in ("/topic/poolHistoryDaily.",
                                                                  "/topic/poolEmptyHistoryDaily."))
# The warning topics (by kind, the board of the same kind), the pool filters and the
# day's pools, by side.
WARNING_TOPICS = {"/topic/warning": "getWarningV5", "/topic/shortWarning": "getWarningEmptyV5",
                  "/topic/turnWarning": "getTurnV5", "/topic/turnShortWarning": "getTurnEmptyV5"}
SIDE_TOPICS = {"/topic/poolFilter": POOL_HISTORIES[0], "/topic/poolEmptyFilter": POOL_HISTORIES[1],
               "/topic/dailyStock": POOL_HISTORIES[0], "/topic/dailyEmptyStock": POOL_HISTORIES[1]}
FEEDS["/schoolWebSocket/chat/websocket"] += list(PICKING + POOL_HISTORIES + ROBOT_LOGS + DAILY_HISTORIES)
FEEDS["/schoolWebSocket/chat/websocket"] += list(WARNING_TOPICS) + list(SIDE_TOPICS)
# The pool page's lists: the robots' pools (bought and sold, three of them beside the
# picker's fourth), the V5 pools of the five hours of the session, and the robot logs
# of the days before the one shown (the page's seven, the first and the last here).
ROBOT_POOLS = tuple("/topic/%s.%d" % (side, n) for side in ("pool", "shortPool") for n in (1, 2, 3))
V5_POOLS = {"/topic/%s.%d" % (side, n): (history, 8 + n) for side, history in (
    ("poolV5", "poolHistoryV5"), ("shortPoolV5", "shortPoolHistoryV5")) for n in range(1, 6)}
PAST_ROBOT_LOGS = ("/topic/rebotLog.1", "/topic/rebotEmptyLog.1", "/topic/rebotLog.6", "/topic/rebotEmptyLog.6")
FEEDS["/schoolWebSocket/chat/websocket"] += list(ROBOT_POOLS) + list(V5_POOLS) + list(PAST_ROBOT_LOGS)
# The second index (the OTC market's), the two indices' point-contribution lists by
# the index's market in the stock table, and the order books of the stocks.
SECOND_INDEX = "/topic/securitiesIndex.101"
CONTRIBUTIONS = {"/topic/securitiesIndex.21": "1", "/topic/securitiesIndex.22": "2"}
BOOKS = {"/topic/fivePrice." + s: s for s in STOCKS}
FEEDS["/kez2-realtime/portfolio/websocket"] += [SECOND_INDEX] + list(CONTRIBUTIONS) + list(BOOKS)
# Stock futures as the futures list subscribes them: the session's bars first, then the
# quotes (one of a stock of STOCKS, one of another).
STOCK_FUTURE_TOPICS = tuple("/topic/futures.current." + code for code in (
    [f["Code"] for f in tool("futuresquotes").stock_futures() if f["StockNo"] in STOCKS][:1]
    + [f["Code"] for f in tool("futuresquotes").stock_futures()
       if f["StockNo"] not in STOCKS and tool("futuresquotes").underlying_of(f["Code"])][:1]))
FEEDS["/kez2-taifex/portfolio/websocket"] += list(STOCK_FUTURE_TOPICS)
# The index futures' minute histories, by the feed topic whose session they draw:
# the day session's and the night's, and the minutes of the day each runs.
FUTURES_HISTORIES = {"txfMkHistory": ("/topic/futures.current.TXF", ((8 * 60 + 45, 13 * 60 + 45),)),
                     "txfMkAfterHoursHistory": ("/topic/futures.current.TXFF", ((15 * 60, 24 * 60), (0, 5 * 60)))}
FEED_MESSAGES = dict({"/topic/futures.current.TXF": 2, "/topic/futures.current.TXFF": 2},
                     **{topic: 2 for topic in STOCK_FUTURE_TOPICS})
FEED_DEADLINE = 60.0
# The School's own calls the program makes (function code, its fields), read through
# the School's envelope.
SCHOOL_CALLS = {
    "reports": ("SCHOOL_O_06", []),
    "media": ("SCHOOL_O_41", []),
    "notes": ("SCHOOL_O_56", [("category", "0"), ("stockNo", STOCKS[0]), ("keyword", ""), ("page", "1")]),
    # The notes page's own call: every stock's, each page of them.
    "notes_page_1": ("SCHOOL_O_56", [("category", "0"), ("stockNo", ""), ("page", "1")]),
    "notes_page_2": ("SCHOOL_O_56", [("category", "0"), ("stockNo", ""), ("page", "2")]),
    "industries": ("SCHOOL_O_15", []),
    "industry": ("SCHOOL_O_16", [("first_id", "F1")]),
    "industry_stocks": ("SCHOOL_O_17", [("second_id", "F1S1")]),
    "second_candles": ("SCHOOL_O_29", [("second_id", "F1S1")]),
    "first_candles": ("SCHOOL_O_20", [("first_id", "F1")]),
    "stocks": ("SCHOOL_O_48", [("stocks", ",".join(STOCKS))]),
    "pools": ("SCHOOL_O_50", []),
    "short_pools": ("SCHOOL_O_53", []),
}
# The School feed host's data sets of the stocks' figures (the watch list's records,
# the wind, the market's limit counts).
SCHOOL_SETS = ("getBattery", "getWind", "market")
# The feed host's market lists: the new highs and lows and limit lists (HL, by type), the
# warning and turn boards and the robots' pool histories (of the day, and of a stock).
HL_KINDS = range(12)
WARNINGS = {"getWarningV5": ("open", -1), "getWarningEmptyV5": ("open", 1), "getTurnV5": ("reference", 1),
            "getTurnEmptyV5": ("reference", -1)}
SCHOOL_LISTS = dict([("HL%d" % k, "HL.do?type=%d" % k) for k in HL_KINDS]
                    + [(name, name + ".do") for name in WARNINGS]
                    + [(name, name + ".do") for name in ("poolHistoryV5", "shortPoolHistoryV5")]
                    + [("%s.%s" % (name, s), "%s.do?id=%s" % (name, s)) for s in STOCKS
                       for name in ("poolHistoryDailyV5", "poolEmptyHistoryDailyV5")])
# The futures page's institutional histories: the three investor types' foreign, trust
# and dealer charts and the spot market's; the first type's are the market totals'
# groups (BU1-10005b), whose nets the spot market's adds up.
INVESTOR_SYMBOLS = ("Y9999", "X9999", "Z9999", "OY999", "OX999", "OZ999", "AY999", "AX999", "AZ999", "GB999")
GROUP_SYMBOLS = ("Y9999", "X9999", "Z9999")
SCHOOL_COMMON = [("deviceToken", "device-token"), ("deviceUUID", "device-uuid"), ("deviceType", "A")]


def when(text):
    return clock.parse_taiwan(text)


def day_of(key):
    key = key.replace("-", "").replace("/", "")[:8]
    return datetime.date(int(key[:4]), int(key[4:6]), int(key[6:8]))


class MarketRulesTest(GatheredOnce, LiveMarketCase):
    server_args = ("--live-market", "--now", TIMES["monday 10:30"])
    clock_held = True
    reset_between_rules = True

    @classmethod
    def setUpClass(cls):
        # The rankings name the stocks whose walks are kept: all of them, from the
        # start (as the suite's fixture has them), or the lists would grow while
        # the server walks them.
        for symbol in breadth.pool():
            market.close_of(symbol, clock.taiwan_now().date())
        super().setUpClass()

    @classmethod
    def gather_all(cls, case):
        case._token_value = None
        case._connection = None
        for name, now in TIMES.items():
            cls.seen[name] = case.gather(now)
        # An hour on, only what the rule of moving and standing still compares.
        for name, now in list(STILL.items()) + list(MOVING.items()):
            cls.seen[name + " later"] = case.gather(now, full=False)
        if case._connection is not None:
            case._connection.close()

    # ---- what the program asks for ----

    def get(self, path, method="GET", body=None):
        """A data-centre reply as the program gets it, with a token the service grants."""
        if not getattr(self, "_token_value", None):
            form = urllib.parse.urlencode({"appId": management.APP_ID, "appSecret": management.APP_SECRET})
            status, _, reply = self.fetch("POST", management.AUTH_PATH, form.encode(),
                                          {"Content-Type": "application/x-www-form-urlencoded"})
            assert status == 200, reply
            self._token_value = json.loads(reply)["token"]
        data = None if body is None else json.dumps(body).encode()
        headers = {"Authorization": "Bearer " + self._token_value, "Content-Type": "application/json"}
        # One kept-alive connection, as the program keeps its own; a new one when the
        # server has closed it (an idle one, on a busy machine, as the request is sent:
        # TLS then reports the closed connection as an SSL error).
        for attempt in (1, 2):
            if getattr(self, "_connection", None) is None:
                self._connection = self.connect()
            try:
                self._connection.request(method, "/kez2-api/" + path, body=data, headers=headers)
                answer = self._connection.getresponse()
                status, reply = answer.status, answer.read()
                break
            except (http.client.HTTPException, OSError):
                self._connection.close()
                self._connection = None
                if attempt == 2:
                    raise
        assert status == 200, (path, status, reply[:200])
        return json.loads(reply)

    def gather(self, now, full=True):
        """The replies at a clock time: every kind the rules read, or (not full) those
        that the rule of moving and standing still compares."""
        self.standin.control("POST", "market/clock", {"now": now, "held": True})
        got = {"now": when(now)}
        got["strategy"] = {name: self.get("api/strategy/" + name)["Data"] for name in ("KEZS-10024b", "KEZS-10025b")}
        symbols = sorted(set(STOCKS) | {row[0] for rows in got["strategy"].values() for row in rows[:2]})
        got["symbols"] = symbols
        got["corporate"] = {s: self.get("api/data/BU1-10002a/%s/5" % s)["Data"] for s in symbols + ["TAIEX"]}
        got["quotes"] = {item["symbol"]: item for item in
                         self.get("api/stock/match", "POST", {"symbols": symbols})["data"]}
        got["sellbuy"] = {item["symbol"]: item for item in
                          self.get("api/stock/sellBuy", "POST", {"symbols": symbols})["data"]}
        got["totals"] = self.get("api/data/BU1-10005b")["Data"]
        got["flow"] = self.get("api/realtime/moneyFlow")
        got["sectors"] = {path: self.get(path)["data"] for path in SECTOR_PATHS}
        got["summary"] = self.get("api/realtime/sectorSummary")["data"]
        got["preopen"] = {path: self.get(path)["data"] for path in PRE_OPEN}
        ranked = sorted({symbol for rows in got["preopen"].values() for symbol, _ in rows[:5]})
        got["preopen_quotes"] = {item["symbol"]: item for item in
                                 self.get("api/stock/match", "POST", {"symbols": ranked})["data"]}
        got["rankings"] = {path: self.get(path) for path in ("api/realtime/transactionRanking",
                                                             "api/realtime/moneyFlowRanking")}
        got["feeds"] = self.feed_messages()
        got["school_sets"] = {}
        for name in SCHOOL_SETS:
            status, _, reply = self.fetch("GET", school.FEED_HTTP_PREFIX + name + ".do")
            assert status == 200, (name, status, reply[:200])
            got["school_sets"][name] = json.loads(reply)
        got["school_lists"] = {}
        for name, target in SCHOOL_LISTS.items():
            status, _, reply = self.fetch("GET", school.FEED_HTTP_PREFIX + target)
            assert status == 200, (name, status, reply[:200])
            got["school_lists"][name] = json.loads(reply)
        # The quotes of the stocks the lists name, as their rows show them.
        listed = {row["stockNo"] for name in HL_KINDS for row in got["school_lists"]["HL%d" % name]}
        listed |= {row["stockNo"] for name in WARNINGS for row in json.loads(got["school_lists"][name]["stocks"])}
        listed |= {row["stockNo"] for topic in PICKING + ROBOT_POOLS for row in _picked(got["feeds"][topic][0])}
        listed |= {row["symbol"] for topic in CONTRIBUTIONS for side in ("upList", "downList")
                   for row in json.loads(json.loads(got["feeds"][topic][0])["content"])[side]}
        got["list_quotes"] = {item["symbol"]: item for item in
                              self.get("api/stock/match", "POST", {"symbols": sorted(listed)})["data"]}
        # The daily candles of the stocks at their limits.
        got["limit_candles"] = {row["stockNo"]: self.get("api/data/BU1-10001a/%s/2" % row["stockNo"])["Data"]
                                for kind in (10, 11) for row in got["school_lists"]["HL%d" % kind]}
        if not full:
            return got
        got["school"] = {name: self.school_call(txid, fields) for name, (txid, fields) in SCHOOL_CALLS.items()}
        got["school"]["daily"] = {kind: self.school_call("SCHOOL_O_08", [("type", kind), ("keywork", ""),
                                                                         ("page", "1")])["daily"]
                                  for kind in "12345"}
        got["candles"] = {s: self.get("api/data/BU1-10001a/%s/80" % s)["Data"] for s in symbols}
        got["sellbuy_one"] = {s: self.get("api/stock/sellBuy/" + s) for s in STOCKS}
        got["distribution"] = {s: self.get("api/data/BU1-10013a/%s/30" % s)["Data"] for s in STOCKS}
        got["insiders"] = {s: self.get("api/data/BU25-15030a/%s/30" % s)["Data"] for s in STOCKS}
        got["details"] = {s: self.get("api/data/BU1-10035a/%s/999" % s)["Data"] for s in STOCKS}
        got["top"] = {s: self.get("api/data/%s/%s/10" % (name, s))["Data"]
                      for s in STOCKS for name in ("BU1-10016a", "BU1-10020a")}
        got["notices"] = {s: self.get("api/data/BU1-10033a/%s/999" % s)["Data"] for s in STOCKS + (disposal.SYMBOL,)}
        got["dividends"] = {s: self.get("api/data/BU1-10011a/%s/10" % s)["Data"] for s in STOCKS}
        got["distributions"] = self.get("api/data/BU1-10028a/%s/12" % ETF)["Data"]
        got["bonds"] = self.get("api/data/BU1-10037b")["Data"]
        got["today_bonds"] = self.get("api/data/BU1-14399b")["Data"]
        got["chips"] = {s: self.get("api/broker/buysellTop15/%s?days=5" % s, "POST") for s in STOCKS}
        got["daily_chips"] = {s: self.get("api/broker/dailyByBroker/%s?brokerId=%s" % (
            s, got["chips"][s]["buyTop15"][0]["broker_id"]), "POST") for s in STOCKS}
        # The stock page's minute bars (the intraday chart's, the K-line's minute
        # periods), trades, volume by price and minute flows; the K-line's weeks and
        # months; the rise/fall bands.
        got["minutes"] = {s: {1: self.get("api/stock/mk/" + s), 5: self.get("api/stock/mkRecently/5/%s/2" % s),
                              15: self.get("api/stock/mkHistory/15/" + s), 60: self.get("api/stock/mkHistory/60/" + s)}
                          for s in STOCKS}
        got["trades"] = {s: self.get("api/stock/matchDetails/" + s) for s in STOCKS}
        got["price_volume"] = {s: self.get("api/realtime/priceVolumeSum/" + s) for s in STOCKS}
        got["minute_flows"] = {s: self.get("api/kestrova/sellBuyMinutes/" + s)["data"] for s in STOCKS}
        got["weeks"] = {s: self.get("api/data/BU1-12181a/%s/8" % s)["Data"] for s in STOCKS}
        got["months"] = {s: self.get("api/data/BU1-12179a/%s/3" % s)["Data"] for s in STOCKS}
        got["bands"] = self.get("api/realtime/upDownCount")
        got["band_lists"] = self.get("api/realtime/upDownList")
        got["band_trend"] = self.get("api/realtime/upDownTrendline")
        got["warrant_flows"] = self.get("api/realtime/warrantMoneyFlowAll")["data"]
        got["futures_ranking"] = self.get("api/kestrova/stockFuturesVolumeRanking")["data"]
        got["futures_ranking_quotes"] = self.get("api/futures/stockFuturesMatch", "POST", {
            "codes": [row["symbol"][:-2] for row in got["futures_ranking"]]})["data"]
        got["every_stock_future"] = self.get("api/futures/stockFuturesMatch", "POST", {
            "codes": [row["Code"] for row in tool("futuresquotes").stock_futures()]})["data"]
        got["news"] = {s: self.get("api/news/%s/10" % s)["Data"] for s in STOCKS + ("all",)}
        got["spot_history"] = self.get("api/data/BU1-10003a/GB999/12")["Data"]
        got["investor_history"] = {s: self.get("api/data/BU1-10003a/%s/12" % s)["Data"] for s in INVESTOR_SYMBOLS}
        got["branch_tops"] = [self.get("api/broker/latestTop10?brokerId=" + urllib.parse.quote(branch), "POST")
                              for branch in ("9A00 A", "1020 B")]
        self.gather_the_rest(got)
        return got

    def gather_the_rest(self, got):
        """The other kinds the program asks for: the institutional top lists with the
        institutional rows and candles of their stocks, the chip figures and
        indicators, the futures' candles and minutes, the warrants, the sectors'
        members and summaries, the reference tables and the company reports."""
        got["top_lists"] = self.get("api/data/BU1-10004b")["Data"]
        listed = sorted({row[0] for row in got["top_lists"]})
        got["top_corporate"] = {s: self.get("api/data/BU1-10002a/%s/60" % s)["Data"] for s in listed}
        got["top_candles"] = {s: self.get("api/data/BU1-10001a/%s/80" % s)["Data"] for s in listed}
        for symbol in STOCKS:
            got["corporate"].setdefault(symbol, self.get("api/data/BU1-10002a/%s/5" % symbol)["Data"])
        got["corporate_long"] = {s: self.get("api/data/BU1-10002a/%s/30" % s)["Data"] for s in STOCKS}
        got["chip_figures"] = {s: (self.get("api/data/BU1-10030b/" + s)["Data"],
                                   self.get("api/data/BU1-10029b/" + s)["Data"]) for s in STOCKS}
        got["indicators"] = {s: self.get("api/data/BU1-12189a/%s/5" % s)["Data"] for s in STOCKS}
        got["group_flows"] = {s: self.get("api/realtime/gow/sellBuyGroup/" + s) for s in STOCKS}
        got["average_volume"] = {s: self.get("api/stock/lastAverageVolume/" + s) for s in STOCKS}
        got["futures_candles"] = {name: self.get("api/data/%s/%s/12" % (name, code))["Data"] for name, code in (
            ("BU1-10025a", "TX"), ("BU1-10026a", "TX"), ("BU1-10027a", "TX"),
            ("BU25-304988a", "TX%04d%02d" % (got["now"].year, got["now"].month)),
            ("BU25-304989a", "ZTXA"), ("BU25-304990a", "ZTXA"))}
        got["futures_minutes"] = {"%s/%d" % (name, interval): self.get("api/futures/%s/%d" % (name, interval))
                                  for name in FUTURES_HISTORIES for interval in (1, 3, 5)}
        got["txf_chips"] = self.get("api/data/BU1-10012a/TXF/20")["Data"]
        # The market page's index: its minute bars of the day on show, of the days
        # before, and its daily candles.
        got["index_minutes"] = self.get("api/stock/mk/TAIEX")
        got["index_history"] = self.get("api/stock/mkHistory/1/TAIEX")
        got["index_candles"] = self.get("api/data/BU1-10001a/TAIEX/10")["Data"]
        codes = [row[0] for row in self.get("api/data/E4-13028b")["Data"][:4]]
        got["stock_futures"] = {"codes": codes,
                                "quotes": self.get("api/futures/stockFuturesMatch", "POST", {"codes": codes})["data"]}
        got["warrants"] = {s: self.get("api/warrant/iss/symbol/" + s)["data"] for s in STOCKS}
        got["warrant_candles"] = {}
        for symbol in STOCKS:
            for item in got["warrants"][symbol][:2]:
                got["warrant_candles"][item["coid"]] = self.get("api/data/BU1-10041a/%s/5" % item["coid"])["Data"]
        got["warrant_quotes"] = {item["symbol"]: item for item in self.get(
            "api/stock/match", "POST", {"symbols": sorted(got["warrant_candles"])})["data"]}
        got["trading_day"] = self.get("api/isTradingDay")
        got["summaries"] = {word: self.get("api/realtime/%sSummary" % word)["data"]
                            for word in ("mainSector", "sector", "groupShares", "concept")}
        got["members"] = {}
        for path, word in zip(("api/realtime/mainSectorStock/", "api/realtime/sectorStock/",
                               "api/sc/groupSharesSymbol/", "api/sc/conceptSymbol/"),
                              ("mainSector", "sector", "groupShares", "concept")):
            first = got["sectors"]["api/realtime/%sLongRanking" % word][0]
            got["members"][path + first["id"]] = self.get(path + urllib.parse.quote(first["id"]))["data"]
            got.setdefault("sector_names", {})[path + first["id"]] = first["name"]
        # The stocks the table marks suspended: their quotes, minute bars, trades and
        # daily candles.
        got["suspended"] = {s: {"quote": self.get("api/stock/match", "POST", {"symbols": [s]})["data"][0],
                                "minutes": self.get("api/stock/mk/" + s), "trades": self.get("api/stock/matchDetails/" + s),
                                "candles": self.get("api/data/BU1-10001a/%s/2" % s)["Data"]} for s in SUSPENDED}
        got["notices_now"] = self.get("api/sc/disposalNoticeMatch", "POST",
                                      {"symbols": list(STOCKS) + [disposal.SYMBOL]})["data"]
        got["reference"] = {path: self.get(path) for path in (
            "api/data/BU25-14693b", "api/data/BU25-15023b", "api/data/E4-13028b", "api/data/BU1-12734b",
            "api/data/BU1-12995b", "api/data/BU1-12735b", "api/data/BU1-13277b", "api/data/D6-12981b",
            "api/data/BU1-14955b", "api/data/BU1-10009b", "api/sc/brokerIds", "api/sc/brokerTags")}
        got["basket"] = self.get("api/data/BU1-10010a/0050/1")["Data"]
        # The watch-list groups as the program reads them: the demo account's, signed
        # in, and the service's default ones.
        signed_in = self.call("ZRT_O_01", [("account", "demo01"), ("pwd", "secret88")])
        got["watch_groups"] = {
            "demo": self.call("ZRT_O_25", [("memberToken", signed_in["memberToken"])]),
            "default": self.call("ZRT_O_25", [("memberId", management.DEFAULT_GROUPS_MEMBER)])}
        grouped = sorted({entry["stock_no"] for answer in got["watch_groups"].values()
                          for group in answer.get("groupList", []) for entry in group["stockList"]})
        got["group_quotes"] = {item["symbol"]: item for item in
                               self.get("api/stock/match", "POST", {"symbols": grouped})["data"]}
        # The flows of the share-counted stocks and of the School's watch list, with
        # the quotes and candles they are parts of.
        flowing = COUNTED + tuple(r["stockNo"] for r in got["school_sets"]["getBattery"])
        got["flowing_quotes"] = {item["symbol"]: item for item in
                                 self.get("api/stock/match", "POST", {"symbols": list(flowing)})["data"]}
        for symbol in COUNTED:
            got.setdefault("counted_corporate", {})[symbol] = self.get("api/data/BU1-10002a/%s/5" % symbol)["Data"]
            got["candles"].setdefault(symbol, self.get("api/data/BU1-10001a/%s/80" % symbol)["Data"])
            got["weeks"].setdefault(symbol, self.get("api/data/BU1-12181a/%s/8" % symbol)["Data"])
            got["chip_figures"].setdefault(symbol, (self.get("api/data/BU1-10030b/" + symbol)["Data"],
                                                    self.get("api/data/BU1-10029b/" + symbol)["Data"]))
            got["chips"].setdefault(symbol, self.get("api/broker/buysellTop15/%s?days=5" % symbol, "POST"))
        got["reports"] = {s: {name: self.get("api/data/%s/%s/%d" % (name, s, count))["Data"] for name, count in (
            ("BU25-14681a", 1), ("BU25-15026a", 8), ("BU25-15027a", 24), ("BU25-15031a", 20))} for s in STOCKS}
        got["events"] = {s: self.get("api/data/D7-14600b/" + s)["Data"] for s in STOCKS + ("",)}
        got["fund_capex"] = self.get("api/data/BU25-15031a/%s/20" % ETF)["Data"]

    def school_call(self, txid, fields):
        """A School call as the program makes it: the common fields, then the call's own
        in its order with its checksum flags, sealed with the call's key."""
        flags = {name: flag for name, flag, _ in school.FIELDS[txid]}
        triples = [(k, v, "1") for k, v in SCHOOL_COMMON] + [(k, v, flags[k]) for k, v in fields]
        data = management.encrypt(txid, management.envelope_text(txid, triples).encode())
        body = urllib.parse.urlencode({"txid": txid, "data": data}).encode()
        status, _, reply = self.fetch("POST", school.SCHOOL_PATH, body,
                                      {"Content-Type": "application/x-www-form-urlencoded"})
        assert status == 200, (txid, status, reply[:200])
        answer = json.loads(management.decrypt(txid, json.loads(reply)["response_data"]))
        assert answer.get("result") == 0, (txid, answer)
        return answer

    def feed_messages(self):
        """The first messages of every topic of FEEDS as the program subscribes them, over
        STOMP on each feed's WebSocket: {destination: [body, ...]}."""
        wanted = {topic: FEED_MESSAGES.get(topic, 1) for topics in FEEDS.values() for topic in topics}
        return self.stomp_messages(FEEDS, wanted, FEED_DEADLINE)

    def at_every_time(self, check):
        """Runs check(name, replies) on the replies of each clock time."""
        for name in TIMES:
            with self.subTest(at=name):
                check(name, self.seen[name])

    # ---- the rules ----

    def test_shares_and_ratios_lie_within_their_ranges(self):
        # 持股比 and 周轉率 of the strategy boards, the holders' and insiders'
        # percentages: shares of a whole, never negative, never above it.
        def check(_name, got):
            for name, rows in got["strategy"].items():
                self.assertTrue(rows, name)
                for row in rows:
                    holding, turnover = float(row[5]), float(row[8])
                    self.assertTrue(0.0 <= holding <= 100.0, (name, row))
                    self.assertTrue(0.0 <= turnover <= 100.0, (name, row))
                    self.assertTrue(int(row[6]) >= 0 and int(row[7]) >= 0, row)
                    self.assertEqual(int(row[4]) > 0, row[3] == "B", row)
            for symbol in STOCKS:
                for row in got["details"][symbol]:
                    self.assertTrue(0.0 <= float(row[4]) <= 100.0, row)
                    self.assertTrue(0 <= int(row[5]) <= int(row[3]), row)
                for row in got["top"][symbol]:
                    self.assertTrue(0.0 < float(row[5]) <= 100.0, row)
            for path, rows in got["rankings"].items():
                for side, items in rows.items():
                    for item in items:
                        rise = float(next(v for k, v in item.items() if k not in ("symbol", "date")
                                          and _number(v)))
                        self.assertTrue(-10.01 <= rise <= 10.01, (path, side, item))
        self.at_every_time(check)

    def test_a_turnover_rate_is_the_days_lots_against_the_shares(self):
        def check(_name, got):
            for name, rows in got["strategy"].items():
                for row in rows[:3]:
                    lots = {r[0]: int(r[7]) for r in got["candles"].get(row[0], [])}
                    if row[2] not in lots:
                        continue
                    shares = float(market.stock_row(row[0])["NumberOfShares"])
                    self.assertAlmostEqual(float(row[8]), lots[row[2]] * 100.0 / shares, delta=0.01, msg=row)
        self.at_every_time(check)

    def test_holding_levels_add_up_to_the_company(self):
        # Levels sum to the holders, the shares and 100 %; the shares are the
        # company's, as the insiders' rows say; each level's holders hold what its
        # bounds allow (no 50,000 holders above 200 lots).
        def check(_name, got):
            for symbol in STOCKS:
                whole = holdings.company_lots(symbol)
                for row in got["distribution"][symbol]:
                    holders = [int(row[5 + 3 * k]) for k in range(15)]
                    shares = [int(row[6 + 3 * k]) for k in range(15)]
                    percents = [float(row[7 + 3 * k]) for k in range(15)]
                    self.assertEqual(sum(holders), int(row[3]))
                    self.assertEqual(sum(shares), int(row[4]))
                    self.assertEqual(int(row[4]), whole)
                    self.assertAlmostEqual(sum(percents), 100.0, delta=0.2)
                    for k, (low, high) in enumerate(holdings.LEVEL_BOUNDS):
                        if shares[k] == 0:
                            continue
                        each = shares[k] / holders[k]
                        self.assertGreaterEqual(each, low * 0.999, (symbol, row[0], k, holders[k], shares[k]))
                        if high is not None and holders[k] > 1:
                            self.assertLessEqual(each, high * 1.001, (symbol, row[0], k, holders[k], shares[k]))
                for row in got["insiders"][symbol]:
                    self.assertEqual(int(row[5]), whole, row)
                    self.assertTrue(all(int(v) >= 0 for v in row[1:5]), row)
        self.at_every_time(check)

    def test_the_insiders_part_moves_little_from_week_to_week(self):
        # 扣董監: the largest holders' part less the insiders' stays a share of the
        # company and moves by a little, not from 10 % to 73 %.
        def check(_name, got):
            for symbol in STOCKS:
                weeks = {row[0]: row for row in got["distribution"][symbol]}
                adjusted = []
                for row in got["insiders"][symbol]:
                    week = weeks.get(row[0])
                    if week is None:
                        continue
                    insiders = sum(int(v) for v in row[2:5])
                    largest = int(week[6 + 3 * 14])
                    self.assertLessEqual(insiders, largest, row)
                    adjusted.append((largest - insiders) * 100.0 / int(row[5]))
                self.assertGreater(len(adjusted), 4, symbol)
                for newer, older in zip(adjusted, adjusted[1:]):
                    self.assertLess(abs(newer - older), 2.0, (symbol, adjusted))
        self.at_every_time(check)

    def test_the_insiders_details_are_the_insiders_holdings(self):
        # The insiders' details (BU1-10035a, all of them as the program asks): one
        # board of one month already out, each person once, whose directors',
        # supervisors' and managers' shares together are the insiders' holdings of
        # the newest week (BU25-15030a), to a lot a person.
        def check(name, got):
            for symbol in STOCKS:
                rows = got["details"][symbol]
                self.assertTrue(0 < len(rows) <= 30, (name, symbol, len(rows)))
                self.assertEqual(len({row[2] for row in rows}), len(rows), (name, symbol))
                self.assertEqual(len({row[0][:6] for row in rows}), 1, (name, symbol))
                month = rows[0][0][:6]
                self.assertLess(month, got["now"].strftime("%Y%m"), (name, symbol, month))
                held = {2: [], 3: [], 4: []}
                for row in rows:
                    held[holdings.insider_category(row[1])].append(int(row[3]))
                newest = got["insiders"][symbol][0]
                for column, shares in held.items():
                    self.assertAlmostEqual(sum(shares), int(newest[column]) * 1000, delta=1000 * len(shares),
                                           msg=(name, symbol, column))
        self.at_every_time(check)

    def test_the_directors_page_and_the_holders_page_name_the_same_board(self):
        # The directors' page reads the profile's chairman and general manager and the
        # insiders' column 1 as 董監持股; the holders' page reads the board from the
        # details. Both name the same people and the same holding, and the profile
        # files the company under the stock table's industry.
        def check(name, got):
            for symbol in STOCKS:
                profile = got["reports"][symbol]["BU25-14681a"][0]
                seats = {}
                for row in got["details"][symbol]:
                    seats.setdefault(row[1], row[2])
                self.assertEqual((profile[4], profile[5]), (seats.get("董事長"), seats.get("總經理")),
                                 (name, symbol))
                newest = got["insiders"][symbol][0]
                board = sum(int(row[3]) for row in got["details"][symbol])
                self.assertAlmostEqual(board, int(newest[1]) * 1000, delta=1000 * len(got["details"][symbol]),
                                       msg=(name, symbol))
                self.assertEqual(profile[17], market.stock_row(symbol)["IndustryName"], (name, symbol))
        self.at_every_time(check)

    def test_the_directors_page_and_the_holders_page_read_the_insiders_row_alike(self):
        # The insiders' row (BU25-15030a) as the directors' page shows it: member 1
        # under string 191 (listed, not drawn), members 2 to 4 under strings 192 to
        # 194, the rest of member 5 under 195. The holders' page reads members 2 to 4
        # as the directors', the supervisors' and the managers' holdings and member 5
        # as the company's shares. Each caption names what its member holds by the
        # details' titles, and the captions' figures are the holders' page's.
        words = {2: "董事", 3: "監察", 4: "經理"}
        texts = tool("refdata").read_strings({191, 192, 193, 194, 195})
        for column, word in words.items():
            with self.subTest(string=190 + column):
                text = texts[190 + column]
                self.assertIn(word, text)
                self.assertFalse([w for c, w in words.items() if c != column and w in text], text)
        self.assertTrue(all(w in texts[191] for w in ("董", "監")) and "經理" not in texts[191], texts[191])

        def check(name, got):
            for symbol in STOCKS:
                row = [int(v) for v in got["insiders"][symbol][0][1:6]]
                held = {column: 0 for column in words}
                for person in got["details"][symbol]:
                    held[holdings.insider_category(person[1])] += int(person[3])
                # The directors' page's slices 1 to 3, and 0: the insiders of the
                # holders' page, all three kinds.
                for column in words:
                    self.assertAlmostEqual(row[column - 1] * 1000, held[column], delta=1000 * 20,
                                           msg=(name, symbol, texts[190 + column]))
                self.assertAlmostEqual(row[0] * 1000, sum(held.values()), delta=1000 * 20, msg=(name, symbol))
                # Slice 4, the others, is the rest of the company's shares.
                others = row[4] - row[3] - row[2] - row[1]
                self.assertTrue(0 < others < row[4], (name, symbol, row))
                self.assertEqual(row[4], holdings.company_lots(symbol), (name, symbol))
        self.at_every_time(check)

    def test_both_pages_read_one_insiders_holding_of_a_week(self):
        # 董監持股 on the holders' page is the sum of the insiders' columns 2 to 4 of
        # the week of its newest distribution row (its last week row); on the
        # directors' page column 1 of the newest insiders' row. Both are of the
        # same week and read the same figure.
        def check(name, got):
            for symbol in STOCKS:
                week = got["distribution"][symbol][0][0]
                by_week = {row[0]: [int(v) for v in row[1:5]] for row in reversed(got["insiders"][symbol])}
                newest = got["insiders"][symbol][0]
                self.assertEqual(newest[0], week, (name, symbol))
                holders_page = sum(by_week[week][1:4])
                self.assertEqual(int(newest[1]), holders_page, (name, symbol, newest))
        self.at_every_time(check)

    def test_parts_are_never_above_their_whole(self):
        # The day's lots bought and sold are the day's lots; the investor groups'
        # nets stay within what they traded; a broker's row adds up.
        def check(_name, got):
            for symbol in got["symbols"]:
                quote = got["quotes"][symbol]
                volume = int(quote["match"].split(",")[2])
                item = got["sellbuy"][symbol]
                self.assertTrue(item["buy"] >= 0 and item["sell"] >= 0, item)
                # In lots, which the program prices them as (a share-counted stock's
                # whole lots).
                lots = volume // lot_size(symbol)
                self.assertEqual(item["buy"] + item["sell"], lots, (symbol, item, quote["match"]))
                if symbol in got["sellbuy_one"]:
                    one = got["sellbuy_one"][symbol]
                    self.assertEqual((one["buy"], one["sell"], one["total"]),
                                     (item["buy"], item["sell"], lots))
            for row in got["totals"]:
                buy, sell, net, total = (float(v) for v in row[3:7])
                self.assertTrue(buy >= 0 and sell >= 0, row)
                self.assertAlmostEqual(net, buy - sell, delta=0.011)
                self.assertAlmostEqual(total, buy + sell, delta=0.011)
            for symbol in STOCKS:
                chips = got["chips"][symbol]
                for row in chips["buyTop15"] + chips["sellTop15"] + got["daily_chips"][symbol]:
                    self.assertTrue(row["buy_volume"] >= 0 and row["sell_volume"] >= 0, row)
                    self.assertEqual(row["total"], row["buy_volume"] - row["sell_volume"])
                    self.assertEqual(row["volume"], row["buy_volume"] + row["sell_volume"])
                    self.assertAlmostEqual(row["amount"], row["buy_amount"] + row["sell_amount"], delta=0.011,
                                           msg=row)
        self.at_every_time(check)

    def test_a_stocks_flows_are_lots_within_the_lots_it_traded(self):
        # Every reply of a stock's flows counts lots and stays within what the stock
        # traded, as the program shows it (a share-counted stock's feed volume divided
        # into lots): the institutional rows of each day (the groups' nets, margin
        # changes and day trades), the weeks' sums of the groups' nets, the chip
        # figures, the brokers' shares and the School's main-force flow of the day.
        def check(name, got):
            now = got["now"]
            shown = clock.stock_day(now)[0].strftime("%Y%m%d")
            quotes = dict(got["quotes"], **got["flowing_quotes"])
            counted = [s for s in got["candles"] if lot_size(s) > 1]
            self.assertTrue(set(COUNTED) <= set(counted), counted)
            for symbol, rows in got["candles"].items():
                lots = {row[0]: int(row[7]) for row in rows}
                if not clock.pre_open(now):
                    traded = int(quotes[symbol]["match"].split(",")[2]) // lot_size(symbol)
                    self.assertEqual(lots[shown], traded, (name, symbol))
                for row in got["corporate"].get(symbol, got["counted_corporate"].get(symbol, [])):
                    if row[0] not in lots:
                        continue
                    parts = [abs(int(row[c])) for c in (5, 12, 19)]
                    self.assertLessEqual(sum(parts), lots[row[0]], (name, symbol, row[0], parts))
                    for column in (27, 29, 30):
                        self.assertLessEqual(abs(int(row[column])), lots[row[0]], (name, symbol, row[0], column))
                for week in got["weeks"].get(symbol, []):
                    sums = [abs(int(v)) for v in week[23:26]]
                    self.assertLessEqual(sum(sums), int(week[7]), (name, symbol, week[0], sums))
                if symbol in got["chip_figures"]:
                    chips = got["chip_figures"][symbol][0][0]
                    for column in range(3, 12):
                        self.assertLessEqual(abs(int(chips[column])), lots[chips[1]], (name, symbol, column))
                if symbol in got["chips"]:
                    for row in got["chips"][symbol]["buyTop15"] + got["chips"][symbol]["sellTop15"]:
                        days = [lots[k] for k in sorted(lots) if k <= shown][-6:]
                        self.assertLessEqual(max(row["buy_volume"], row["sell_volume"]),
                                             sum(days) * SHARES_PER_LOT, (name, symbol, row))
            for rows in got["strategy"].values():
                for row in rows:
                    lots = {r[0]: int(r[7]) for r in got["candles"].get(row[0], [])}
                    if row[2] in lots:
                        self.assertLessEqual(abs(int(row[4])), lots[row[2]], (name, row))
            for symbol in STOCKS:
                lots = {r[0]: int(r[7]) for r in got["candles"][symbol]}
                for row in got["daily_chips"][symbol]:
                    key = row["date"].replace("-", "").replace("/", "")
                    self.assertLessEqual(max(row["buy_volume"], row["sell_volume"]),
                                         lots[key] * SHARES_PER_LOT, (name, symbol, row))
            # The School's records are of the day the screens show, before the open
            # the last session whole (each stock's session: an emerging stock's runs
            # to 15:00).
            for record in got["school_sets"]["getBattery"]:
                symbol = record["stockNo"]
                day, until = session_shown(symbol, now)
                figures = market.day_path(symbol, day).figures(until)
                traded = (figures[4] if figures else 0) // lot_size(symbol)
                if not clock.pre_open(now):
                    self.assertEqual(figures[4], int(quotes[symbol]["match"].split(",")[2]), (name, symbol))
                self.assertLessEqual(abs(float(record["major"])), traded, (name, symbol, record["major"]))
                shares = float(market.stock_row(symbol)["NumberOfShares"])
                self.assertAlmostEqual(float(record["turnover"]), traded * 100.0 / shares, delta=0.01,
                                       msg=(name, symbol))
        self.at_every_time(check)

    def test_sums_are_the_sums_of_their_parts(self):
        # The index's corporate line: the groups' nets sum to 法人買賣超; the money
        # flow of one day is the groups' nets of the day (in 億), three days hold it.
        def check(_name, got):
            for row in got["corporate"]["TAIEX"]:
                self.assertEqual(int(row[26]), int(row[5]) + int(row[12]) + int(row[19]), row[0])
                self.assertTrue(int(row[32]) > 0 and int(row[37]) > int(row[32]) and float(row[33]) > 0, row)
            flows = [float(v) for v in got["flow"].values()]
            nets = sum(float(row[5]) for row in got["totals"])
            self.assertEqual(len(flows), 3)
            self.assertAlmostEqual(flows[0], nets / 100.0, delta=0.02)
            traded = sum(float(row[6]) for row in got["totals"]) / 100.0
            self.assertLessEqual(abs(flows[0]), traded + 0.01)
        self.at_every_time(check)

    def test_the_index_line_counts_the_groups_money_in_lots(self):
        # The market page shows the index's 法人買賣超 in lots (張) beside the groups'
        # money: each group's net of the index's row is lots at a share price a
        # market has, its amount the market totals' net of that day in thousands.
        # Both are of the day the screens show, so far in the session.
        def check(name, got):
            rows = got["corporate"]["TAIEX"]
            for row in rows:
                for column, amount in ((5, 8), (12, 15), (19, 22)):
                    lots, thousands = int(row[column]), float(row[amount])
                    self.assertEqual(lots > 0, thousands > 0, (row[0], column))
                    if abs(lots) >= 100:
                        self.assertTrue(10.0 <= thousands / lots <= 400.0, (row[0], column, lots, thousands))
            self.assertEqual(day_of(rows[0][0]), clock.stock_day(got["now"])[0], name)
            nets = {row[0]: float(row[5]) for row in got["totals"]}
            for (column, amount), key in zip(((5, 8), (12, 15), (19, 22)), ("Y9999", "X9999", "Z9999")):
                self.assertAlmostEqual(float(rows[0][amount]) / 1000.0, nets[key], delta=0.011,
                                       msg=(name, rows[0][0], key))
        self.at_every_time(check)

    def test_flows_stay_within_the_days_turnover(self):
        # The School panel's and the list rows' 買賣超, as the program makes it (the
        # lots bought less those sold, at the last price, a thousand shares a lot),
        # never outgrows the day's turnover (the daily candle's amount, millions).
        def check(name, got):
            key = clock.stock_day(got["now"])[0].strftime("%Y%m%d")
            for symbol in got["symbols"]:
                match = got["quotes"][symbol]["match"].split(",")
                price = float(match[0])
                item = got["sellbuy"][symbol]
                net = (item["buy"] - item["sell"]) * price * SHARES_PER_LOT
                turnover = next(float(r[22]) for r in got["candles"][symbol] if r[0] == key) * 1e6
                self.assertLessEqual(abs(net), turnover + 5000, (name, symbol, item, turnover))
                for row in got["corporate"][symbol]:
                    lots = {r[0]: int(r[7]) for r in got["candles"][symbol]}
                    if row[0] in lots:
                        nets = [abs(int(row[c])) for c in (5, 12, 19)]
                        self.assertLessEqual(sum(nets), lots[row[0]], (symbol, row[0]))
        self.at_every_time(check)

    def test_dates_fall_on_trading_days_not_later_than_now(self):
        def check(_name, got):
            now = got["now"]
            shown = clock.stock_day(now)[0]

            def on_trading_day(key, what):
                day = day_of(key)
                self.assertTrue(clock.is_trading_day(day), (what, key))
                self.assertLessEqual(day, now.date(), (what, key))

            for symbol, rows in got["candles"].items():
                self.assertEqual(rows[-1][0], shown.strftime("%Y%m%d"), symbol)
                for row in rows:
                    on_trading_day(row[0], "candle")
            for rows in got["corporate"].values():
                for row in rows:
                    on_trading_day(row[0], "institutional row")
            for rows in got["strategy"].values():
                for row in rows:
                    on_trading_day(row[2], "strategy row")
            for rows in got["notices"].values():
                for row in rows:
                    on_trading_day(row[0], "notice")
            for symbol, quote in got["quotes"].items():
                on_trading_day(quote["match"].split(",")[4], "quote")
            for row in got["bonds"]:
                for value in (12, 15, 16, 17, 18, 21):
                    try:
                        day = datetime.datetime.strptime(row[value], "%Y/%m/%d").date()
                    except ValueError:
                        continue
                    self.assertLess(day.weekday(), 5, (row[0], value, row[value]))
            # Dividends and distributions go ex and are paid on business days,
            # those to come too.
            for symbol, rows in got["dividends"].items():
                for row in rows:
                    for column in [c for q in range(4) for c in (2 + 8 * q, 3 + 8 * q)]:
                        if row[column]:
                            self.assertLess(day_of(row[column]).weekday(), 5, (symbol, row[0], column, row[column]))
            for row in got["distributions"]:
                for column in (1, 3):
                    self.assertLess(day_of(row[column]).weekday(), 5, (ETF, row[0], column, row[column]))
            for row in got["today_bonds"]:
                on_trading_day(row[8], "bond issue")
            for symbol in STOCKS:
                for row in got["daily_chips"][symbol]:
                    on_trading_day(row["date"], "broker day")
            # The School's daily reports of every type: on trading days, the newest
            # the last one out by now (08:30 of a trading day).
            newest = now.date() if clock.is_trading_day(now.date()) and now.hour * 60 + now.minute >= 510 \
                else clock.previous_trading_day(now.date())
            for kind, reports in got["school"]["daily"].items():
                released = [datetime.datetime.strptime(r["releaseTime"], "%Y-%m-%d %H:%M") for r in reports]
                self.assertTrue(released, kind)
                for moment in released:
                    self.assertTrue(clock.is_trading_day(moment.date()), (kind, moment))
                    self.assertLessEqual(moment, now, kind)
                self.assertEqual(released[0].date(), newest, kind)
        self.at_every_time(check)

    def test_the_schools_replies_are_out_by_the_clock(self):
        # The School's research reports, media and notes came out by now; its
        # industries' candles are of trading days up to the day the screens show,
        # lows under highs, newest last.
        def check(name, got):
            now = got["now"]
            replies = got["school"]
            for kind, rows, form in (("reports", replies["reports"]["report"], "%Y-%m-%d"),
                                     ("media", replies["media"]["media"], "%Y-%m-%d"),
                                     ("notes", replies["notes"]["notes"], "%Y-%m-%d %H:%M")):
                self.assertTrue(rows, kind)
                for row in rows:
                    self.assertLessEqual(datetime.datetime.strptime(row["releaseTime"], form), now, (name, kind, row))
            shown = clock.stock_day(now)[0]
            for kind in ("second_candles", "first_candles"):
                rows = replies[kind]["stock"]
                self.assertTrue(rows, kind)
                days = [datetime.datetime.strptime(r["tradingDate"], "%Y-%m-%d").date() for r in rows]
                self.assertEqual(days, sorted(set(days)), (name, kind))
                for day, row in zip(days, rows):
                    self.assertTrue(clock.is_trading_day(day) and day <= shown, (name, kind, row))
                    o, h, l, c = (float(row[k]) for k in ("openPrice", "highPrice", "lowPrice", "closePrice"))
                    self.assertTrue(0 < l <= min(o, c) and max(o, c) <= h, (name, kind, row))
        self.at_every_time(check)

    def test_the_schools_notes_are_about_stocks_the_market_quotes(self):
        # The notes page lists each note with its stock: a stock of the table, whose
        # quote the page can open; the notes came out by now, newest first, no note on
        # two pages.
        def check(name, got):
            pages = [got["school"][key]["notes"] for key in ("notes_page_1", "notes_page_2")]
            self.assertTrue(pages[0], name)
            ids = [note["id"] for page in pages for note in page]
            self.assertEqual(len(ids), len(set(ids)), name)
            released = [note["releaseTime"] for page in pages for note in page]
            self.assertEqual(released, sorted(released, reverse=True), name)
            for note in (note for page in pages for note in page):
                self.assertIsNotNone(market.stock_row(note["stockNo"]), (name, note))
                self.assertLessEqual(datetime.datetime.strptime(note["releaseTime"], "%Y-%m-%d %H:%M"), got["now"],
                                     (name, note))
        self.at_every_time(check)

    def test_the_feeds_quotes_are_the_replies_quotes(self):
        # A stock topic's trade is the quote the snapshot gives at that time, within
        # the day's limits and not later than the clock; the minute bar topic's bar is
        # of the day shown, inside its limits, up to the clock's minute; the index and
        # the futures trade within their day's range and limits, dated by now.
        def check(name, got):
            now = got["now"]
            feeds = got["feeds"]
            for symbol in STOCKS:
                day, until = session_shown(symbol, now)
                quote = json.loads(json.loads(feeds["/topic/stock." + symbol][0])["content"])
                match = quote["match"].split(",")
                up, down, _ = (float(v) for v in quote["bullBearRefPx"].split(","))
                self.assertTrue(down <= float(match[0]) <= up, (name, symbol, quote))
                self.assertTrue(int(match[1]) >= 0 and int(match[2]) >= int(match[1]), (name, symbol, quote))
                stamp = datetime.datetime.strptime(match[4], "%Y%m%d%H%M%S")
                self.assertTrue(stamp <= now and clock.is_trading_day(stamp.date()), (name, symbol, quote))
                served = got["quotes"][symbol]["match"].split(",")
                self.assertEqual(match[:3] + match[4:5], served[:3] + served[4:5], (name, symbol))
                bars = json.loads(json.loads(feeds["/topic/mk1." + symbol][0])["content"])["kbars"]
                for bar in bars:
                    o, h, l, c = (float(bar[k]) for k in ("open", "high", "low", "close"))
                    self.assertTrue(down <= l <= min(o, c) and max(o, c) <= h <= up, (name, symbol, bar))
                    self.assertTrue(int(bar["volume"]) >= 0, (name, symbol, bar))
                    self.assertEqual(bar["date"], day.strftime("%Y%m%d"), (name, symbol, bar))
                    minute = int(bar["hhmm"][:2]) * 3600 + int(bar["hhmm"][2:]) * 60
                    self.assertLessEqual(minute - 60, until, (name, symbol, bar))
            index = json.loads(json.loads(feeds["/topic/securitiesIndex.1"][0])["content"])
            price, volume, _, amount, stamp, previous = index["data"].split(",")
            self.assertTrue(float(index["low"]) <= float(price) <= float(index["high"]), (name, index))
            self.assertTrue(abs(float(price) / float(previous) - 1) <= 0.1 and int(volume) >= 0, (name, index))
            self.assertLessEqual(datetime.datetime.strptime(stamp[:14], "%Y%m%d%H%M%S"), now, (name, index))
            for topic in ("/topic/futures.current.TXF", "/topic/futures.current.TXFF"):
                bars = json.loads(json.loads(feeds[topic][0])["content"])
                for bar in bars:
                    o, h, l, c = (float(bar[k]) for k in ("open", "high", "low", "close"))
                    self.assertTrue(l <= min(o, c) and max(o, c) <= h and int(bar["volume"]) >= 0, (name, topic, bar))
                    self.assertLessEqual(datetime.datetime.strptime(bar["date"] + bar["hhmm"], "%Y%m%d%H%M"), now,
                                         (name, topic, bar))
                quote = json.loads(json.loads(feeds[topic][1])["content"])
                match = quote["match"].split(",")
                up, down, _ = (float(v) for v in quote["bullBearRefPx"].split(","))
                high, low = (float(v) for v in quote["dayHighLow"].split(","))
                self.assertTrue(down <= low <= float(match[0]) <= high <= up, (name, topic, quote))
                self.assertTrue(int(match[1]) >= 0 and int(match[2]) >= int(match[1]), (name, topic, quote))
                self.assertLessEqual(datetime.datetime.strptime(match[4], "%Y%m%d%H%M%S"), now, (name, topic, quote))
        self.at_every_time(check)

    def test_the_schools_stock_topics_are_of_the_stocks_day(self):
        # The School panel's topics of a stock speak of the day its quote is of: the
        # average price, the five K-bars' high, the moving averages and the prices
        # traded most lie within the day's range, the most traded lots are a part of
        # the day's volume, the previous day's lots are its candle's; the battery and
        # code table are those of the battery page's newest bar once the day is whole.
        # No signal reaches the member while the market does not trade.
        def check(name, got):
            now = got["now"]
            feeds = got["feeds"]
            for symbol in STOCKS:
                day, until = session_shown(symbol, now)
                def topic(prefix):
                    return feeds[prefix + symbol][0]
                # The day shown: its candle (before the open, the quote is already
                # the new day's indicative one).
                high, low, price, volume = got["candles"][symbol][-1][4:8]
                high, low, price, volume = float(high), float(low), float(price), int(volume)
                inside = lambda value, what: self.assertTrue(low - 1e-6 <= value <= high + 1e-6,
                                                             (name, symbol, what, value, low, high))
                inside(float(topic("/topic/averagePrice.")), "average price")
                inside(float(topic("/topic/fivekHigh.")), "five K-bars' high")
                averages = json.loads(topic("/topic/OHLC."))
                for minutes in schoolwatch.OHLC_MINUTES:
                    total, count = float(averages["mv%d" % minutes]), int(averages["mv%dCount" % minutes])
                    self.assertGreaterEqual(count, 0, (name, symbol, minutes))
                    inside((total + price) / (count + 1), "%d minutes' average" % minutes)
                candles = got["candles"][symbol]
                total, count = float(averages["mvDay"]), int(averages["mvDayCount"])
                days = candles[-(count + 1):]
                self.assertTrue(min(float(r[5]) for r in days) <= (total + price) / (count + 1)
                                <= max(float(r[4]) for r in days), (name, symbol, averages))
                traded = json.loads(topic("/topic/stockMatch5."))[0]
                for value, lots in traded.items():
                    inside(float(value), "most traded price")
                    self.assertGreater(int(lots), 0, (name, symbol, traded))
                # In the feed's units, as the quote's volume (the candle counts lots).
                figures = market.day_path(symbol, day).figures(until)
                self.assertEqual(volume, figures[4] // lot_size(symbol), (name, symbol))
                self.assertLessEqual(sum(int(v) for v in traded.values()), figures[4], (name, symbol, traded))
                self.assertEqual(candles[-1][0], day.strftime("%Y%m%d"))
                self.assertEqual(int(topic("/topic/amountOfYesterday.")), int(candles[-2][7]), (name, symbol))
                battery, table = int(topic("/topic/battery.")), int(topic("/topic/codeTable."))
                self.assertTrue(0 <= battery <= 8 and -3 <= table <= 3, (name, symbol, battery, table))
                bars = json.loads(topic("/topic/batteryCodeTable."))
                for bar in bars:
                    self.assertEqual(bar["time"][:8], day.strftime("%Y%m%d"), (name, symbol, bar))
                    self.assertLessEqual(int(bar["time"][8:10]) * 3600 + int(bar["time"][10:]) * 60, until, bar)
                if until >= session_end(symbol):
                    self.assertEqual((int(bars[-1]["battery"]), int(bars[-1]["codeTable"])), (battery, table),
                                     (name, symbol))
            # The watch list's records tell the same figures as the stock's topics.
            records = {r["stockNo"]: r for r in got["school_sets"]["getBattery"]}
            self.assertTrue(records, name)
            for code, record in records.items():
                self.assertTrue(0 <= int(record["battery"]) <= 8 and -3 <= int(record["codeTable"]) <= 3,
                                (name, record))
                self.assertGreaterEqual(float(record["beforeVolume"]), 0, (name, record))
            for symbol in set(STOCKS) & set(records):
                record = records[symbol]
                for prefix, key in (("/topic/battery.", "battery"), ("/topic/codeTable.", "codeTable"),
                                    ("/topic/amountOfYesterday.", "beforeVolume")):
                    self.assertEqual(float(feeds[prefix + symbol][0]), float(record[key]), (name, symbol, key))
            for record in got["school_sets"]["getWind"]:
                self.assertTrue(-60.0 <= float(record["wind"]) <= 60.0, (name, record))
            counts = got["school_sets"]["market"]
            self.assertTrue(all(int(counts[k]) >= 0 for k in ("UpCount", "DownCount", "HCount", "LCount")),
                            (name, counts))
            trading = clock.is_trading_day(now.date()) and clock.OPEN <= clock.seconds_of_day(now) < clock.CLOSE
            signals = json.loads(feeds["/topic/PCPusher.M1"][0])
            self.assertEqual(bool(signals), trading, (name, signals))
        self.at_every_time(check)

    def test_notices_quote_the_candles(self):
        # An attention notice's six days' move is the move of the daily candles.
        def check(_name, got):
            for symbol in STOCKS:
                if symbol == disposal.SYMBOL or market.stock_row(symbol)["IsListed"] not in LISTED:
                    continue  # the disposal chart's fixture; a stock never under attention
                closes = {row[0]: float(row[6]) for row in got["candles"][symbol]}
                checked = 0
                for row in got["notices"][symbol]:
                    text = row[6]
                    if "六個營業日" not in text:
                        continue
                    percent = float(text.split("達")[1].rstrip("%").split("%")[0])
                    day = day_of(row[0])
                    base = day
                    for _ in range(6):
                        base = clock.previous_trading_day(base)
                    ends = [closes.get(d.strftime("%Y%m%d")) for d in (day, base)]
                    if None in ends:
                        ends = [market.close_of(symbol, d) for d in (day, base)]
                    move = (ends[0] / ends[1] - 1.0) * 100.0
                    self.assertAlmostEqual(percent, abs(move), delta=0.01, msg=(symbol, row[0], text))
                    self.assertEqual("漲幅" in text, move >= 0, text)
                    checked += 1
                self.assertGreater(checked, 0, symbol)
        self.at_every_time(check)

    def test_a_suspended_stock_does_not_trade(self):
        # A stock the table marks StopTrading has no trades, no volume and no minute
        # bars on the day shown, and its price stands at its reference.
        def check(name, got):
            self.assertTrue(SUSPENDED)
            for symbol, replies in got["suspended"].items():
                day, _ = session_shown(symbol, got["now"])
                match = replies["quote"]["match"].split(",")
                reference = replies["quote"]["bullBearRefPx"].split(",")[2]
                self.assertEqual((int(match[1]), int(match[2])), (0, 0), (name, symbol, match))
                self.assertEqual(float(match[0]), float(reference), (name, symbol, match))
                self.assertEqual(replies["minutes"], [], (name, symbol))
                self.assertEqual(replies["trades"], [], (name, symbol))
                column = candles_volume("BU1-10001a")
                for row in replies["candles"]:
                    if row[0] == day.strftime("%Y%m%d"):
                        self.assertEqual(float(row[column]), 0, (name, symbol, row))
        self.at_every_time(check)

    def test_notices_name_a_listed_stock_as_the_table_names_it(self):
        # Only a stock of the exchange or the OTC market is put under attention or
        # disposal, and a notice names it as the stock table does: the punish rows
        # (code, name) and the announcements, the disposal chart's stock among them.
        def check(name, got):
            named = [(symbol, row[1], row[2]) for symbol, rows in got["notices"].items() for row in rows]
            named += [(item["stock_code"], item["stock_code"], item["stock_name"]) for item in got["notices_now"]]
            self.assertIn(disposal.SYMBOL, {code for _, code, _ in named}, name)
            for asked, code, shown in named:
                row = market.stock_row(code)
                self.assertEqual(asked, code, name)
                self.assertIsNotNone(row, (name, code))
                self.assertIn(row["IsListed"], LISTED, (name, code, shown))
                self.assertEqual(shown, row["Name"], (name, code))
        self.at_every_time(check)

    def test_a_stocks_figures_agree_in_every_reply(self):
        # The quote, the daily candle, the pre-open rankings and the strategy
        # boards speak of one stock's one day.
        def check(name, got):
            now = got["now"]
            for symbol in got["symbols"]:
                quote = got["quotes"][symbol]
                match = quote["match"].split(",")
                up, down, reference = (float(v) for v in quote["bullBearRefPx"].split(","))
                self.assertTrue(down <= float(match[0]) <= up, (symbol, quote))
                candle = got["candles"][symbol][-1]
                if not clock.pre_open(now):
                    self.assertAlmostEqual(float(candle[6]), float(match[0]), delta=0.001, msg=symbol)
                    # The candle counts lots: a share-counted stock's feed counts shares.
                    self.assertEqual(int(candle[7]), int(match[2]) // lot_size(symbol), symbol)
                    self.assertAlmostEqual(float(got["candles"][symbol][-2][6]), reference, delta=0.001)
            for path, rows in got["preopen"].items():
                self.assertTrue(rows, path)
                values = [float(v) for _, v in rows]
                if "Volume" in path:
                    self.assertTrue(all(v > 0 for v in values), (path, values))
                    continue
                up = "Up" in path
                self.assertTrue(all((v > 0) if up else (v < 0) for v in values), (path, values))
                self.assertEqual(values, sorted(values, reverse=up))
                for symbol, value in rows[:3]:
                    day = now.date() if clock.pre_open(now) else clock.stock_day(now)[0]
                    path_of_day = market.day_path(symbol, day)
                    self.assertAlmostEqual(float(value), (path_of_day.open / path_of_day.reference - 1) * 100.0,
                                           delta=0.01)
        self.at_every_time(check)

    def test_the_pre_open_rankings_stocks_are_quoted(self):
        # 盤前漲, 盤前跌 and 盤前量 list stocks whose rows and page show their
        # quotes: each has a price within its limits, and the lots of the open
        # are a part of the day's volume once the day trades.
        def check(_name, got):
            now = got["now"]
            for path, rows in got["preopen"].items():
                for symbol, value in rows[:5]:
                    quote = got["preopen_quotes"].get(symbol)
                    self.assertIsNotNone(quote, (path, symbol))
                    match = quote["match"].split(",")
                    up, down, reference = (float(v) for v in quote["bullBearRefPx"].split(","))
                    self.assertTrue(reference > 0 and down <= float(match[0]) <= up, (path, symbol, quote))
                    if "Volume" in path and not clock.pre_open(now):
                        self.assertLessEqual(int(value), int(match[2]), (path, symbol, quote["match"]))
        self.at_every_time(check)

    def test_the_day_moves_in_the_session_and_stands_still_at_night(self):
        # What trades changes from one hour of the session to the next; at night
        # and at the weekend every reply is what it was an hour before. The
        # corporate figures and the sectors follow the day: Monday's evening is not
        # the Friday the weekend shows.
        kinds = ("quotes", "sellbuy", "flow", "sectors", "summary", "totals", "preopen", "corporate", "strategy",
                 "rankings")
        for name, later in STILL.items():
            with self.subTest(still=name):
                for kind in kinds:
                    self.assertEqual(self.seen[name][kind], self.seen[name + " later"][kind], kind)
        for name in MOVING:
            with self.subTest(moving=name):
                for kind in ("quotes", "sellbuy", "flow", "sectors", "summary", "totals"):
                    self.assertNotEqual(self.seen[name][kind], self.seen[name + " later"][kind], kind)
                # The index's institutional line is the day's so far, as the totals are.
                self.assertNotEqual(self.seen[name]["corporate"]["TAIEX"][0],
                                    self.seen[name + " later"]["corporate"]["TAIEX"][0])
        # The feeds as well: every topic's first message an hour on is the one before at
        # night and on the Sunday; in the session the trades, the bars and the
        # School's figures of the day move on.
        for name in STILL:
            with self.subTest(still=name, kind="feeds"):
                now, later = self.seen[name]["feeds"], self.seen[name + " later"]["feeds"]
                _, run, length = clock.futures_session(True, self.seen[name]["now"])
                for topic in now:
                    if topic == "/topic/futures.current.TXFF" and run < length:
                        continue  # the night session trades
                    self.assertEqual(now[topic], later[topic], topic)
        for name in STILL:
            with self.subTest(still=name, kind="school sets"):
                now, later = self.seen[name]["school_sets"], self.seen[name + " later"]["school_sets"]
                self.assertEqual(now["market"], later["market"])
                for kind in ("getBattery", "getWind"):
                    first = {r["stockNo"]: r for r in now[kind]}
                    second = {r["stockNo"]: r for r in later[kind]}
                    self.assertTrue(set(first) & set(second), kind)
                    for code in set(first) & set(second):
                        self.assertEqual(first[code], second[code], (kind, code))
        for name in STILL:
            with self.subTest(still=name, kind="school lists"):
                now, later = self.seen[name]["school_lists"], self.seen[name + " later"]["school_lists"]
                for kind in now:
                    self.assertEqual(now[kind], later[kind], kind)
        for name in MOVING:
            now, later = self.seen[name]["feeds"], self.seen[name + " later"]["feeds"]
            for prefix in ("/topic/stock.", "/topic/mk1.", "/topic/averagePrice.", "/topic/OHLC.",
                           "/topic/stockMatch5."):
                with self.subTest(moving=name, topic=prefix):
                    self.assertNotEqual(now[prefix + STOCKS[0]], later[prefix + STOCKS[0]])
        for kind in ("flow", "sectors", "totals"):
            self.assertNotEqual(self.seen["monday 20:00"][kind], self.seen["sunday"][kind], kind)
        self.assertNotEqual(self.seen["monday 20:00"]["corporate"]["TAIEX"][0],
                            self.seen["sunday"]["corporate"]["TAIEX"][0])

    def test_the_futures_minute_history_is_the_path_to_the_futures_price(self):
        # The market page's minute chart of the index futures draws the history of
        # the session the futures feed trades: its bars lie in their session's hours
        # and never later than the clock, the minutes of the feed's session are the
        # feed's own bars, and the last bar closes at the feed's price of the moment.
        def check(name, got):
            now = got["now"]
            for what, bars in got["futures_minutes"].items():
                history, interval = what.split("/")
                topic, hours = FUTURES_HISTORIES[history]
                self.assertTrue(bars, what)
                stamps = [datetime.datetime.strptime(bar["date"] + bar["hhmm"], "%Y%m%d%H%M") for bar in bars]
                self.assertEqual(stamps, sorted(set(stamps)), what)
                for bar, stamp in zip(bars, stamps):
                    minute = stamp.hour * 60 + stamp.minute
                    self.assertTrue(any(first <= minute < end for first, end in hours), (name, what, bar))
                    self.assertLessEqual(stamp, now, (name, what, bar))
                quote = json.loads(json.loads(got["feeds"][topic][1])["content"])
                price = float(quote["match"].split(",")[0])
                self.assertLessEqual(abs(float(bars[-1]["close"]) - price), 1.0, (name, what, bars[-1], price))
                if interval == "1":
                    session = json.loads(json.loads(got["feeds"][topic][0])["content"])
                    drawn = [(bar["date"], bar["hhmm"], float(bar["close"])) for bar in bars[-len(session):]]
                    fed = [(bar["date"], bar["hhmm"], float(bar["close"])) for bar in session]
                    self.assertEqual(drawn, fed, (name, what))
        self.at_every_time(check)

    def test_the_index_feed_is_its_minute_history_and_candles_at_the_clock(self):
        # The index's feed, minute bars and daily candles tell one day at a time: the
        # feed's last trade is the minute history's last close on the day on show (the
        # session so far, or the last one whole), its open, high and low that history's;
        # each day before has the candle its minutes make; the previous close is the
        # last candle's close, the day before the day on show.
        shown = {"monday 08:30": "20261211", "monday 10:30": "20261214", "monday 13:35": "20261214",
                 "monday 20:00": "20261214", "sunday": "20261211"}

        def check(name, got):
            inner = json.loads(json.loads(got["feeds"]["/topic/securitiesIndex.1"][0])["content"])
            price, _, _, amount, stamp, previous = inner["data"].split(",")
            self.assertEqual(stamp[:8], shown[name])
            self.assertLessEqual(datetime.datetime.strptime(stamp, "%Y%m%d%H%M%S"), got["now"])
            self.assertEqual(inner["previousClose"], previous)
            minutes = got["index_minutes"]
            self.assertEqual({bar["date"] for bar in minutes}, {shown[name]})
            self.assertEqual(float(minutes[-1]["close"]), float(price))
            self.assertAlmostEqual(sum(float(bar["price"]) for bar in minutes), float(amount), delta=1)
            self.assertEqual(_day_figures(minutes), tuple(float(inner[k]) for k in ("open", "high", "low")) + (
                float(price),))
            days = {}
            for bar in got["index_history"]:
                days.setdefault(bar["date"], []).append(bar)
            self.assertEqual(max(days), shown[name])
            self.assertEqual(days[shown[name]], minutes)
            candles = {row[0]: row for row in got["index_candles"]}
            keys = sorted(candles)
            self.assertEqual(keys[-1], max(key for key in days if key < shown[name]))
            self.assertEqual(float(candles[keys[-1]][6]), float(previous))
            for key in sorted(days)[:-1]:
                figures = tuple(float(v) for v in candles[key][3:7])
                self.assertEqual(figures, _day_figures(days[key]), key)
        self.at_every_time(check)
        # The feed moves while the session trades and stands still at the last trade
        # otherwise: before Monday's open it is Friday's close, as on the Sunday; after
        # the close what the evening shows is the close's.
        def figures(name):
            inner = json.loads(json.loads(self.seen[name]["feeds"]["/topic/securitiesIndex.1"][0])["content"])
            values = inner["data"].split(",")
            return [values[0], values[3], values[5]] + [inner[k] for k in ("open", "high", "low", "previousClose")]
        self.assertEqual(figures("monday 08:30"), figures("sunday"))
        self.assertEqual(figures("monday 13:35"), figures("monday 20:00"))
        self.assertNotEqual(figures("monday 10:30"), figures("monday 10:30 later"))
        # So do the index futures: before Monday's day session opens, both sessions
        # on show are Friday's, whole, as on the Sunday.
        for topic in FUTURES_HISTORIES.values():
            self.assertEqual(self.seen["monday 08:30"]["feeds"][topic[0]], self.seen["sunday"]["feeds"][topic[0]])

    def test_the_order_book_and_the_lists_stand_still_when_nothing_trades(self):
        for name, (first, second) in {"night": ("2026/12/14 20:00:00", "2026/12/14 20:00:40"),
                                      "sunday": ("2026/12/13 12:00:00", "2026/12/13 12:00:40"),
                                      "session": ("2026/12/14 10:30:00", "2026/12/14 10:30:40")}.items():
            with self.subTest(at=name):
                books = [market.five_price(symbol, None, when(first)) for symbol in STOCKS]
                later = [market.five_price(symbol, None, when(second)) for symbol in STOCKS]
                lists = [schoolwatch.page_items(d, when(first)) for d in BEARISH]
                lists_later = [schoolwatch.page_items(d, when(second)) for d in BEARISH]
                if name == "session":
                    self.assertNotEqual(books, later)
                else:
                    self.assertEqual(books, later)
                    self.assertEqual(lists, lists_later)

    def test_each_picking_list_picks_by_its_own_rule(self):
        # The bearish lists hold falling stocks, none of them also on a bullish
        # list, and no two of them nearly the same rows.
        def check(name, got):
            now = got["now"]
            bearish = {d: [item["stockNo"] for item in schoolwatch.page_items(d, now)] for d in BEARISH}
            bullish = {d: [item["stockNo"] for item in schoolwatch.page_items(d, now)] for d in BULLISH}
            self.assertTrue(any(bearish.values()) and any(bullish.values()), name)
            for destination, codes in bearish.items():
                self.assertFalse(set(codes) & set().union(*bullish.values()), destination)
                for item in schoolwatch.page_items(destination, now):
                    self.assertLessEqual(float(item["pxSpreadRate"]), 0.0, item)
            for side in (bearish, bullish):
                self.assertTrue(all(side.values()), (name, side))
                lists = [set(codes) for codes in side.values()]
                for i, first in enumerate(lists):
                    for second in lists[i + 1:]:
                        self.assertLess(len(first & second), 4, (name, side))
            # A Bollinger list N holds the stocks between its band (N standard
            # deviations from the 20-day average) and the next.
            day, until = schoolwatch._at(now)
            for destination, codes in list(bearish.items()) + list(bullish.items()):
                if "/topic/bollinger" not in destination:
                    continue
                n = int(destination.rsplit(".", 1)[1])
                for code in codes:
                    band = abs(schoolwatch._pick_figures(code, day, until - until % 5)["band"])
                    self.assertTrue(n < band <= n + 1, (name, destination, code, band))
        self.at_every_time(check)

    def assert_a_stock_of_the_table(self, what, code, name):
        row = market.stock_row(code)
        self.assertIsNotNone(row, (what, code))
        self.assertEqual(name, row["Name"], (what, code))
        self.assertIsNone(market.warrant_terms(code), (what, code))

    def assert_a_minute_of_its_day(self, what, item, now):
        """A pool item ("stockNo", "time", "price", "pxSpread", "pxSpreadRate"): of a stock
        of the table, at the end of a whole minute of a trading day's session not later
        than the clock, at the stock's close of that minute, within its limits."""
        self.assert_a_stock_of_the_table(what, item["stockNo"], item["stockName"])
        stamp = datetime.datetime.strptime(item["time"], "%Y/%m/%d %H:%M:%S")
        day, until = clock.stock_day(now)
        self.assertTrue(clock.is_trading_day(stamp.date()) and stamp.date() <= day, (what, item))
        second = clock.seconds_of_day(stamp)
        self.assertTrue(clock.OPEN + 60 <= second <= clock.CLOSE and second % 60 == 0, (what, item))
        if stamp.date() == day:
            self.assertLessEqual(second, until, (what, item))
        path = market.day_path(item["stockNo"], stamp.date())
        price = float(item["price"])
        self.assertAlmostEqual(price, path.minutes[(second - clock.OPEN) // 60 - 1][3], delta=0.001, msg=(what, item))
        self.assertTrue(path.down <= price <= path.up, (what, item))
        self.assertAlmostEqual(float(item["pxSpread"]), price - path.reference, delta=0.006, msg=(what, item))
        self.assertAlmostEqual(float(item["pxSpreadRate"]), (price / path.reference - 1) * 100, delta=0.006,
                               msg=(what, item))

    @staticmethod
    def price_shown(got, code):
        """(price, limit up, limit down, reference) of a stock on the day the lists show:
        its quote's, or before the open (while the quote is the pre-open one) the
        close of the session shown."""
        if clock.pre_open(got["now"]):
            path = market.day_path(code, clock.stock_day(got["now"])[0])
            return path.close, path.up, path.down, path.reference
        quote = got["list_quotes"][code]
        up, down, reference = (float(v) for v in quote["bullBearRefPx"].split(","))
        return float(quote["match"].split(",")[0]), up, down, reference

    @staticmethod
    def day_extremes_shown(got, code):
        """(high, low) of a stock's day so far on the day the lists show: its quote's,
        or before the open the whole session's shown."""
        if clock.pre_open(got["now"]):
            figures = market.day_path(code, clock.stock_day(got["now"])[0]).figures(clock.CLOSE)
            return figures[2], figures[3]
        high, low = (float(v) for v in got["list_quotes"][code]["dayHighLow"].split(","))
        return high, low

    def test_the_new_high_and_low_lists_are_of_their_stocks_days(self):
        # HL (the new highs and lows page, the limit groups of the rise/fall page): each
        # type names stocks of the table, once, whose day's high so far (their quote's)
        # is above every close of the type's days before (since the walks began for 0,
        # 20, 60, 120 and 240 days for 1 to 4), whose day's low is below them for 5 to 9,
        # whose price now is at the limit up for 10 and at the limit down for 11; a
        # longer period's highs are highs of the shorter ones.
        lengths = {0: None, 1: 20, 2: 60, 3: 120, 4: 240}

        def check(name, got):
            day, _ = clock.stock_day(got["now"])
            previous = clock.previous_trading_day(day)
            lists = {k: got["school_lists"]["HL%d" % k] for k in HL_KINDS}
            self.assertTrue(lists[1] or lists[6], name)
            for kind, rows in lists.items():
                codes = [row["stockNo"] for row in rows]
                self.assertEqual(len(codes), len(set(codes)), (name, kind))
                for row in rows:
                    code = row["stockNo"]
                    self.assert_a_stock_of_the_table((name, kind), code, row["stockName"])
                    price, up, down, _ = self.price_shown(got, code)
                    if kind >= 10:
                        self.assertEqual(price, up if kind == 10 else down, (name, kind, code))
                        continue
                    days = lengths[kind % 5]
                    if days is None:
                        back, first = [], previous
                        while first >= market.ANCHOR:
                            back.append(first)
                            first = clock.previous_trading_day(first)
                    else:
                        back = clock.trading_days_back(previous, days - 1)
                    closes = [market.close_of(code, d) for d in back]
                    high, low = self.day_extremes_shown(got, code)
                    if kind < 5:
                        self.assertGreater(high, max(closes), (name, kind, code))
                    else:
                        self.assertLess(low, min(closes), (name, kind, code))
            for shorter, longer in ((1, 2), (2, 3), (3, 4), (4, 0), (6, 7), (7, 8), (8, 9), (9, 5)):
                if len(lists[shorter]) < 50:
                    self.assertLessEqual({r["stockNo"] for r in lists[longer]}, {r["stockNo"] for r in lists[shorter]},
                                         (name, shorter, longer))
        self.at_every_time(check)

    def test_the_limit_and_new_high_counts_are_the_stocks_their_lists_name(self):
        # The overview's 漲停, 跌停, 創新高 and 創新低 counts (the School's market call) are
        # the numbers of stocks the lists they open name (HL 10, 11, 0 and 5). A few
        # stocks stand at each limit on every day shown, in the session too (the
        # rise/fall page opens on the limit-up list): the market's limit counts
        # beside the rise/fall bands hold them, the far bands hold those, and the far
        # bands' lists name them; their day's candle closes at the limit.
        def check(name, got):
            counts = got["school_sets"]["market"]
            lists = got["school_lists"]
            for key, kind in (("UpCount", 10), ("DownCount", 11), ("HCount", 0), ("LCount", 5)):
                self.assertEqual(int(counts[key]), len(lists["HL%d" % kind]), (name, key))
            up = {row["stockNo"] for row in lists["HL10"]}
            down = {row["stockNo"] for row in lists["HL11"]}
            self.assertTrue(up and down, (name, up, down))
            bands = got["bands"]
            labels = [v for v in bands if isinstance(v, str) and v[:1] in "+-"]
            band_counts = [int(v) for v in bands[len(labels):]]
            band_lists = [v for v in got["band_lists"] if isinstance(v, list)]
            _, limit_up, limit_down = breadth.counts(*breadth.now(got["now"]))
            self.assertTrue(len(up) <= limit_up <= band_counts[-1], (name, up, limit_up, band_counts))
            self.assertTrue(len(down) <= limit_down <= band_counts[0], (name, down, limit_down, band_counts))
            self.assertLessEqual(up, {s["symbol"] for s in band_lists[-1]}, name)
            self.assertLessEqual(down, {s["symbol"] for s in band_lists[0]}, name)
            day = clock.stock_day(got["now"])[0].strftime("%Y%m%d")
            for code in up | down:
                price, high, low, _ = self.price_shown(got, code)
                limit = high if code in up else low
                candle = next(row for row in got["limit_candles"][code] if row[0].replace("-", "")[:8] == day)
                self.assertEqual((float(candle[6]), float(candle[4] if code in up else candle[5])), (limit, limit),
                                 (name, code, candle))
        self.at_every_time(check)

    def test_the_warning_boards_are_crossings_of_their_stocks_days(self):
        # getWarningV5 and getWarningEmptyV5 (the long and short side's warnings: the
        # price fell, or rose, through the day's open) and getTurnV5 and getTurnEmptyV5
        # (it rose, or fell, through its reference): stocks of the table, each entry a
        # whole minute of the day shown, not later than the clock, at whose close, the
        # entry's price, the minute's close crossed the board's level the board's way.
        # A stock's long and short boards never warn at the same minute.
        def check(name, got):
            day, until = clock.stock_day(got["now"])
            boards = {}
            for board, (level_name, side) in WARNINGS.items():
                items = json.loads(got["school_lists"][board]["stocks"])
                self.assertEqual(len({i["stockNo"] for i in items}), len(items), (name, board))
                for item in items:
                    code = item["stockNo"]
                    row = market.stock_row(code)
                    self.assertIsNotNone(row, (name, board, code))
                    self.assertTrue(item["data"], (name, board, code))
                    path = market.day_path(code, day)
                    level = path.open if level_name == "open" else path.reference
                    for entry in item["data"]:
                        date, moment, price = entry.split(" ")
                        stamp = datetime.datetime.strptime(date + " " + moment, "%Y/%m/%d %H:%M:%S")
                        self.assertEqual(stamp.date(), day, (name, board, code, entry))
                        self.assertLessEqual(stamp, got["now"], (name, board, code, entry))
                        second = clock.seconds_of_day(stamp)
                        self.assertTrue(clock.OPEN < second <= until and second % 60 == 0, (name, board, entry))
                        minute = (second - clock.OPEN) // 60 - 1
                        close = path.minutes[minute][3]
                        before = path.minutes[minute - 1][3] if minute else path.open
                        self.assertAlmostEqual(float(price), close, delta=0.001, msg=(name, board, code, entry))
                        self.assertTrue(path.down <= close <= path.up, (name, board, code, entry))
                        self.assertTrue(before <= level < close if side > 0 else before >= level > close,
                                        (name, board, code, entry, before, level))
                        boards.setdefault(board, {}).setdefault(code, set()).add(moment)
            for first, second in (("getWarningV5", "getWarningEmptyV5"), ("getTurnV5", "getTurnEmptyV5")):
                for code, moments in boards.get(first, {}).items():
                    self.assertFalse(moments & boards.get(second, {}).get(code, set()), (name, first, code))
        self.at_every_time(check)

    def test_the_warning_filter_and_day_pool_topics_name_the_boards_stocks(self):
        # The feed's warning topics carry the board of their kind (its stocks and
        # entries, whose own rule is above), each stock in the pool of the hour of
        # its last warning (pool 4 from 12:00); the pool filters and the day's pools
        # name the stocks of the day's pool history of their side: the filters each
        # stock once, in the order they came, with the battery and code table of its
        # own topics at the clock; the day's pools its entries.
        def check(name, got):
            day, until = clock.stock_day(got["now"])
            until -= until % 5
            for topic, board in WARNING_TOPICS.items():
                pools = json.loads(got["feeds"][topic][0])
                self.assertEqual(sorted(pools), ["pool%d" % k for k in range(1, 5)], (name, topic))
                rows = json.loads(got["school_lists"][board]["stocks"])
                carried = sorted((item["stockNo"], item["data"]) for items in pools.values() for item in items)
                self.assertEqual(carried, sorted((row["stockNo"], row["data"]) for row in rows), (name, topic))
                for pool, items in pools.items():
                    for item in items:
                        hour = int(item["data"][-1].split(" ")[1][:2])
                        self.assertEqual(pool, "pool%d" % min(4, hour - 8), (name, topic, item))
            for topic, history in SIDE_TOPICS.items():
                body = json.loads(got["feeds"][topic][0])
                entries = json.loads(got["feeds"][history][0])["stocks"]
                self.assertEqual(body["result"], "0", (name, topic))
                if "daily" in topic:
                    self.assertEqual(body["stocks"], entries, (name, topic))
                    continue
                codes = []
                for entry in entries:
                    if entry["stockNo"] not in codes:
                        codes.append(entry["stockNo"])
                self.assertEqual([item["stockNo"] for item in body["stocks"]], codes, (name, topic))
                for item in body["stocks"]:
                    self.assert_a_stock_of_the_table((name, topic), item["stockNo"], item["stockName"])
                    self.assertEqual((int(item["battery"]), int(item["codeTable"])),
                                     tuple(schoolwatch.levels(item["stockNo"], day, until)), (name, topic, item))
        self.at_every_time(check)

    def test_the_pool_histories_are_minutes_of_their_stocks_days(self):
        # The robots' pool histories (poolHistoryV5 and shortPoolHistoryV5, robot 1's by
        # the feed host, /topic/poolHistory and /topic/shortPoolHistory robot 2's) and
        # a stock's own (poolHistoryDailyV5 and poolEmptyHistoryDailyV5 ?id=, robot 1;
        # /topic/poolHistoryDaily.<s> and /topic/poolEmptyHistoryDaily.<s>, robot 2):
        # entries of stocks of the table at whole minutes of their trading days, the
        # stock's close of that minute against its reference, never later than the
        # clock; a robot's pool-wide history takes each side once, a stock's own names
        # only the stock. The pool page's robot logs name stocks of the table, log 0 the
        # stocks of robot 2's history of the day shown.
        def check(name, got):
            now = got["now"]
            day, _ = clock.stock_day(now)
            histories = {"poolHistoryV5": (got["school_lists"]["poolHistoryV5"]["stocks"], "1", None),
                         "shortPoolHistoryV5": (got["school_lists"]["shortPoolHistoryV5"]["stocks"], "0", None)}
            for topic, kind in zip(POOL_HISTORIES, ("1", "0")):
                histories[topic] = (json.loads(got["feeds"][topic][0])["stocks"], kind, None)
            for symbol in STOCKS:
                for key in ("poolHistoryDailyV5.", "poolEmptyHistoryDailyV5."):
                    histories[key + symbol] = (got["school_lists"][key + symbol]["stocks"], None, symbol)
                for topic in ("/topic/poolHistoryDaily.", "/topic/poolEmptyHistoryDaily."):
                    histories[topic + symbol] = (json.loads(got["feeds"][topic + symbol][0])["stocks"], None, symbol)
            oldest = clock.trading_days_back(day, market.POOL_DAILY_DAYS)[0]
            for what, (items, kind, symbol) in histories.items():
                if symbol is None:
                    self.assertTrue(items or clock.stock_day(now)[1] < clock.OPEN + 600, (name, what))
                for item in items:
                    self.assert_a_minute_of_its_day((name, what), item, now)
                    if kind is not None:
                        self.assertEqual(item["spreadType"], kind, (name, what, item))
                        self.assertEqual(item["time"][:10], day.strftime("%Y/%m/%d"), (name, what, item))
                    else:
                        self.assertEqual(item["stockNo"], symbol, (name, what, item))
                        self.assertIn(item["spreadType"], ("0", "1"), (name, what, item))
                        self.assertGreaterEqual(day_of(item["time"]), oldest, (name, what, item))
                times = [item["time"] for item in items]
                self.assertEqual(times, sorted(times), (name, what))
            for topic in ROBOT_LOGS:
                items = json.loads(got["feeds"][topic][0])
                for item in items:
                    self.assert_a_stock_of_the_table((name, topic), item["id"], item["name"])
                if topic.endswith(".0"):
                    history = histories[POOL_HISTORIES[1 if "Empty" in topic else 0]][0]
                    codes = []
                    for entry in history:
                        if entry["stockNo"] not in codes:
                            codes.append(entry["stockNo"])
                    self.assertEqual([item["id"] for item in items], codes, (name, topic))
        self.at_every_time(check)

    def test_the_picking_lists_on_the_feed_follow_the_markets_clock(self):
        # The stock picker's lists and the pool page's robot pools as their topics
        # bring them: stocks of the table, each once, at their price now (their
        # quote's) against their reference, stamped with the day shown up to the clock;
        # bearish lists (and the sold pools) hold falling stocks, bullish ones (and the
        # bought pools) rising stocks, none on both; 漲幅 ranks by the change; no two
        # lists of different rules hold the same rows. (At night and on the Sunday they
        # stand still: the rule of moving and standing still reads every topic.)
        def check(name, got):
            now = got["now"]
            day, until = clock.stock_day(now)
            stamp = "%s %02d:%02d:%02d" % (day.strftime("%Y/%m/%d"), until // 3600, until // 60 % 60, until % 60)
            lists = {topic: _picked(got["feeds"][topic][0]) for topic in PICKING + ROBOT_POOLS}
            self.assertTrue(any(lists[t] for t in BEARISH) and any(lists[t] for t in BULLISH), name)
            for topic, items in lists.items():
                codes = [item["stockNo"] for item in items]
                self.assertEqual(len(codes), len(set(codes)), (name, topic))
                for item in items:
                    self.assert_a_stock_of_the_table((name, topic), item["stockNo"], item["stockName"])
                    self.assertEqual(item["time"], stamp, (name, topic, item))
                    price, up, down, reference = self.price_shown(got, item["stockNo"])
                    self.assertAlmostEqual(float(item["price"]), price, delta=0.001, msg=(name, topic, item))
                    self.assertAlmostEqual(float(item["pxSpread"]), price - reference, delta=0.006,
                                           msg=(name, topic, item))
                    self.assertAlmostEqual(float(item["pxSpreadRate"]), (price / reference - 1) * 100, delta=0.006,
                                           msg=(name, topic, item))
                    falling = topic in BEARISH or topic == "/topic/raise.2" or topic.startswith("/topic/shortPool.")
                    self.assertTrue(price < reference if falling else price > reference, (name, topic, item))
                    self.assertTrue(0 <= int(item["battery"]) <= 8 and -3 <= int(item["codeTable"]) <= 3, item)
            bought = tuple(topic for topic in ROBOT_POOLS if topic.startswith("/topic/pool."))
            sold = tuple(topic for topic in ROBOT_POOLS if topic.startswith("/topic/shortPool."))
            rising = {item["stockNo"] for topic in BULLISH + ("/topic/raise.1",) + bought for item in lists[topic]}
            for topic in BEARISH + ("/topic/raise.2",) + sold:
                self.assertFalse({item["stockNo"] for item in lists[topic]} & rising, (name, topic))
            for topic, side in (("/topic/raise.1", -1), ("/topic/raise.2", 1)):
                rates = [side * float(item["pxSpreadRate"]) for item in lists[topic]]
                self.assertEqual(rates, sorted(rates), (name, topic))
            rows = [(topic, [item["stockNo"] for item in items]) for topic, items in lists.items() if len(items) >= 3]
            for i, (first, codes) in enumerate(rows):
                for second, others in rows[i + 1:]:
                    self.assertNotEqual(codes, others, (name, first, second))
        self.at_every_time(check)

    def test_the_v5_pools_are_the_hours_of_the_pool_history(self):
        # The pool page's V5 pools (/topic/poolV5.n bought, /topic/shortPoolV5.n sold)
        # hold robot 1's pool history of their side (poolHistoryV5, shortPoolHistoryV5)
        # in the n-th hour of the session, 09:00 for the first: the five of a side
        # together are the side's whole history of the day shown, each entry in one
        # pool, a minute of its stock's day never later than the clock.
        def check(name, got):
            for history in ("poolHistoryV5", "shortPoolHistoryV5"):
                entries = got["school_lists"][history]["stocks"]
                pools = sorted((hour, topic) for topic, (of, hour) in V5_POOLS.items() if of == history)
                joined = []
                for hour, topic in pools:
                    items = json.loads(got["feeds"][topic][0])["stocks"]
                    for item in items:
                        self.assertEqual(int(item["time"][11:13]), hour, (name, topic, item))
                        self.assert_a_minute_of_its_day((name, topic), item, got["now"])
                    joined += items
                self.assertEqual(joined, entries, (name, history))
        self.at_every_time(check)

    def test_a_signal_is_a_pool_entry_of_the_day(self):
        # The member's signals (/topic/PCPusher.<member>) while the market trades: a
        # stock of the table entering the bought (多方) or sold (空方) pool at a minute
        # of today's session not later than the clock, an entry robot 1's pool history
        # of that side holds; none while the market is shut.
        wording = re.compile(r"^(\S+) (\S+) 進入(多方|空方)訊號池（(\d\d:\d\d)）$")

        def check(name, got):
            now = got["now"]
            for signal in json.loads(got["feeds"]["/topic/PCPusher.M1"][0]):
                found = wording.match(signal["content"])
                self.assertIsNotNone(found, (name, signal))
                code, stock_name, side, minute = found.groups()
                self.assert_a_stock_of_the_table((name, signal), code, stock_name)
                self.assertEqual(signal["time"], minute + ":00", (name, signal))
                stamp = datetime.datetime.combine(now.date(), datetime.time(int(minute[:2]), int(minute[3:])))
                self.assertLessEqual(stamp, now, (name, signal))
                self.assertTrue(clock.OPEN < clock.seconds_of_day(stamp) <= clock.CLOSE, (name, signal))
                history = got["school_lists"]["poolHistoryV5" if side == "多方" else "shortPoolHistoryV5"]["stocks"]
                entry = "%s %s:00" % (now.strftime("%Y/%m/%d"), minute)
                self.assertIn((code, entry), [(item["stockNo"], item["time"]) for item in history], (name, signal))
        self.at_every_time(check)

    def test_a_robot_log_of_a_day_before_is_the_log_that_day_had(self):
        # The pool page's robot log j names the stocks robot 2 took into its pool on
        # the j-th trading day before the day shown, the whole of that day: stocks of
        # the table, each once; once the session has moved on to Monday, log 1 is the
        # Friday the weekend shows as log 0, and before Monday's open (Friday still
        # shown) every log is the weekend's.
        def check(name, got):
            for topic in PAST_ROBOT_LOGS:
                items = json.loads(got["feeds"][topic][0])
                self.assertTrue(items, (name, topic))
                codes = [item["id"] for item in items]
                self.assertEqual(len(codes), len(set(codes)), (name, topic))
                for item in items:
                    self.assert_a_stock_of_the_table((name, topic), item["id"], item["name"])
        self.at_every_time(check)
        sunday = self.seen["sunday"]["feeds"]
        for name in ("monday 10:30", "monday 13:35", "monday 20:00"):
            for side in ("rebotLog", "rebotEmptyLog"):
                with self.subTest(at=name, log=side):
                    self.assertEqual(self.seen[name]["feeds"]["/topic/%s.1" % side], sunday["/topic/%s.0" % side])
        for topic in ROBOT_LOGS + PAST_ROBOT_LOGS:
            with self.subTest(at="monday 08:30", log=topic):
                self.assertEqual(self.seen["monday 08:30"]["feeds"][topic], sunday[topic])

    def test_the_order_book_sits_at_the_quote(self):
        # The order book topic of a stock: five bids from its quote's bid down and five
        # asks from its ask up, each price once and inside the day's limits, every
        # size a positive number of lots.
        def check(name, got):
            for topic, symbol in BOOKS.items():
                book = json.loads(json.loads(got["feeds"][topic][0])["content"])
                quote = got["quotes"][symbol]
                match = quote["match"].split(",")
                up, down, _ = (float(v) for v in quote["bullBearRefPx"].split(","))
                prices = {}
                for key in ("depthBuy", "depthSell"):
                    values = book[key].split(",") if book[key] else []
                    self.assertEqual(len(values) % 2, 0, (name, topic, key))
                    pairs = [(float(values[i]), int(values[i + 1])) for i in range(0, len(values), 2)]
                    self.assertTrue(1 <= len(pairs) <= 5, (name, topic, key, pairs))
                    for price, size in pairs:
                        self.assertTrue(down <= price <= up, (name, topic, key, price))
                        self.assertGreater(size, 0, (name, topic, key))
                    prices[key] = [price for price, _ in pairs]
                bids, asks = prices["depthBuy"], prices["depthSell"]
                self.assertEqual(bids, sorted(set(bids), reverse=True), (name, topic))
                self.assertEqual(asks, sorted(set(asks)), (name, topic))
                self.assertEqual((bids[0], asks[0]), (float(match[5]), float(match[6])), (name, topic, match))
                self.assertLess(bids[0], asks[0], (name, topic))
        self.at_every_time(check)

    def test_the_second_index_feed_follows_its_day(self):
        # The OTC index's topic: its last trade is of the day on show (the session so
        # far, or the last one whole) and not later than the clock, its previous close
        # the one it carries, its open and last within the day's high and low; it
        # moves in the session and stands still at the last trade otherwise.
        shown = {"monday 08:30": "20261211", "monday 10:30": "20261214", "monday 13:35": "20261214",
                 "monday 20:00": "20261214", "sunday": "20261211"}

        def figures(got):
            inner = json.loads(json.loads(got["feeds"][SECOND_INDEX][0])["content"])
            values = inner["data"].split(",")
            return inner, [values[0], values[3], values[4], values[5]] + [inner[k] for k in (
                "open", "high", "low", "previousClose")]

        def check(name, got):
            inner, _ = figures(got)
            price, _, _, _, stamp, previous = inner["data"].split(",")
            self.assertEqual(stamp[:8], shown[name])
            self.assertLessEqual(datetime.datetime.strptime(stamp, "%Y%m%d%H%M%S"), got["now"])
            self.assertEqual(inner["previousClose"], previous)
            high, low = float(inner["high"]), float(inner["low"])
            self.assertTrue(0 < low <= min(float(price), float(inner["open"])), (name, inner["data"]))
            self.assertTrue(max(float(price), float(inner["open"])) <= high, (name, inner["data"]))
        self.at_every_time(check)
        self.assertEqual(figures(self.seen["monday 08:30"])[1], figures(self.seen["sunday"])[1])
        self.assertEqual(figures(self.seen["monday 13:35"])[1][:2] + figures(self.seen["monday 13:35"])[1][3:],
                         figures(self.seen["monday 20:00"])[1][:2] + figures(self.seen["monday 20:00"])[1][3:])
        self.assertNotEqual(figures(self.seen["monday 10:30"])[1], figures(self.seen["monday 10:30 later"])[1])

    def test_the_contribution_lists_are_the_index_markets_stocks_at_their_quotes(self):
        # The two indices' point-contribution lists: stocks of the index's market in
        # the table, each once and on one side, at their price now against their
        # reference (their quote's; before the open the session shown); the up list's
        # points positive, the down list's negative, the largest first on either side.
        def check(name, got):
            for topic, listed in CONTRIBUTIONS.items():
                lists = json.loads(json.loads(got["feeds"][topic][0])["content"])
                self.assertTrue(lists["upList"] and lists["downList"], (name, topic))
                codes = [row["symbol"] for side in ("upList", "downList") for row in lists[side]]
                self.assertEqual(len(codes), len(set(codes)), (name, topic))
                for side, sign in (("upList", 1), ("downList", -1)):
                    points = []
                    for row in lists[side]:
                        what = (name, topic, row)
                        self.assert_a_stock_of_the_table(what, row["symbol"], row["name"])
                        self.assertEqual(market.stock_row(row["symbol"])["IsListed"], listed, what)
                        point = float(row["point"])
                        self.assertGreater(point * sign, 0, what)
                        price, _, _, reference = self.price_shown(got, row["symbol"])
                        self.assertAlmostEqual(float(row["price"]), price, delta=0.001, msg=what)
                        self.assertAlmostEqual(float(row["upDown"]), price - reference, delta=0.006, msg=what)
                        self.assertAlmostEqual(float(row["upDownPercentage"]), (price / reference - 1) * 100,
                                               delta=0.006, msg=what)
                        points.append(abs(point))
                    self.assertEqual(points, sorted(points, reverse=True), (name, topic, side))
        self.at_every_time(check)

    def test_a_stock_futures_feed_is_its_quote_and_its_sessions_bars(self):
        # A stock future's topic as the futures list subscribes it: first the bars of
        # the session shown (minutes of one trading day, in order, not later than the
        # clock, lows under highs), then the quote the snapshot reply serves; once the
        # session is under way the last bar closes at the quote's price.
        def check(name, got):
            snapshot = {item["symbol"][:-2]: item for item in got["every_stock_future"]}
            for topic in STOCK_FUTURE_TOPICS:
                code = topic.rsplit(".", 1)[1]
                bars = json.loads(json.loads(got["feeds"][topic][0])["content"])
                quote = json.loads(json.loads(got["feeds"][topic][1])["content"])
                for key in ("bullBearRefPx", "match", "dayHighLow"):
                    self.assertEqual(quote[key], snapshot[code][key], (name, topic, key))
                self.assertTrue(bars, (name, topic))
                stamps = [datetime.datetime.strptime(bar["date"] + bar["hhmm"], "%Y%m%d%H%M") for bar in bars]
                self.assertEqual(stamps, sorted(set(stamps)), (name, topic))
                self.assertEqual(len({stamp.date() for stamp in stamps}), 1, (name, topic))
                self.assertTrue(clock.is_trading_day(stamps[0].date()), (name, topic))
                self.assertLessEqual(stamps[-1], got["now"], (name, topic))
                up, down, _ = (float(v) for v in quote["bullBearRefPx"].split(","))
                for bar in bars:
                    o, h, l, c = (float(bar[k]) for k in ("open", "high", "low", "close"))
                    self.assertTrue(down <= l <= min(o, c) and max(o, c) <= h <= up, (name, topic, bar))
                if not clock.pre_open(got["now"]):
                    match = quote["match"].split(",")
                    self.assertEqual(stamps[-1].date(), day_of(match[4]), (name, topic))
                    self.assertEqual(float(bars[-1]["close"]), float(match[0]), (name, topic))
        self.at_every_time(check)

    # The sector records' values as the program reads them: key text 60 the net (a
    # number and a unit word), 68 the value it ranks as the sectors' ratio, 160 the
    # value it shows and colours as the change.
    NET, RATIO, CHANGE = "買賣超", "漲跌幅", "成交比重"

    def assert_sectors_read_as_the_program_reads_them(self, what, rows):
        """Sectors of one kind and period: a net in 億 from one 億 and in 萬 below it, the
        ratio a share of the turnover (together at most the whole), the change a few
        percent, other than the ratio; no value a signed zero."""
        self.assertTrue(rows, what)
        for row in rows:
            for key in (self.NET, self.RATIO, self.CHANGE):
                self.assertFalse(row[key].startswith("-0.00") and float(row[key][:-1] if key == self.NET
                                                                            else row[key]) == 0, (what, row))
            net = row[self.NET]
            self.assertIn(net[-1], "萬億", (what, row))
            value = abs(float(net[:-1]))
            self.assertTrue(value >= 1.0 if net[-1] == "億" else value < 10000.0, (what, row))
            self.assertTrue(-10.0 <= float(row[self.CHANGE]) <= 10.0, (what, row))
            self.assertTrue(0.0 <= float(row[self.RATIO]) <= 100.0, (what, row))
        self.assertLessEqual(sum(float(row[self.RATIO]) for row in rows), 100.0, what)
        self.assertNotEqual([row[self.RATIO] for row in rows], [row[self.CHANGE] for row in rows], what)

    def test_sectors_move_a_few_percent_with_their_money(self):
        def check(name, got):
            for word in ("mainSector", "sector", "groupShares", "concept"):
                # The long and the short ranking of a kind are sectors of one day.
                rows = [row for side in ("LongRanking", "ShortRanking")
                        for row in got["sectors"]["api/realtime/%s%s" % (word, side)]]
                self.assert_sectors_read_as_the_program_reads_them((name, word), rows)
        self.at_every_time(check)

    def test_a_sectors_money_goes_with_its_change(self):
        # The industry page shows each sector's change beside its net money: a
        # sector that rises is bought on balance, one that falls is sold, and one
        # whose change reads 0.00 has moved little money either way (under 0.1 億),
        # in the rankings and in every period's summary.
        def amount(row):
            net = row[self.NET]
            return float(net[:-1]) * (1.0 if net[-1] == "億" else 1e-4)

        def check(name, got):
            lists = [(path, rows) for path, rows in got["sectors"].items()]
            lists += [((word, entry["days"]), entry["summary"]) for word, days in got["summaries"].items()
                      for entry in days]
            for what, rows in lists:
                for row in rows:
                    change, net = float(row[self.CHANGE]), amount(row)
                    self.assertNotEqual(net, 0.0, (name, what, row))
                    if change == 0.0:
                        self.assertLess(abs(net), 0.1, (name, what, row))
                    else:
                        self.assertGreater(change * net, 0.0, (name, what, row))
        self.at_every_time(check)

    def test_a_sectors_share_of_the_turnover_moves_with_the_session(self):
        # A sector's share of the turnover (the ratio) shifts as the day trades: an
        # hour on in the session the rankings' shares and each period's summary's are
        # not the ones before. Out of the session they stand at a close: an hour on at
        # night and at the weekend they are the same, after the close and in the
        # evening they are Monday's close, before the open Friday's as the Sunday
        # shows it, and Monday's are not Friday's.
        def shares(name):
            got = self.seen[name]
            ranked = {(path.replace("ShortRanking", "").replace("LongRanking", ""), row["id"]): row[self.RATIO]
                      for path, rows in got["sectors"].items() for row in rows}
            periods = {(entry["days"], row["id"]): row[self.RATIO] for entry in got["summary"]
                       for row in entry["summary"]}
            return ranked, periods

        def compared(first, second):
            """The shares of the sectors both moments rank, and of the summaries', each
            as (first's, second's)."""
            pairs = []
            for one, other in zip(shares(first), shares(second)):
                both = sorted(set(one) & set(other))
                self.assertTrue(both, (first, second))
                pairs.append(([one[k] for k in both], [other[k] for k in both]))
            return pairs

        for name in MOVING:
            with self.subTest(moving=name):
                for what, (now, later) in zip(("rankings", "summaries"), compared(name, name + " later")):
                    self.assertNotEqual(now, later, what)
        for first, second in [(name, name + " later") for name in STILL] + [
                ("monday 13:35", "monday 20:00"), ("monday 08:30", "sunday")]:
            with self.subTest(still=(first, second)):
                for what, (one, other) in zip(("rankings", "summaries"), compared(first, second)):
                    self.assertEqual(one, other, what)
        with self.subTest(days="monday 20:00 and sunday"):
            for what, (monday, friday) in zip(("rankings", "summaries"), compared("monday 20:00", "sunday")):
                self.assertNotEqual(monday, friday, what)

    def test_minute_bars_trades_and_flows_make_the_day_so_far(self):
        # Every minute period's bars of the day shown add up to its volume so far (none
        # negative, none past the clock), as do its trades and its volume by price; a
        # minute's net money bought is never more than it traded, and its change is its
        # close against the reference.
        def check(name, got):
            now = got["now"]
            for symbol in STOCKS:
                day, until = session_shown(symbol, now)
                key = day.strftime("%Y%m%d")
                match = got["quotes"][symbol]["match"].split(",") if symbol in got["quotes"] else None
                path = market.day_path(symbol, day)
                up, down, reference = path.up, path.down, path.reference
                volume = path.figures(until)[4] if path.figures(until) else 0
                whole = {}
                for interval, bars in got["minutes"][symbol].items():
                    self.assertTrue(bars or clock.pre_open(now) and interval == 1, (symbol, interval))
                    for bar in bars:
                        o, h, l, c, v = (float(bar[k]) for k in ("open", "high", "low", "close", "volume"))
                        self.assertTrue(v >= 0 and l <= min(o, c) and max(o, c) <= h, (symbol, interval, bar))
                        self.assertTrue(clock.is_trading_day(day_of(bar["date"])), (symbol, interval, bar))
                        if bar["date"] == key:
                            self.assertTrue(down - 1e-6 <= l and h <= up + 1e-6, (symbol, interval, bar, up, down))
                            minute = int(bar["hhmm"][:2]) * 60 + int(bar["hhmm"][2:])
                            self.assertLessEqual(minute * 60, until, (symbol, interval, bar))
                    whole[interval] = sum(int(b["volume"]) for b in bars if b["date"] == key)
                # Bars hold whole minutes: the day's volume so far less the minute under way.
                self.assertEqual(len(set(whole.values())), 1, (symbol, whole))
                self.assertLessEqual(whole[1], volume, symbol)
                if until >= session_end(symbol):
                    self.assertEqual(whole[1], volume, symbol)
                trades = got["trades"][symbol]
                totals = [int(t.split(",")[2]) for t in trades]
                self.assertEqual(totals, list(itertools.accumulate(int(t.split(",")[1]) for t in trades)), symbol)
                # Before the open the trade list waits for the day's first trade.
                self.assertEqual(totals[-1] if totals else 0, 0 if clock.pre_open(now) else volume, symbol)
                if match is not None and not clock.pre_open(now):
                    self.assertEqual(int(match[2]), volume, symbol)
                for text in trades:
                    stamp = datetime.datetime.strptime(text.split(",")[4], "%Y%m%d%H%M%S")
                    self.assertLessEqual(stamp, now, (symbol, text))
                current = got["price_volume"][symbol]["current"][0]
                half = len(current) // 2
                self.assertEqual(sum(int(v) for v in current[half:]), volume, symbol)
                flows = got["minute_flows"][symbol]
                self.assertEqual(len(flows), len([b for b in got["minutes"][symbol][1] if b["date"] == key]),
                                 symbol)
                bars = {b["hhmm"]: b for b in got["minutes"][symbol][1] if b["date"] == key}
                for row in flows:
                    self.assertEqual(row["date"], key, row)
                    change, money = row[FLOW_MEMBERS[0]], row[FLOW_MEMBERS[1]]
                    start = int(row["hhmm"][:2]) * 60 + int(row["hhmm"][2:]) + 1
                    bar = bars["%02d%02d" % (start // 60, start % 60)]
                    turnover = shares_shown(symbol, bar["volume"]) * float(bar["high"])
                    self.assertLessEqual(abs(float(money)), turnover + 1, (symbol, row, bar))
                    self.assertAlmostEqual(float(change), (float(bar["close"]) / reference - 1) * 100, delta=0.006,
                                           msg=(symbol, row, bar))
        self.at_every_time(check)

    def test_each_stock_trades_its_own_session(self):
        # An emerging stock (market type 3) trades from 09:00 to 15:00, the session the
        # program gives it; a listed or OTC stock to 13:30. Its quote, its last trade and
        # its bars of every minute period end at the clock while its session runs and
        # at its close after it: at 13:35 the emerging stock still trades, and at night
        # and at the weekend its day ends at 15:00.
        self.assertIn("3", {market.stock_row(s)["IsListed"] for s in STOCKS})

        def check(name, got):
            now = got["now"]
            for symbol in STOCKS:
                day, until = session_shown(symbol, now)
                key = day.strftime("%Y%m%d")
                hhmm = "%02d%02d" % (until // 3600, until // 60 % 60)
                for interval, bars in got["minutes"][symbol].items():
                    today = [b for b in bars if b["date"] == key]
                    self.assertTrue(today, (symbol, interval))
                    self.assertEqual(today[-1]["hhmm"], hhmm, (symbol, interval))
                    if interval == 1:
                        self.assertEqual(len(today), (until - 9 * 3600) // 60, symbol)
                if clock.pre_open(now):
                    continue  # the pre-open matching quotes the clock, and nothing has traded
                stamp = key + hhmm + "%02d" % (until % 60)
                self.assertEqual(got["quotes"][symbol]["match"].split(",")[4], stamp, symbol)
                self.assertEqual(got["trades"][symbol][-1].split(",")[4], stamp, symbol)
        self.at_every_time(check)

    def test_minute_amounts_and_flows_are_parts_of_the_days_turnover(self):
        # A minute bar's amount ("price", NT$, which the program shows in 億) is its
        # volume as the program shows it (lots, a share-counted stock's feed volume
        # divided into them) at a price of the bar, a thousand shares a lot. So the
        # day's minute amounts are the day's turnover (the daily candle's amount) at
        # prices of the day's range, but for the lot the candle's whole lots leave
        # out; their money flows (each minute's net money bought) together never pass
        # it. For a listed, an OTC and an emerging stock.
        self.assertEqual({market.stock_row(s)["IsListed"] for s in STOCKS}, {"1", "2", "3"})

        def check(name, got):
            for symbol in STOCKS:
                day, until = session_shown(symbol, got["now"])
                key = day.strftime("%Y%m%d")
                candle = next(r for r in got["candles"][symbol] if r[0] == key)
                high, low, close = (float(v) for v in candle[4:7])
                turnover = float(candle[22]) * 1e6
                # The candle's amount is given to 0.01 million.
                least = (turnover - 5000) * low / close
                most = (turnover + 5000 + SHARES_PER_LOT * close) * high / close
                # The replies' bars and the minute K-bar topic's present minute.
                present = json.loads(json.loads(got["feeds"]["/topic/mk1." + symbol][0])["content"])["kbars"]
                for interval, bars in list(got["minutes"][symbol].items()) + [("mk1", present)]:
                    for bar in bars:
                        shares = shares_shown(symbol, bar["volume"])
                        self.assertTrue(shares * float(bar["low"]) - 1 <= float(bar["price"])
                                        <= shares * float(bar["high"]) + 1, (name, symbol, interval, bar))
                for interval, bars in got["minutes"][symbol].items():
                    amount = sum(float(b["price"]) for b in bars if b["date"] == key)
                    self.assertLessEqual(amount, most, (name, symbol, interval, turnover))
                    if until >= session_end(symbol):
                        self.assertGreaterEqual(amount, least, (name, symbol, interval, turnover))
                money = sum(abs(float(row[FLOW_MEMBERS[1]])) for row in got["minute_flows"][symbol])
                self.assertLessEqual(money, most, (name, symbol, turnover))
        self.at_every_time(check)

    def test_weeks_and_months_are_made_of_their_days(self):
        # A week's or a month's bar is its trading days' candles: first open, highest
        # high, lowest low, last close, the sum of their volumes; keyed by a day not
        # later than the clock.
        def check(name, got):
            now = got["now"]
            for symbol in STOCKS:
                days = {row[0]: row for row in got["candles"][symbol]}
                checked = {False: 0, True: 0}
                for rows, key_at, monthly in ((got["weeks"][symbol], 0, False), (got["months"][symbol], 1, True)):
                    self.assertTrue(rows, symbol)
                    for row in rows:
                        end = day_of(row[key_at])
                        if monthly:
                            # A past month is keyed by its last calendar day, the
                            # month on show by the day shown.
                            first = end.replace(day=1)
                        else:
                            first = end - datetime.timedelta(days=end.weekday())
                            self.assertTrue(clock.is_trading_day(end), (symbol, row[key_at]))
                        self.assertLessEqual(end, now.date(), (symbol, row[key_at]))
                        o, h, l, c = (float(v) for v in row[key_at + 3:key_at + 7])
                        volume = int(row[key_at + 7])
                        self.assertTrue(volume >= 0 and l <= min(o, c) and max(o, c) <= h, (symbol, row[:9]))
                        inside = [days[k] for k in sorted(days) if first <= day_of(k) <= end]
                        trading = [first + datetime.timedelta(days=d) for d in range((end - first).days + 1)]
                        if len(inside) < sum(1 for d in trading if clock.is_trading_day(d)):
                            continue  # a period older than the candles asked for
                        what = (symbol, "month" if monthly else "week", row[key_at])
                        self.assertEqual(volume, sum(int(r[7]) for r in inside), what)
                        self.assertAlmostEqual(o, float(inside[0][3]), delta=0.001, msg=what)
                        self.assertAlmostEqual(h, max(float(r[4]) for r in inside), delta=0.001, msg=what)
                        self.assertAlmostEqual(l, min(float(r[5]) for r in inside), delta=0.001, msg=what)
                        self.assertAlmostEqual(c, float(inside[-1][6]), delta=0.001, msg=what)
                        checked[monthly] += 1
                # The candles asked for reach over whole weeks and months.
                self.assertTrue(checked[False] and checked[True], (name, symbol, checked))
        self.at_every_time(check)

    def test_the_rise_fall_bands_count_their_stocks(self):
        # Each band's count is the number of stocks its list names; none negative.
        def check(name, got):
            bands, lists = got["bands"], got["band_lists"]
            names = [v for v in bands if isinstance(v, str) and v[:1] in "+-"]
            counts = [int(v) for v in bands[len(names):]]
            self.assertEqual(len(counts), len(names), bands)
            self.assertTrue(all(c >= 0 for c in counts) and sum(counts) > 0, (name, counts))
            listed = [v for v in lists if isinstance(v, list)]
            self.assertEqual(len(listed), len(names))
            for band, count, stocks in zip(names, counts, listed):
                self.assertLessEqual(len(stocks), count, band)
                self.assertEqual(len({s["symbol"] for s in stocks}), len(stocks), band)
        self.at_every_time(check)

    def test_the_bands_day_and_the_rankings_stop_at_the_clock(self):
        # The rise/fall bands' minutes run from 09:00 to the clock's minute of the
        # day shown and end at the counts the bands show; money and volumes of the
        # rankings are never negative; no news is dated after the clock.
        def check(name, got):
            now = got["now"]
            day, until = clock.stock_day(now)
            last = 9 * 60 + max(0, min(270, (until - clock.OPEN) // 60))
            bands = got["bands"]
            names = [v for v in bands if isinstance(v, str) and v[:1] in "+-"]
            counts = [int(v) for v in bands[len(names):]]
            trends = [v for v in got["band_trend"] if isinstance(v, list)]
            self.assertEqual(len(trends), len(names))
            for band, (series, count) in enumerate(zip(trends, counts)):
                minutes = [(m // 100) * 60 + m % 100 for m, _ in series]
                self.assertEqual(minutes, list(range(9 * 60, last + 1)), (name, band))
                self.assertTrue(all(c >= 0 for _, c in series), (name, band))
                self.assertEqual(series[-1][1], count, (name, band))
            for row in got["warrant_flows"]:
                values = [float(v) for k, v in row.items() if k != "symbol"]
                self.assertTrue(values and all(v >= 0 for v in values), row)
            volumes = [int(row["volume"]) for row in got["futures_ranking"]]
            self.assertTrue(volumes and all(v >= 0 for v in volumes), volumes)
            self.assertEqual(volumes, sorted(volumes, reverse=True))
            # The ranking's volumes are those its contracts' quotes carry, so its
            # order is the one the quotes give the futures list.
            quoted = {item["symbol"]: int(item["volume"]) for item in got["futures_ranking_quotes"]}
            self.assertEqual({row["symbol"]: int(row["volume"]) for row in got["futures_ranking"]}, quoted, name)
            for symbol, rows in got["news"].items():
                for row in rows:
                    stamp = datetime.datetime.strptime(row[-1][:16], "%Y-%m-%dT%H:%M")
                    self.assertLessEqual(stamp, now, (symbol, row))
        self.at_every_time(check)

    def test_the_stock_futures_ranking_is_the_top_of_every_quoted_contract(self):
        # The futures list ranks every stock future the snapshot quotes, not some of
        # them: its twenty are the largest day volumes of all the quotes of the same
        # moment, in their order (ties by symbol), each with its quote's volume.
        def check(name, got):
            quoted = [(item["symbol"], int(item["volume"])) for item in got["every_stock_future"]]
            self.assertGreater(len(quoted), 20, name)
            top = sorted(quoted, key=lambda pair: (-pair[1], pair[0]))[:20]
            ranked = [(row["symbol"], int(row["volume"])) for row in got["futures_ranking"]]
            self.assertEqual(ranked, top, name)
        self.at_every_time(check)

    def test_a_branchs_net_is_a_part_of_the_days_volume(self):
        # The broker page's branch lists: each stock's net (shares) of the latest day
        # whose branch figures are out is within what the stock traded that day.
        def check(name, got):
            day, until = clock.stock_day(got["now"])
            if until < clock.CLOSE:
                day = clock.previous_trading_day(day)
            for top in got["branch_tops"]:
                for side, sign in (("buyTop10", 1), ("sellTop10", -1)):
                    self.assertTrue(top[side], side)
                    for row in top[side]:
                        self.assertGreater(sign * row["total"], 0, row)
                        bar = market.daily_bar(row["symbol"], day)
                        lots = bar[4] if bar else 0
                        self.assertLessEqual(abs(row["total"]), max(1, lots * 1000), (name, side, row, lots))
        self.at_every_time(check)

    def test_the_spot_markets_nets_add_up_to_the_money_flow(self):
        # The futures page's 現貨 買賣超 (GB999, 億 x 100, newest first) is each day's
        # investor groups' net: the market page's 1, 3 and 10 days' money flow adds
        # up the same days (the day shown so far, then the whole days before it).
        def check(name, got):
            rows = got["spot_history"]
            nets = [float(row[5]) / 100.0 for row in rows]
            flows = [float(v) for v in got["flow"].values()]
            shown = clock.stock_day(got["now"])[0]
            for row in rows:
                self.assertTrue(clock.is_trading_day(day_of(row[0])), row[0])
                self.assertLessEqual(day_of(row[0]), got["now"].date(), row[0])
            if day_of(rows[0][0]) == shown:
                self.assertAlmostEqual(nets[0], flows[0], delta=0.02, msg=name)
                self.assertAlmostEqual(sum(nets[:3]), flows[1], delta=0.05, msg=name)
                self.assertAlmostEqual(sum(nets[:10]), flows[2], delta=0.1, msg=name)
            else:
                self.assertEqual(day_of(rows[0][0]), clock.previous_trading_day(shown), name)
                self.assertAlmostEqual(sum(nets[:2]), flows[1] - flows[0], delta=0.05, msg=name)
                self.assertAlmostEqual(sum(nets[:9]), flows[2] - flows[0], delta=0.1, msg=name)
        self.at_every_time(check)

    def test_the_watch_list_groups_name_stocks_the_market_quotes(self):
        # The demo account's watch-list groups and the service's default group: each
        # names stocks of the table, each once, in the order its sort numbers give,
        # and the quote reply serves every one of them.
        def check(name, got):
            for who, answer in got["watch_groups"].items():
                self.assertEqual(answer["result"], 0, (name, who))
                self.assertTrue(answer["groupList"], (name, who))
                for group in answer["groupList"]:
                    codes = [entry["stock_no"] for entry in group["stockList"]]
                    self.assertTrue(codes, (name, who, group["name"]))
                    self.assertEqual(len(codes), len(set(codes)), (name, who, group["name"]))
                    self.assertEqual(sorted(int(entry["sort"]) for entry in group["stockList"]),
                                     list(range(len(codes))), (name, who, group["name"]))
                    for code in codes:
                        self.assertIsNotNone(market.stock_row(code), (name, who, code))
                    quoted = self.seen[name]["group_quotes"]
                    for code in codes:
                        self.assertIn(code, quoted, (name, who, code))
                        self.assertGreater(float(quoted[code]["match"].split(",")[0]), 0, (name, who, code))
        self.at_every_time(check)

    def test_the_investor_histories_are_each_days_own_nets(self):
        # The futures page's institutional charts (BU1-10003a of the investor symbols,
        # 億 x 100 in column 5, newest first): one row a trading day, not later than
        # now; a day's net is the same whichever day reads it (Monday's evening and the
        # weekend agree on the days both show); the spot market's net of a day is the
        # three groups' nets of the day, and a whole day shown is the market totals'.
        def check(name, got):
            shown = clock.stock_day(got["now"])[0]
            totals = {row[0]: float(row[5]) for row in got["totals"]}
            days = {}
            for symbol, rows in got["investor_history"].items():
                self.assertTrue(rows, (name, symbol))
                keys = [row[0] for row in rows]
                self.assertEqual(keys, sorted(set(keys), reverse=True), (name, symbol))
                for row in rows:
                    self.assertEqual(row[1], symbol, (name, row))
                    self.assertTrue(clock.is_trading_day(day_of(row[0])) and day_of(row[0]) <= shown, (name, row))
                    days.setdefault(row[0], {})[symbol] = float(row[5])
            for key, nets in days.items():
                self.assertAlmostEqual(nets["GB999"], sum(nets[s] for s in GROUP_SYMBOLS), delta=0.2,
                                       msg=(name, key, nets))
                if day_of(key) == shown:
                    for symbol in GROUP_SYMBOLS:
                        self.assertAlmostEqual(nets[symbol], totals[symbol], delta=0.06, msg=(name, key, symbol))
        self.at_every_time(check)
        monday, weekend = self.seen["monday 20:00"]["investor_history"], self.seen["sunday"]["investor_history"]
        for symbol in INVESTOR_SYMBOLS:
            with self.subTest(symbol=symbol):
                first = {row[0]: row[5] for row in monday[symbol]}
                second = {row[0]: row[5] for row in weekend[symbol]}
                both = sorted(set(first) & set(second))
                self.assertTrue(both)
                self.assertEqual([first[k] for k in both], [second[k] for k in both])

    def test_the_top_lists_nets_are_the_institutional_rows(self):
        # The 法人 boards (BU1-10004b): each list's net of a stock is the sum of its
        # group's nets in the stock's institutional rows over the list's days, of the
        # side's sign, a part of what the stock traded in those days; dated as the
        # newest institutional row; each stock once a list. The page shows the
        # categories q, f, d, t on its boards 外資, 投信, 自營商 and 三大法人合計: the
        # foreign investors' column, the trusts', the dealers' and the three together.
        groups = {"q": (5,), "f": (12,), "d": (19,), "t": (5, 12, 19)}

        def check(name, got):
            lists = {}
            for row in got["top_lists"]:
                lists.setdefault((row[6], row[4], row[5]), []).append(row)
            self.assertEqual(len(lists), 4 * 2 * 7, name)
            for (category, side, period), rows in lists.items():
                self.assertLessEqual(len(rows), 10)
                self.assertEqual(len({r[0] for r in rows}), len(rows), (category, side, period))
                for row in rows:
                    corporate = got["top_corporate"][row[0]]
                    self.assertEqual(row[2], corporate[0][0], row)
                    days = corporate[:int(period)]
                    net = sum(int(r[c]) for r in days for c in groups[category])
                    self.assertEqual(int(row[3]), net, (name, row))
                    self.assertEqual(int(row[3]) > 0, side == "B", row)
                    self.assertNotEqual(int(row[3]), 0, row)
                    lots = {r[0]: int(r[7]) for r in got["top_candles"][row[0]]}
                    traded = sum(lots[r[0]] for r in days)
                    self.assertLessEqual(abs(int(row[3])), traded, (name, row))
        self.at_every_time(check)

    def test_a_stocks_chip_figures_are_its_institutional_rows(self):
        # The chips panel (BU1-10030b, BU1-10029b) and the main-force indicators
        # (BU1-12189a) speak of the newest institutional day: the same nets and
        # margin changes, lots within what the stock traded that day, ratios of it.
        def check(name, got):
            for symbol in STOCKS:
                rows = {row[0]: row for row in got["corporate_long"][symbol]}
                lots = {r[0]: int(r[7]) for r in got["candles"][symbol]}
                chips, second = (kind[0] for kind in got["chip_figures"][symbol])
                newest = got["corporate_long"][symbol][0]
                for row in (chips, second):
                    self.assertEqual(row[0], symbol)
                    self.assertEqual(row[1], newest[0], (name, symbol))
                    self.assertEqual(row[2], "%s/%s/%s" % (row[1][:4], row[1][4:6], row[1][6:]))
                for column, source in ((3, 5), (6, 12), (9, 19), (10, 27), (8, 29)):
                    self.assertEqual(int(chips[column]), int(newest[source]), (name, symbol, column))
                volume = lots[newest[0]]
                for column in range(3, 12):
                    self.assertLessEqual(abs(int(chips[column])), volume, (name, symbol, column, chips, volume))
                self.assertTrue(0 <= int(second[10]) <= volume, (name, symbol, second, volume))
                self.assertEqual(int(second[10]), int(newest[30]), (name, symbol))
                for row in got["indicators"][symbol]:
                    self.assertIn(row[0], rows, (name, symbol))
                    self.assertEqual(int(row[6]), int(rows[row[0]][19]), (name, symbol, row[0]))
                    self.assertEqual(int(row[5]), int(rows[row[0]][27]), (name, symbol, row[0]))
                    for column in (7, 11, 12, 13, 8, 9, 10, 14, 29):
                        self.assertTrue(-100.0 <= float(row[column]) <= 100.0, (name, symbol, column, row[column]))
        self.at_every_time(check)

    def test_the_groups_minutes_are_parts_of_the_minutes_trading(self):
        # The intraday page's group bands (gow/sellBuyGroup): each minute of the day
        # shown, up to the clock, the groups' buying together and their selling
        # together each within the minute's lots. The average volume of the last days
        # is among those days' volumes.
        def check(name, got):
            day, until = clock.stock_day(got["now"])
            key = day.strftime("%Y%m%d")
            for symbol in STOCKS:
                bars = {b["hhmm"]: int(b["volume"]) for b in got["minutes"][symbol][1] if b["date"] == key}
                buys, sells = {}, {}
                for rows in got["group_flows"][symbol].values():
                    for row in rows:
                        self.assertEqual(row["date"], key, row)
                        self.assertTrue(row["buy"] >= 0 and row["sell"] >= 0, row)
                        buys[row["hhmm"]] = buys.get(row["hhmm"], 0) + row["buy"]
                        sells[row["hhmm"]] = sells.get(row["hhmm"], 0) + row["sell"]
                for hhmm in buys:
                    start = int(hhmm[:2]) * 60 + int(hhmm[2:]) + 1
                    volume = bars.get("%02d%02d" % (start // 60, start % 60))
                    self.assertIsNotNone(volume, (name, symbol, hhmm))
                    self.assertLessEqual(buys[hhmm], volume, (name, symbol, hhmm))
                    self.assertLessEqual(sells[hhmm], volume, (name, symbol, hhmm))
                days = [int(r[7]) for r in got["candles"][symbol] if day_of(r[0]) < day][-20:]
                average = float(got["average_volume"][symbol])
                self.assertTrue(min(days) <= average <= max(days), (name, symbol, average, min(days), max(days)))
        self.at_every_time(check)

    def test_futures_and_warrant_candles_are_candles_of_past_trading_days(self):
        # The index futures' candles (day and night sessions, weeks, months), their
        # minute bars and a warrant's candles: lows under highs, no negative volume,
        # on trading days not later than the clock; a warrant's newest candle closes
        # at its quote's price and is never in the future.
        prices = {"BU1-10025a": 3, "BU1-10026a": 3, "BU1-10027a": 3, "BU25-304988a": 4, "BU25-304989a": 5,
                  "BU25-304990a": 5, "BU1-10041a": 3}

        def candle(what, row, at):
            o, h, l, c = (float(v) for v in row[at:at + 4])
            self.assertTrue(l <= min(o, c) and max(o, c) <= h, (what, row))

        def check(name, got):
            now = got["now"]
            for what, rows in got["futures_candles"].items():
                self.assertTrue(rows, what)
                for row in rows:
                    candle(what, row, prices[what])
                    self.assertGreaterEqual(int(row[candles_volume(what)]), 0, (what, row))
                    self.assertLess(day_of(row[0]).weekday(), 5, (name, what, row[0]))
                    self.assertLessEqual(day_of(row[0]), now.date() + datetime.timedelta(days=3), (name, what, row[0]))
            for what, bars in got["futures_minutes"].items():
                self.assertTrue(bars, what)
                for bar in bars:
                    o, h, l, c, v = (float(bar[k]) for k in ("open", "high", "low", "close", "volume"))
                    self.assertTrue(v >= 0 and l <= min(o, c) and max(o, c) <= h, (what, bar))
                    # A night's bars after midnight are of the trading day it opened on.
                    opened = day_of(bar["date"])
                    if bar["hhmm"] < "1500" and what.startswith("txfMkAfterHoursHistory"):
                        opened -= datetime.timedelta(days=1)
                    self.assertTrue(clock.is_trading_day(opened), (name, what, bar))
                    self.assertLessEqual(day_of(bar["date"]), now.date(), (name, what, bar))
            # The futures page's chips (BU1-10012a): one row a trading day whose figures
            # are out, newest first, open interest never negative, the retail sides
            # splitting their whole by the chip ratio.
            keys = [row[0] for row in got["txf_chips"]]
            self.assertEqual(keys, sorted(set(keys), reverse=True), name)
            self.assertEqual(keys[0], got["corporate_long"][STOCKS[0]][0][0], name)
            for row in got["txf_chips"]:
                self.assertTrue(clock.is_trading_day(day_of(row[0])) and day_of(row[0]) <= now.date(), (name, row[0]))
                self.assertTrue(all(int(v) >= 0 for v in row[5:13] + row[15:17]), (name, row))
                whole = int(row[15]) + int(row[16])
                self.assertAlmostEqual(int(row[15]), whole * (1 + float(row[13]) / 100.0) / 2, delta=1, msg=row)
            for coid, rows in got["warrant_candles"].items():
                for row in rows:
                    candle("BU1-10041a", row, 3)
                    self.assertTrue(clock.is_trading_day(day_of(row[0])), (name, coid, row[0]))
                    self.assertLessEqual(day_of(row[0]), now.date(), (name, coid, row[0]))
                quote = got["warrant_quotes"].get(coid)
                if rows and quote is not None and not clock.pre_open(now):
                    self.assertEqual(rows[0][0], clock.stock_day(now)[0].strftime("%Y%m%d"), (name, coid))
                    self.assertAlmostEqual(float(rows[0][6]), float(quote["match"].split(",")[0]), delta=0.001,
                                           msg=(name, coid))
        self.at_every_time(check)

    def test_the_warrants_and_stock_futures_are_of_their_stocks(self):
        # A stock's warrants (warrant/iss): listed on a trading day already, last
        # traded before they mature, a call's delta positive and a put's negative,
        # shares outstanding a part of the issue. A stock future's quote lies within
        # its limits and its day's range.
        def check(name, got):
            today = got["now"].date()
            for symbol in STOCKS:
                for item in got["warrants"][symbol]:
                    listed, last, matures = (datetime.datetime.strptime(item[k], "%Y/%m/%d").date()
                                             for k in ("lst_d", "zltrade_d", "mat_d"))
                    self.assertTrue(clock.is_trading_day(listed) and listed <= today, (name, item))
                    self.assertTrue(listed < last <= matures, (name, item))
                    self.assertLess(last.weekday(), 5, item)
                    # The remaining days run to the maturity from today; one that
                    # trades has not matured.
                    self.assertEqual(int(item["rtime"]), (matures - today).days, (name, item))
                    self.assertLessEqual(today, last, (name, item))
                    self.assertEqual(float(item["delta"]) > 0, item["wartp_type"] == "C", item)
                    self.assertTrue(0.0 <= float(item["outstand_ratio"]) <= 100.0, item)
            quotes = got["stock_futures"]["quotes"]
            self.assertTrue(quotes, name)
            for item in quotes:
                match = item["match"].split(",")
                up, down, reference = (float(v) for v in item["bullBearRefPx"].split(","))
                high, low = (float(v) for v in item["dayHighLow"].split(","))
                price = float(match[0])
                self.assertTrue(down <= low <= price <= high <= up, (name, item))
                self.assertTrue(clock.is_trading_day(day_of(match[4])), (name, item))
                self.assertLessEqual(datetime.datetime.strptime(match[4], "%Y%m%d%H%M%S"), got["now"], (name, item))
        self.at_every_time(check)

    def test_only_the_listed_markets_stocks_have_warrants(self):
        # Warrants are issued on the exchange's and OTC's stocks: a stock the table puts
        # on the emerging market has none, a listed one has its series.
        markets = {row["StockNo"]: row["IsListed"] for row in tool("refdata").read_table("stock.txt")}
        self.assertEqual(sorted({markets[s] for s in STOCKS}), ["1", "2", "3"])

        def check(name, got):
            for symbol in STOCKS:
                self.assertEqual(bool(got["warrants"][symbol]), markets[symbol] in ("1", "2"), (name, symbol))
        self.at_every_time(check)

    def test_a_warrant_keeps_its_terms_from_day_to_day(self):
        # A warrant's listing, maturity, strike and ratio are set at its issue: the
        # same at every clock time it is listed.
        terms = {}
        for name in TIMES:
            for symbol in STOCKS:
                for item in self.seen[name]["warrants"][symbol]:
                    terms.setdefault(item["coid"], {})[name] = tuple(item[k] for k in (
                        "lst_d", "mat_d", "zltrade_d", "l_ex_prc1", "share1"))
        for coid, seen in terms.items():
            with self.subTest(coid=coid):
                self.assertEqual(len(set(seen.values())), 1, seen)

    def test_the_reference_tables_agree_with_each_other_and_the_clock(self):
        # The daily refresh's tables: each names stocks of the stock list, dated on
        # trading days not after the clock (a measure's end may be to come); the
        # broker groups name brokers of the broker list; the valuation's ratios are
        # possible; the basket's members are distinct stocks; the market says whether
        # it trades today; the sectors' members are stocks, each once.
        def check(name, got):
            now = got["now"]
            reference = got["reference"]
            stocks = {row[0]: row for row in reference["api/data/BU25-14693b"]["Data"]}
            self.assertTrue(stocks)
            for path in ("api/data/BU25-15023b", "api/data/BU1-12734b", "api/data/BU1-12995b",
                         "api/data/BU1-12735b", "api/data/BU1-13277b", "api/data/D6-12981b",
                         "api/data/BU1-14955b", "api/data/BU1-10009b"):
                for row in reference[path]["Data"]:
                    self.assertIn(row[0], stocks, (path, row))
            for path in ("api/data/BU1-12734b", "api/data/BU1-12995b"):
                for row in reference[path]["Data"]:
                    first, last = (datetime.datetime.strptime(v, "%Y/%m/%d").date() for v in row[2:4])
                    self.assertTrue(clock.is_trading_day(first) and first <= now.date(), (name, path, row))
                    self.assertTrue(first <= last and last.weekday() < 5, (name, path, row))
            # The valuation is of the last whole close: PER times EPS is that close, the
            # EPS the company's last four quarters', the yield its newest dividend's.
            whole = now.date() if clock.is_trading_day(now.date()) and now.hour * 60 + now.minute >= 13 * 60 + 30 \
                else clock.previous_trading_day(now.date())
            valued = reference["api/data/BU1-10009b"]["Data"]
            self.assertTrue(valued, name)
            listed = {row[0]: row for row in valued}
            for row in valued:
                day = datetime.datetime.strptime(row[2], "%Y/%m/%d").date()
                self.assertEqual(day, whole, (name, row))
                per, rate, book, eps = (float(v) for v in row[3:7])
                self.assertTrue(per > 0 and eps > 0 and 0 <= rate <= 30 and book > 0, row)
                close = market.close_of(row[0], day)
                self.assertAlmostEqual(per * eps, close, delta=close * 0.002 + 0.01, msg=(name, row, close))
            for symbol in STOCKS:
                if symbol in listed:
                    quarters = got["reports"][symbol]["BU25-15026a"]
                    self.assertAlmostEqual(float(listed[symbol][6]), sum(float(r[10]) for r in quarters[:4]),
                                           delta=0.011, msg=(name, symbol))
            # The tables of the morning's refresh are of the last trading day that has
            # reached 08:00; a measure in force began by then and has not ended before.
            refreshed = now.date() if clock.is_trading_day(now.date()) and now.hour >= 8 \
                else clock.previous_trading_day(now.date())
            for row in reference["api/data/BU25-15023b"]["Data"]:
                stamp = datetime.datetime.strptime(row[2], "%Y/%m/%d %H:%M:%S")
                self.assertLessEqual(stamp, now, (name, row))
                self.assertEqual(stamp.date(), refreshed, (name, row))
            for path in ("api/data/BU1-12734b", "api/data/BU1-12995b"):
                self.assertTrue(reference[path]["Data"], path)
                for row in reference[path]["Data"]:
                    first, last = (datetime.datetime.strptime(v, "%Y/%m/%d").date() for v in row[2:4])
                    self.assertTrue(first <= refreshed <= last, (name, path, row))
                    self.assertLessEqual((last - first).days, 20, (name, path, row))
            for row in reference["api/data/E4-13028b"]["Data"]:
                self.assertIn(row[1], stocks, row)
            brokers = {text.split("-")[0] for text in reference["api/sc/brokerIds"]["data"]}
            for tag in reference["api/sc/brokerTags"]["data"]:
                self.assertTrue(set(tag["brokers"]) <= brokers, (tag["name"], set(tag["brokers"]) - brokers))
            members = [row[2] for row in got["basket"]]
            self.assertEqual(len(members), len(set(members)))
            for row in got["basket"]:
                self.assertIn(row[2], stocks, row)
                self.assertTrue(clock.is_trading_day(day_of(row[0])) and day_of(row[0]) <= now.date(), row)
            self.assertEqual(got["trading_day"]["isTradingDay"], "1" if clock.is_trading_day(now.date()) else "0")
            # A sector's members are of its industry or concept, as the stock list says.
            for path, items in got["members"].items():
                self.assertTrue(items, path)
                self.assertEqual(len({i["symbol"] for i in items}), len(items), path)
                sector = got["sector_names"][path]
                for item in items:
                    self.assertIn(item["symbol"], stocks, (path, item))
                    row = stocks[item["symbol"]]
                    if any(sector in (r[3][:len(sector)], r[5]) for r in stocks.values()):
                        self.assertIn(sector, (row[3][:len(sector)], row[5]), (name, path, item, row[3], row[5]))
            for word, days in got["summaries"].items():
                for entry in days:
                    self.assert_sectors_read_as_the_program_reads_them((name, word, entry["days"]), entry["summary"])
            for item in got["notices_now"]:
                stamp = datetime.datetime.strptime(item["start_time"], "%Y/%m/%d %H:%M:%S")
                self.assertLessEqual(stamp, now, (name, item))
        self.at_every_time(check)

    def test_company_reports_and_events_are_dated_as_they_come_out(self):
        # A company's profile: founded before it listed, listed on a trading day in
        # the past. Its monthly revenue's changes are those of its figures; months and
        # quarters are those already reported. Its calendar's and the market's events
        # fall on trading days.
        def check(name, got):
            now = got["now"]
            for symbol in STOCKS:
                reports = got["reports"][symbol]
                profile = reports["BU25-14681a"][0]
                founded = day_of(profile[7])
                listed = day_of(profile[8] or profile[9])
                self.assertTrue(founded < listed <= now.date() and clock.is_trading_day(listed), (symbol, profile))
                revenue = reports["BU25-15027a"]
                for newer, older in zip(revenue, revenue[1:]):
                    self.assertEqual(int(newer[0][:4]) * 12 + int(newer[0][4:]),
                                     int(older[0][:4]) * 12 + int(older[0][4:]) + 1, symbol)
                    if float(older[1]) > 0:
                        self.assertAlmostEqual(float(newer[3]), (float(newer[1]) / float(older[1]) - 1) * 100,
                                               delta=0.01, msg=(symbol, newer[0]))
                for row in revenue:
                    if float(row[2]) > 0:
                        self.assertAlmostEqual(float(row[5]), (float(row[1]) / float(row[2]) - 1) * 100, delta=0.01,
                                               msg=(symbol, row[0]))
                    month_end = datetime.date(int(row[0][:4]) + int(row[0][4:]) // 12, int(row[0][4:]) % 12 + 1, 1)
                    self.assertLessEqual(month_end, now.date(), (symbol, row[0]))
                for row in reports["BU25-15026a"]:
                    year, quarter = int(row[0][:4]), int(row[0][4:])
                    self.assertTrue(1 <= quarter <= 4, row[0])
                    self.assertLessEqual(datetime.date(year + quarter // 4, quarter * 3 % 12 + 1, 1), now.date(), row[0])
                # Capital expenditure is an outflow (the program shows it negated): no
                # more than the year's investing outflow, nor than the company's capital.
                capital = float(reports["BU25-15026a"][0][33])
                for row in reports["BU25-15031a"]:
                    self.assertLess(int(row[0]), now.year, row[0])
                    spent = -float(row[1])
                    investing = [-float(q[18]) for q in reports["BU25-15026a"] if q[0][:4] == row[0]]
                    self.assertTrue(0.0 < spent <= capital, (name, symbol, row, capital))
                    if len(investing) == 4:
                        self.assertLessEqual(spent, sum(investing) + 2, (name, symbol, row))
            for row in got["fund_capex"]:
                self.assertLessEqual(float(row[1]), 0.0, (name, ETF, row))
            for symbol, rows in got["events"].items():
                for row in rows:
                    self.assertTrue(clock.is_trading_day(day_of(row[2])), (symbol, row))
                    self.assertEqual(row[4], "%s-%s-%s" % (row[2][:4], row[2][4:6], row[2][6:]), row)
        self.at_every_time(check)


def session_end(symbol):
    """The second of the day the stock's session closes at: 15:00 for an emerging stock
    (market type 3), 13:30 for the others."""
    return 15 * 3600 if market.stock_row(symbol)["IsListed"] == "3" else 13 * 3600 + 30 * 60


def session_shown(symbol, now):
    """(date, second) of the stock's day the screens show at `now` and how far it has
    traded: 09:00 .. 15:00 for an emerging stock (market type 3), 09:00 .. 13:30 for the
    others; the last trading day's close before the open and at the weekend."""
    end = session_end(symbol)
    second = now.hour * 3600 + now.minute * 60 + now.second
    if now.weekday() >= 5 or second < 9 * 3600:
        return clock.previous_trading_day(now.date()), end
    return now.date(), min(second, end)


def lot_size(symbol):
    """What the program divides a stock's feed volumes by to show lots: a thousand for a
    stock of market type 3, whose feed counts shares."""
    return SHARES_PER_LOT if market.stock_row(symbol)["IsListed"] == "3" else 1


def shares_shown(symbol, volume):
    """The shares of a feed volume as the program counts them: the lots it shows (the
    volume divided by lot_size) of a thousand shares."""
    return int(volume) * SHARES_PER_LOT / lot_size(symbol)


def _day_figures(bars):
    """(open, high, low, close) of a day's minute bars."""
    return (float(bars[0]["open"]), max(float(bar["high"]) for bar in bars), min(float(bar["low"]) for bar in bars),
            float(bars[-1]["close"]))


def _picked(body):
    """The items of a picking list's topic message, whatever its key."""
    return next(v for k, v in json.loads(body).items() if k != "result")


def candles_volume(name):
    return tool("candles").VOLUME_COLUMN[name]


def _number(text):
    try:
        float(text)
        return True
    except (TypeError, ValueError):
        return False


if __name__ == "__main__":
    import unittest
    unittest.main()

"""The futures as the program reads them, at five clock times (a Monday before the open,
in the session, after the stocks' close, at night, and a Sunday), in the default mode
and with the living market: a contract trades only in its session (the index futures'
day session 08:45 .. 13:45 and night session 15:00 .. 05:00, a stock's futures with
their stock) and otherwise stands still at its last trade, which is the last close of
the session's minute history; the index futures trade near the index (the near month's
premium well under one percent) in their quotes, their minute histories and their daily
candles; a stock future's feed quote is its snapshot quote.

Each class starts one server, holds its clock at each time and a few minutes later, and
asks what the market page and the futures list ask: the index futures' topics (the
session's bars, then a quote), a stock future's topic, the index's topic, the futures'
minute histories, the stock futures' snapshot, and the daily candles of both."""

import datetime
import json
import urllib.parse

from standin_case import GatheredOnce, LiveMarketCase, tool

clock = tool("marketclock")
management = tool("management")
futuresquotes = tool("futuresquotes")

# (the moment, a moment a few minutes on that lies in the same state of every session)
TIMES = {
    "monday 08:30": ("2026/12/14 08:30:00", "2026/12/14 08:40:00"),
    "monday 10:30": ("2026/12/14 10:30:00", "2026/12/14 10:40:00"),
    "monday 13:35": ("2026/12/14 13:35:00", "2026/12/14 13:40:00"),
    "monday 20:00": ("2026/12/14 20:00:00", "2026/12/14 20:10:00"),
    "sunday": ("2026/12/13 12:00:00", "2026/12/13 12:10:00"),
}
DAY, NIGHT = "/topic/futures.current.TXF", "/topic/futures.current.TXFF"
INDEX = "/topic/securitiesIndex.1"
# A stock future whose stock the stock table has, as the futures list shows it.
STOCK_FUTURE = next(row["Code"] for row in futuresquotes.stock_futures()
                    if futuresquotes.underlying_of(row["Code"]) is not None)
TOPICS = {"/kez2-taifex/portfolio/websocket": [DAY, NIGHT, "/topic/futures.current." + STOCK_FUTURE],
          "/kez2-realtime/portfolio/websocket": [INDEX]}
# Futures topics send their session's bars first and a quote at once after them.
MESSAGES = {DAY: 2, NIGHT: 2, "/topic/futures.current." + STOCK_FUTURE: 2, INDEX: 1}
HISTORIES = {DAY: "api/futures/txfMkHistory/1", NIGHT: "api/futures/txfMkAfterHoursHistory/1"}
# The near month's premium over the index: well under one percent either way.
BASIS = 0.01
# How much the premium may move from one day's candle to the next.
BASIS_STEP = 0.004
FEED_DEADLINE = 60.0


def when(text):
    return clock.parse_taiwan(text)


def content(body):
    return json.loads(json.loads(body)["content"])


def stamp_of(quote):
    return datetime.datetime.strptime(quote["match"].split(",")[4], "%Y%m%d%H%M%S")


def price_of(quote):
    return float(quote["match"].split(",")[0])


def bar_time(bar):
    return datetime.datetime.strptime(bar["date"] + bar["hhmm"], "%Y%m%d%H%M")


class FuturesSessionsCase(GatheredOnce):
    """The rules; a subclass names the server's mode."""

    live = False

    @classmethod
    def gather_all(cls, case):
        case._token = None
        if not cls.live:
            cls.standin.control("POST", "feed/market", {"enabled": True, "rate": 1.0})
        for name, (now, later) in TIMES.items():
            cls.seen[name] = case.gather(now)
            cls.seen[name + " later"] = case.gather(later)

    def get(self, path, method="GET", body=None):
        if not self._token:
            form = urllib.parse.urlencode({"appId": management.APP_ID, "appSecret": management.APP_SECRET})
            status, _, reply = self.fetch("POST", management.AUTH_PATH, form.encode(),
                                          {"Content-Type": "application/x-www-form-urlencoded"})
            assert status == 200, reply
            self._token = json.loads(reply)["token"]
        data = None if body is None else json.dumps(body).encode()
        status, _, reply = self.fetch(method, "/kez2-api/" + path, data,
                                      {"Authorization": "Bearer " + self._token, "Content-Type": "application/json"})
        assert status == 200, (path, status, reply[:200])
        return json.loads(reply)

    def gather(self, now):
        self.standin.control("POST", "market/clock", {"now": now, "held": True})
        got = {"now": when(now), "feeds": self.feed_messages()}
        got["histories"] = {topic: self.get(path) for topic, path in HISTORIES.items()}
        got["snapshot"] = self.get("api/futures/stockFuturesMatch", "POST", {"codes": [STOCK_FUTURE]})["data"]
        got["candles"] = {
            DAY: self.get("api/data/BU25-304988a/TX%04d%02d/12" % (got["now"].year, got["now"].month))["Data"],
            NIGHT: self.get("api/data/BU1-10025a/TX/12")["Data"],
            INDEX: self.get("api/data/BU1-10001a/TAIEX/12")["Data"]}
        return got

    def feed_messages(self):
        """The first messages of every topic of TOPICS, subscribed over STOMP on a new
        connection of its feed: {destination: [body, ...]}."""
        return self.stomp_messages(TOPICS, MESSAGES, FEED_DEADLINE)

    def at_every_time(self, check):
        for name in TIMES:
            with self.subTest(at=name):
                check(name, self.seen[name], self.seen[name + " later"])

    # ---- the rules ----

    def test_a_contract_trades_in_its_session_and_stands_still_after_it(self):
        # Out of its session a contract's quote and bars are what they were minutes
        # before, its last trade no later than the session's end; its price is the
        # last close of the session's minute history served at that moment. In its
        # session the history grows, and no trade or bar is later than the clock.
        def check(name, got, later):
            for topic, night in ((DAY, False), (NIGHT, True)):
                now = got["now"]
                start, run, length = clock.futures_session(night, now)
                end = start + datetime.timedelta(minutes=length)
                trading = run < length and clock.futures_session(night, later["now"])[1] < length
                bars, quote = json.loads(json.loads(got["feeds"][topic][0])["content"]), content(
                    got["feeds"][topic][1])
                self.assertLessEqual(stamp_of(quote), now, (name, topic, quote))
                for bar in bars:
                    self.assertLessEqual(bar_time(bar), now, (name, topic, bar))
                history = got["histories"][topic]
                self.assertEqual(bars[-1]["hhmm"], history[-1]["hhmm"], (name, topic))
                self.assertLessEqual(abs(price_of(quote) - float(history[-1]["close"])), 1.0,
                                     (name, topic, quote["match"], history[-1]))
                if trading:
                    self.assertNotEqual(got["histories"][topic], later["histories"][topic], (name, topic))
                    continue
                self.assertLessEqual(stamp_of(quote), end, (name, topic, quote))
                self.assertEqual(price_of(quote), float(history[-1]["close"]), (name, topic, quote["match"]))
                self.assertEqual(got["feeds"][topic], later["feeds"][topic], (name, topic))
                self.assertEqual(got["histories"][topic], later["histories"][topic], (name, topic))
        self.at_every_time(check)

    def test_a_stock_future_quotes_as_its_snapshot_and_rests_with_its_stock(self):
        # The futures list shows a contract's snapshot and then its feed: both are one
        # quote at a moment, and once its stock's session is over neither moves.
        topic = "/topic/futures.current." + STOCK_FUTURE

        def check(name, got, later):
            snapshot = got["snapshot"][0]
            quote = content(got["feeds"][topic][1])
            for key in ("bullBearRefPx", "dayHighLow", "spread", "spreadRatio"):
                self.assertEqual(quote[key], snapshot[key], (name, key))
            match, shown = quote["match"].split(","), snapshot["match"].split(",")
            self.assertEqual(match[:5], shown[:5], (name, quote["match"], snapshot["match"]))
            self.assertLessEqual(stamp_of(quote), got["now"], name)
            # The stock's pre-open matching moves its quote's time; after the close, and
            # on a day without trading, nothing moves.
            if clock.stock_day(got["now"])[1] == clock.CLOSE and not clock.pre_open(got["now"]):
                later_quote = content(later["feeds"][topic][1])
                self.assertEqual(later_quote["match"].split(",")[:5], match[:5], name)
                self.assertEqual(later["snapshot"][0]["match"].split(",")[:5], shown[:5], name)
        self.at_every_time(check)

    def test_the_index_futures_trade_near_the_index(self):
        # The market page draws the index and the index futures side by side: the
        # futures' quote, its reference and every minute bar of the session on show lie
        # within a percent of the index of their day (the night within a percent of the
        # close of the day it opened on).
        def check(name, got, _later):
            index = content(got["feeds"][INDEX][0])
            last, previous = float(index["data"].split(",")[0]), float(index["previousClose"])
            low, high = float(index["low"]), float(index["high"])
            index_day = index["data"].split(",")[4][:8]
            for topic, night in ((DAY, False), (NIGHT, True)):
                start, _, _ = clock.futures_session(night, got["now"])
                quote = content(got["feeds"][topic][1])
                if night:
                    opened = start.strftime("%Y%m%d")
                    if opened == index_day:
                        near, reference = (last, last), last
                    else:
                        self.assertEqual(clock.previous_trading_day(clock.parse_taiwan(
                            index_day[:4] + "/" + index_day[4:6] + "/" + index_day[6:] + " 00:00:00").date()),
                            start.date(), (name, topic))
                        near, reference = (previous, previous), previous
                else:
                    self.assertEqual(start.strftime("%Y%m%d"), index_day, (name, topic))
                    near, reference = (min(low, previous), max(high, previous)), previous
                bars = json.loads(json.loads(got["feeds"][topic][0])["content"])
                prices = [("quote", price_of(quote))] + [(bar["hhmm"], float(bar["close"])) for bar in bars]
                for what, price in prices:
                    self.assertTrue(near[0] * (1 - BASIS) < price < near[1] * (1 + BASIS),
                                    (name, topic, what, price, near))
                ref = float(quote["bullBearRefPx"].split(",")[2])
                self.assertLess(abs(ref / reference - 1), BASIS, (name, topic, ref, reference))
        self.at_every_time(check)


class DefaultModeTest(FuturesSessionsCase, LiveMarketCase):
    server_args = ("--now", TIMES["monday 10:30"][0])


class LiveMarketTest(FuturesSessionsCase, LiveMarketCase):
    server_args = ("--live-market", "--now", TIMES["monday 10:30"][0])
    live = True

    def test_the_futures_candles_lie_with_the_index_candles(self):
        # The K-line page shows the futures' daily candles (the day session's, and the
        # night's, keyed by the day the night ends in) and the index's: on each date
        # both have, every price of the futures lies within a percent of the index's
        # day, and the premium drifts little from one day to the next.
        def check(name, got, _later):
            index = {row[0]: [float(v) for v in row[3:7]] for row in got["candles"][INDEX]}
            for topic, column in ((DAY, 4), (NIGHT, 3)):
                common = 0
                premiums = []
                for row in got["candles"][topic]:
                    key = row[0]
                    if topic == NIGHT:
                        # The night that ends on `key` opened on the trading day before.
                        day = datetime.date(int(key[:4]), int(key[4:6]), int(key[6:]))
                        key = clock.previous_trading_day(day).strftime("%Y%m%d")
                    if key not in index:
                        continue
                    common += 1
                    o, h, l, c = (float(v) for v in row[column:column + 4])
                    day_low, day_high = min(index[key][2], index[key][0]), max(index[key][1], index[key][3])
                    if topic == NIGHT:
                        day_low = day_high = index[key][3]
                    for price in (o, h, l, c):
                        self.assertTrue(day_low * (1 - BASIS) < price < day_high * (1 + BASIS),
                                        (name, topic, row[0], price, index[key]))
                    premiums.append(c / index[key][3] - 1)
                self.assertGreaterEqual(common, 5, (name, topic))
                for before, after in zip(premiums, premiums[1:]):
                    self.assertLess(abs(after - before), BASIS_STEP, (name, topic, premiums))
        self.at_every_time(check)


del FuturesSessionsCase

if __name__ == "__main__":
    import unittest
    unittest.main()

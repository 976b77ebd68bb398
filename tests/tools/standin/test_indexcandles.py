"""The index's and the index futures' candles of every period as the program reads them,
at five clock times (a Monday before the open, in the session, after the stocks' close,
at night, and a Sunday), in the default mode and with the living market: the candles
agree with the index the feed serves.

- The index's daily candles run up to the trading day before the one its feed shows
  (the program makes that day of the feed), the newest closing at the feed's previous
  close; each is its day's minute bars (open, high, low, close, volume).
- A weekly or monthly candle of the index, and of the index futures (day session and
  night), is made of the daily candles of its days (those after the period before it):
  the open of the first, the close of the last, the highest high, the lowest low, the
  sum of the volumes, keyed by its last day; the newest ends with the newest daily
  candle.
- The index futures' candles of every period follow the index's with a small premium.
"""

import datetime
import json

from standin_case import FIVE_TIMES, GatheredOnce, LiveMarketCase, tool

clock = tool("marketclock")

TIMES = FIVE_TIMES
INDEX = "/topic/securitiesIndex.1"
# The sets the program asks for, by period: (path, key column, open column, volume column).
INDEX_SETS = {"day": ("api/data/BU1-10001a/TAIEX/130", 0, 3, 7),
              "week": ("api/data/BU1-12181a/TAIEX/16", 0, 3, 7),
              "month": ("api/data/BU1-12179a/TAIEX/4", 1, 4, 8)}
FUTURES_SETS = {"day session": {"day": ("api/data/BU25-304988a/TX%s/130", 0, 4, 10),
                                "week": ("api/data/BU25-304989a/ZTXA/16", 0, 5, 11),
                                "month": ("api/data/BU25-304990a/ZTXA/4", 0, 5, 11)},
                "night": {"day": ("api/data/BU1-10025a/TX/130", 0, 3, 10),
                          "week": ("api/data/BU1-10026a/TX/16", 0, 3, 10),
                          "month": ("api/data/BU1-10027a/TX/4", 0, 3, 10)}}
# The near month's premium over the index: well under one percent either way.
BASIS = 0.01


def day_of(key):
    return datetime.date(int(key[:4]), int(key[4:6]), int(key[6:8]))


class IndexCandlesCase(GatheredOnce):
    """The rules; a subclass names the server's mode."""

    live = False

    @classmethod
    def gather_all(cls, case):
        if not cls.live:
            cls.standin.control("POST", "feed/market", {"enabled": True, "rate": 1.0})
        for name, now in TIMES.items():
            cls.seen[name] = case.gather(now)

    @staticmethod
    def candles(rows, key_column, open_column, volume_column):
        """{key: (open, high, low, close, volume)} of a set's rows, checking their order."""
        keys = [row[key_column] for row in rows]
        assert keys == sorted(set(keys)), keys
        return {row[key_column]: tuple(float(v) for v in row[open_column:open_column + 4]) + (
            int(row[volume_column]),) for row in rows}

    def gather(self, now):
        self.standin.control("POST", "market/clock", {"now": now, "held": True})
        moment = clock.parse_taiwan(now)
        got = {"now": moment}
        got["feed"] = json.loads(json.loads(self.stomp_messages(
            {"/kez2-realtime/portfolio/websocket": [INDEX]}, {INDEX: 1})[INDEX][0])["content"])
        got["bars"] = self.api("api/stock/mkHistory/1/TAIEX")
        got["index"] = {period: self.candles(self.api(path)["Data"], *columns)
                        for period, (path, *columns) in INDEX_SETS.items()}
        month = "%04d%02d" % (moment.year, moment.month)
        got["futures"] = {
            session: {period: self.candles(self.api(path.replace("%s", month))["Data"], *columns)
                      for period, (path, *columns) in sets.items()}
            for session, sets in FUTURES_SETS.items()}
        return got

    def at_every_time(self, check):
        for name in TIMES:
            with self.subTest(at=name):
                check(name, self.seen[name])

    def assert_made_of_days(self, what, daily, periods):
        """Each week or month is made of the daily candles after the one before it up
        to its key (those the daily candles hold whole)."""
        keys = sorted(periods)
        checked = 0
        for before, key in zip(keys, keys[1:]):
            if before < min(daily):
                continue
            days = [k for k in sorted(daily) if before < k <= key]
            self.assertTrue(days, (what, key))
            figures = [daily[k] for k in days]
            self.assertEqual(key, days[-1], what)
            self.assertEqual(periods[key], (figures[0][0], max(f[1] for f in figures),
                                            min(f[2] for f in figures), figures[-1][3],
                                            sum(f[4] for f in figures)), (what, key))
            checked += 1
        self.assertGreaterEqual(checked, 2, what)
        # The newest period ends with the newest day.
        self.assertEqual(keys[-1], max(daily), what)

    # ---- the rules ----

    def test_the_index_daily_candles_end_where_its_feed_begins(self):
        # The newest candle is the trading day before the feed's day, closing at the
        # feed's previous close (with the live market always: the program makes the
        # feed's day of the feed), or the feed's day itself, whole, at the feed's
        # open, high, low and price; each day before is that day's minute bars.
        def check(name, got):
            feed = got["feed"]
            feed_day = feed["data"].split(",")[4][:8]
            daily = got["index"]["day"]
            keys = sorted(daily)
            if self.live:
                self.assertTrue(all(clock.is_trading_day(day_of(k)) for k in keys), name)
            if keys[-1] == feed_day and not self.live:
                self.assertEqual(daily[keys[-1]][:4], tuple(float(v) for v in (
                    feed["open"], feed["high"], feed["low"], feed["data"].split(",")[0])), name)
            else:
                self.assertEqual(keys[-1], clock.previous_trading_day(day_of(feed_day)).strftime("%Y%m%d"))
                self.assertEqual(daily[keys[-1]][3], float(feed["previousClose"]), name)
            by_day = {}
            for bar in got["bars"]:
                by_day.setdefault(bar["date"], []).append(bar)
            self.assertEqual(max(by_day), feed_day, name)
            whole = sorted(k for k in by_day if k < feed_day)
            self.assertTrue(whole, name)
            for key in whole:
                bars = by_day[key]
                figures = (float(bars[0]["open"]), max(float(b["high"]) for b in bars),
                           min(float(b["low"]) for b in bars), float(bars[-1]["close"]),
                           sum(int(b["volume"]) for b in bars))
                self.assertEqual(daily[key], figures, (name, key))
        self.at_every_time(check)

    def test_weeks_and_months_are_made_of_their_days(self):
        def check(name, got):
            sets = [("index", got["index"])] + list(got["futures"].items())
            for what, candles in sets:
                for period in ("week", "month"):
                    self.assert_made_of_days((name, what, period), candles["day"], candles[period])
        self.at_every_time(check)

    def test_the_futures_candles_follow_the_index_with_a_small_premium(self):
        # A day session's candle lies within a percent of its day's index; a night's
        # (keyed by the day it ends in) opens and closes within a percent of the
        # index's close of the day it opened on. A week's or month's close is its last
        # day's, so it lies as near the index of that day.
        def check(name, got):
            index = got["index"]["day"]
            for session, candles in got["futures"].items():
                for period in ("day", "week", "month"):
                    common = 0
                    for key, (o, h, l, c, _) in candles[period].items():
                        opened = key if session == "day session" else clock.previous_trading_day(
                            day_of(key)).strftime("%Y%m%d")
                        if opened not in index:
                            continue
                        common += 1
                        io, ih, il, ic, _ = index[opened]
                        low, high = (ic, ic) if session == "night" else (il, ih)
                        prices = (c,) if period != "day" else (o, h, l, c) if session == "day session" else (o, c)
                        for price in prices:
                            self.assertTrue(low * (1 - BASIS) < price < high * (1 + BASIS),
                                            (name, session, period, key, price, index[opened]))
                    self.assertGreaterEqual(common, {"day": 100, "week": 10, "month": 2}[period],
                                            (name, session, period))
        self.at_every_time(check)


class DefaultModeTest(IndexCandlesCase, LiveMarketCase):
    server_args = ("--now", TIMES["monday 10:30"])

    def test_the_minute_histories_follow_the_day_the_feed_trades(self):
        # With the feed's day fixed, it trades that day whole, and the index's minute
        # histories the market page draws beside it end with that day, at its close.
        self.standin.control("POST", "feed/market", {"enabled": True, "rate": 1.0, "day": "20261209"})
        try:
            feed = json.loads(json.loads(self.stomp_messages(
                {"/kez2-realtime/portfolio/websocket": [INDEX]}, {INDEX: 1})[INDEX][0])["content"])
            for path in ("api/stock/mk/TAIEX", "api/stock/mkRecently/3/TAIEX/2", "api/stock/mkHistory/5/TAIEX"):
                with self.subTest(path=path):
                    bars = self.api(path)
                    self.assertEqual((bars[-1]["date"], bars[-1]["hhmm"]), ("20261209", "1330"))
                    self.assertEqual(float(bars[-1]["close"]), float(feed["data"].split(",")[0]))
        finally:
            self.standin.control("POST", "feed/market", {"enabled": True, "rate": 1.0})


class LiveMarketTest(IndexCandlesCase, LiveMarketCase):
    server_args = ("--live-market", "--now", TIMES["monday 10:30"])
    live = True


del IndexCandlesCase

if __name__ == "__main__":
    import unittest
    unittest.main()

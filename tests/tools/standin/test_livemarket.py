"""The living demo market: the day each hour shows, one price history per stock across
the screens' services, quotes that move by themselves, and the demo account's groups."""

import datetime
import json
import time
import unittest

from standin_case import LiveMarketCase, tool

clock = tool("marketclock")
market = tool("livemarket")
management = tool("management")
refdata = tool("refdata")
ws = tool("websocketwire")
stomp = tool("stompwire")
school = tool("school")
schoolwatch = tool("schoolwatch")
MASK = b"\x12\x34\x56\x78"
# Monday 14 December 2026; the Friday before is the 11th.
MONDAY = "2026/12/14"
DEADLINE = 30.0


class ClockTest(unittest.TestCase):
    def test_the_day_each_hour_shows(self):
        cases = [
            # now, stock day, until, day futures (start, minutes run), night futures (start, minutes run)
            ("2026/12/14 07:00:00", "20261211", "13:30:00", ("2026/12/11 08:45", 300), ("2026/12/11 15:00", 840)),
            ("2026/12/14 08:50:00", "20261211", "13:30:00", ("2026/12/14 08:45", 6), ("2026/12/11 15:00", 840)),
            ("2026/12/14 10:30:20", "20261214", "10:30:20", ("2026/12/14 08:45", 106), ("2026/12/11 15:00", 840)),
            ("2026/12/14 14:00:00", "20261214", "13:30:00", ("2026/12/14 08:45", 300), ("2026/12/11 15:00", 840)),
            ("2026/12/14 22:00:00", "20261214", "13:30:00", ("2026/12/14 08:45", 300), ("2026/12/14 15:00", 421)),
            ("2026/12/15 03:00:00", "20261214", "13:30:00", ("2026/12/14 08:45", 300), ("2026/12/14 15:00", 721)),
            ("2026/12/12 02:00:00", "20261211", "13:30:00", ("2026/12/11 08:45", 300), ("2026/12/11 15:00", 661)),
            ("2026/12/13 12:00:00", "20261211", "13:30:00", ("2026/12/11 08:45", 300), ("2026/12/11 15:00", 840)),
        ]
        for now, day, until, futures, night in cases:
            with self.subTest(now=now):
                moment = clock.parse_taiwan(now)
                served, second = clock.stock_day(moment)
                self.assertEqual(served.strftime("%Y%m%d"), day)
                self.assertEqual("%02d:%02d:%02d" % (second // 3600, second // 60 % 60, second % 60), until)
                for is_night, (start, run) in ((False, futures), (True, night)):
                    first, minutes, _ = clock.futures_session(is_night, moment)
                    self.assertEqual((first.strftime("%Y/%m/%d %H:%M"), minutes), (start, run))

    def test_a_set_clock_runs_on_and_goes_back_to_the_runs_clock(self):
        # A run started at an hour of its own (MORV_STANDIN_NOW) three hours ahead of
        # the real time: going back leaves a set clock for that hour, not the real one.
        run_offset = clock._RUN_OFFSET
        clock._RUN_OFFSET = run_offset + 3 * 3600.0
        try:
            clock.set_now("2026/12/14 10:00:00")
            first = clock.taiwan_now()
            self.assertLess(abs((first - clock.parse_taiwan("2026/12/14 10:00:00")).total_seconds()), 60)
            self.assertIsNone(clock.held_at())
            # It runs on from there: wait, with a generous limit, until it has moved.
            deadline = time.monotonic() + DEADLINE
            while clock.taiwan_now() <= first and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertGreater(clock.taiwan_now(), first)
            clock.set_now(None)
            self.assertEqual(clock.offset(), clock._RUN_OFFSET)
            real = datetime.datetime.utcnow() + datetime.timedelta(hours=8, seconds=run_offset + 3 * 3600.0)
            self.assertLess(abs((clock.taiwan_now() - real).total_seconds()), 60)
        finally:
            clock._RUN_OFFSET = run_offset
            clock.set_now(None)
        # The real time, or the hour a run was started at (MORV_STANDIN_NOW).
        real = datetime.datetime.utcnow() + datetime.timedelta(hours=8, seconds=clock.offset())
        self.assertLess(abs((clock.taiwan_now() - real).total_seconds()), 60)
        self.assertEqual(clock.offset(), clock._RUN_OFFSET)
        with self.assertRaises(ValueError):
            clock.set_now("14/12/2026")

    def test_a_held_clock_stands_still_until_it_is_set_again(self):
        try:
            clock.set_now("2026/12/14 10:30:00", held=True)
            first = clock.taiwan_now()
            time.sleep(1.1)
            self.assertEqual(clock.taiwan_now(), first)
            self.assertEqual(first, clock.parse_taiwan("2026/12/14 10:30:00"))
            clock.set_now("2026/12/14 10:30:00")
            time.sleep(1.1)
            self.assertGreater(clock.taiwan_now(), first)
        finally:
            clock.set_now(None)


class PriceHistoryTest(unittest.TestCase):
    def test_a_day_keeps_its_limits_its_grid_and_its_neighbours(self):
        day = datetime.date(2026, 12, 14)
        for symbol in ("2330", "00126", "1101"):
            with self.subTest(symbol=symbol):
                path = market.day_path(symbol, day)
                self.assertEqual(path.reference, market.close_of(symbol, datetime.date(2026, 12, 11)))
                self.assertEqual(path.minutes[-1][3], path.close)
                for open_, high, low, close, volume in path.minutes:
                    self.assertTrue(path.down <= low <= min(open_, close) <= max(open_, close) <= high <= path.up)
                    self.assertEqual(close, market.on_grid(close))
                    self.assertGreater(volume, 0)
                # The same figures every time: a seed of the stock and the day.
                self.assertEqual(market.DayPath(symbol, day).minutes, path.minutes)


    def test_a_stock_reaches_its_limit_only_on_its_limit_days_and_stays_there(self):
        # The stocks with limit days lock at their limit at the minute limit_days names
        # and close there; before it, and on every other day of every stock, the
        # price stays a tick inside its limits (so the stocks at their limits are
        # limit_days' and nothing else's). Each day has a few of them on each side, not
        # many, and on each side one has locked by 09:30: the limit lists are never
        # empty while the market trades.
        days = clock.trading_days_back(datetime.date(2026, 12, 18), 14)
        # Beside them an ETF of the most quoted and two stocks not among them.
        symbols = sorted(market.limit_symbols()) + ["00126", "2330", "1101"]
        for day in days:
            locked = market.limit_days(day)
            with self.subTest(day=day):
                self.assertTrue(len(locked) <= 20, locked)
                for side in (1, -1):
                    locks = [lock for s, lock in locked.values() if s == side]
                    self.assertGreaterEqual(len(locks), 2, (side, locked))
                    self.assertLess(min(locks), 30, (side, locked))
                for symbol in symbols:
                    path = market.day_path(symbol, day)
                    side, lock = locked.get(symbol, (0, path.count))
                    limit = {1: path.up, -1: path.down}.get(side)
                    self.assertEqual(path.close == path.up, side > 0, (symbol, path.close, path.up))
                    self.assertEqual(path.close == path.down, side < 0, (symbol, path.close, path.down))
                    for i, (open_, high, low, close, _) in enumerate(path.minutes):
                        what = (symbol, i, lock, path.minutes[i])
                        self.assertEqual(high >= path.up, side > 0 and i >= lock, what)
                        self.assertEqual(low <= path.down, side < 0 and i >= lock, what)
                        if i > lock:
                            self.assertEqual((open_, high, low, close), (limit,) * 4, what)

    def test_nothing_is_bid_below_the_lowest_tick(self):
        # (price, previous) -> (bid, ask): a rise takes the ask, a fall the bid; at the
        # lowest price a trade takes the bid, there being none below it.
        cases = [((0.01, 0.01), (0.01, 0.02)), ((0.01, 0.02), (0.01, 0.02)), ((0.02, 0.01), (0.01, 0.02)),
                 ((10.0, 9.99), (9.99, 10.0)), ((9.99, 10.0), (9.99, 10.0)), ((50.0, 49.95), (49.95, 50.0))]
        for (price, previous), quotes in cases:
            with self.subTest(price=price, previous=previous):
                self.assertEqual(market.quotes_around(price, previous), quotes)

    def test_the_tick_changes_at_each_band_edge(self):
        # Each band's step holds from its lower edge up to, not including, the next one.
        steps = [(0.01, 0.01), (9.99, 0.01), (10.0, 0.05), (49.95, 0.05), (50.0, 0.1), (99.9, 0.1),
                 (100.0, 0.5), (499.5, 0.5), (500.0, 1.0), (999.0, 1.0), (1000.0, 5.0)]
        for price, step in steps:
            with self.subTest(price=price):
                self.assertAlmostEqual(market.tick(price), step, places=6)
                self.assertEqual(market.on_grid(price), price)
        # A fall onto an edge is asked one step of the band above it.
        for price, ask in ((10.0, 10.05), (50.0, 50.1), (100.0, 100.5), (500.0, 501.0), (1000.0, 1005.0)):
            with self.subTest(edge=price):
                self.assertEqual(market.quotes_around(price, price + 10), (price, ask))

    def test_a_months_lots_are_its_days_and_full_months_weigh_alike(self):
        # Days older than the ones whose minutes are made are drawn alone; a
        # month of them must not outweigh the months after it many times.
        try:
            clock.set_now(MONDAY + " 15:00:00", held=True)
            for symbol in ("2330", "1101"):
                with self.subTest(symbol=symbol):
                    days = market.daily_rows(symbol, 260)
                    months = market.period_rows(symbol, 12, True)
                    self.assertEqual(months[-1][0], "20261214")
                    per_day = []
                    for key, *_, lots in months[1:-1]:
                        own = [d[5] for d in days if d[0][:6] == key[:6]]
                        self.assertEqual(lots, sum(own), key)
                        per_day.append(lots / len(own))
                    self.assertLess(max(per_day) / min(per_day), 2.0, per_day)
        finally:
            clock.set_now(None)

    def test_the_order_book_sits_at_the_live_quote(self):
        import random
        # A cheap stock and a dear one, inside the session and before the open.
        for symbol in ("1194", "2330"):
            for now in (MONDAY + " 10:30:20", MONDAY + " 08:50:00"):
                with self.subTest(symbol=symbol, now=now):
                    moment = clock.parse_taiwan(now)
                    match = market.quote(symbol, moment)["match"].split(",")
                    book = market.five_price(symbol, random.Random(1), moment)
                    buy = [float(v) for v in book["depthBuy"].split(",")[0::2]]
                    sell = [float(v) for v in book["depthSell"].split(",")[0::2]]
                    self.assertTrue(buy and sell)
                    self.assertEqual((buy[0], sell[0]), (float(match[5]), float(match[6])))
                    # One tick apart, bids falling and asks rising, on the price grid.
                    for side, sign in ((buy, -1), (sell, 1)):
                        for a, b in zip(side, side[1:]):
                            self.assertAlmostEqual(b - a, sign * market.tick(min(a, b)), places=2)
                        self.assertTrue(all(p == market.on_grid(p) for p in side))
                    self.assertLess(buy[0], sell[0])


class KeptFolderCase(unittest.TestCase):
    """A folder of kept walks of the test's own."""

    def setUp(self):
        import os
        import tempfile
        self.folder = tempfile.TemporaryDirectory(prefix="walks-")
        self.saved = (os.environ.get("MORV_STANDIN_WALKS"), list(market._walk_folder_cache))
        os.environ["MORV_STANDIN_WALKS"] = self.folder.name
        market._walk_folder_cache.clear()

    def tearDown(self):
        import os
        variable, folder = self.saved
        if variable is None:
            os.environ.pop("MORV_STANDIN_WALKS", None)
        else:
            os.environ["MORV_STANDIN_WALKS"] = variable
        market._walk_folder_cache[:] = folder
        self.folder.cleanup()


class KeptWalkTest(KeptFolderCase):
    """A stock's walk is kept on disk and read back by the next start, with the same closes."""

    DAYS = [datetime.date(2010, 1, 4), datetime.date(2013, 6, 14), datetime.date(2026, 12, 11),
            datetime.date(2026, 12, 14)]

    def closes(self, symbol, days):
        """The closes as a fresh start of the services gives them."""
        with market._chain_lock:
            market._chains.pop(symbol, None)
        return [market.close_of(symbol, day) for day in days]

    def walk_path(self, symbol):
        return market._walk_file(symbol)

    def test_a_kept_walk_gives_the_closes_of_a_fresh_one(self):
        import os
        walked = {}
        os.environ["MORV_STANDIN_WALKS"] = "off"
        market._walk_folder_cache.clear()
        for symbol in ("2330", "1101", "0050"):
            walked[symbol] = self.closes(symbol, self.DAYS)
        os.environ["MORV_STANDIN_WALKS"] = self.folder.name
        market._walk_folder_cache.clear()
        for symbol, expected in walked.items():
            with self.subTest(symbol=symbol):
                # The first start walks and keeps; the next reads, in any order of days.
                self.assertEqual(self.closes(symbol, self.DAYS), expected)
                self.assertTrue(os.path.exists(self.walk_path(symbol)))
                self.assertEqual(self.closes(symbol, list(reversed(self.DAYS)))[::-1], expected)
                # A walk kept to an earlier day goes on from there.
                self.closes(symbol, self.DAYS[:2])
                with market._chain_lock:
                    market._chains.pop(symbol, None)
                os.unlink(self.walk_path(symbol))
                self.closes(symbol, self.DAYS[:2])
                self.assertEqual(self.closes(symbol, self.DAYS), expected)

    def test_a_damaged_or_foreign_file_is_walked_again(self):
        symbol, day = "2317", datetime.date(2026, 12, 11)
        expected = self.closes(symbol, [day])
        path = self.walk_path(symbol)
        with open(path, "rb") as handle:
            good = handle.read()
        head, _, body = good.partition(b"\n")
        magic, version, last, count = head.split(b" ")
        cases = [
            ("empty", b""),
            ("no header end", head),
            ("short body", good[:-8]),
            ("long body", good + b"\0" * 8),
            ("wrong magic", b"other 1 " + last + b" " + count + b"\n" + body),
            ("count off by one", b" ".join([magic, version, last, b"%d" % (int(count) + 1)]) + b"\n" + body + b"\0" * 8),
            ("not a date", b" ".join([magic, version, b"2026x211", count]) + b"\n" + body),
            ("not a trading day", b" ".join([magic, version, b"20261212", count]) + b"\n" + body),
            ("a zero close", good[:-8] + b"\0" * 8),
            ("not a number", good[:-8] + b"\xff" * 8),
        ]
        for name, data in cases:
            with self.subTest(name):
                with open(path, "wb") as handle:
                    handle.write(data)
                self.assertEqual(self.closes(symbol, [day]), expected)

    def test_only_plain_symbols_name_a_file(self):
        for symbol in ("../2330", ".hidden", "a/b", "", "x" + chr(0)):
            with self.subTest(symbol=symbol):
                self.assertIsNone(self.walk_path(symbol))
        self.assertIsNotNone(self.walk_path("00631L"))


class KeptSchoolFiguresTest(KeptFolderCase):
    """The School's figures of the groups' days before today are kept beside the walks:
    the next start answers its lists from them without figuring a stock."""

    class OnePass:
        """A stop for keep_warm that lets it make one pass."""
        def __init__(self):
            self.asked = 0

        def is_set(self):
            self.asked += 1
            return self.asked > 1

    FIGURE = staticmethod(schoolwatch._figure_before)

    def setUp(self):
        super().setUp()
        # The lists carry the prices of the moment: held still in the session, the
        # two starts answer at the same one (the real clock may move on between them).
        clock.set_now(MONDAY + " 10:30:00", held=True)
        self.addCleanup(clock.set_now, None)

    def fresh_start(self):
        with schoolwatch._figured_lock:
            schoolwatch._kept.clear()
            schoolwatch._figured.clear()
        with market._chain_lock:
            market._chains.clear()
        self.FIGURE.cache_clear()

    def warm(self):
        schoolwatch.keep_warm(pause=0, period=0, stop=self.OnePass())

    def test_the_next_start_answers_the_lists_from_the_kept_figures(self):
        import os
        self.fresh_start()
        self.warm()
        expected = (schoolwatch.battery_list(), schoolwatch.wind_list())
        day = schoolwatch._at(None)[0]
        path = schoolwatch._kept_file(day)
        self.assertTrue(os.path.exists(path))
        try:
            def refused(symbol, on):
                raise AssertionError("figured %s again" % symbol)
            schoolwatch._figure_before = refused
            self.fresh_start()
            self.warm()
            self.assertEqual((schoolwatch.battery_list(), schoolwatch.wind_list()), expected)
        finally:
            schoolwatch._figure_before = self.FIGURE
        # A file that does not hold the figures whole is figured again, the same.
        with open(path, "r", encoding="utf-8") as handle:
            good = json.load(handle)
        symbol = next(iter(good["stocks"]))
        short = json.loads(json.dumps(good))
        short["stocks"][symbol][0] = short["stocks"][symbol][0][1:]
        cases = [("empty", ""), ("not JSON", "{\"magic\": "), ("wrong magic", json.dumps(dict(good, magic="x"))),
                 ("a list", "[]"), ("short closes", json.dumps(short)),
                 ("not numbers", json.dumps({"magic": good["magic"], "stocks": {symbol: ["a", "b", "c", "d"]}}))]
        for name, text in cases:
            with self.subTest(name):
                with open(path, "w", encoding="utf-8") as handle:
                    handle.write(text)
                self.fresh_start()
                schoolwatch._load_kept(day)
                self.assertEqual(schoolwatch._kept, {})
                self.warm()
                self.assertEqual((schoolwatch.battery_list(), schoolwatch.wind_list()), expected)


class LiveMarketServerTest(LiveMarketCase):
    server_args = ("--live-market", "--now", MONDAY + " 10:30:00")

    def setUp(self):
        super().setUp()
        self.set_clock(MONDAY + " 10:30:00")

    def tearDown(self):
        self.set_clock(None)
        super().tearDown()

    # ---- the demo account ----

    def test_the_demo_account_has_three_groups_of_twenty_known_stocks(self):
        reply = self.call("ZRT_O_01", [("account", "demo01"), ("pwd", "secret88")])
        self.assertEqual(reply["result"], 0)
        groups = self.call("ZRT_O_25", [("memberToken", reply["memberToken"])])["groupList"]
        known = {row["StockNo"] for row in refdata.read_table("stock.txt") if row["IsListed"] in ("1", "2", "3")}
        self.assertEqual(len(groups), 3)
        for group in groups:
            codes = [s["stock_no"] for s in group["stockList"]]
            self.assertEqual(len(codes), 20, group["name"])
            self.assertEqual(len(set(codes)), 20)
            self.assertTrue(set(codes) <= known, set(codes) - known)
        # A reset of the accounts keeps them.
        self.control("reset", {})
        reply = self.call("ZRT_O_01", [("account", "demo01"), ("pwd", "secret88")])
        self.assertEqual(len(self.call("ZRT_O_25", [("memberToken", reply["memberToken"])])["groupList"]), 3)

    def test_the_default_group_holds_listed_stocks_of_the_stock_table(self):
        # The pages that show the service's default group list only stocks the
        # stock table holds.
        groups = self.call("ZRT_O_25", [("memberId", management.DEFAULT_GROUPS_MEMBER)])["groupList"]
        listed = {row["StockNo"] for row in refdata.read_table("stock.txt") if row["IsListed"] == "1"}
        self.assertEqual(len(groups), 1)
        codes = [s["stock_no"] for s in groups[0]["stockList"]]
        self.assertEqual(len(codes), 20)
        self.assertTrue(set(codes) <= listed, set(codes) - listed)

    # ---- one history per stock ----

    def test_a_stocks_series_agree_across_the_services(self):
        # The clock stands still, so that a trade between two of the requests
        # (one every five seconds) cannot tell them apart on a slow machine.
        self.standin.control("POST", "market/clock", {"now": MONDAY + " 10:30:00", "held": True})
        for symbol in ("2330", "00126"):
            with self.subTest(symbol=symbol):
                candles = self.api("api/data/BU1-10001a/%s/120" % symbol)["Data"]
                self.assertEqual(len(candles), 120)
                newest = candles[-1]
                self.assertEqual(newest[0], "20261214")
                open_, high, low, close = (float(v) for v in newest[3:7])
                bars = self.api("api/stock/mk/" + symbol)
                self.assertEqual((bars[0]["hhmm"], bars[-1]["hhmm"]), ("0901", "1030"))
                self.assertEqual(float(bars[0]["open"]), open_)
                for bar in bars:
                    self.assertEqual(bar["date"], "20261214")
                    self.assertTrue(low <= float(bar["low"]) <= float(bar["high"]) <= high, bar)
                trades = self.api("api/stock/matchDetails/" + symbol)
                prices = [float(t.split(",")[0]) for t in trades]
                # Every trade took one side's quote, so the fight between the sides shows.
                sides = [t.split(",") for t in trades]
                self.assertTrue(all(v[0] in (v[5], v[6]) for v in sides))
                self.assertTrue(any(v[0] == v[5] for v in sides) and any(v[0] == v[6] for v in sides))
                self.assertTrue(all(low <= p <= high for p in prices))
                self.assertEqual(prices[-1], close)
                # The candle counts lots; 2330's feed counts shares (market type 3).
                divisor = 1000 if market.stock_row(symbol)["IsListed"] == "3" else 1
                self.assertEqual(int(trades[-1].split(",")[2]) // divisor, int(newest[7]))
                quote = self.api("api/stock/match", "POST", json.dumps({"symbols": [symbol]}).encode())["data"][0]
                # The quote's last trade is the trades' last, lots and serial alike.
                self.assertEqual(quote["match"].split(",")[:3] + quote["match"].split(",")[4:],
                                 trades[-1].split(",")[:3] + trades[-1].split(",")[4:])
                self.assertEqual(float(quote["match"].split(",")[0]), close)
                self.assertEqual(quote["dayHighLow"], "%.2f,%.2f" % (high, low))
                reference = float(quote["bullBearRefPx"].split(",")[2])
                self.assertEqual(reference, float(candles[-2][6]))
                # The days before: each day's minute bars inside its candle, ending at its close.
                recent = self.api("api/stock/mkRecently/1/%s/3" % symbol)
                for row in candles[-3:-1]:
                    day = [b for b in recent if b["date"] == row[0]]
                    # An emerging stock (2330) trades 09:00 .. 15:00, the others to 13:30.
                    self.assertEqual(len(day), 360 if divisor == 1000 else 270, row[0])
                    self.assertEqual(float(day[-1]["close"]), float(row[6]))
                    self.assertTrue(all(float(row[5]) <= float(b["low"]) and float(b["high"]) <= float(row[4])
                                        for b in day))
                # This week's candle and this month's are made of the same days.
                week = self.api("api/data/BU1-12181a/%s/10" % symbol)["Data"]
                month = self.api("api/data/BU1-12179a/%s/10" % symbol)["Data"]
                self.assertEqual(week[-1][0], "20261214")
                self.assertEqual([float(v) for v in week[-1][3:7]], [open_, high, low, close])
                friday = [r for r in candles if "20261207" <= r[0] <= "20261211"]
                self.assertEqual(week[-2][0], "20261211")
                self.assertEqual(float(week[-2][3]), float(friday[0][3]))
                self.assertEqual(float(week[-2][4]), max(float(r[4]) for r in friday))
                self.assertEqual(float(week[-2][6]), float(friday[-1][6]))
                self.assertEqual(month[-1][1], "20261214")
                self.assertEqual(month[-2][1], "20261130")
                december = [r for r in candles if r[0] >= "20261201"]
                self.assertEqual(float(month[-1][4]), float(december[0][3]))
                self.assertEqual(float(month[-1][7]), close)
                self.assertEqual(float(month[-1][5]), max(float(r[4]) for r in december))
                volumes = self.api("api/realtime/priceVolumeSum/" + symbol)
                current = volumes["current"][0]
                levels = [float(p) for p in current[:len(current) // 2]]
                self.assertTrue(levels and all(low <= p <= high for p in levels))

    def test_the_insiders_holdings_fall_on_the_weekly_candles(self):
        # The holders page finds a week's insiders by its candle's key: the
        # week's last trading day. A week still trading has none yet: the newest
        # is the newest distribution week's (the Friday before).
        for symbol in ("1194", "1109"):
            with self.subTest(symbol=symbol):
                weeks = {row[0] for row in self.api("api/data/BU1-12181a/%s/60" % symbol)["Data"]}
                insiders = self.api("api/data/BU25-15030a/%s/999" % symbol)["Data"]
                self.assertTrue(insiders)
                self.assertEqual(insiders[0][0], "20261211")
                self.assertEqual(insiders[0][0], self.api("api/data/BU1-10013a/%s/4" % symbol)["Data"][0][0])
                self.assertTrue({row[0] for row in insiders} <= weeks, [row[0] for row in insiders])

    def test_after_the_close_the_last_trade_is_the_closing_auctions(self):
        # stock, now, the stamp of the day's last trade and of the one before it: an
        # emerging stock (2330) trades to 15:00, a listed one (1194) to 13:30
        cases = [("2330", "13:29:57", "132955", "132950"), ("2330", "14:30:02", "143000", "142955"),
                 ("2330", "15:00:00", "150000", "145950"), ("1194", "15:00:00", "133000", "132950")]
        for symbol, now, last, before in cases:
            with self.subTest(symbol=symbol, now=now):
                self.standin.control("POST", "market/clock", {"now": MONDAY + " " + now, "held": True})
                trades = self.api("api/stock/matchDetails/" + symbol)
                quote = self.api("api/stock/match", "POST", json.dumps({"symbols": [symbol]}).encode())["data"][0]
                self.assertEqual([t.split(",")[4][8:] for t in trades[-2:]], [before, last])
                # The quote's last trade is the list's last, its time included.
                self.assertEqual(quote["match"], trades[-1])

    def test_a_warrants_series_agree_with_its_list_and_follow_the_underlying(self):
        # Held, so that every series is read at the same second.
        self.standin.control("POST", "market/clock", {"now": MONDAY + " 10:30:00", "held": True})
        status, _, reply = self.fetch("POST", "/_standin/warrant/day", body=json.dumps({"symbol": "1109"}).encode())
        self.assertEqual(status, 200, reply)
        listing = json.loads(reply)["warrants"]
        issues = {w["coid"]: w for w in self.api("api/warrant/iss/symbol/1109")["data"]}
        codes = [w["coid"] for w in listing]
        quotes = {q["symbol"]: q for q in self.api("api/stock/match", "POST",
                                                     json.dumps({"symbols": codes}).encode())["data"]}
        # The one warrant without a snapshot keeps none.
        self.assertEqual(set(quotes), {w["coid"] for w in listing if w["snapshot"]})
        underlying = float(self.api("api/stock/match", "POST",
                                    json.dumps({"symbols": ["1109"]}).encode())["data"][0]["match"].split(",")[0])
        for code in ("700001", "700004", "700011"):
            with self.subTest(code=code):
                match = quotes[code]["match"].split(",")
                price = float(match[0])
                # A warrant's own range: well under its underlying's price.
                self.assertTrue(0.01 <= price < underlying / 5, (price, underlying))
                trades = self.api("api/stock/matchDetails/" + code)
                self.assertEqual(trades[-1].split(",")[:3], match[:3])
                prices = [float(t.split(",")[0]) for t in trades]
                high, low = (float(v) for v in quotes[code]["dayHighLow"].split(","))
                self.assertTrue(all(low <= p <= high for p in prices))
                bars = self.api("api/stock/mk/" + code)
                self.assertTrue(bars)
                self.assertTrue(all(low <= float(b["low"]) <= float(b["high"]) <= high for b in bars))
                candles = self.api("api/data/BU1-10041a/%s/300" % code)["Data"]
                # Newest first, from the listing day on, today's candle the quote's day.
                self.assertEqual(candles[0][0], "20261214")
                self.assertGreaterEqual(candles[-1][0], "20260601")
                self.assertEqual(float(candles[0][6]), price)
                reference = float(quotes[code]["bullBearRefPx"].split(",")[2])
                self.assertEqual(float(candles[1][6]), reference)
                self.assertTrue(all(float(r[6]) < underlying / 2 for r in candles))
                # One volume scale over the months, the oldest days' as the newest's.
                volumes = [int(r[9]) for r in candles[1:]]
                self.assertLess(max(volumes), 4 * sorted(volumes)[len(volumes) // 2])
        # Under each tab some warrants pass the preset (under 30 % out of the money, more
        # than 30 days), and on the call side every choice of each filter family has one.
        def moneyness(code):
            w, q = issues[code], quotes[code]
            price = float(q["match"].split(",")[0])
            ratio, strike = float(w["share1"]), float(w["l_ex_prc1"])
            side = next(x["kind"] for x in listing if x["coid"] == code)
            per = price / ratio if ratio > 0 else 0.0
            real = strike + per if side == 1 else strike - per if side == 2 else strike
            return side, (1 - underlying / real) * 100, (per + strike - underlying) * 100 / underlying, int(w["rtime"])

        def bucket(v):
            if v > 20:
                return 1
            if v >= 10:
                return 2
            if v >= 0:
                return 3
            if v >= -10:
                return 4
            if v >= -20:
                return 5
            return 6

        def days(d):
            return 1 if d > 150 else 2 if d >= 120 else 3 if d >= 90 else 4 if d >= 60 else 5 if d >= 30 else 6

        figures = {code: moneyness(code) for code in quotes}
        for side in (1, 2):
            self.assertTrue(any(f[0] == side and f[1] < 30 and f[3] > 30 for f in figures.values()), side)
        calls = [f for f in figures.values() if f[0] == 1]
        for family, of in (("in/out", lambda f: bucket(f[1])), ("premium", lambda f: bucket(f[2])),
                           ("days", lambda f: days(f[3]))):
            self.assertEqual({of(f) for f in calls}, set(range(1, 7)), family)

    def test_any_stocks_warrants_are_priced_from_it_as_options(self):
        # Held, so that every series is read at the same second.
        self.standin.control("POST", "market/clock", {"now": MONDAY + " 10:30:00", "held": True})
        issues = self.api("api/warrant/iss/symbol/1194")["data"]
        self.assertEqual(len(issues), 5)
        words = refdata.read_strings({8601, 8602})
        codes = [w["coid"] for w in issues]
        quotes = {q["symbol"]: q for q in self.api("api/stock/match", "POST",
                                                 json.dumps({"symbols": codes + ["1194"]}).encode())["data"]}
        underlying = float(quotes["1194"]["match"].split(",")[0])
        reference = float(quotes["1194"]["bullBearRefPx"].split(",")[2])
        for warrant in issues:
            code = warrant["coid"]
            with self.subTest(code=code, name=warrant["tsenm_c"]):
                side = 1 if warrant["wartp_type"] == "C" else -1
                # The warrant list reads the kind from the name's seven-character tail.
                self.assertIn(words[8601 if side > 0 else 8602], warrant["tsenm_c"][-7:])
                strike, ratio = float(warrant["l_ex_prc1"]), float(warrant["share1"])
                self.assertTrue(0.01 <= ratio <= (0.1 if reference >= 50 else 1.0), ratio)
                self.assertTrue(0.7 * reference < strike < 1.3 * reference, (strike, reference))
                match = quotes[code]["match"].split(",")
                price = float(match[0])
                # Worth at least its intrinsic value, never more than the shares it stands for.
                intrinsic = ratio * max(0.0, side * (underlying - strike))
                self.assertLess(price, ratio * underlying, (price, underlying))
                self.assertGreater(price, 0.6 * intrinsic - 0.05, (price, intrinsic))
                gearing = float(warrant["gearing"])
                self.assertAlmostEqual(gearing, reference * ratio / float(quotes[code]["bullBearRefPx"].split(",")[2]),
                                       delta=0.35 * gearing)
                # Its other series are the same instrument.
                trades = self.api("api/stock/matchDetails/" + code)
                self.assertEqual(trades[-1].split(",")[:3], match[:3])
                high, low = (float(v) for v in quotes[code]["dayHighLow"].split(","))
                self.assertTrue(all(low <= float(b["low"]) <= float(b["high"]) <= high
                                    for b in self.api("api/stock/mk/" + code)))
                candles = self.api("api/data/BU1-10041a/%s/300" % code)["Data"]
                self.assertEqual(float(candles[0][6]), price)
                self.assertTrue(all(float(r[6]) < underlying / 2 for r in candles))

    def test_a_days_chips_figures_are_lots_within_its_volume(self):
        volumes = {r[0]: int(r[7]) for r in self.api("api/data/BU1-10001a/2330/60")["Data"]}
        corporate = {r[0]: r for r in self.api("api/data/BU1-10002a/2330/60")["Data"]}
        indicators = {r[0]: r for r in self.api("api/data/BU1-12189a/2330/60")["Data"]}
        days = sorted(set(volumes) & set(corporate), reverse=True)
        self.assertGreater(len(days), 20)
        for key in days:
            volume, row = volumes[key], corporate[key]
            with self.subTest(day=key, volume=volume):
                groups = [int(row[c]) for c in (5, 12, 19)]
                # Each group's net, and the three together, within the day's lots.
                self.assertTrue(all(abs(v) <= volume for v in groups), groups)
                self.assertLessEqual(abs(sum(groups)), volume)
                # Margin and short changes and day trades too.
                self.assertTrue(all(abs(int(row[c])) <= volume for c in (27, 29, 30)),
                                [row[c] for c in (27, 29, 30)])
                # The main-force page's day is the margin and institutional pages' day.
                self.assertEqual((int(indicators[key][5]), int(indicators[key][6])), (int(row[27]), int(row[19])))
        # The chips page's brokers count shares in their top-15 sums and their daily
        # rows alike; a broker's day stays within the day's lots.
        newest = days[0]
        top = self.api("api/broker/buysellTop15/2330?days=1", "POST", b"")
        for broker in top["buyTop15"][:3] + top["sellTop15"][:3]:
            with self.subTest(broker=broker["broker_id"]):
                self.assertLessEqual(abs(broker["total"]) / 1000, volumes[newest])
                daily = self.api("api/broker/dailyByBroker/2330?brokerId=%s" % broker["broker_id"], "POST", b"")
                self.assertEqual(daily[0]["date"], newest)
                self.assertEqual(abs(broker["total"]), abs(daily[0]["total"]) or 1000)
                for r in daily:
                    if r["date"] in volumes:
                        self.assertLessEqual(max(r["buy_volume"], r["sell_volume"]) / 1000, volumes[r["date"]])
        branch = self.api("api/broker/dailyByBroker/2330?brokerId=9A00%20Lanxi", "POST", b"")
        for r in branch:
            if r["date"] in volumes and (r["buy_volume"], r["sell_volume"]) != tool("brokerflow").TWICE_FIRST:
                self.assertLessEqual(max(r["buy_volume"], r["sell_volume"]) / 1000, volumes[r["date"]], r)

    def test_the_day_figures_reach_the_newest_day_whose_figures_are_out(self):
        # The institutional, margin and branch figures of a day come out after its
        # close: before that the newest of them is the day before's, after it every
        # trading day up to today has its own (none left at 0 for want of a row).
        for now, newest in ((MONDAY + " 10:30:00", "20261211"), (MONDAY + " 14:00:00", "20261211"),
                            (MONDAY + " 15:00:00", "20261214"), ("2026/12/13 11:00:00", "20261211")):
            with self.subTest(now=now):
                self.standin.control("POST", "market/clock", {"now": now, "held": True})
                days = [r[0] for r in self.api("api/data/BU1-10001a/1194/20")["Data"]]
                corporate = {r[0]: r for r in self.api("api/data/BU1-10002a/1194/60")["Data"]}
                self.assertEqual(max(corporate), newest)
                for key in [d for d in days if d <= newest]:
                    row = corporate.get(key)
                    self.assertIsNotNone(row, key)
                    self.assertTrue(any(int(row[c]) for c in (5, 12, 19)), (key, row[5], row[12], row[19]))
                    self.assertTrue(any(int(row[c]) for c in (30, 32, 37)), key)
                branch = self.api("api/broker/dailyByBroker/1194?brokerId=9A00%20Lanxi", "POST", b"")
                self.assertEqual(branch[0]["date"], newest)
                punish = self.api("api/data/BU1-10033a/1194/999")["Data"]
                self.assertTrue(punish and all(r[0] <= newest for r in punish))

    # ---- dated rows: trading days only ----

    def _daily_sets(self):
        """(name, date keys newest first, newest) of every daily set a stock, the market
        and the futures page read. newest: the day the first row is on ("shown": the
        day the screens show, "figures": the newest day whose figures are out, "before":
        the day before the one shown, whose quote makes the index's newest candle; ""
        for any), each row the day before the one above it; None for rows on some days."""
        def keys(rows, column=0):
            return [r[column] for r in rows]

        def api_rows(path):
            return self.api(path)["Data"]

        branch = self.api("api/broker/dailyByBroker/2330?brokerId=9A00%20Lanxi", "POST", b"")
        broker = self.api("api/broker/dailyByBroker/2330?brokerId=1020", "POST", b"")
        top = self.api("api/broker/buysellTop15/2330?days=5", "POST", b"")
        news = [r[4][:10].replace("-", "") for r in api_rows("api/news/1194/30")]
        return [
            ("candles", keys(api_rows("api/data/BU1-10001a/2330/120"))[::-1], "shown"),
            ("index candles", keys(api_rows("api/data/BU1-10001a/TAIEX/120"))[::-1], "before"),
            # The data centre's code of the whole market: the index's candles.
            ("investor candles", keys(api_rows("api/data/BU1-10001a/Y9999/120"))[::-1], "before"),
            ("institutional", keys(api_rows("api/data/BU1-10002a/2330/60")), "figures"),
            # The index's line is the day shown so far, as the market totals beside it.
            ("market institutional", keys(api_rows("api/data/BU1-10002a/TAIEX/60")), "shown"),
            ("main force", keys(api_rows("api/data/BU1-12189a/2330/60")), "figures"),
            ("investor history", keys(api_rows("api/data/BU1-10003a/Y9999/60")), "figures"),
            ("futures chips", keys(api_rows("api/data/BU1-10012a/TXF/60")), "figures"),
            ("branch", [r["date"] for r in branch], "figures"),
            ("broker", [r["date"] for r in broker], "figures"),
            ("events", keys(api_rows("api/data/D7-14600b/1194"), 2), ""),
            ("top 15", [r["date"] for r in top["buyTop15"] + top["sellTop15"]], None),
            ("notices", keys(api_rows("api/data/BU1-10033a/1194/999")), None),
            ("constituents", keys(api_rows("api/data/BU1-10010a/0050")), None),
            ("news", news, None),
        ]

    def test_daily_rows_fall_on_trading_days_one_after_another(self):
        # (now, the candles' newest day, the figures' newest day)
        cases = [(MONDAY + " 10:30:00", "20261214", "20261211"),
                 ("2026/12/16 15:00:00", "20261216", "20261216"),
                 ("2026/12/13 11:00:00", "20261211", "20261211"),
                 ("2027/01/04 09:30:00", "20270104", "20270101")]
        for now, shown, figures in cases:
            self.standin.control("POST", "market/clock", {"now": now, "held": True})
            before = clock.previous_trading_day(datetime.datetime.strptime(shown, "%Y%m%d").date())
            firsts = {"shown": shown, "figures": figures, "before": before.strftime("%Y%m%d")}
            for name, days, newest in self._daily_sets():
                with self.subTest(now=now, rows=name):
                    self.assertTrue(days)
                    dates = [datetime.datetime.strptime(d, "%Y%m%d").date() for d in days]
                    self.assertEqual([d for d in dates if not clock.is_trading_day(d)], [])
                    self.assertLessEqual(max(days), shown)
                    if newest is None:
                        continue
                    if newest:
                        self.assertEqual(days[0], firsts[newest])
                    for later, earlier in zip(dates, dates[1:]):
                        self.assertEqual(earlier, clock.previous_trading_day(later), later)
            # A candle's day-trade offsets (column 49) are its day's figures: none until
            # they are out.
            candles = self.api("api/data/BU1-10001a/2330/5")["Data"]
            with self.subTest(now=now, rows="offsets"):
                self.assertEqual([r[49] == "0" for r in candles if r[0] > figures], [True] * (shown > figures))

    def test_a_periods_sums_are_those_of_its_trading_days_rows(self):
        # A week's (or month's) three group sums are those of the daily rows a person
        # sees for its days: trading days whose figures are out.
        for now in (MONDAY + " 10:30:00", "2026/12/16 15:00:00", "2027/01/04 09:30:00"):
            self.standin.control("POST", "market/clock", {"now": now, "held": True})
            corporate = {r[0]: [int(r[c]) for c in (5, 12, 19)] for r in self.api("api/data/BU1-10002a/1194/120")["Data"]}
            oldest = min(corporate)
            for path, key_column, first, period in (("BU1-12181a", 0, 23, lambda d: d.isocalendar()[:2]),
                                                    ("BU1-12179a", 1, 24, lambda d: (d.year, d.month))):
                rows = self.api("api/data/%s/1194/12" % path)["Data"]
                checked = 0
                for row, before in zip(rows[1:], rows):
                    key = row[key_column]
                    day = datetime.datetime.strptime(key, "%Y%m%d").date()
                    with self.subTest(now=now, period=path, key=key):
                        if path == "BU1-12181a":
                            self.assertTrue(clock.is_trading_day(day))
                        if before[key_column] < oldest:
                            continue  # older than the daily rows reach
                        days = [d for d in corporate
                                if period(datetime.datetime.strptime(d, "%Y%m%d").date()) == period(day)]
                        self.assertTrue(all(before[key_column] < d <= key for d in days), days)
                        sums = [sum(corporate[d][g] for d in days) for g in range(3)]
                        self.assertEqual([int(v) for v in row[first:first + 3]], sums)
                        checked += 1
                self.assertGreater(checked, 1, (now, path))

    def test_the_strategy_lists_are_a_groups_nets_of_the_day(self):
        # (list, the institutional column of its group: foreign, trusts)
        for name, column in (("KEZS-10024b", 5), ("KEZS-10025b", 12)):
            rows = self.api("api/strategy/" + name)["Data"]
            buys = [r for r in rows if r[3] == "B"]
            sells = [r for r in rows if r[3] == "S"]
            self.assertTrue(buys and sells, name)
            for row in buys[:2] + sells[:2]:
                with self.subTest(name=name, symbol=row[0]):
                    net = int(row[4])
                    self.assertEqual(net > 0, row[3] == "B")
                    volumes = {r[0]: int(r[7]) for r in self.api("api/data/BU1-10001a/%s/30" % row[0])["Data"]}
                    corporate = {r[0]: r for r in self.api("api/data/BU1-10002a/%s/5" % row[0])["Data"]}
                    self.assertLessEqual(abs(net), volumes[row[2]])
                    self.assertEqual(net, int(corporate[row[2]][column]))
                    # The group's holding is a share of the whole; the turnover rate is
                    # the day's volume against the shares outstanding.
                    self.assertTrue(0.0 <= float(row[5]) <= 100.0, row)
                    shares = float(market.stock_row(row[0])["NumberOfShares"])
                    self.assertAlmostEqual(float(row[8]), volumes[row[2]] * 100.0 / shares, delta=0.01)
                    self.assertTrue(int(row[6]) >= 0 and int(row[7]) >= 0, row)

    def test_an_index_history_stays_near_the_level_its_feed_trades_at(self):
        # The market page draws the index's day candles and minute histories on the
        # scale of its live quotes: a history at a stock's price would squash the day.
        # The last candle closes at the feed's previous close.
        for symbol, number, level in (("TAIEX", "1", 17000.0), ("TPEX", "101", 240.0)):
            with self.subTest(symbol=symbol):
                sock, buffer = self.open_feed("/kez2-realtime/portfolio/websocket")
                try:
                    self.subscribe(sock, "sub-i", "/topic/securitiesIndex." + number)
                    _, body = next(self.messages(sock, buffer))
                finally:
                    sock.close()
                previous = float(json.loads(json.loads(body)["content"])["previousClose"])
                rows = self.api("api/data/BU1-10001a/%s/999" % symbol)["Data"]
                days = [[float(v) for v in row[3:7]] for row in rows]
                bars = self.api("api/stock/mkHistory/3/%s" % symbol)
                bars += self.api("api/stock/mkRecently/5/%s/2" % symbol)
                bars += self.api("api/stock/mk/%s" % symbol)
                minutes = [[float(b[k]) for k in ("open", "high", "low", "close")] for b in bars]
                self.assertTrue(days and minutes)
                self.assertEqual(days[-1][3], previous)
                # Amounts come in millions of NT$; the client shows a hundredth of
                # them in hundreds of millions, a few thousand for a busy day.
                amounts = [float(row[22]) * 0.01 for row in rows]
                self.assertTrue(all(0 <= a < 1e5 for a in amounts), max(amounts))
                for o, h, l, c in days + minutes:
                    self.assertLessEqual(max(o, c), h)
                    self.assertGreaterEqual(min(o, c), l)
                    self.assertTrue(level * 0.5 < l and h < level * 1.5, (symbol, o, h, l, c))
                for o, h, l, c in minutes:
                    self.assertTrue(level * 0.9 < l and h < level * 1.1, (symbol, o, h, l, c))

    def test_an_indexs_candles_minute_bars_and_feed_agree_on_each_days_volume(self):
        # The market page shows an index's day three ways: its feed (the day so far),
        # its minute bars and its daily candles (the days before, the client adds the
        # day on show from the feed). Each day's figures are one set.
        import base64
        import zlib
        import indexday
        for clock, today in ((MONDAY + " 10:30:00", "20261214"), (MONDAY + " 15:00:00", "20261214"),
                             ("2026/12/13 12:00:00", "20261211")):
            self.standin.control("POST", "market/clock", {"now": clock, "held": True})
            for symbol, number in (("TAIEX", "1"), ("TPEX", "101")):
                with self.subTest(clock=clock, symbol=symbol):
                    rows = self.api("api/data/BU1-10001a/%s/30" % symbol)["Data"]
                    keys = [r[0] for r in rows]
                    self.assertEqual(keys, sorted(keys))
                    self.assertLess(keys[-1], today, "the day on show is the feed's")
                    self.assertTrue(all(datetime.datetime.strptime(k, "%Y%m%d").weekday() < 5 for k in keys))
                    bars = self.api("api/stock/mkHistory/5/%s" % symbol)
                    by_day = {}
                    for bar in bars:
                        by_day.setdefault(bar["date"], []).append(bar)
                    self.assertEqual(sorted(by_day)[-1], today)
                    self.assertEqual(sorted(by_day)[:-1], keys[-(len(by_day) - 1):])
                    # A whole day before: the candle's volume and amount (millions) are
                    # its minute bars' sums and its feed's total.
                    for key in sorted(by_day)[:-1]:
                        row = rows[keys.index(key)]
                        whole = json.loads(indexday.index_content("/topic/securitiesIndex." + number, False, key))
                        total = float(whole["data"].split(",")[3])
                        self.assertEqual(int(row[7]), sum(int(b["volume"]) for b in by_day[key]))
                        self.assertAlmostEqual(float(row[22]) * 1e6, total, delta=0.01 * 1e6)
                        self.assertAlmostEqual(sum(float(b["price"]) for b in by_day[key]), total, delta=1)
                        self.assertEqual(by_day[key][-1]["hhmm"], "1330")
                    # The day on show: the minute bars end where the feed has come to
                    # and add up to its total so far.
                    sock, buffer = self.open_feed("/kez2-realtime/portfolio/websocket")
                    try:
                        self.subscribe(sock, "sub-i", "/topic/securitiesIndex." + number)
                        _, body = next(self.messages(sock, buffer))
                    finally:
                        sock.close()
                    inner = json.loads(json.loads(body)["content"])
                    values = inner["data"].split(",")
                    details = json.loads(zlib.decompress(base64.b64decode(inner["details"])))
                    self.assertEqual(values[4][:8], today)
                    minutes = self.api("api/stock/mk/%s" % symbol)
                    self.assertEqual({b["date"] for b in minutes}, {today})
                    self.assertEqual(sum(int(b["volume"]) for b in minutes), sum(int(r[2]) for r in details))
                    self.assertAlmostEqual(sum(float(b["price"]) for b in minutes), float(values[3]), delta=1)
                    self.assertEqual(float(minutes[-1]["close"]), float(values[0]))

    def test_the_index_futures_candles_and_minute_histories_carry_their_sessions_contracts(self):
        # A day candle of the index futures is its day session's bars; a night candle,
        # keyed by the day the night ends in, the night that opened the weekday before.
        import indexday
        self.standin.control("POST", "market/clock", {"now": MONDAY + " 10:30:00", "held": True})
        cases = (
            # candles, minute history, topic, night, the last candle's day (the night on show
            # ends on Saturday: the client makes that day of the feed)
            ("api/data/BU25-304988a/TX202612/20", "api/futures/txfMkHistory/5", "TXF", False, "20261211"),
            ("api/data/BU1-10025a/TX/20", "api/futures/txfMkAfterHoursHistory/60", "TXFF", True, "20261211"),
        )
        for candles_path, history_path, code, night, last in cases:
            with self.subTest(code=code):
                rows = self.api(candles_path)["Data"]
                keys = [r[0] for r in rows]
                self.assertEqual(keys[-1], last)
                self.assertTrue(all(datetime.datetime.strptime(k, "%Y%m%d").weekday() < 5 for k in keys))

                def session(opened, until="99999999999999"):
                    bars = json.loads(indexday.futures_bars("/topic/futures.current." + code,
                                                            opened.strftime("%Y%m%d")))
                    return sum(b["volume"] for b in bars if b["date"] + b["hhmm"] <= until)

                def opened_before(key):
                    opened = datetime.datetime.strptime(key, "%Y%m%d").date() - datetime.timedelta(days=1)
                    while opened.weekday() >= 5:
                        opened -= datetime.timedelta(days=1)
                    return opened

                for row in rows[-3:]:
                    day = datetime.datetime.strptime(row[0], "%Y%m%d").date()
                    self.assertEqual(int(row[10]), session(opened_before(row[0]) if night else day), row[0])
                # The minute history's bars, by the session they are of (a night's bars
                # after midnight are of the day before), are the session's so far.
                minutes = {}
                for bar in self.api(history_path):
                    opened = datetime.datetime.strptime(bar["date"], "%Y%m%d").date()
                    if night and bar["hhmm"] < "1500":
                        opened -= datetime.timedelta(days=1)
                    minutes[opened] = minutes.get(opened, 0) + int(bar["volume"])
                self.assertTrue(minutes)
                for opened, volume in minutes.items():
                    self.assertEqual(volume, session(opened, MONDAY.replace("/", "") + "1030"), opened)

    def test_a_stocks_chip_figures_are_the_newest_published_days(self):
        # The stock page's chip panel dates its figures: before the day's figures are
        # out the previous trading day's, after it today's, as the institutional rows.
        for clock, day in ((MONDAY + " 10:30:00", "20261211"), (MONDAY + " 15:00:00", "20261214")):
            self.standin.control("POST", "market/clock", {"now": clock, "held": True})
            with self.subTest(clock=clock):
                chips = self.api("api/data/BU1-10030b/1101")["Data"][0]
                second = self.api("api/data/BU1-10029b/1101")["Data"][0]
                corporate = self.api("api/data/BU1-10002a/1101/3")["Data"][0]
                self.assertEqual((chips[1], chips[2]), (day, "%s/%s/%s" % (day[:4], day[4:6], day[6:])))
                self.assertEqual(second[1:3], chips[1:3])
                self.assertEqual(corporate[0], day)
                # The panel's 外資, 投信 and 自營 (columns 3, 6 and 9) are the day's groups.
                self.assertEqual([int(chips[c]) for c in (3, 6, 9)], [int(corporate[c]) for c in (5, 12, 19)])

    def test_school_pool_histories_mark_minutes_of_the_day_so_far(self):
        groups = self.standin.control("GET", "market/state")["groups"]
        demo = {s["stock_no"] for g in groups for s in g["stockList"]}
        for name, side in (("poolHistoryV5", "1"), ("shortPoolHistoryV5", "0")):
            with self.subTest(name=name):
                status, _, reply = self.fetch("GET", "/schoolWebSocket/%s.do" % name)
                self.assertEqual(status, 200)
                items = json.loads(reply)["stocks"]
                self.assertTrue(items)
                for item in items:
                    self.assertIn(item["stockNo"], demo)
                    self.assertEqual(item["spreadType"], side)
                    self.assertTrue("2026/12/14 09:01:00" <= item["time"] <= "2026/12/14 10:30:00", item)
                    bars = {b["hhmm"]: b for b in self.api("api/stock/mk/" + item["stockNo"])}
                    bar = bars[item["time"][11:13] + item["time"][14:16]]
                    self.assertEqual(float(bar["close"]), float(item["price"]))

    def test_a_stocks_own_pool_history_is_its_own_at_its_prices(self):
        # A listed stock, an OTC stock and an ETF: the reach page lists the
        # minutes the stock entered and left the pool, at its prices then.
        for symbol in ("1194", "1109", "00126"):
            for name in ("poolHistoryDailyV5", "poolEmptyHistoryDailyV5"):
                with self.subTest(symbol=symbol, name=name):
                    status, _, reply = self.fetch("GET", "/schoolWebSocket/%s.do?id=%s" % (name, symbol))
                    self.assertEqual(status, 200)
                    items = json.loads(reply)["stocks"]
                    self.assertTrue(items)
                    for item in items:
                        self.assertEqual(item["stockNo"], symbol)
                        self.assertIn(item["spreadType"], ("0", "1"))
                        self.assertLessEqual(item["time"], MONDAY + " 10:30:00")
                        day = datetime.datetime.strptime(item["time"], "%Y/%m/%d %H:%M:%S")
                        path = market.day_path(symbol, day.date())
                        minute = (day.hour * 60 + day.minute) - (9 * 60 + 1)
                        self.assertEqual(float(item["price"]), path.minutes[minute][3], item)
                        change = (path.minutes[minute][3] - path.reference) * 100.0 / path.reference
                        self.assertAlmostEqual(float(item["pxSpreadRate"]), change, places=1)
        status, _, reply = self.fetch("GET", "/schoolWebSocket/poolHistoryDailyV5.do?id=NOPE")
        self.assertEqual((status, json.loads(reply)["stocks"]), (200, []))

    def test_the_school_lists_give_the_listed_stocks_figures_of_their_own_days(self):
        self.standin.control("POST", "market/clock", {"now": MONDAY + " 10:30:00", "held": True})
        moment = clock.parse_taiwan(MONDAY + " 10:30:00")
        groups = self.standin.control("GET", "market/state")["groups"]
        demo = [s["stock_no"] for g in groups for s in g["stockList"]]

        def data_set(name):
            # The first answer walks every listed stock's history: a while on a busy machine.
            status, _, reply = self.fetch("GET", "/schoolWebSocket/%s.do" % name, timeout=120)
            self.assertEqual(status, 200)
            return {r["stockNo"]: r for r in json.loads(reply)}

        records, winds = data_set("getBattery"), data_set("getWind")
        self.assertTrue(set(demo) <= set(records), sorted(set(demo) - set(records)))
        self.assertTrue(set(demo) <= set(winds))
        figures = {k: {float(records[c][k]) for c in demo} for k in ("battery", "codeTable", "MA5Val", "deathCrossKeyVal")}
        # Each stock its own: the figures spread over their scales.
        self.assertTrue(figures["battery"] <= set(range(9)) and len(figures["battery"]) >= 4, figures["battery"])
        self.assertTrue(figures["codeTable"] <= set(range(-3, 4)) and len(figures["codeTable"]) >= 3)
        for key in ("MA5Val", "deathCrossKeyVal"):
            self.assertTrue(min(figures[key]) < 0 < max(figures[key]), key)
        wind = [float(winds[c]["wind"]) for c in demo]
        self.assertTrue(all(-60 <= w <= 60 for w in wind) and min(wind) < 0 < max(wind))
        for symbol in demo[:3] + demo[20:22]:
            with self.subTest(symbol=symbol):
                record = records[symbol]
                candles = self.api("api/data/BU1-10001a/%s/30" % symbol)["Data"]
                self.assertEqual(candles[-1][0], "20261214")
                price = float(candles[-1][6])
                closes = [float(c[6]) for c in candles[-5:-1]] + [price]
                # The previous day's lots, which the list divides today's by.
                self.assertEqual(float(record["beforeVolume"]), float(candles[-2][7]))
                ma5 = sum(closes) / 5
                self.assertAlmostEqual(float(record["MA5Val"]), (price - ma5) * 100 / ma5, delta=0.01)
                high2 = max(float(c[4]) for c in candles[-3:-1])
                low2 = min(float(c[5]) for c in candles[-3:-1])
                hl2 = float(record["HL2Val"])
                self.assertEqual((hl2 > 0, hl2 < 0), (price > high2, price < low2), (hl2, price, high2, low2))
                self.assertTrue(0 <= int(record["battery"]) <= 8 and -3 <= int(record["codeTable"]) <= 3)
                # The stock's topics tell the record's figures.
                for topic, key in (("/topic/battery.", "battery"), ("/topic/codeTable.", "codeTable")):
                    self.assertEqual(schoolwatch.topic_content(topic + symbol, moment), record[key])
                cross = json.loads(schoolwatch.topic_content("/topic/deathCross." + symbol, moment))
                self.assertEqual(cross["deathCross"], record["deathCrossKeyVal"])
                bars = json.loads(school.battery_code_table(symbol, moment))
                self.assertEqual((bars[-1]["battery"], bars[-1]["codeTable"]), (record["battery"], record["codeTable"]))

    def test_large_trades_run_minute_by_minute_through_the_day_so_far(self):
        self.standin.control("POST", "market/clock", {"now": MONDAY + " 10:30:00", "held": True})
        names = refdata.read_strings({161, 162, 163, 167, 168})
        for symbol in ("2330", "1194"):
            with self.subTest(symbol=symbol):
                groups = self.api("api/realtime/gow/sellBuyGroup/" + symbol)
                self.assertEqual(sorted(groups), sorted(names.values()))
                volumes = {b["hhmm"]: int(b["volume"]) for b in self.api("api/stock/mk/" + symbol)}
                traded = {}
                for name, rows in groups.items():
                    # 09:00 .. 10:29, each row naming its trades' minute.
                    self.assertEqual([r["hhmm"] for r in rows],
                                     ["%02d%02d" % divmod(9 * 60 + i, 60) for i in range(90)], name)
                    self.assertTrue(all(r["date"] == "20261214" and r["buy"] >= 0 and r["sell"] >= 0 for r in rows))
                    nets = [r["buy"] - r["sell"] for r in rows]
                    self.assertTrue(min(nets) < 0 < max(nets), name)
                    for r in rows:
                        traded[r["hhmm"]] = traded.get(r["hhmm"], 0) + r["buy"]
                # The groups buy no more lots than the minute traded.
                for hhmm, lots in traded.items():
                    minute = int(hhmm[:2]) * 60 + int(hhmm[2:]) + 1
                    self.assertLessEqual(lots, volumes["%02d%02d" % divmod(minute, 60)], hhmm)

    def test_the_served_day_follows_the_clock(self):
        cases = [
            # now, newest candle, minute bars (count, first, last), trades of 2330, an
            # emerging stock (09:00 .. 15:00)
            (MONDAY + " 07:30:00", "20261211", (360, "0901", "1500"), True),
            (MONDAY + " 08:40:00", "20261211", (360, "0901", "1500"), False),
            (MONDAY + " 09:05:10", "20261214", (5, "0901", "0905"), True),
            (MONDAY + " 14:00:00", "20261214", (300, "0901", "1400"), True),
            (MONDAY + " 15:00:00", "20261214", (360, "0901", "1500"), True),
            ("2026/12/13 11:00:00", "20261211", (360, "0901", "1500"), True),
        ]
        for now, newest, (count, first, last), traded in cases:
            with self.subTest(now=now):
                self.set_clock(now)
                self.assertEqual(self.api("api/data/BU1-10001a/2330/5")["Data"][-1][0], newest)
                bars = self.api("api/stock/mk/2330")
                self.assertEqual((len(bars), bars[0]["hhmm"], bars[-1]["hhmm"]), (count, first, last))
                self.assertTrue(all(b["date"] == newest for b in bars))
                trades = self.api("api/stock/matchDetails/2330")
                self.assertEqual(bool(trades), traded)
                quote = self.api("api/stock/match", "POST", b'{"symbols": ["2330"]}')["data"][0]
                # In the pre-open matching the quote is today's pre-open one.
                self.assertEqual(quote["tradingSession"], 0 if traded else 1)
                if traded:
                    self.assertEqual(quote["match"].split(",")[4][:8], newest)

    def test_the_trading_day_call_follows_the_calendar(self):
        for now, flag in ((MONDAY + " 10:00:00", "1"), ("2026/12/13 10:00:00", "0")):
            with self.subTest(now=now):
                self.set_clock(now)
                self.assertEqual(self.api("api/isTradingDay")["isTradingDay"], flag)

    def test_a_bad_clock_is_refused(self):
        for body in ({"now": "yesterday"}, {"now": 5}, [1], {"now": MONDAY + " 10:00:00", "held": "yes"}):
            with self.subTest(body=body):
                status, _, reply = self.fetch("POST", "/_standin/market/clock", json.dumps(body).encode())
                self.assertEqual(status, 400, reply)

    # ---- the feeds ----

    def open_feed(self, path):
        sock = self.raw()
        sock.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Key: x3JJHMbDL1EzLkh9GBhXDw==\r\nSec-WebSocket-Version: 13\r\n\r\n"
                      % path).encode())
        head = b""
        while b"\r\n\r\n" not in head:
            head += sock.recv(1)
        self.assertTrue(head.startswith(b"HTTP/1.1 101"))
        sock.settimeout(DEADLINE)
        sock.sendall(ws.encode_frame(ws.OP_TEXT, b"CONNECT\naccept-version:1.1\n\n\0", mask=MASK))
        return sock, bytearray()

    def subscribe(self, sock, sub_id, destination, receipt=None):
        asked = "receipt:%s\n" % receipt if receipt else ""
        frame = "SUBSCRIBE\nid:%s\ndestination:%s\n%s\n\0" % (sub_id, destination, asked)
        sock.sendall(ws.encode_frame(ws.OP_TEXT, frame.encode(), mask=MASK))

    def frames(self, sock, buffer):
        """STOMP frames as they come."""
        while True:
            decoded = ws.decode_frame(buffer)
            if decoded is None:
                data = sock.recv(65536)
                self.assertTrue(data, "the server closed")
                buffer += data
                continue
            del buffer[:decoded[3]]
            frames, _ = stomp.parse_frames(decoded[2])
            yield from frames

    def messages(self, sock, buffer):
        """MESSAGE frames as they come: (destination, body)."""
        for frame in self.frames(sock, buffer):
            if frame.command == "MESSAGE":
                yield frame.header("destination"), frame.body.decode("utf-8")

    def test_quotes_move_by_themselves_inside_the_day(self):
        self.set_clock(MONDAY + " 10:30:00")
        sock, buffer = self.open_feed("/kez2-realtime/portfolio/websocket")
        try:
            self.subscribe(sock, "sub-0", "/topic/stock.2330")
            figures = self.standin.control("GET", "market/stock/2330")
            seen = set()
            serials = []
            deadline = time.monotonic() + DEADLINE
            for destination, body in self.messages(sock, buffer):
                self.assertEqual(destination, "/topic/stock.2330")
                quote = json.loads(json.loads(body)["content"])
                match = quote["match"].split(",")
                seen.add(quote["match"])
                serials.append(int(match[7]))
                self.assertTrue(figures["limit_down"] <= float(match[0]) <= figures["limit_up"])
                self.assertEqual(float(quote["bullBearRefPx"].split(",")[2]), figures["reference"])
                self.assertEqual(match[4][:8], "20261214")
                if len(seen) >= 2 or time.monotonic() > deadline:
                    break
            self.assertGreaterEqual(len(seen), 2, "the quote did not move")
            # Each trade comes once: clients add up the volumes they get.
            self.assertEqual(len(set(serials)), len(serials), serials)
            self.assertEqual(serials, sorted(serials))
        finally:
            sock.close()

    def test_a_subscription_has_its_first_quote_at_once_between_rounds(self):
        # A market whose rounds are far apart: every quote after the first
        # waits for the next round, the first one does not. It is the
        # subscription's snapshot: it comes before the SUBSCRIBE's receipt.
        self.standin.control("POST", "feed/market", {"enabled": True, "rate": 0.01})
        sock, buffer = self.open_feed("/kez2-realtime/portfolio/websocket")
        try:
            for symbol in ("2330", "8106", "00126"):
                with self.subTest(symbol=symbol):
                    self.subscribe(sock, "sub-" + symbol, "/topic/stock." + symbol, receipt="r-" + symbol)
                    got = []
                    try:
                        for frame in self.frames(sock, buffer):
                            if frame.command != "CONNECTED":
                                got.append(frame)
                            if frame.command == "RECEIPT":
                                break
                    except OSError as error:
                        self.fail("no receipt for %s: %s" % (symbol, error))
                    self.assertEqual([f.command for f in got], ["MESSAGE", "RECEIPT"])
                    self.assertEqual(got[1].header("receipt-id"), "r-" + symbol)
                    destination, body = got[0].header("destination"), got[0].body.decode("utf-8")
                    self.assertEqual(destination, "/topic/stock." + symbol)
                    quote = json.loads(json.loads(body)["content"])
                    figures = self.standin.control("GET", "market/stock/" + symbol)
                    self.assertEqual(float(quote["bullBearRefPx"].split(",")[2]), figures["reference"])
        finally:
            sock.close()
            self.standin.control("POST", "feed/market", {"enabled": True, "rate": 1.0})

    def test_the_night_session_moves_at_night_and_the_day_session_rests(self):
        self.set_clock(MONDAY + " 22:00:00")
        sock, buffer = self.open_feed("/kez2-taifex/portfolio/websocket")
        try:
            self.subscribe(sock, "sub-n", "/topic/futures.current.TXFF")
            self.subscribe(sock, "sub-d", "/topic/futures.current.TXF")
            first, prices = {}, {"/topic/futures.current.TXFF": set(), "/topic/futures.current.TXF": set()}
            resting = 0
            deadline = time.monotonic() + DEADLINE
            for destination, body in self.messages(sock, buffer):
                data = json.loads(json.loads(body)["content"])
                if destination not in first:
                    # The session's minute bars come first.
                    first[destination] = data
                elif isinstance(data, dict):
                    prices[destination].add(data["match"].split(",")[0])
                    if destination.endswith(".TXF"):
                        # The day session's last trade stays the one at its close.
                        self.assertEqual(data["match"].split(",")[4], "20261214134500")
                        # Its high and low are the session's, which its bars lie within.
                        high, low = (float(v) for v in data["dayHighLow"].split(","))
                        bars = first[destination]
                        # Its day volume is its bars' whole.
                        self.assertEqual(int(data["match"].split(",")[2]), sum(b["volume"] for b in bars))
                        self.assertGreaterEqual(high, max(b["high"] for b in bars))
                        self.assertLessEqual(low, min(b["low"] for b in bars))
                        resting += 1
                else:
                    self.assertTrue(destination.endswith(".TXFF"), "a minute bar of a resting session")
                if len(prices["/topic/futures.current.TXFF"]) >= 3 and resting >= 3:
                    break
                if time.monotonic() > deadline:
                    break
            night = first["/topic/futures.current.TXFF"]
            self.assertEqual((night[0]["date"], night[0]["hhmm"]), ("20261214", "1500"))
            self.assertEqual(len(night), 421)
            day = first["/topic/futures.current.TXF"]
            self.assertEqual((len(day), day[0]["hhmm"], day[-1]["hhmm"]), (300, "0845", "1344"))
            self.assertGreaterEqual(len(prices["/topic/futures.current.TXFF"]), 3, "the night session did not move")
            self.assertEqual(len(prices["/topic/futures.current.TXF"]), 1, "the day session moved at night")
        finally:
            sock.close()

    def test_the_night_session_trades_from_its_open_second_and_never_ahead_of_the_clock(self):
        # now, the bars a new subscriber gets (first, last, count)
        cases = [
            ("15:00:00", ("1500", "1500", 1)),
            ("15:00:40", ("1500", "1500", 1)),
            ("15:02:10", ("1500", "1502", 3)),
        ]
        for now, (first_bar, last_bar, count) in cases:
            with self.subTest(now=now):
                self.standin.control("POST", "market/clock", {"now": MONDAY + " " + now, "held": True})
                sock, buffer = self.open_feed("/kez2-taifex/portfolio/websocket")
                try:
                    self.subscribe(sock, "sub-n", "/topic/futures.current.TXFF")
                    received = self.messages(sock, buffer)
                    _, body = next(received)
                    bars = json.loads(json.loads(body)["content"])
                    self.assertEqual((bars[0]["hhmm"], bars[-1]["hhmm"], len(bars)), (first_bar, last_bar, count))
                    # The quotes that follow are trades of the second now (now and
                    # then the minute's bar comes instead).
                    quote = []
                    while isinstance(quote, list):
                        _, body = next(received)
                        quote = json.loads(json.loads(body)["content"])
                        if isinstance(quote, list):
                            # The minute's bar as the session's bars have it.
                            self.assertEqual([(b["hhmm"], b["volume"]) for b in quote],
                                             [(last_bar, bars[-1]["volume"])])
                    self.assertEqual(quote["match"].split(",")[4], "20261214" + now.replace(":", ""))
                    # Its open is the session's, at the open minute's bar; its day
                    # volume the bars' before this minute and part of this one's.
                    self.assertEqual(float(quote["match"].split(",")[3]), bars[0]["open"])
                    done = sum(b["volume"] for b in bars[:-1])
                    self.assertTrue(done < int(quote["match"].split(",")[2]) <= done + bars[-1]["volume"],
                                    (quote["match"], done, bars[-1]["volume"]))
                finally:
                    sock.close()

    def test_stock_futures_trade_with_their_stock(self):
        # Held, so that every series is read at the same second.
        self.standin.control("POST", "market/clock", {"now": MONDAY + " 10:30:00", "held": True})
        futures = tool("futuresquotes")
        contracts = [(f["Code"], f["StockNo"]) for f in futures.stock_futures() if market.stock_row(f["StockNo"])][:3]
        self.assertTrue(contracts)
        snapshot = {item["symbol"][:3]: item for item in self.api(
            "api/futures/stockFuturesMatch", "POST", json.dumps({"codes": [c for c, _ in contracts]}).encode())["data"]}
        sock, buffer = self.open_feed("/kez2-taifex/portfolio/websocket")
        try:
            for code, _ in contracts:
                self.subscribe(sock, "/topic/futures.current." + code, "/topic/futures.current." + code)
            got = {}
            for destination, body in self.messages(sock, buffer):
                got.setdefault(destination.rsplit(".", 1)[-1], []).append(json.loads(json.loads(body)["content"]))
                if all(len(got.get(code, ())) >= 2 for code, _ in contracts):
                    break
        finally:
            sock.close()
        for code, stock in contracts:
            with self.subTest(code=code, stock=stock):
                figures = self.standin.control("GET", "market/stock/" + stock)
                bars, quote = got[code][:2]
                # The session's bars first, at the stock's level; the quote right after them.
                self.assertIsInstance(bars, list)
                self.assertTrue(bars)
                self.assertTrue(all(0.98 * figures["limit_down"] <= b["low"] <= b["high"] <= 1.02 * figures["limit_up"]
                                    for b in bars), bars[:3])
                self.assertIsInstance(quote, dict)
                match = quote["match"].split(",")
                price, day_volume = float(match[0]), int(match[2])
                self.assertEqual(float(quote["bullBearRefPx"].split(",")[2]), figures["reference"])
                self.assertTrue(figures["limit_down"] <= price <= figures["limit_up"], (price, figures))
                self.assertLess(abs(price - figures["price"]), 0.01 * figures["price"] + 0.05, (price, figures))
                self.assertTrue(0 < day_volume <= figures["volume"], (day_volume, figures["volume"]))
                # Its open is the session's first bar's, not its last price.
                self.assertAlmostEqual(float(match[3]), bars[0]["open"], places=2)
                # The spread is the contract's premium over its stock.
                self.assertAlmostEqual(float(quote["spread"]), price - figures["price"], places=2)
                # The snapshot is the same market.
                item = snapshot[code]
                self.assertEqual(item["bullBearRefPx"], quote["bullBearRefPx"])
                self.assertLess(abs(float(item["price"]) - figures["price"]), 0.01 * figures["price"] + 0.05)

    def test_warrant_money_flows_are_of_listed_stocks_in_every_size_group(self):
        names = refdata.read_strings({2131, 2132})
        stocks = {row["StockNo"]: row for row in refdata.read_table("stock.txt")}
        rows = self.api("api/realtime/warrantMoneyFlowAll")["data"]
        groups = {}
        for row in rows:
            with self.subTest(symbol=row["symbol"]):
                self.assertTrue(row["symbol"] in stocks, "not a stock of the table")
                self.assertNotEqual(stocks[row["symbol"]]["IsETF"], "1")
            net = (float(row[names.get(2131, "in")]) - float(row[names.get(2132, "out")])) * 0.1
            if net:
                group = 0 if abs(net) < 1000 else 1 if abs(net) < 5000 else 2
                groups.setdefault((group, net > 0), []).append(row["symbol"])
        # Each of the boards' three groups fills its five places on either side.
        for group in range(3):
            for rising in (True, False):
                self.assertGreaterEqual(len(groups.get((group, rising), [])), 5, (group, rising))

    def test_index_rows_before_the_open_are_the_previous_session_whole(self):
        self.set_clock(MONDAY + " 08:00:00")
        sock, buffer = self.open_feed("/kez2-realtime/portfolio/websocket")
        try:
            self.subscribe(sock, "sub-i", "/topic/securitiesIndex.1")
            destination, body = next(self.messages(sock, buffer))
            inner = json.loads(json.loads(body)["content"])
            values = inner["data"].split(",")
            self.assertEqual(values[4], "20261211140000")
            self.assertNotEqual(float(values[0]), float(values[5]), "no change against the previous close")
        finally:
            sock.close()


class SchoolTopicsTest(unittest.TestCase):
    def test_a_v5_pool_holds_the_pool_historys_entries_of_its_side_and_hour(self):
        now = clock.parse_taiwan(MONDAY + " 11:45:00")
        cases = [
            # topic, side, hour of its entries (None: an empty pool)
            ("/topic/poolV5.1", "1", "09"),
            ("/topic/poolV5.2", "1", "10"),
            ("/topic/shortPoolV5.3", "0", "11"),
            ("/topic/poolV5.6", "1", None),
            ("/topic/poolV5.x", "1", None),
        ]
        known = {row["StockNo"] for row in refdata.read_table("stock.txt")}
        for topic, side, hour in cases:
            with self.subTest(topic=topic):
                body = json.loads(market.v5_pool_content(topic, now))
                self.assertEqual(body["result"], "0")
                if hour is None:
                    self.assertEqual(body["stocks"], [])
                    continue
                self.assertTrue(body["stocks"])
                for item in body["stocks"]:
                    self.assertIn(item["stockNo"], known)
                    self.assertEqual(item["spreadType"], side)
                    self.assertEqual(item["time"][:13], MONDAY + " " + hour, item)
        # Other topics keep the School feed's own bodies.
        self.assertIsNone(market.v5_pool_content("/topic/pool.1", now))

    def test_every_v5_pool_of_either_side_holds_stocks_every_day(self):
        # After the close every pool's hour is over: none of them is empty, on
        # any of six weeks of trading days (the stocks' draw changes daily).
        first = clock.parse_taiwan(MONDAY + " 15:00:00")
        for back in range(42):
            now = first - datetime.timedelta(days=back)
            if now.weekday() > 4:
                continue
            for topic in ["/topic/poolV5.%d" % n for n in range(1, 6)] + \
                         ["/topic/shortPoolV5.%d" % n for n in range(1, 6)]:
                with self.subTest(day=now.date(), topic=topic):
                    self.assertTrue(json.loads(market.v5_pool_content(topic, now))["stocks"])

    def test_the_battery_code_table_names_the_days_five_minute_bars(self):
        # 2330 is an emerging stock: its day runs to 15:00.
        cases = [("2026/12/14 09:20:00", "20261214", 4, "202612140920"),
                 ("2026/12/14 08:00:00", "20261211", 72, "202612111500"),
                 ("2026/12/14 09:03:00", "20261214", 0, None)]
        for now, day, count, last in cases:
            with self.subTest(now=now):
                items = json.loads(school.battery_code_table("2330", clock.parse_taiwan(now)))
                self.assertEqual(len(items), count)
                self.assertTrue(all(i["time"].startswith(day) and 0 <= int(i["battery"]) <= 100 for i in items))
                if last:
                    self.assertEqual(items[-1]["time"], last)
                    bars = market.minute_bars("2330", datetime.datetime.strptime(day, "%Y%m%d").date(),
                                              market.stock_day("2330", clock.parse_taiwan(now))[1], 5)
                    self.assertEqual([i["time"] for i in items], [b["date"] + b["hhmm"] for b in bars])


class NotificationTest(unittest.TestCase):
    def test_a_notification_reads_as_words_and_comes_now_and_then(self):
        first = json.loads(school.notification_content(1797225000.0))
        same = json.loads(school.notification_content(1797225000.0 + 30))
        later = json.loads(school.notification_content(1797225000.0 + school.NOTIFICATION_EVERY))
        self.assertEqual(first, same)
        self.assertNotEqual(first[0]["id"], later[0]["id"])
        names = {row["StockNo"]: row["Name"] for row in refdata.read_table("stock.txt")}
        text = first[0]["content"]
        code = text.split(" ")[0]
        self.assertIn(code, names)
        self.assertIn(names[code], text)
        self.assertFalse(text.strip().isdigit())
        self.assertNotIn(str(int(1797225000.0)), text)

    def test_signals_come_only_while_the_market_trades(self):
        # Taiwan times of the week of Monday 2026/12/14: a signal enters a pool
        # only in the session, never at night or on the weekend.
        cases = [("2026/12/14 09:00:00", True), ("2026/12/14 13:29:59", True), ("2026/12/14 08:59:59", False),
                 ("2026/12/14 13:30:00", False), ("2026/12/14 22:40:00", False), ("2026/12/15 03:00:00", False),
                 ("2026/12/19 10:30:00", False)]
        for moment, trading in cases:
            with self.subTest(moment=moment):
                utc = (clock.parse_taiwan(moment) - datetime.datetime(1970, 1, 1)).total_seconds() - 8 * 3600
                items = json.loads(school.notification_content(utc))
                self.assertEqual(bool(items), trading)


if __name__ == "__main__":
    unittest.main()

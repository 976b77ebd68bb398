"""The market's breadth through a trading day: the rise/fall bands' counts, their trend
from 09:00 to the clock's minute, the stocks each band names, the rankings and the
limit counts beside them, as a person would see them on a real day."""

import json
import time
import unittest

from standin_case import LiveMarketCase, tool

breadth = tool("breadth")
clock = tool("marketclock")
contribution = tool("contribution")
indexday = tool("indexday")
school = tool("school")
schoollists = tool("schoollists")
RISE = tool("refdata").read_strings({2112})[2112]

# Monday 14 December 2026; the Friday before is the 11th.
MONDAY = "2026/12/14"
DAYS = ["20261207", "20261208", "20261209", "20261210", "20261211", "20261214", "20261215"]


def moment(text):
    return clock.parse_taiwan(text)


class DistributionTest(unittest.TestCase):
    def test_a_day_of_bands_adds_up_and_lies_most_near_the_move(self):
        for date in DAYS:
            total = None
            for minute in (0, 1, 45, 135, 269, 270):
                with self.subTest(date=date, minute=minute):
                    bands, up, down = breadth.counts(date, minute)
                    self.assertEqual(len(bands), 12)
                    self.assertTrue(all(count >= 0 for count in bands))
                    # The same stocks all day, about 1,700 of them.
                    total = total or sum(bands)
                    self.assertEqual(sum(bands), total)
                    self.assertTrue(1650 <= total <= 1750, total)
                    # Most stocks within 2 % of unchanged, few at the far bands.
                    self.assertGreater(sum(bands[3:9]), 0.8 * total)
                    self.assertLess(bands[0] + bands[-1], 0.05 * total)
                    # The limits are part of the far bands.
                    self.assertLessEqual(up, bands[-1])
                    self.assertLessEqual(down, bands[0])

    def test_the_bands_lean_with_the_market(self):
        # Over the days, the more the indexes rise the more stocks rise.
        closes = []
        for date in DAYS:
            _, moves = breadth._day(date)
            bands, _, _ = breadth.counts(date, breadth.MINUTES)
            closes.append((moves[-1], sum(bands[6:]) / sum(bands)))
        closes.sort()
        self.assertLess(closes[0][1], closes[-1][1], closes)
        # A falling market has more falling than rising stocks, a rising one the other way.
        for move, rising in closes:
            if abs(move) > 1.0:
                self.assertEqual(rising > 0.5, move > 0, (move, rising))

    def test_the_limit_counts_are_the_stocks_locked_at_their_limits(self):
        # A minute's limit counts are the living market's stocks that have reached
        # their limits by it (livemarket.limit_days): they stay locked there, so the
        # counts only grow, to the day's limit days at the close; a few each day.
        livemarket = tool("livemarket")
        for date in DAYS:
            with self.subTest(date=date):
                day = clock.parse_taiwan(date[:4] + "/" + date[4:6] + "/" + date[6:] + " 12:00:00").date()
                locks = livemarket.limit_days(day).values()
                before = (0, 0)
                for minute in range(breadth.MINUTES + 1):
                    _, up, down = breadth.counts(date, minute)
                    wanted = tuple(sum(1 for s, m in locks if s == side and m <= minute) for side in (1, -1))
                    self.assertEqual((up, down), wanted, minute)
                    self.assertTrue(up >= before[0] and down >= before[1], minute)
                    before = (up, down)
                self.assertTrue(0 < up + down <= 20, (up, down))

    def test_the_quiet_markets_limit_counts_fit_in_its_far_bands_at_every_minute(self):
        # The quiet market shows fixed limit counts beside the day's bands; right
        # after the open the bands next to the far ones can be nearly empty.
        up, down = int(school.QUIET_MARKET["UpCount"]), int(school.QUIET_MARKET["DownCount"])
        for date in DAYS:
            for minute in range(0, breadth.MINUTES + 1, 5):
                with self.subTest(date=date, minute=minute):
                    bands = breadth.counts(date, minute)[0]
                    held = breadth.hold_limits(bands, up, down)
                    self.assertEqual(sum(held), sum(bands))
                    self.assertGreaterEqual(held[-1], up)
                    self.assertGreaterEqual(held[0], down)
                    self.assertTrue(all(count >= 0 for count in held))

    def test_the_spread_widens_through_the_day(self):
        for date in DAYS:
            with self.subTest(date=date):
                opening, _, _ = breadth.counts(date, 0)
                closing, _, _ = breadth.counts(date, breadth.MINUTES)
                self.assertGreater(opening[5] + opening[6], closing[5] + closing[6])

    def test_a_change_falls_in_its_band(self):
        cases = [(-10.0, "-8"), (-8.0, "-8"), (-7.99, "-6"), (-6.0, "-6"), (-2.0, "-2"), (-1.5, "-1"),
                 (-0.01, "-0"), (0.0, "+0"), (0.99, "+0"), (1.0, "+1"), (3.0, "+2"), (7.99, "+6"),
                 (8.0, "+8"), (9.9, "+8")]
        for change, band in cases:
            with self.subTest(change=change):
                self.assertEqual(breadth.UPDOWN[breadth.band_of(change)], band)


class TrendTest(unittest.TestCase):
    def test_the_minute_each_hour_shows(self):
        cases = [
            # clock, day shown, minute (0 = 09:00)
            (MONDAY + " 08:30:00", "20261211", 270),
            (MONDAY + " 09:00:00", "20261214", 0),
            (MONDAY + " 10:30:00", "20261214", 90),
            (MONDAY + " 10:30:59", "20261214", 90),
            (MONDAY + " 13:30:00", "20261214", 270),
            (MONDAY + " 15:00:00", "20261214", 270),
            ("2026/12/13 11:00:00", "20261211", 270),
        ]
        for now, date, minute in cases:
            with self.subTest(now=now):
                self.assertEqual(breadth.now(moment(now)), (date, minute))

    def test_the_trend_runs_from_the_open_to_now_and_ends_at_the_count(self):
        for date, minute in (("20261214", 0), ("20261214", 90), ("20261211", 270)):
            with self.subTest(date=date, minute=minute):
                lines = breadth.trend(date, minute)
                bands, _, _ = breadth.counts(date, minute)
                self.assertEqual(len(lines), 12)
                last = breadth.hhmm(minute)
                for band, line in enumerate(lines):
                    self.assertEqual(line[0][0], 900)
                    self.assertEqual(line[-1], [last, bands[band]])
                    self.assertEqual(len(line), minute + 1)
                    # One point a minute, none after now.
                    self.assertEqual([p[0] for p in line], [breadth.hhmm(m) for m in range(minute + 1)])


class MarketTotalsTest(unittest.TestCase):
    def test_the_groups_estimates_add_up_and_grow_through_the_session(self):
        fundamentals = tool("fundamentals")
        days = {}
        for now in ("09:00:10", "09:30:00", "10:30:00", "10:30:59", "13:30:00", "15:00:00"):
            rows = fundamentals.market_totals(moment(MONDAY + " " + now))
            self.assertEqual([row[0] for row in rows], ["X9999", "Y9999", "Z9999"])
            for row in rows:
                with self.subTest(now=now, group=row[0]):
                    buy, sell, net, whole = (float(v) for v in row[3:7])
                    self.assertTrue(buy > 0 and sell > 0, row)
                    self.assertAlmostEqual(net, buy - sell, delta=0.011)
                    self.assertAlmostEqual(whole, buy + sell, delta=0.011)
            days[now] = [float(row[6]) for row in rows]
        self.assertEqual(days["10:30:00"], days["10:30:59"])
        self.assertEqual(days["13:30:00"], days["15:00:00"])
        for group in range(3):
            self.assertLess(days["09:00:10"][group], days["09:30:00"][group])
            self.assertLess(days["09:30:00"][group], days["13:30:00"][group])
        # Before the open: the last session's whole day.
        self.assertEqual(fundamentals.market_totals(moment(MONDAY + " 08:00:00")),
                         fundamentals.market_totals(moment("2026/12/11 14:00:00")))


class ContributionTest(unittest.TestCase):
    def setUp(self):
        clock.set_now(MONDAY + " 11:00:00", held=True)
        breadth.walk(breadth.pool())

    def tearDown(self):
        clock.set_now(None)

    def test_the_index_lists_name_movers_at_their_prices_largest_first(self):
        livemarket = tool("livemarket")
        for market, listed in ((0, "1"), (1, "2")):
            items = contribution.live_items(market)
            for side, sign in (("upList", 1), ("downList", -1)):
                with self.subTest(market=market, side=side):
                    rows = items[side]
                    self.assertTrue(0 < len(rows) <= contribution.LIST_MOST)
                    points = [float(row["point"]) for row in rows]
                    self.assertEqual(points, sorted(points, reverse=sign > 0))
                    self.assertTrue(all(point * sign > 0 for point in points))
                    for row in rows:
                        stock = livemarket.stock_row(row["symbol"])
                        self.assertEqual((stock["IsListed"], stock["IsETF"]), (listed, "0"))
                        self.assertGreater(float(row["upDownPercentage"]) * sign, 0)
                        # Its price, move and percentage are its quote's.
                        quote = livemarket.quote(row["symbol"])
                        price = float(quote["match"].split(",")[0])
                        reference = float(quote["bullBearRefPx"].split(",")[2])
                        self.assertEqual(float(row["price"]), price, row)
                        self.assertAlmostEqual(float(row["upDown"]), price - reference, delta=0.006, msg=row)
                        self.assertAlmostEqual(float(row["upDownPercentage"]),
                                               (price / reference - 1.0) * 100.0, delta=0.006, msg=row)


class NewHighLowDayTest(unittest.TestCase):
    def test_a_stock_at_a_new_high_or_low_stays_on_the_days_list(self):
        # The overview asks the School's counts every ten minutes, the new-high and
        # new-low page its list when the count is pressed: a stock counted at one moment
        # is on the list of every later moment of the day, though its price turned back
        # since. (On 17 December the lows at 10:30 named 5740 alone, which stood above
        # its low again at 10:33:30: the overview's 新低 1 opened an empty list.)
        days = (("2026/12/17", ["10:%02d:%02d" % (m, s) for m in range(30, 45) for s in (0, 30)]),
                ("2026/12/14", ["%02d:%02d:05" % (h, m) for h in range(9, 14) for m in range(0, 60, 20)]))
        named = set()
        for day, times in days:
            for kind in range(10):
                before, at = set(), None
                for hhmm in times:
                    now = moment(day + " " + hhmm)
                    codes = {row["stockNo"] for row in schoollists.hl_list(kind, now)}
                    self.assertLessEqual(before, codes, (day, kind, at, hhmm))
                    before, at = codes, hhmm
                    named |= codes
        self.assertTrue(named, "the lists name no stock: run tools/standin/warmwalks.py")


class BreadthServerTest(LiveMarketCase):
    server_args = ("--live-market", "--now", MONDAY + " 10:30:00")
    clock_held = True

    def tearDown(self):
        self.set_clock(None)
        super().tearDown()

    def school_counts(self):
        status, _, reply = self.fetch("GET", "/schoolWebSocket/market.do")
        self.assertEqual(status, 200)
        return {k: int(v) for k, v in json.loads(reply).items() if k != "result"}

    def test_the_same_minute_answers_the_same_and_the_trend_ends_at_the_count(self):
        # The bands and their trend are of the minute; the School's counts are of
        # the second, the lengths of the lists they open (HL types 10, 11, 0, 5).
        answers, limits = [], []
        for now in (MONDAY + " 10:30:05", MONDAY + " 10:30:55"):
            self.set_clock(now)
            answers.append((self.api("api/realtime/upDownCount"), self.api("api/realtime/upDownTrendline")))
            limits.append(self.school_counts())
            for key, kind in (("UpCount", 10), ("DownCount", 11), ("HCount", 0), ("LCount", 5)):
                status, _, reply = self.fetch("GET", "/schoolWebSocket/HL.do?type=%d" % kind)
                self.assertEqual(status, 200)
                self.assertEqual(limits[-1][key], len(json.loads(reply)), (now, key))
        self.assertEqual(answers[0], answers[1])
        counts, trend = answers[0]
        self.assertEqual(counts[:12], breadth.UPDOWN)
        self.assertEqual(trend[:12], breadth.UPDOWN)
        for band in range(12):
            line = trend[12 + band]
            self.assertTrue(all(hhmm <= 1030 for hhmm, _ in line))
            self.assertEqual(line[-1], [1030, int(counts[12 + band])])
        # The limit counts beside the bands are part of the far bands: at 10:30, and at
        # 09:25, when a stock has locked at its limit down before the fall has spread
        # far enough to fill the farthest band.
        self.set_clock(MONDAY + " 09:25:30")
        early = self.api("api/realtime/upDownCount")
        for limit, bands in ((limits[0], counts), (limits[1], counts), (self.school_counts(), early)):
            self.assertLessEqual(limit["UpCount"], int(bands[-1]), (limit, bands))
            self.assertLessEqual(limit["DownCount"], int(bands[12]), (limit, bands))

    def named(self):
        """The bands' stocks once the server has the demo groups' days at hand (its
        warming thread walks those not kept on disk)."""
        for _ in range(300):
            bands = self.api("api/realtime/upDownList")
            if sum(len(entries) for entries in bands[12:]) >= 150:
                return bands
            time.sleep(0.2)
        self.fail("the bands name too few stocks: %s" % bands)

    def test_the_bands_name_stocks_whose_change_lies_in_them(self):
        self.set_clock(MONDAY + " 11:00:00")
        bands = self.named()
        named = 0
        for band in range(12):
            for entry in bands[12 + band][:5]:
                figures = self.standin.control("GET", "market/stock/" + entry["symbol"])
                change = (figures["price"] / figures["reference"] - 1.0) * 100.0
                self.assertEqual(breadth.UPDOWN[breadth.band_of(change)], bands[band], entry)
                named += 1
        self.assertGreater(named, 20)

    def test_the_rankings_are_sorted_and_their_rises_are_the_stocks(self):
        self.set_clock(MONDAY + " 11:00:00")
        self.named()
        for path in ("api/realtime/moneyFlowRanking", "api/realtime/transactionRanking"):
            reply = self.api(path)
            for name in ("tse", "otc", "tseSell", "otcSell"):
                with self.subTest(path=path, name=name):
                    rows = reply[name]
                    self.assertEqual(len(rows), 20)
                    self.assertEqual(len({row["symbol"] for row in rows}), 20)
                    rises = [float(row[RISE]) for row in rows]
                    self.assertTrue(all(-10.0 <= rise <= 10.0 for rise in rises))
                    if path.endswith("moneyFlowRanking"):
                        self.assertEqual(rises, sorted(rises, reverse=not name.endswith("Sell")))
                    for row, rise in list(zip(rows, rises))[:3]:
                        figures = self.standin.control("GET", "market/stock/" + row["symbol"])
                        change = (figures["price"] / figures["reference"] - 1.0) * 100.0
                        self.assertAlmostEqual(rise, change, delta=0.006)


if __name__ == "__main__":
    unittest.main()

"""The shareholder-structure data sets as the holding pages join them: distribution
weeks and insiders' records on the weekly candles' dates, levels that add up, top
holders whose two sets share keys, the new-holder words, and a profile without its
listing date."""

import datetime
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "standin"))
import candles  # noqa: E402
import fundamentals  # noqa: E402
import holdings  # noqa: E402
import marketclock  # noqa: E402


class Service:
    pass


class HoldingsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = fundamentals.FundamentalsService(Service())

    def rows(self, name, count):
        return holdings.shape(name, "2330", self.service.rows(name, "2330", count))

    def test_weeks_and_insiders_fall_on_candle_dates(self):
        week_keys = {row[0] for row in candles.candle_rows("BU1-12181a", "2330", 60)}
        distribution = self.rows("BU1-10013a", 32)
        self.assertEqual(len(distribution), holdings.DISTRIBUTION_WEEKS)
        keys = [row[0] for row in distribution]
        self.assertEqual(keys, sorted(keys, reverse=True))
        self.assertTrue(set(keys) <= week_keys)
        insiders = self.rows("BU25-15030a", 48)
        self.assertTrue({row[0] for row in insiders} <= week_keys)
        for row in insiders:
            self.assertGreater(int(row[5]), int(row[2]) + int(row[3]) + int(row[4]))

    def test_a_week_has_holdings_once_it_has_ended(self):
        # With the live market a week's record comes out with its last trading day's
        # figures and is keyed by that day: on a Wednesday the newest is the Friday
        # before, never the Wednesday; from the Friday's figures on, that Friday.
        cases = (("2026/12/16 10:30:00", "20261211"),   # a Wednesday while trading
                 ("2026/12/16 15:00:00", "20261211"),   # a Wednesday after the close
                 ("2026/12/18 10:30:00", "20261211"),   # the Friday, its figures not out
                 ("2026/12/18 15:00:00", "20261218"),   # the Friday once they are
                 ("2026/12/19 12:00:00", "20261218"),   # the Saturday after
                 ("2026/12/21 10:30:00", "20261218"))   # the Monday after
        flowrows = holdings.flowrows
        was = flowrows.LIVE
        flowrows.LIVE = True
        try:
            for now, newest in cases:
                with self.subTest(now=now):
                    marketclock.set_now(now, held=True)
                    for name in ("BU1-10013a", "BU25-15030a"):
                        keys = [row[0] for row in self.rows(name, 8)]
                        self.assertEqual(keys[0], newest, name)
                        for key in keys:
                            day = datetime.date(int(key[:4]), int(key[4:6]), int(key[6:]))
                            self.assertEqual(day.weekday(), 4, (name, key))
                        self.assertEqual(keys, sorted(set(keys), reverse=True), name)
        finally:
            flowrows.LIVE = was
            marketclock.set_now(None)

    def test_levels_add_up(self):
        for row in self.rows("BU1-10013a", 8):
            self.assertEqual(sum(int(row[5 + 3 * k]) for k in range(15)), int(row[3]))
            self.assertEqual(sum(int(row[6 + 3 * k]) for k in range(15)), int(row[4]))
            self.assertAlmostEqual(sum(float(row[7 + 3 * k]) for k in range(15)), 100.0, delta=0.2)

    def test_a_week_drifts_from_the_week_before(self):
        # Holders and the average holding move by a few percent a week, not by half.
        rows = self.rows("BU1-10013a", 30)
        for newer, older in zip(rows, rows[1:]):
            for column in (3, 4):
                self.assertLess(abs(int(newer[column]) / int(older[column]) - 1), 0.1, (newer[0], column))

    def test_top_holders_fall_with_their_rank(self):
        for name in ("BU1-10016a", "BU1-10020a"):
            rows = self.rows(name, 10)
            lots = [int(r[3]) for r in rows]
            ratios = [float(r[5]) for r in rows]
            self.assertEqual(lots, sorted(lots, reverse=True), name)
            self.assertEqual(ratios, sorted(ratios, reverse=True), name)
            self.assertTrue(all(0 < r <= 100 for r in ratios), ratios)
            self.assertLess(sum(ratios), 100)
            for row in rows:
                if row[4] != holdings.NEW_HOLDER:
                    self.assertLessEqual(abs(int(row[4])), int(row[3]) // 10, row)
        self.assertEqual([r[3] for r in self.rows("BU1-10016a", 10)], [r[3] for r in self.rows("BU1-10020a", 10)])

    def test_holder_sets_share_keys_and_name_new_holders(self):
        set_b = self.rows("BU1-10016a", 10)
        set_a = self.rows("BU1-10020a", 10)
        # The pages join the sets by key: a key is one holder in both.
        self.assertEqual([(r[2], r[1]) for r in set_b], [(r[2], r[1]) for r in set_a])
        self.assertIn(holdings.NEW_HOLDER, [r[4] for r in set_a])
        self.assertNotIn(holdings.NEW_HOLDER, [r[4] for r in set_b])
        for row in set_a:
            self.assertRegex(row[0], r"^\d{4}/\d{2}$")
        details = self.rows("BU1-10035a", 20)
        self.assertIn(holdings.NEW_INSIDER, [r[7] for r in details])

    def test_insiders_and_holders_read_as_a_company_files_them(self):
        # Titles and names of people, holdings and pledges never below 0 and
        # pledged no more than held, holders named as firms, people or funds.
        details = self.rows("BU1-10035a", 20)
        self.assertIn("董事長", [r[1] for r in details])
        self.assertGreater(len({r[2] for r in details}), 10)
        for row in details:
            self.assertNotRegex(row[1] + row[2], r"text|2330")
            held, pledged = int(row[3]), int(row[5])
            self.assertTrue(0 <= pledged <= held, row)
            self.assertGreaterEqual(float(row[4]), 0.0)
            self.assertAlmostEqual(float(row[6]), pledged * 100.0 / held, delta=0.01)
        names = [r[1] for r in self.rows("BU1-10016a", 10)]
        self.assertEqual(len(set(names)), 10, names)
        self.assertFalse([n for n in names if "holder" in n], names)

    def test_both_holding_pages_read_one_insiders_holding_for_every_company(self):
        # 董監持股: the directors' page reads column 1 of a week's insiders' row, the
        # holders' page adds up columns 2 to 4 (directors, supervisors, managers) of
        # the same row; the insiders' details of the newest month hold it too. One
        # figure, for every company the demo serves.
        import companyreports
        import refdata
        companies = [row["StockNo"] for row in refdata.read_table("stock.txt")
                     if companyreports.is_company(row["StockNo"])]
        self.assertGreater(len(companies), 1000)
        for symbol in companies:
            for row in holdings.shape("BU25-15030a", symbol, self.service.rows("BU25-15030a", symbol, 3)):
                parts = [int(v) for v in row[1:5]]
                self.assertEqual(parts[0], sum(parts[1:]), (symbol, row[0], parts))
        for symbol in companies[::97]:
            details = holdings.shape("BU1-10035a", symbol, self.service.rows("BU1-10035a", symbol, 20))
            newest = holdings.shape("BU25-15030a", symbol, self.service.rows("BU25-15030a", symbol, 1))[0]
            self.assertAlmostEqual(sum(int(r[3]) for r in details), int(newest[1]) * 1000,
                                   delta=1000 * len(details), msg=symbol)

    def test_profile_lists_its_date_in_member_nine(self):
        profile = self.rows("BU25-14681a", 1)[0]
        self.assertEqual(profile[8], "")
        # A trading day after the company was founded (member 7) and before today.
        listed = datetime.datetime.strptime(profile[9], "%Y%m%d").date()
        founded = datetime.datetime.strptime(profile[7], "%Y%m%d").date()
        self.assertTrue(marketclock.is_trading_day(listed), listed)
        self.assertLess(founded, listed)
        self.assertLess(listed, marketclock.taiwan_now().date())

    def test_profile_reads_as_a_companys(self):
        # People, a telephone, an address and a business, not placeholders;
        # founded years ago, listed after that, both before today.
        for symbol in ("2330", "1194", "6A01"):
            with self.subTest(symbol):
                profile = self.service.rows("BU25-14681a", symbol, 1)[0]
                for column in (4, 5, 10, 11, 12, 13, 17, 19, 20, 21):
                    self.assertNotEqual(profile[column], "", column)
                    self.assertNotIn("text", profile[column], column)
                self.assertRegex(profile[10], r"\d{4}-\d{4}")
                founded, listed = profile[7], profile[9]
                self.assertRegex(founded, r"^\d{8}$")
                self.assertLess(founded, listed)
                self.assertLess(listed, "2020")
                for day in (founded, listed):
                    self.assertTrue(marketclock.is_trading_day(datetime.date(int(day[:4]), int(day[4:6]), int(day[6:]))), day)
                self.assertEqual(profile, self.service.rows("BU25-14681a", symbol, 1)[0], "the same at every asking")

    def test_other_sets_and_no_symbol_are_left_alone(self):
        rows = self.service.rows("BU1-10013a", "", 4)
        self.assertEqual(holdings.shape("BU1-10013a", "", rows), rows)
        rows = self.service.rows("BU25-15027a", "2330", 4)
        self.assertEqual(holdings.shape("BU25-15027a", "2330", rows), rows)


if __name__ == "__main__":
    unittest.main()

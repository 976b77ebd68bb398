"""The report sets of listed companies: every derived figure follows from the series
it derives from, the earnings, dividends and revenue suit the stock's price in the
demo market, and the rows are the same on every call."""

import datetime
import json
import os
import sys
import unittest

from standin_case import ServerCase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "standin"))
import companyreports  # noqa: E402
import fundamentals  # noqa: E402
import livemarket  # noqa: E402
import marketclock  # noqa: E402
import refdata  # noqa: E402

REVENUE, QUARTERS, CAPEX, DIVIDENDS = "BU25-15027a", "BU25-15026a", "BU25-15031a", "BU1-10011a"
# The rows the report page gets when it asks (999 quarters and months are cut to the
# set's limit).
WANTED = {QUARTERS: 48, REVENUE: 96, CAPEX: 20, DIVIDENDS: 10}


def companies():
    """Every 97th listed company of the stock table: cheap and expensive, TSE and OTC."""
    codes = [s["StockNo"] for s in refdata.read_table("stock.txt") if companyreports.is_company(s["StockNo"])]
    return codes[::97]


def f(text):
    return float(text)


class CompanyReportRowsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.latest = marketclock.previous_trading_day(marketclock.taiwan_now().date())
        cls.month, cls.quarter, cls.year = companyreports.newest_published(marketclock.taiwan_now().date())
        cls.reports = {code: {name: companyreports.rows(name, code) for name in companyreports.SETS}
                       for code in companies()}

    def each(self):
        for code, sets in self.reports.items():
            with self.subTest(code=code):
                yield code, sets

    def test_the_table_holds_many_companies_and_only_companies(self):
        self.assertGreaterEqual(len(self.reports), 15)
        for code in ("00108", "030865", "nosuch"):
            self.assertIsNone(companyreports.rows(QUARTERS, code), code)
        self.assertIsNone(companyreports.rows("BU1-10013a", next(iter(self.reports))))

    def test_no_report_is_served_before_it_is_out(self):
        # Revenue by the 10th of the next month, the first three quarters by 15 May,
        # 14 August and 14 November, the fourth with the year's by 31 March.
        cases = [("2026-12-15", "202611", "202603", "2025"), ("2026-11-14", "202610", "202602", "2025"),
                 ("2026-11-15", "202610", "202603", "2025"), ("2026-01-10", "202511", "202503", "2024"),
                 ("2026-01-11", "202512", "202503", "2024"), ("2026-03-31", "202602", "202503", "2024"),
                 ("2026-04-01", "202602", "202504", "2025"), ("2026-05-16", "202604", "202601", "2025"),
                 ("2026-08-15", "202607", "202602", "2025"), ("2027-02-10", "202612", "202603", "2025")]
        for day, month, quarter, year in cases:
            self.assertEqual(companyreports.newest_published(datetime.date.fromisoformat(day)),
                             (month, quarter, year), day)

    def test_rows_are_wide_enough_and_the_same_on_every_call(self):
        for code, sets in self.each():
            for name, rows in sets.items():
                self.assertGreaterEqual(len(rows), WANTED[name])
                self.assertTrue(all(len(row) >= fundamentals.COLUMNS[name]["min"] for row in rows), name)
            companyreports.company.cache_clear()
            self.assertEqual({name: companyreports.rows(name, code) for name in companyreports.SETS}, sets)

    def test_revenue_growth_and_year_ago_figures_come_from_the_revenue(self):
        for code, sets in self.each():
            rows = sets[REVENUE]
            self.assertEqual(rows[0][0], self.month)
            revenue = {row[0]: f(row[1]) for row in rows}
            for i, row in enumerate(rows[:-13]):
                month, value = row[0], f(row[1])
                self.assertGreater(value, 0)
                self.assertEqual(f(row[2]), f(rows[i + 12][1]), month)                     # a year before
                self.assertAlmostEqual(f(row[3]), (value / f(rows[i + 1][1]) - 1) * 100, delta=0.006)
                self.assertAlmostEqual(f(row[5]), (value / f(row[2]) - 1) * 100, delta=0.006)
                year, m = month[:4], int(month[4:])
                so_far = sum(revenue["%s%02d" % (year, k)] for k in range(1, m + 1))
                before = sum(revenue["%d%02d" % (int(year) - 1, k)] for k in range(1, m + 1))
                self.assertAlmostEqual(f(row[4]), (so_far / before - 1) * 100, delta=0.006)

    def test_quarters_add_up_and_their_ratios_follow_their_figures(self):
        for code, sets in self.each():
            quarters, revenue = sets[QUARTERS], {row[0]: f(row[1]) for row in sets[REVENUE]}
            self.assertEqual(quarters[0][0], self.quarter)
            for i, row in enumerate(quarters):
                c = [None] + [f(x) for x in row[1:]]
                year, quarter = row[0][:4], int(row[0][5])
                if i < 24:   # the quarters the revenue rows reach
                    months = sum(revenue["%s%02d" % (year, 3 * (quarter - 1) + k)] for k in (1, 2, 3))
                    self.assertEqual(c[13], months, row[0])
                self.assertEqual(c[13], c[14])
                self.assertTrue(0 < c[16] < c[15] < c[14], row[0])
                self.assertAlmostEqual(c[10], c[47] * 10 / c[33], delta=0.006)            # EPS of the owners
                ytd = sum(f(quarters[k][10]) for k in range(i, min(len(quarters), i + quarter)))
                if i + quarter <= len(quarters):
                    self.assertAlmostEqual(c[9], ytd, delta=0.006)
                if i + 4 < len(quarters):
                    before = f(quarters[i + 4][10])
                    self.assertAlmostEqual(c[11], (c[10] - before) * 100 / abs(before), delta=0.006)
                for column, part in ((25, 15), (26, 16), (27, 17)):
                    self.assertAlmostEqual(c[column], c[part] * 100 / c[14], delta=0.006)
                self.assertGreaterEqual(c[28] + 0.006, c[47] * 100 / c[14])
                self.assertAlmostEqual(c[1], c[2] + c[3], delta=1)
                self.assertAlmostEqual(c[1], c[4] + c[5], delta=1)
                self.assertEqual(c[5], c[45])
                self.assertAlmostEqual(c[12], c[5] * 10 / c[33], delta=0.006)
                self.assertAlmostEqual(c[31], c[4] * 100 / c[1], delta=0.006)
                self.assertTrue(0 < c[30] < c[29], row[0])
                self.assertAlmostEqual(c[20], c[21] + c[18], delta=1)
                self.assertAlmostEqual(c[38], c[15] - c[16], delta=1)
                self.assertAlmostEqual(c[41], c[38] * 100 / c[13], delta=0.006)
                self.assertAlmostEqual(c[22], c[47] * 100 / c[45], delta=0.006)
                self.assertAlmostEqual(c[23], c[47] * 100 / c[1], delta=0.006)
                self.assertTrue(0 < c[39] + c[40] + c[43] + c[44] + c[38] < c[45], row[0])

    def test_earnings_and_book_value_suit_the_price(self):
        for code, sets in self.each():
            price = livemarket.close_of(code, self.latest)
            quarters = sets[QUARTERS]
            trailing = sum(f(row[10]) for row in quarters[:4])
            self.assertTrue(8 <= price / trailing <= 40, (price, trailing))
            self.assertTrue(0.5 <= price / f(quarters[0][12]) <= 10, (price, quarters[0][12]))
            # Revenue in line with the company's size: price over sales per share.
            shares = f(quarters[0][33]) * 100
            sales = sum(f(row[13]) for row in quarters[:4]) * 1000 / shares
            self.assertTrue(0.1 <= price / sales <= 20, (price, sales))

    def test_dividends_follow_the_earnings_and_the_price(self):
        for code, sets in self.each():
            annual = {row[0][:4]: f(row[9]) for row in sets[QUARTERS] if row[0].endswith("04")}
            price = livemarket.close_of(code, self.latest)
            rows = sets[DIVIDENDS]
            self.assertEqual(rows[0][0], self.year)
            for row in rows:
                for slot in (1, 2, 3):
                    self.assertEqual(row[8 * slot - 6], "")                             # one event a year
                label, ex, paid, cash, stock, reference, days, yield_ = row[25:33]
                self.assertTrue(0 < f(cash) <= annual[row[0]], row)                       # paid from the year's EPS
                ex_day = datetime.datetime.strptime(ex, "%Y%m%d").date()
                self.assertEqual(ex[:4], str(int(row[0]) + 1))
                self.assertLess(ex, paid)
                if ex_day > self.latest:
                    self.assertEqual((reference, days), ("0.00", "0"))
                    self.assertAlmostEqual(f(yield_), f(cash) * 100 / price, delta=0.006)
                    continue
                before = livemarket.close_of(code, marketclock.previous_trading_day(ex_day))
                self.assertAlmostEqual(f(reference) + f(cash), before, delta=0.006)
                self.assertAlmostEqual(f(yield_), f(cash) * 100 / before, delta=0.006)
                n = int(days)
                self.assertEqual(n, companyreports.fill_days(code, ex_day, before, self.latest))
                self.assertTrue(0 <= n <= 240)
            # The newest yield as the dividend tab shows it: the newest cash at today's close.
            self.assertTrue(0 < f(rows[0][28]) * 100 / price <= 8, rows[0])

    def test_a_gap_fills_on_the_first_close_back_at_the_price_before(self):
        code = next(iter(self.reports))
        for row in self.reports[code][DIVIDENDS]:
            ex, days = row[26], int(row[31])
            ex_day = datetime.datetime.strptime(ex, "%Y%m%d").date()
            if ex_day > self.latest or days == 0:
                continue
            before = f(row[30]) + f(row[28])
            trading = [ex_day]
            while len(trading) < days:
                trading.append(trading[-1] + datetime.timedelta(days=1))
                while not marketclock.is_trading_day(trading[-1]):
                    trading[-1] += datetime.timedelta(days=1)
            closes = [livemarket.close_of(code, d) for d in trading]
            self.assertGreaterEqual(closes[-1], before - 0.006)
            self.assertTrue(all(c < before - 0.006 for c in closes[:-1]), (closes, before))

    def test_capital_expenditure_is_the_investing_of_its_year(self):
        for code, sets in self.each():
            quarters = sets[QUARTERS]
            for year, amount in sets[CAPEX]:
                self.assertLess(f(amount), 0)
                outflow = -sum(f(row[18]) for row in quarters if row[0][:4] == year)
                if sum(1 for row in quarters if row[0][:4] == year) == 4:
                    self.assertLessEqual(-f(amount), outflow + 2, year)


class EtfDistributionRowsTest(unittest.TestCase):
    def test_distributions_follow_the_price(self):
        latest = marketclock.previous_trading_day(marketclock.taiwan_now().date())
        etfs = [s["StockNo"] for s in refdata.read_table("stock.txt") if companyreports.is_etf(s["StockNo"])]
        self.assertIsNone(companyreports.rows(companyreports.ETF_SET, companies()[0]))
        for code in etfs[::15]:
            with self.subTest(code=code):
                rows = companyreports.rows(companyreports.ETF_SET, code)
                self.assertGreaterEqual(len(rows), 48)
                self.assertEqual([row[1] for row in rows], sorted((row[1] for row in rows), reverse=True))
                for year, ex, _, paid, cash, yield_, reference, days in rows:
                    ex_day = datetime.datetime.strptime(ex, "%Y%m%d").date()
                    self.assertEqual(ex[:4], year)
                    self.assertTrue(ex_day <= latest and ex < paid)
                    before = livemarket.close_of(code, marketclock.previous_trading_day(ex_day))
                    self.assertAlmostEqual(f(reference) + f(cash), before, delta=0.006)
                    self.assertAlmostEqual(f(yield_), f(cash) * 100 / before, delta=0.006)
                    self.assertEqual(int(days), companyreports.fill_days(code, ex_day, before, latest))
                last_year = sum(f(row[5]) for row in rows if row[0] == str(latest.year - 1))
                self.assertTrue(1 <= last_year <= 9, last_year)


class CompanyReportServerTest(ServerCase):
    def test_a_company_is_answered_its_own_reports(self):
        status, _, body = self.fetch("POST", "/kez2-api/auth",
                                     body="appId=41586617925846271&appSecret=0a1e5c7b84f6093e1d5b6a0c8e4f7a12",
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 200)
        token = json.loads(body)["token"]
        code = companies()[1]
        for path, count in ((QUARTERS + "/%s/999", WANTED[QUARTERS]), (REVENUE + "/%s/999", WANTED[REVENUE]),
                            (CAPEX + "/%s/20", WANTED[CAPEX]), (DIVIDENDS + "/%s/10", WANTED[DIVIDENDS])):
            with self.subTest(path=path):
                status, _, body = self.fetch("GET", "/kez2-api/api/data/" + path % code,
                                             headers={"Authorization": "Bearer " + token})
                self.assertEqual(status, 200)
                rows = json.loads(body)["Data"]
                self.assertEqual(len(rows), count)
                self.assertEqual(rows, companyreports.rows(path.split("/")[0], code)[:count])


if __name__ == "__main__":
    unittest.main()

"""The market lists pages' data: market news with every offset form, a fraction
of a second and an address that is not a web page; the School's list types as bare arrays
of listed stocks; the index feeds' up and down lists."""

import datetime
import json
import unittest

import test_fundamentals
from standin_case import ServerCase

import marketlists  # the stand-in's folder is on the path once standin_case is in
import refdata


class MarketListsDataTest(unittest.TestCase):
    def test_news_times_cycle_through_the_offset_forms(self):
        now = datetime.datetime(2024, 5, 1, 12, 0)
        rows = marketlists.news_rows(10, now)
        self.assertTrue(all(len(row) == 5 for row in rows))
        self.assertEqual(rows[0][4], "2024-05-01T20:00:00+08:00")
        self.assertTrue(rows[1][4].endswith("+00:00"))
        self.assertTrue(rows[2][4].endswith("Z"))
        self.assertEqual(rows[9][4], "2024-05-01T17:27:00.250+08:00")
        self.assertTrue(rows[4][2].startswith("javascript:"))
        self.assertTrue(rows[3][2].startswith("https://"))

    def test_hl_lists_hold_listed_stocks(self):
        # Read from the stock table itself: a list of the over-the-counter or
        # emerging stocks, or of names not their own, is caught here.
        listed = {s["StockNo"]: s["Name"] for s in refdata.read_table("stock.txt") if s.get("IsListed") == "1"}
        for kind, count in ((0, 60), (5, 5)):
            with self.subTest(kind=kind):
                rows = marketlists.hl_rows(kind)
                self.assertEqual(len(rows), count)
                self.assertEqual(len({row["stockNo"] for row in rows}), count, "a stock twice")
                for row in rows:
                    self.assertEqual(listed.get(row["stockNo"]), row["stockName"], row)

    def test_index_content_lists_symbols_names_and_points(self):
        inner = json.loads(json.loads(marketlists.index_content(1))["content"])
        self.assertEqual(len(inner["upList"]), 20)
        self.assertEqual(len(inner["downList"]), 20)
        for item in inner["upList"] + inner["downList"]:
            self.assertEqual(set(item), {"symbol", "name", "point"})
            float(item["point"])


class MarketListsServedTest(ServerCase):
    token = test_fundamentals.FundamentalsTest.token

    def test_news_and_hl_are_served(self):
        status, _, body = self.fetch("GET", marketlists.NEWS_PATH,
                                     headers={"Authorization": "Bearer " + self.token()})
        self.assertEqual(status, 200)
        self.assertEqual(len(json.loads(body)["Data"]), 300)
        status, _, _ = self.fetch("GET", marketlists.NEWS_PATH)
        self.assertEqual(status, 401)
        status, _, body = self.fetch("GET", marketlists.HL_PATH + "?type=0")
        self.assertEqual(status, 200)
        self.assertEqual(len(json.loads(body)), 60)


class IndexTurnoverTest(unittest.TestCase):
    def test_an_index_day_turns_over_billions_and_its_rows_add_up_to_the_quote(self):
        import base64
        import zlib
        import indexday
        for number, low, high in (("1", 1e11, 1e12), ("101", 2e10, 3e11)):
            inner = json.loads(indexday.index_content("/topic/securitiesIndex." + number, True, "20261211"))
            amount = float(inner["data"].split(",")[3])
            self.assertTrue(low < amount < high, (number, amount))
            rows = json.loads(zlib.decompress(base64.b64decode(inner["details"])))
            self.assertEqual(float(rows[-1][4]), amount)
            amounts = [float(r[4]) for r in rows]
            self.assertEqual(amounts, sorted(amounts))

    def test_an_index_feed_sends_the_day_the_clock_shows_and_no_row_ahead_of_it(self):
        # The rows so far of the day on show: from the open on, today's up to the
        # clock (the closing rows and the late one as the clock reaches them);
        # before the open and at the weekend, Friday's whole.
        import base64
        import zlib
        import indexday
        import marketclock
        cases = [("2026/12/14 08:59:59", "20261211140000"), ("2026/12/14 09:00:00", "20261214090000"),
                 ("2026/12/14 09:02:32", "20261214090230"), ("2026/12/14 13:30:30", "20261214133005"),
                 ("2026/12/14 13:50:00", "20261214133100"), ("2026/12/14 20:00:00", "20261214140000"),
                 ("2026/12/13 12:00:00", "20261211140000")]
        try:
            for now, last in cases:
                with self.subTest(now=now):
                    marketclock.set_now(now, held=True)
                    inner = json.loads(indexday.index_content("/topic/securitiesIndex.1", True))
                    rows = json.loads(zlib.decompress(base64.b64decode(inner["details"])))
                    self.assertEqual(rows[-1][0], last)
                    self.assertEqual(inner["data"].split(",")[4], last)
                    self.assertEqual({row[0][:8] for row in rows}, {last[:8]})
        finally:
            marketclock.set_now(None)


if __name__ == "__main__":
    unittest.main()

"""The candle sets and the institutional record agree: the same day keys, period
candles that sum the daily group figures, the margin columns filled, and the
market index's row carrying figures of the whole market's size."""

import json
import unittest

from standin_case import ServerCase

GROUPS = (5, 12, 19)


class FlowRowsTest(ServerCase):
    def setUp(self):
        super().setUp()
        status, _, body = self.fetch("POST", "/kez2-api/auth",
                                     body="appId=41586617925846271&appSecret=0a1e5c7b84f6093e1d5b6a0c8e4f7a12",
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 200)
        self.token = json.loads(body)["token"]

    def rows(self, path):
        status, _, body = self.fetch("GET", "/kez2-api/" + path, headers={"Authorization": "Bearer " + self.token})
        self.assertEqual(status, 200, path)
        return json.loads(body)["Data"]

    def test_institutional_rows_are_dated_as_the_daily_candles(self):
        candles = self.rows("api/data/BU1-10001a/2330/999")
        corporate = self.rows("api/data/BU1-10002a/2330/999")
        self.assertGreater(len(corporate), 31)
        newest_candles = [r[0] for r in reversed(candles)][:len(corporate)]
        self.assertEqual([r[0] for r in corporate], newest_candles)
        # The same day has the same figures whatever the count asked for.
        short = self.rows("api/data/BU1-10002a/2330/5")
        columns = (0,) + GROUPS + (27, 29, 30, 32, 37, 39)
        self.assertEqual([[r[c] for c in columns] for r in short], [[r[c] for c in columns] for r in corporate[:5]])

    def test_margin_and_flow_columns_are_filled_with_their_kinds(self):
        corporate = self.rows("api/data/BU1-10002a/2330/999")
        cases = [(27, True), (29, True), (30, False), (32, False), (37, False), (39, False)]
        for column, signed in cases:
            with self.subTest(column=column):
                values = [int(r[column]) for r in corporate]
                self.assertTrue(any(v != 0 for v in values))
                if signed:
                    self.assertTrue(any(v < 0 for v in values) and any(v > 0 for v in values))
                else:
                    self.assertTrue(all(v >= 0 for v in values))
        candles = self.rows("api/data/BU1-10001a/2330/999")
        self.assertTrue(all(r[49].isdigit() for r in candles))
        self.assertTrue(any(int(r[49]) > 0 for r in candles))

    def test_daily_averages_are_those_of_the_closes(self):
        candles = self.rows("api/data/BU1-10001a/2330/80")
        closes = [float(r[6]) for r in candles]
        cases = [(23, 5), (25, 20), (26, 60)]
        for column, span in cases:
            with self.subTest(span=span):
                self.assertEqual(float(candles[span - 2][column]), 0.0)
                for i in range(span - 1, len(candles)):
                    self.assertAlmostEqual(float(candles[i][column]), sum(closes[i - span + 1:i + 1]) / span, places=1)

    def test_period_candles_sum_the_daily_group_figures(self):
        corporate = {r[0]: [int(r[c]) for c in GROUPS] for r in self.rows("api/data/BU1-10002a/2330/999")}
        oldest = min(corporate)
        cases = [("api/data/BU1-12181a/2330/20", 0, 23), ("api/data/BU1-12179a/2330/6", 1, 24)]
        for path, key_column, first in cases:
            with self.subTest(path=path):
                rows = self.rows(path)
                keys = [r[key_column] for r in rows]
                self.assertEqual(keys, sorted(keys))
                self.assertEqual(keys[-1], "20261211")
                self.assertEqual(len(set(keys)), len(keys))
                checked = 0
                # A period holds the days after the period before it, up to its key.
                for previous, row in zip(keys, rows[1:]):
                    if previous < oldest:
                        continue  # older than the institutional rows reach
                    days = [d for d in corporate if previous < d <= row[key_column]]
                    sums = [sum(corporate[d][g] for d in days) for g in range(3)]
                    self.assertEqual([int(v) for v in row[first:first + 3]], sums, row[key_column])
                    checked += 1
                self.assertGreater(checked, 3)
        monthly = self.rows("api/data/BU1-12179a/2330/3")
        self.assertEqual([r[1] for r in monthly], ["20261031", "20261130", "20261211"])
        self.assertTrue(all(r[0] == "2330" for r in monthly))

    def test_the_market_index_carries_the_whole_markets_figures(self):
        corporate = self.rows("api/data/BU1-10002a/TAIEX/60")
        # (column, least, most): the margin amount in thousands of NT$ (some
        # 2,000 to 4,000 億), the short and margin balances in lots.
        cases = [(33, 2.0e8, 4.0e8), (32, 100000, 500000), (37, 4000000, 9000000)]
        for column, least, most in cases:
            with self.subTest(column=column):
                self.assertTrue(all(least <= float(r[column]) <= most for r in corporate))
        # The three groups' net total goes either way from day to day.
        totals = [int(r[26]) for r in corporate]
        self.assertTrue(any(v < 0 for v in totals) and any(v > 0 for v in totals))
        # The market page asks for the newest row alone and gets the same figures.
        newest = self.rows("api/data/BU1-10002a/TAIEX/1")[0]
        self.assertEqual([newest[c] for c in (0, 26, 32, 33, 37)], [corporate[0][c] for c in (0, 26, 32, 33, 37)])


if __name__ == "__main__":
    unittest.main()

"""The futures and chips page's data: chips rows dated on the daily candles' days
across month ends, and the investor symbols' signed seven-day history."""

import json
import unittest

import test_fundamentals
from standin_case import ServerCase

import txfchips  # the stand-in's folder is on the path once standin_case is in


class DatingTest(unittest.TestCase):
    def test_chips_take_the_calendar_days_newest_first(self):
        rows = [["x", "1"] for _ in range(3)] + [[], "not a row"]
        txfchips.chips_rows(rows)
        self.assertEqual([row[0] for row in rows[:3]], ["20261211", "20261210", "20261209"])
        self.assertEqual(rows[3:], [[], "not a row"])

    def test_open_interest_is_never_negative_and_retail_splits_by_the_ratio(self):
        rows = [["x"] + ["-7"] * 12 + [ratio, "0", "-5", "-6"] for ratio in ("-8.50", "0.00", "12.25", "x")]
        txfchips.chips_rows(rows)
        for row in rows:
            with self.subTest(ratio=row[13]):
                sides = [int(row[c]) for c in list(range(5, 13)) + [15, 16]]
                self.assertTrue(all(side > 0 for side in sides), row)
                long_side, short_side = int(row[15]), int(row[16])
                ratio = float(row[13]) if row[13] != "x" else 0.0
                self.assertAlmostEqual((long_side - short_side) / (long_side + short_side) * 100, ratio, delta=0.01)

    def test_history_of_investor_symbols_and_others(self):
        # (symbol, the nets wanted in column 5 of the first rows, or None when left alone)
        cases = [("Y9999", ["1234.0", "950.0", "-1234.0", "-950.0"]), ("GB999", None), ("AZ999", None),
                 ("2330", "untouched")]
        for symbol, nets in cases:
            with self.subTest(symbol=symbol):
                rows = [["d", "s", "", "1", "2", "3", "4"] for _ in range(7)] + [["short"]]
                txfchips.history_rows(symbol, rows)
                if nets == "untouched":
                    self.assertTrue(all(row == ["d", "s", "", "1", "2", "3", "4"] for row in rows[:7]))
                    continue
                self.assertEqual([row[0] for row in rows[:7]],
                                 ["202612%02d" % d for d in range(11, 4, -1)])
                self.assertTrue(all(row[1] == symbol for row in rows[:7]))
                if nets:
                    self.assertEqual([row[5] for row in rows[:4]], nets)
                values = [float(row[5]) for row in rows[:7]]
                self.assertTrue(all(-5000 <= v <= 5000 for v in values))
                self.assertEqual(rows[7], ["short"])


class ChipsServedTest(ServerCase):
    token = test_fundamentals.FundamentalsTest.token

    def get(self, path, token):
        status, _, body = self.fetch("GET", "/kez2-api/" + path, headers={"Authorization": "Bearer " + token})
        self.assertEqual(status, 200, path)
        return json.loads(body)["Data"]

    def test_chips_join_the_index_candles_across_month_ends(self):
        token = self.token()
        chips = self.get("api/data/BU1-10012a/TXF/60", token)
        candles = self.get("api/data/BU1-10001a/Y9999/60", token)
        self.assertEqual(len(chips), 60)
        self.assertTrue(all(len(row) >= 17 for row in chips))
        chip_dates = [row[0] for row in chips]
        self.assertEqual(chip_dates, [row[0] for row in reversed(candles)])
        for month_end in ("20261031", "20261101", "20261130", "20261201"):
            self.assertIn(month_end, chip_dates)
        self.assertEqual(len(set(chip_dates)), 60)
        # The index line over the chip ratios is the TAIEX's: its daily candles, at the
        # index's level, not a stock's.
        self.assertEqual(candles, self.get("api/data/BU1-10001a/TAIEX/60", token))
        self.assertTrue(all(float(row[6]) > 10000 for row in candles), candles[-1])

    def test_every_investor_symbol_has_seven_days(self):
        token = self.token()
        for symbol in txfchips.INVESTOR_SYMBOLS:
            with self.subTest(symbol=symbol):
                rows = self.get("api/data/BU1-10003a/%s/7" % symbol, token)
                self.assertEqual(len(rows), 7)
                self.assertEqual([row[0] for row in rows], ["202612%02d" % d for d in range(11, 4, -1)])
                self.assertTrue(all(row[1] == symbol for row in rows))
                nets = [float(row[txfchips.HISTORY_NET_COLUMN]) for row in rows]
                # Signed nets a day has: the week holds days of buying and of selling.
                self.assertTrue(all(-5000 <= net <= 5000 for net in nets), nets)
                self.assertTrue(min(nets) < 0 < max(nets), nets)
                if symbol == "Y9999":
                    self.assertEqual(nets[:4], list(txfchips.Y9999_NETS))


if __name__ == "__main__":
    unittest.main()

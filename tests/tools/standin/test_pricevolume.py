"""The price-volume sums of a stock and the minute histories the price-volume page asks for."""

import json
import unittest

from standin_case import ServerCase

SPANS = ("current", "pre2Sum", "pre4Sum", "pre9Sum", "pre19Sum", "pre59Sum", "pre119Sum", "pre239Sum")


def grid_step(price):
    """The grid step in cents the client uses for a price of this size."""
    for bound, step in ((10, 1), (50, 5), (100, 10), (500, 50), (1000, 100), (5000, 500)):
        if price < bound:
            return step
    return 1000


class PriceVolumeTest(ServerCase):
    def token(self):
        status, _, body = self.fetch("POST", "/kez2-api/auth",
                                     body="appId=41586617925846271&appSecret=0a1e5c7b84f6093e1d5b6a0c8e4f7a12",
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 200)
        return json.loads(body)["token"]

    def get(self, path, token):
        status, _, reply = self.fetch("GET", "/kez2-api/" + path, headers={"Authorization": "Bearer " + token})
        return status, reply

    def sums(self, token, symbol="2330"):
        status, body = self.get("api/realtime/priceVolumeSum/" + symbol, token)
        self.assertEqual(status, 200)
        return json.loads(body)

    def test_every_span_is_one_row_of_prices_then_volumes_on_the_grid(self):
        token = self.token()
        reply = self.sums(token)
        self.assertEqual(sorted(reply), sorted(SPANS))
        totals = []
        for span in SPANS:
            with self.subTest(span=span):
                rows = reply[span]
                self.assertEqual(len(rows), 1)
                values = rows[0]
                self.assertEqual(len(values) % 2, 0)
                n = len(values) // 2
                self.assertGreater(n, 0)
                prices, volumes = values[:n], values[n:]
                self.assertEqual(prices, sorted(set(prices)))
                for price in prices:
                    cents = round(price * 100)
                    self.assertEqual(cents % grid_step(price), 0, price)
                self.assertTrue(all(isinstance(v, int) and v > 0 for v in volumes))
                totals.append(sum(volumes))
        # Each longer span sums more days than the one before it.
        self.assertEqual(totals[1:], sorted(totals[1:]))
        self.assertLess(totals[1], totals[-1])

    def test_a_reply_is_the_same_every_time_and_differs_by_stock(self):
        token = self.token()
        self.assertEqual(self.sums(token), self.sums(token))
        self.assertNotEqual(self.sums(token, "2330"), self.sums(token, "2317"))
        self.assertEqual(self.fetch("GET", "/kez2-api/api/realtime/priceVolumeSum/2330")[0], 401)

    def test_minute_histories_span_the_days_asked_for(self):
        token = self.token()
        for interval, days in ((5, 3), (5, 5), (5, 10), (15, 20), (30, 60)):
            with self.subTest(interval=interval, days=days):
                status, body = self.get("api/stock/mkRecently/%d/2330/%d" % (interval, days), token)
                self.assertEqual(status, 200)
                bars = json.loads(body)
                dates = sorted({b["date"] for b in bars})
                self.assertEqual(len(dates), days)
                self.assertTrue(all(b["close"] and "volume" in b and "avgPrice" in b for b in bars))
                # Oldest first, the days those of the newest daily candles, each day's
                # bars within the session and ending at its close.
                keys = [b["date"] + b["hhmm"] for b in bars]
                self.assertEqual(keys, sorted(set(keys)))
                status, body = self.get("api/data/BU1-10001a/2330/%d" % days, token)
                self.assertEqual(status, 200)
                self.assertEqual(dates, [row[0] for row in json.loads(body)["Data"]])
                for date in dates:
                    times = [b["hhmm"] for b in bars if b["date"] == date]
                    self.assertTrue("0900" < times[0] and times[-1] == "1330", (date, times[0], times[-1]))


if __name__ == "__main__":
    unittest.main()

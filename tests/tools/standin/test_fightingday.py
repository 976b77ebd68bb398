"""One stock's morning for the fighting page: minute bars to the outstanding minute,
trades of both sides, the 3- and 5-minute history with the previous day, and candles."""

import itertools
import json
import unittest

from standin_case import ServerCase, tool

market = tool("livemarket")


class FightingDayTest(ServerCase):
    def day(self, body=None, expect=200):
        status, _, reply = self.fetch("POST", "/_standin/fighting/day", body=json.dumps(body or {}))
        self.assertEqual(status, expect, reply)
        return json.loads(reply)

    def get_json(self, target):
        status, _, body = self.fetch("GET", target)
        self.assertEqual(status, 200, body)
        return json.loads(body)

    def test_the_day_ends_on_the_outstanding_minute(self):
        cases = [("2026/12/11 10:00:50", 50, 61, "10:00"), ("2026/12/11 10:01:10", 70, 61, "10:00"),
                 ("2026/12/11 09:05:00", 60, 5, "09:04")]
        for now, age, minutes, minute in cases:
            with self.subTest(now=now, age=age):
                reply = self.day({"symbol": "1194", "now": now, "age": age})
                self.assertEqual((reply["minutes"], reply["outstanding"]), (minutes, minute))
                bars = self.get_json("/kez2-api/api/stock/mk/1194")
                self.assertEqual(len(bars), minutes)
                self.assertEqual(bars[0]["hhmm"], "0901")
                rows = json.loads(reply["feed"]["matches"]["body"])["match"]
                times = [r.split(",")[4] for r in rows]
                self.assertEqual(times[0], "20261211090000")
                self.assertEqual(times, sorted(times))
                self.assertEqual(times[-1][8:12], minute.replace(":", ""))
                # Both quote prices on every row; the last minute's trades all at the second quote.
                last = [r.split(",") for r in rows if r.split(",")[4][8:12] == minute.replace(":", "")]
                self.assertTrue(all(float(f[5]) > 0 and float(f[6]) > 0 for f in map(lambda r: r.split(","), rows)))
                self.assertTrue(all(f[0] == f[6] for f in last))

    def test_history_holds_the_previous_day_and_candles_end_before_the_day(self):
        # The day before is the trading day before: on a Monday the Friday, never a
        # weekend day with a session of its own.
        cases = [("2026/12/11 10:00:50", "20261210", "20261211"), ("2026/12/14 10:00:50", "20261211", "20261214")]
        for now, previous, today in cases:
            with self.subTest(now=now):
                self.day({"now": now, "age": 50})
                for interval in (3, 5):
                    bars = self.get_json("/kez2-api/api/stock/mkRecently/%d/1194/2" % interval)
                    dates = sorted({b["date"] for b in bars})
                    self.assertEqual(dates, [previous, today])
                    self.assertEqual(len([b for b in bars if b["date"] == previous]), 270 // interval)
                    self.assertEqual(len([b for b in bars if b["date"] == today]), 61 // interval)
                candles = self.get_json("/kez2-api/api/data/BU1-10001a/1194/999")["Data"]
                self.assertEqual(len(candles), 121)
                self.assertEqual(candles[-1][0], previous)
                self.assertEqual([c[0] for c in candles], sorted(set(c[0] for c in candles)))
                closes = [float(c[6]) for c in candles]
                self.assertTrue(min(closes) < 596 and max(closes) > 604)

    def test_each_trade_carries_the_days_volume_so_far(self):
        # As the living market's trades do (and the quote's, the day's last): a trade's
        # total is the sum of the day's volumes up to it.
        reply = self.day({"now": "2026/12/11 10:00:50", "age": 50})
        rows = [r.split(",") for r in json.loads(reply["feed"]["matches"]["body"])["match"]]
        self.assertEqual([int(r[2]) for r in rows], list(itertools.accumulate(int(r[1]) for r in rows)))
        quote = json.loads(reply["feed"]["quote"]["body"])["match"].split(",")
        self.assertEqual(int(quote[2]), sum(int(r[1]) for r in rows))

    def test_prices_lie_on_the_living_markets_tick_grid(self):
        # Every price of the morning (bars, trades and their two quotes, the history,
        # the candles) is one the living market could trade: around 600, whole dollars.
        reply = self.day({"now": "2026/12/11 10:00:50", "age": 50})
        prices = {"bars": [float(b[k]) for b in self.get_json("/kez2-api/api/stock/mk/1194")
                           for k in ("open", "high", "low", "close")],
                  "trades": [float(r.split(",")[k]) for r in json.loads(reply["feed"]["matches"]["body"])["match"]
                             for k in (0, 5, 6)],
                  "history": [float(b["close"]) for b in self.get_json("/kez2-api/api/stock/mkRecently/5/1194/2")],
                  "candles": [float(v) for c in self.get_json("/kez2-api/api/data/BU1-10001a/1194/999")["Data"]
                              for v in c[3:7]]}
        for name, values in prices.items():
            with self.subTest(what=name):
                self.assertTrue(values)
                self.assertEqual([p for p in values if market.on_grid(p) != p], [])

    def test_bad_requests_are_refused(self):
        for body in ({"now": "2026/12/11 10:00:30", "age": 50}, {"now": "2026/12/11 08:00:00", "age": 0},
                     {"now": "yesterday"}, {"symbol": "23/30"}, {"age": "x"},
                     {"now": "2026/12/12 10:00:50", "age": 50}):
            with self.subTest(body=body):
                self.day(body, expect=400)


if __name__ == "__main__":
    unittest.main()

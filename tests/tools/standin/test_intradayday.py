"""One stock's intraday day: minute bars, trades, candles, large trades, flows and pool
histories with known figures, and the quotes of the instruments beside it."""

import itertools
import json
import unittest

from standin_case import ServerCase, tool

market = tool("livemarket")


class IntradayDayTest(ServerCase):
    def day(self, body=None):
        status, _, reply = self.fetch("POST", "/_standin/intraday/day", body=json.dumps(body or {}))
        self.assertEqual(status, 200, reply)
        return json.loads(reply)

    def get_json(self, target):
        status, _, body = self.fetch("GET", target)
        self.assertEqual(status, 200, body)
        return json.loads(body)

    def test_the_day_runs_from_nine_to_half_past_one(self):
        self.day({"symbol": "1194"})
        bars = self.get_json("/kez2-api/api/stock/mk/1194")
        self.assertEqual(len(bars), 270)
        self.assertEqual((bars[0]["hhmm"], bars[-1]["hhmm"]), ("0901", "1330"))
        closes = [float(b["close"]) for b in bars]
        self.assertTrue(min(closes) < 600 < max(closes))
        volumes = [int(b["volume"]) for b in bars]
        self.assertEqual(volumes.index(max(volumes)), 75)
        trades = self.get_json("/kez2-api/api/stock/matchDetails/1194")
        times = [row.split(",")[4] for row in trades]
        self.assertEqual((times[0], times[-1]), ("20261211090000", "20261211132930"))
        self.assertEqual(times, sorted(times))
        # Each trade carries the day's volume so far, as the living market's do.
        self.assertEqual([int(row.split(",")[2]) for row in trades],
                         list(itertools.accumulate(int(row.split(",")[1]) for row in trades)))
        # Each minute's last trade is at the minute bar's close.
        self.assertEqual([float(row.split(",")[0]) for row in trades[1::2]], closes)

    def test_candles_large_trades_flows_and_pools_have_known_figures(self):
        self.day()
        candles = self.get_json("/kez2-api/api/data/BU1-10001a/1194/999")["Data"]
        self.assertGreaterEqual(len(candles), 5)
        self.assertEqual([float(c[6]) for c in candles[-5:]], [596.0, 600.0, 602.0, 604.0, 606.0])
        groups = self.get_json("/kez2-api/api/realtime/gow/sellBuyGroup/1194")
        self.assertEqual(len(groups), 5)
        for name, rows in groups.items():
            nets = [r["buy"] - r["sell"] for r in rows]
            self.assertEqual(len(rows), 270, name)
            self.assertTrue(min(nets) < 0 < max(nets) and 0 in nets, name)
        flows = self.get_json("/kez2-api/api/kestrova/sellBuyMinutes/1194")["data"]
        self.assertEqual(len(flows), 270)
        for column in [k for k in flows[0] if k not in ("date", "hhmm")]:
            values = [float(f[column]) for f in flows]
            self.assertTrue(min(values) < 0 < max(values), column)
        long_items = self.get_json("/schoolWebSocket/poolHistoryV5.do")["stocks"]
        short_items = self.get_json("/schoolWebSocket/shortPoolHistoryV5.do")["stocks"]
        mine = [(i["time"], i["spreadType"]) for i in long_items + short_items if i["stockNo"] == "1194"]
        self.assertIn(("2026/12/11 10:15:20", "0"), mine)
        self.assertEqual({t for _, t in mine}, {"0", "1"})
        self.assertTrue(any(i["stockNo"] != "1194" for i in long_items))

    def test_the_other_instruments_quote_the_edge_rules(self):
        reply = self.day()
        codes, feed = reply["codes"], reply["feed"]
        for name in ("etf", "oes", "warrant"):
            self.assertTrue(codes[name], name)
        etf = json.loads(feed["etf"]["body"])
        up, _, reference = (float(v) for v in etf["bullBearRefPx"].split(","))
        self.assertEqual(up, 9990.0)
        high = float(etf["dayHighLow"].split(",")[0])
        self.assertLess(high, reference * 1.1)
        beyond = json.loads(feed["etf_beyond"]["body"])
        self.assertGreater(float(beyond["dayHighLow"].split(",")[0]), reference * 1.1)
        self.assertEqual(len(self.get_json("/kez2-api/api/stock/mk/" + codes["oes"])), 360)
        issues = self.get_json("/kez2-api/api/warrant/iss/symbol/1194")["data"]
        self.assertEqual(issues[0]["coid"], codes["warrant"])
        self.assertEqual(feed["warrant"]["destination"], "/topic/stock." + codes["warrant"])

    def test_minute_bars_count_the_units_of_the_living_market(self):
        # A listed stock's and an ETF's bars count lots, an emerging stock's shares (the
        # program shows them in lots of a thousand), as the living market's do; each
        # bar's amount is NT$ of its shares at a price of the bar, and every stock
        # trades the same lots a minute.
        codes = self.day()["codes"]
        rows = {}
        for code, shares_per_unit in ((codes["symbol"], 1000), (codes["etf"], 1000), (codes["oes"], 1)):
            bars = self.get_json("/kez2-api/api/stock/mk/" + code)
            lots = []
            for bar in bars:
                shares = int(bar["volume"]) * shares_per_unit
                self.assertTrue(shares * float(bar["low"]) - 1 <= float(bar["price"])
                                <= shares * float(bar["high"]) + 1, (code, bar))
                lots.append(shares / 1000.0)
            rows[code] = lots[:270]
        self.assertEqual(len({tuple(lots) for lots in rows.values()}), 1, rows.keys())

    def test_large_trades_and_flows_are_parts_of_each_minutes_trading(self):
        # As on the living market: a minute's large trades count lots, the groups'
        # together no more than the minute traded; its net money bought (NT$) is no more
        # than its turnover, and its change is the minute's close against the reference.
        self.day()
        bars = {}
        for bar in self.get_json("/kez2-api/api/stock/mk/1194"):
            minute = int(bar["hhmm"][:2]) * 60 + int(bar["hhmm"][2:]) - 1
            bars["%02d%02d" % divmod(minute, 60)] = bar
        traded = {}
        for rows in self.get_json("/kez2-api/api/realtime/gow/sellBuyGroup/1194").values():
            for row in rows:
                traded[row["hhmm"]] = traded.get(row["hhmm"], 0) + row["buy"] + row["sell"]
        self.assertEqual(sorted(traded), sorted(bars))
        for hhmm, lots in traded.items():
            self.assertLessEqual(lots, int(bars[hhmm]["volume"]), hhmm)
        flows = self.get_json("/kez2-api/api/kestrova/sellBuyMinutes/1194")["data"]
        change, money = [k for k in flows[0] if k not in ("date", "hhmm")]
        for row in flows:
            bar = bars[row["hhmm"]]
            self.assertLessEqual(abs(float(row[money])), int(bar["volume"]) * 1000 * float(bar["high"]), row)
            self.assertAlmostEqual(float(row[change]), (float(bar["close"]) / 600.0 - 1) * 100, delta=0.006,
                                   msg=row)

    def test_prices_lie_on_the_living_markets_tick_grid(self):
        # Every price the day serves (the bars', the trades' with their quotes, the
        # candles', the feed's quotes) is one the living market could trade: on the
        # tick grid of its level (600 trades in whole dollars, 80 in dimes).
        reply = self.day()
        codes, feed = reply["codes"], reply["feed"]
        prices = {}
        for name in ("symbol", "etf", "oes", "warrant"):
            bars = self.get_json("/kez2-api/api/stock/mk/" + codes[name])
            prices[name] = [float(b[k]) for b in bars for k in ("open", "high", "low", "close")]
        trades = self.get_json("/kez2-api/api/stock/matchDetails/" + codes["symbol"])
        prices["trades"] = [float(t.split(",")[k]) for t in trades for k in (0, 5, 6)]
        candles = self.get_json("/kez2-api/api/data/BU1-10001a/%s/999" % codes["symbol"])["Data"]
        prices["candles"] = [float(v) for c in candles[-5:] for v in c[3:7]]
        for name, message in feed.items():
            quote = json.loads(message["body"])
            prices[name + " quote"] = [float(v) for v in quote["dayHighLow"].split(",")] + [
                float(quote["match"].split(",")[k]) for k in (0, 5, 6)]
        for name, values in prices.items():
            with self.subTest(what=name):
                self.assertTrue(values)
                self.assertEqual([p for p in values if market.on_grid(p) != p], [])

    def test_bad_requests_install_nothing(self):
        for body in ("{not json", json.dumps({"symbol": "a/b"}), json.dumps({"symbol": ""})):
            status, _, _ = self.fetch("POST", "/_standin/intraday/day", body=body)
            self.assertEqual(status, 400, body)
        status, _, _ = self.fetch("GET", "/_standin/intraday/day")
        self.assertEqual(status, 405)
        status, _, body = self.fetch("GET", "/schoolWebSocket/poolHistoryV5.do")
        self.assertEqual(status, 200)
        self.assertFalse(any(i["time"] == "2026/12/11 10:15:20" for i in json.loads(body)["stocks"]))


if __name__ == "__main__":
    unittest.main()

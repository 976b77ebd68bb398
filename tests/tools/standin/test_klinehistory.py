"""The candlestick screens' history: candles of three periods, the rows joined to them
and the minute K-bars of each instrument agree on the trading days and the prices."""

import datetime
import json
import unittest

from standin_case import ServerCase, tool

candles = tool("candles")
market = tool("livemarket")
indexday = tool("indexday")

API = "/kez2-api/"
# Per instrument: the daily, weekly and monthly paths, their (key, open) columns, and the
# minute history path of interval %d.
PATHS = {
    "1194": (("api/data/BU1-10001a/1194/999", 0, 3), ("api/data/BU1-12181a/1194/999", 0, 3),
             ("api/data/BU1-12179a/1194/999", 1, 4), "api/stock/mkHistory/%d/1194"),
    "TAIEX": (("api/data/BU1-10001a/TAIEX/999", 0, 3), ("api/data/BU1-12181a/TAIEX/999", 0, 3),
              ("api/data/BU1-12179a/TAIEX/999", 1, 4), "api/stock/mkHistory/%d/TAIEX"),
    "TPEX": (("api/data/BU1-10001a/TPEX/999", 0, 3), ("api/data/BU1-12181a/TPEX/999", 0, 3),
             ("api/data/BU1-12179a/TPEX/999", 1, 4), "api/stock/mkRecently/%d/TPEX/5"),
    "TXF": (("api/data/BU25-304988a/TX202612/999", 0, 4), ("api/data/BU25-304989a/ZTXA/999", 0, 5),
            ("api/data/BU25-304990a/ZTXA/999", 0, 5), "api/futures/txfMkHistory/%d"),
    "TXFF": (("api/data/BU1-10025a/TX/999", 0, 3), ("api/data/BU1-10026a/TX/999", 0, 3),
             ("api/data/BU1-10027a/TX/999", 0, 3), "api/futures/txfMkAfterHoursHistory/%d"),
}


def day_of(key):
    return datetime.date(int(key[:4]), int(key[4:6]), int(key[6:8]))


class KLineHistoryTest(ServerCase):
    def history(self, body=None):
        status, _, reply = self.fetch("POST", "/_standin/kline/history", body=json.dumps(body or {}))
        self.assertEqual(status, 200, reply)
        return json.loads(reply)

    def get_json(self, path):
        status, _, body = self.fetch("GET", API + path)
        self.assertEqual(status, 200, body)
        return json.loads(body)

    def candles(self, spec):
        path, key_column, open_column = spec
        rows = self.get_json(path)["Data"]
        return [(r[key_column], [float(v) for v in r[open_column:open_column + 4]]) for r in rows]

    def volumes(self, spec):
        """{key: (volume, amount in millions or None)} of a candle set."""
        path, key_column, _ = spec
        name = path.split("/")[2]
        amount_column = candles.AMOUNT_COLUMN.get(name)
        return {r[key_column]: (int(r[candles.VOLUME_COLUMN[name]]),
                                None if amount_column is None else float(r[amount_column]))
                for r in self.get_json(path)["Data"]}

    def test_daily_candles_are_the_trading_days_up_to_the_newest(self):
        summary = self.history()
        days = summary["days"]
        self.assertEqual(summary["newest"], "20261211")
        self.assertTrue(all(day_of(k).weekday() < 5 for k in days))
        for symbol, (daily, _, _, _) in PATHS.items():
            with self.subTest(symbol=symbol):
                rows = self.candles(daily)
                self.assertEqual([k for k, _ in rows], days)
                closes = summary["instruments"][symbol]["closes"]
                for key, (open_, high, low, close) in rows:
                    self.assertEqual(close, closes[key])
                    self.assertTrue(low <= min(open_, close) <= max(open_, close) <= high, key)
                # Each day opens at the close before it.
                for (_, before), (_, after) in zip(rows, rows[1:]):
                    self.assertEqual(after[0], before[3])

    def test_weeks_and_months_are_made_of_their_days(self):
        self.history()
        for symbol, (daily, weekly, monthly, _) in PATHS.items():
            days = self.candles(daily)
            day_volumes = self.volumes(daily)
            for name, spec, group in (("week", weekly, lambda k: day_of(k).isocalendar()[:2]),
                                      ("month", monthly, lambda k: k[:6])):
                with self.subTest(symbol=symbol, period=name):
                    periods = self.candles(spec)
                    period_volumes = self.volumes(spec)
                    self.assertEqual(periods[-1][0], days[-1][0], "the newest period ends on the newest day")
                    for key, (open_, high, low, close) in periods:
                        members = [p for k, p in days if group(k) == group(key)]
                        self.assertEqual(key, max(k for k, _ in days if group(k) == group(key)))
                        self.assertEqual((open_, close), (members[0][0], members[-1][3]))
                        self.assertEqual(high, max(m[1] for m in members))
                        self.assertEqual(low, min(m[2] for m in members))
                        # Its volume and its amount are its days' summed.
                        member_keys = [k for k, _ in days if group(k) == group(key)]
                        volume, amount = period_volumes[key]
                        self.assertEqual(volume, sum(day_volumes[k][0] for k in member_keys), key)
                        if amount is not None:
                            self.assertAlmostEqual(amount, sum(day_volumes[k][1] for k in member_keys),
                                                   delta=0.006 * len(member_keys), msg=key)

    def test_minute_histories_end_at_the_session_end_on_the_daily_close(self):
        summary = self.history()
        newest = summary["newest"]
        # (symbol, first bar end of the 1-minute history's day, last bar end, its date)
        cases = [("1194", "0901", "1330", newest), ("TAIEX", "0901", "1330", newest),
                 ("TPEX", "0901", "1330", newest), ("TXF", "0846", "1345", newest),
                 ("TXFF", "1501", "0500", "20261212")]
        for symbol, first, last, last_date in cases:
            daily = dict(self.candles(PATHS[symbol][0]))
            for interval in (1, 3, 5, 15, 30, 60):
                with self.subTest(symbol=symbol, interval=interval):
                    bars = self.get_json(PATHS[symbol][3] % interval)
                    self.assertEqual((bars[-1]["date"], bars[-1]["hhmm"]), (last_date, last))
                    if interval == 1:
                        day_bars = bars[-len(bars) // 3:]
                        self.assertEqual(day_bars[0]["hhmm"], first)
                    # The newest day's bars: they end on its close, within its high and low.
                    open_, high, low, close = daily[newest]
                    session = [b for b in bars if b["date"] >= newest]
                    self.assertEqual(float(session[-1]["close"]), close)
                    self.assertEqual(max(float(b["high"]) for b in session), high)
                    self.assertEqual(min(float(b["low"]) for b in session), low)
                    keys = [b["date"] + b["hhmm"] for b in bars]
                    self.assertEqual(keys, sorted(keys), "oldest first, across midnight too")

    def test_the_figures_count_the_living_markets_units(self):
        # As the living market counts them: a stock's prices on its tick grid, its
        # minute amounts NT$ of its lots (a thousand shares) at the bar's close; the
        # index futures in whole points, with no amount; an index's amounts its feed's
        # units at the index's NT$ a unit, whatever the index stands at. A daily
        # candle's amount (millions) is its day's.
        self.history()
        per_unit = {"TAIEX": indexday.amount_per_unit("1"), "TPEX": indexday.amount_per_unit("101")}
        for symbol, (daily, _, _, minutes) in PATHS.items():
            with self.subTest(symbol=symbol):
                candles = self.get_json(daily[0])["Data"]
                bars = self.get_json(minutes % 1)
                prices = [float(v) for row in candles for v in row[daily[2]:daily[2] + 4]]
                prices += [float(b[k]) for b in bars for k in ("open", "high", "low", "close")]
                for price in prices:
                    if symbol == "1194":
                        self.assertEqual(price, market.on_grid(price))
                    elif symbol in ("TXF", "TXFF"):
                        self.assertEqual(price, round(price))
                for bar in bars:
                    volume, close = int(bar["volume"]), float(bar["close"])
                    expected = {"1194": volume * close * 1000, "TXF": None, "TXFF": None}.get(
                        symbol, volume * per_unit.get(symbol, 0))
                    self.assertEqual(float(bar["price"]) if "price" in bar else None,
                                     None if expected is None else round(expected), bar)
                if symbol in per_unit or symbol == "1194":
                    for row in candles:
                        volume, close = int(row[7]), float(row[6])
                        expected = volume * (per_unit[symbol] if symbol in per_unit else close * 1000)
                        self.assertAlmostEqual(float(row[22]) * 1e6, expected, delta=0.005e6, msg=row[0])

    def test_joined_rows_fall_on_the_candles_days(self):
        summary = self.history({"symbols": ["1194"]})
        days = summary["days"]
        for name in ("BU1-10002a", "BU1-12189a"):
            with self.subTest(data_set=name):
                rows = self.get_json("api/data/%s/1194/999" % name)["Data"]
                self.assertEqual([r[0] for r in rows], list(reversed(days)))
        punish = self.get_json("api/data/BU1-10033a/1194/999")["Data"]
        self.assertEqual([(r[0], r[3]) for r in punish], [(days[-4], "處置"), (days[-13], "注意")])
        calendar = self.get_json("api/data/D7-14600b/1194")["Data"]
        by_tag = {r[1]: (r[2], r[4].replace("-", "")) for r in calendar}
        # (tag, start on a bar, end on a bar)
        cases = [("除息", True, True), ("除權", True, False), ("股東會", False, True)]
        for tag, start_on_bar, end_on_bar in cases:
            with self.subTest(tag=tag):
                start, end = by_tag[tag]
                self.assertEqual(start in days, start_on_bar)
                self.assertEqual(end in days, end_on_bar)
                if not end_on_bar:
                    self.assertGreater(end, days[-1], "it ends past the newest bar")
        self.assertEqual(summary["instruments"]["1194"]["calendar"], calendar)

    def test_bad_requests_install_nothing(self):
        cases = [b'{"symbols": "1194"}', b'{"symbols": ["a/b"]}', b'{"symbols": [""]}', b"not json",
                 b'{"symbols": [1]}']
        for body in cases:
            with self.subTest(body=body):
                status, _, _ = self.fetch("POST", "/_standin/kline/history", body=body)
                self.assertEqual(status, 400)
        status, _, _ = self.fetch("GET", "/_standin/kline/history")
        self.assertEqual(status, 405)


if __name__ == "__main__":
    unittest.main()

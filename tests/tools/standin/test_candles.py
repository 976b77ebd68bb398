"""The data centre's price history and quote details of one instrument."""

import datetime
import json
import unittest

from standin_case import ServerCase


class CandlesTest(ServerCase):
    def token(self):
        status, _, body = self.fetch("POST", "/kez2-api/auth",
                                     body="appId=41586617925846271&appSecret=0a1e5c7b84f6093e1d5b6a0c8e4f7a12",
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 200)
        return json.loads(body)["token"]

    def call(self, method, path, token, body=None):
        status, _, reply = self.fetch(method, "/kez2-api/" + path, body=body,
                                      headers={"Authorization": "Bearer " + token})
        return status, reply

    def test_candle_rows_have_their_layouts_widths(self):
        token = self.token()
        cases = [("api/data/BU1-10001a/2330/999", 999, 53, 0), ("api/data/BU1-12181a/2330/20", 20, 38, 0),
                 ("api/data/BU1-12179a/2330/20", 20, 39, 1), ("api/data/BU25-304988a/TX202505/5", 5, 13, 0),
                 ("api/data/BU25-304989a/ZTXA/5", 5, 14, 0), ("api/data/BU1-10026a/TX/5", 5, 11, 0)]
        for path, count, width, key in cases:
            with self.subTest(path=path):
                status, body = self.call("GET", path, token)
                self.assertEqual(status, 200)
                rows = json.loads(body)["Data"]
                self.assertEqual(len(rows), count)
                self.assertTrue(all(len(r) == width for r in rows))
                keys = [r[key] for r in rows]
                self.assertEqual(keys, sorted(keys))
                self.assertEqual(keys[-1], "20261211")
        self.assertEqual(self.fetch("GET", "/kez2-api/api/data/BU1-10001a/2330/9")[0], 401)
        self.assertEqual(self.call("GET", "api/data/BU1-10001a/2330/x", token)[0], 400)

    def test_a_stocks_candles_carry_their_turnover_in_millions(self):
        # The client shows a candle's amount in hundreds of millions of NT$ from the set's
        # millions: lots of a thousand shares times the close, over a thousand.
        token = self.token()
        # (set, close column, lots column, amount column) of the day, week and month sets.
        cases = [("BU1-10001a", 6, 7, 22), ("BU1-12181a", 6, 7, 31), ("BU1-12179a", 7, 8, 32)]
        for name, close, lots, amount in cases:
            for symbol in ("2330", "1101"):
                with self.subTest(set=name, symbol=symbol):
                    status, body = self.call("GET", "api/data/%s/%s/20" % (name, symbol), token)
                    self.assertEqual(status, 200)
                    rows = json.loads(body)["Data"]
                    self.assertEqual(len(rows), 20)
                    for row in rows:
                        expected = int(row[lots]) * float(row[close]) / 1000.0
                        self.assertAlmostEqual(float(row[amount]), expected, delta=0.006 + expected * 1e-6,
                                               msg="%s on %s" % (row[amount], row[0 if name != "BU1-12179a" else 1]))

    def test_warrant_candles_come_newest_first(self):
        token = self.token()
        rows = json.loads(self.call("GET", "api/data/BU1-10041a/712345/30", token)[1])["Data"]
        self.assertEqual(len(rows), 30)
        self.assertTrue(all(len(r) == 10 for r in rows))
        keys = [r[0] for r in rows]
        self.assertEqual(keys, sorted(keys, reverse=True))

    def test_a_symbols_warrants_say_call_or_put_in_their_names(self):
        # The browse page sorts a stock's warrants into calls and puts by the word in the name.
        token = self.token()
        issues = json.loads(self.call("GET", "api/warrant/iss/symbol/1194", token)[1])["data"]
        self.assertEqual(len(issues), 5)
        for item in issues:
            with self.subTest(coid=item["coid"]):
                word = "\u8cfc" if item["wartp_type"] == "C" else "\u552e"
                other = "\u552e" if word == "\u8cfc" else "\u8cfc"
                # The word sits in the seven-character tail the lists read the kind from.
                self.assertGreater(len(item["tsenm_c"]), 7)
                self.assertIn(word, item["tsenm_c"][-7:])
                self.assertNotIn(other, item["tsenm_c"])
        self.assertEqual([w["wartp_type"] for w in issues], ["C", "P", "C", "P", "C"])

    def test_minute_history_and_symbol_lists(self):
        token = self.token()
        for path in ("api/stock/mkHistory/5/2330", "api/stock/mkRecently/1/2330/2", "api/stock/mk/2330",
                     "api/futures/txfMkHistory/15", "api/futures/txfMkAfterHoursHistory/60"):
            with self.subTest(path=path):
                status, body = self.call("GET", path, token)
                self.assertEqual(status, 200)
                bars = json.loads(body)
                self.assertTrue(bars)
                self.assertTrue(all(len(b["date"]) == 8 and len(b["hhmm"]) == 4 for b in bars))
        status, body = self.call("POST", "api/stock/match", token, body='{"symbols":["2330","2317"]}')
        self.assertEqual(status, 200)
        self.assertEqual([q["symbol"] for q in json.loads(body)["data"]], ["2330", "2317"])
        self.assertEqual(self.call("POST", "api/stock/match", token, body="nope")[0], 400)
        self.assertEqual(self.call("GET", "api/stock/match", token)[0], 405)
        # The per-stock sell/buy reply stays with its own service.
        self.assertEqual(self.call("GET", "api/stock/sellBuy/2330", token)[0], 200)

    def test_a_futures_session_holds_what_has_traded_by_the_clock(self):
        # The market page's minute histories of the index futures end with the
        # session the clock is in, up to the minute trading now (its bar is named by
        # its first minute), or with the last session whole: never a minute still to
        # come, nor one of a day without trading or outside the session's hours.
        token = self.token()
        sessions = {"txfMkHistory": ((8 * 60 + 45, 13 * 60 + 45),),
                    "txfMkAfterHoursHistory": ((15 * 60, 24 * 60), (0, 5 * 60))}
        # clock, the last bar of the day session's history, of the night's
        cases = [("2026/12/14 08:30:00", "202612111344", "202612120459"),
                 ("2026/12/14 10:30:00", "202612141030", "202612120459"),
                 ("2026/12/14 13:35:00", "202612141335", "202612120459"),
                 ("2026/12/14 20:00:00", "202612141344", "202612142000"),
                 ("2026/12/13 12:00:00", "202612111344", "202612120459")]
        try:
            for now, day_last, night_last in cases:
                self.standin.control("POST", "market/clock", {"now": now, "held": True})
                clock_now = datetime.datetime.strptime(now, "%Y/%m/%d %H:%M:%S")
                for name, last in (("txfMkHistory", day_last), ("txfMkAfterHoursHistory", night_last)):
                    with self.subTest(clock=now, history=name):
                        status, body = self.call("GET", "api/futures/%s/1" % name, token)
                        self.assertEqual(status, 200)
                        bars = json.loads(body)
                        self.assertEqual(bars[-1]["date"] + bars[-1]["hhmm"], last)
                        for bar in bars:
                            stamp = datetime.datetime.strptime(bar["date"] + bar["hhmm"], "%Y%m%d%H%M")
                            self.assertLessEqual(stamp, clock_now, bar)
                            minute = stamp.hour * 60 + stamp.minute
                            self.assertTrue(any(a <= minute < b for a, b in sessions[name]), bar)
                            # A night's minutes after midnight belong to the day it opened.
                            opened = stamp.date() - datetime.timedelta(days=1 if minute < 5 * 60 else 0)
                            self.assertLess(opened.weekday(), 5, bar)
        finally:
            self.standin.control("POST", "market/clock", {"now": None})

    def test_the_futures_histories_follow_the_day_the_feed_trades(self):
        # With the feed's day fixed, it trades that day's sessions whole, and the
        # minute histories the market page draws beside them end with that day.
        token = self.token()
        status, _, reply = self.fetch("POST", "/_standin/feed/market",
                                      json.dumps({"enabled": True, "rate": 1.0, "day": "20261211"}).encode())
        self.assertEqual(status, 200, reply)
        cases = [("txfMkHistory", "20261211", "1344"), ("txfMkAfterHoursHistory", "20261212", "0459")]
        for name, date, hhmm in cases:
            with self.subTest(history=name):
                status, body = self.call("GET", "api/futures/%s/1" % name, token)
                self.assertEqual(status, 200)
                last = json.loads(body)[-1]
                self.assertEqual((last["date"], last["hhmm"]), (date, hhmm))


if __name__ == "__main__":
    unittest.main()

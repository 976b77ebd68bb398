"""The chips page's broker sets: thirty brokers of a period whose top-15 sums are the
sums of their daily rows, and daily rows dated on the daily candles' days."""

import datetime
import json
import unittest

import test_fundamentals
from standin_case import ServerCase, tool

clock = tool("marketclock")
market = tool("livemarket")
flows = tool("flowrows")
chips = tool("chips")


class ChipsBrokerTest(ServerCase):
    token = test_fundamentals.FundamentalsTest.token

    def post(self, path, token):
        status, _, body = self.fetch("POST", "/kez2-api/" + path, headers={"Authorization": "Bearer " + token})
        return status, json.loads(body)

    def test_top15_sums_each_brokers_daily_rows_over_the_period(self):
        # 2330 trades a few lots a day, so its brokers' days are mostly empty; 1194
        # trades thousands, so every broker's sums are its own.
        token = self.token()
        for symbol in ("2330", "1194"):
            for days in (1, 5, 20):
                with self.subTest(symbol=symbol, days=days):
                    status, top = self.post("api/broker/buysellTop15/%s?days=%d" % (symbol, days), token)
                    self.assertEqual(status, 200)
                    buys, sells = top["buyTop15"], top["sellTop15"]
                    self.assertEqual((len(buys), len(sells)), (15, 15))
                    self.assertTrue(all(r["total"] > 0 for r in buys))
                    self.assertTrue(all(r["total"] < 0 for r in sells))
                    self.assertEqual([r["total"] for r in buys], sorted((r["total"] for r in buys), reverse=True))
                    self.assertEqual(len({r["broker_id"] for r in buys + sells}), 30)
                    for row in buys + sells:
                        status, daily = self.post("api/broker/dailyByBroker/%s?brokerId=%s"
                                                  % (symbol, row["broker_id"]), token)
                        self.assertEqual(status, 200)
                        window = daily[:days]
                        bought = sum(r["buy_volume"] for r in window)
                        sold = sum(r["sell_volume"] for r in window)
                        # Shares both: the pages show lots of either as shares / 1000. A
                        # broker whose days net nothing shows the one lot that ranks it.
                        if bought == sold:
                            self.assertEqual(abs(row["total"]), 1000, row)
                        else:
                            self.assertEqual((row["buy_volume"], row["sell_volume"]), (bought, sold), row)

    def test_brokers_trade_near_the_stocks_own_price(self):
        # A listed stock, an OTC stock and an ETF: each broker's average prices
        # lie near the stock's close of the row's day: each side trades within the
        # day's range, which lies within a tenth of the close on these days.
        token = self.token()
        for symbol in ("1194", "1109", "00126"):
            with self.subTest(symbol=symbol):
                status, top = self.post("api/broker/buysellTop15/%s?days=5" % symbol, token)
                self.assertEqual(status, 200)
                broker = top["buyTop15"][0]["broker_id"]
                status, daily = self.post("api/broker/dailyByBroker/%s?brokerId=%s" % (symbol, broker), token)
                self.assertEqual(status, 200)
                for row in top["buyTop15"] + top["sellTop15"] + daily:
                    day = datetime.date(int(row["date"][:4]), int(row["date"][4:6]), int(row["date"][6:8]))
                    if not clock.is_trading_day(day):
                        day = clock.previous_trading_day(day)
                    close = market.close_of(symbol, day)
                    for column in ("avg_price", "buy_avg_price", "sell_avg_price"):
                        self.assertTrue(close * 0.9 <= row[column] <= close * 1.1, (column, row, close))

    def test_each_broker_trades_at_prices_of_its_own_within_the_days_range(self):
        # A page lists the brokers' average prices side by side: they differ from
        # broker to broker, and each lies within the day's low and high.
        token = self.token()
        for symbol, days in (("2330", 1), ("1109", 1), ("2330", 5)):
            with self.subTest(symbol=symbol, days=days):
                status, top = self.post("api/broker/buysellTop15/%s?days=%d" % (symbol, days), token)
                self.assertEqual(status, 200)
                for side, column in (("buyTop15", "buy_avg_price"), ("sellTop15", "sell_avg_price")):
                    prices = [r[column] for r in top[side]]
                    self.assertGreater(len(set(prices)), len(prices) // 3, (side, prices))
                broker = top["buyTop15"][0]["broker_id"]
                status, daily = self.post("api/broker/dailyByBroker/%s?brokerId=%s" % (symbol, broker), token)
                self.assertEqual(status, 200)
                for row in daily:
                    bar = flows.day_bar(symbol, row["date"])
                    _, high, low = bar[:3]
                    for column, volume in (("buy_avg_price", "buy_volume"), ("sell_avg_price", "sell_volume")):
                        if row[volume]:
                            self.assertTrue(low - 0.01 <= row[column] <= high + 0.01, (column, row, low, high))

    def test_daily_rows_fall_on_the_candles_days_newest_first(self):
        token = self.token()
        status, daily = self.post("api/broker/dailyByBroker/2330?brokerId=1000", token)
        self.assertEqual(status, 200)
        status, _, body = self.fetch("GET", "/kez2-api/api/data/BU1-10001a/2330/40",
                                     headers={"Authorization": "Bearer " + token})
        candle_days = [row[0] for row in json.loads(body)["Data"]]
        self.assertEqual(daily[0]["date"], "20261211")
        # One row a day: the candles' newest days, newest first.
        self.assertEqual([r["date"] for r in daily], candle_days[::-1][:len(daily)])
        self.assertTrue(all(r["broker_id"] == "1000" for r in daily))

    def rows_of_every_kind(self, token):
        """The top-15 rows of a few periods and the daily rows of their first buyer, of a
        stock that trades a few lots a day (2330: most brokers' days are empty) and of
        one that trades thousands (1194)."""
        rows = []
        for symbol in ("2330", "1194"):
            top_rows = []
            for days in (1, 5, 20):
                status, top = self.post("api/broker/buysellTop15/%s?days=%d" % (symbol, days), token)
                self.assertEqual(status, 200)
                top_rows += [("%s top15 days=%d" % (symbol, days), r) for r in top["buyTop15"] + top["sellTop15"]]
            status, daily = self.post("api/broker/dailyByBroker/%s?brokerId=%s"
                                      % (symbol, top_rows[0][1]["broker_id"]), token)
            self.assertEqual(status, 200)
            rows += top_rows + [("%s daily" % symbol, r) for r in daily]
        return rows

    def test_a_rows_volume_is_its_buys_and_its_sells(self):
        for kind, row in self.rows_of_every_kind(self.token()):
            with self.subTest(kind=kind, broker=row["broker_id"], date=row["date"]):
                self.assertEqual(row["volume"], row["buy_volume"] + row["sell_volume"])
                self.assertEqual(row["total"], row["buy_volume"] - row["sell_volume"])

    def test_a_rows_amount_is_its_buys_and_its_sells(self):
        # To the cent: each of the three is rounded on its own.
        for kind, row in self.rows_of_every_kind(self.token()):
            with self.subTest(kind=kind, broker=row["broker_id"], date=row["date"]):
                self.assertAlmostEqual(row["amount"], row["buy_amount"] + row["sell_amount"], delta=0.011)

    def test_bad_requests_are_refused(self):
        token = self.token()
        cases = [("api/broker/dailyByBroker/2330", token, 400), ("api/broker/buysellTop15/2330?days=x", token, 400),
                 ("api/broker/buysellTop15/2330?days=1", "", 401)]
        for path, tok, status in cases:
            with self.subTest(path=path):
                got, _, _ = self.fetch("POST", "/kez2-api/" + path, headers={"Authorization": "Bearer " + tok})
                self.assertEqual(got, status)


class ChipsDatesTest(unittest.TestCase):
    """The service's parts in this process, with the live market's calendar."""

    def test_top15_rows_are_dated_the_newest_day_whose_figures_are_out(self):
        # While the market trades, the candles' newest day is today and the branch
        # figures' the trading day before; the chips page heads its branch list with
        # the top-15 rows' date, so they carry the day their figures are of.
        cases = (("2026/12/16 10:30:00", "20261216", "20261215"),   # trading, figures not out
                 ("2026/12/16 15:00:00", "20261216", "20261216"),   # after they come out
                 ("2026/12/14 10:30:00", "20261214", "20261211"))   # a Monday: the Friday's
        class State:
            pass
        service = chips.ChipsService(State())
        broker = service.base.brokers[0]
        was = flows.LIVE
        flows.LIVE = True
        try:
            for now, candle_day, figures_day in cases:
                with self.subTest(now=now):
                    clock.set_now(now, held=True)
                    self.assertEqual(flows.shown().strftime("%Y%m%d"), candle_day)
                    for days in (1, 5):
                        for buyer in (True, False):
                            row = service.period_row("2330", broker, days, buyer)
                            self.assertEqual(row["date"], figures_day, (days, buyer))
                    self.assertEqual(service.day_row("2330", broker.get("CodeNo", ""), 0)["date"], figures_day)
        finally:
            flows.LIVE = was
            clock.set_now(None)

"""The scripted days (the intraday, fighting, pool, realtime and warrant days, the K-line
history) read as the program reads them: each serves its stock as the stock table lists
it, the one table every reply takes a stock's market from, and its trades add up to its
minute bars."""

import collections
import datetime
import json
import unittest

from standin_case import ServerCase, tool

market = tool("livemarket")
refdata = tool("refdata")

# Each scripted day: its control path and how a test reads the stocks it serves (from
# its answer, or the replies it scripted).
DAYS = {
    "intraday": ("/_standin/intraday/day", lambda case, answer: [answer["codes"]["symbol"]]),
    "fighting": ("/_standin/fighting/day",
                 lambda case, answer: [answer["feed"]["quote"]["destination"].rsplit(".", 1)[1]]),
    "pool": ("/_standin/realtime/poolday",
             lambda case, answer: [answer["feed"]["battery"]["destination"].rsplit(".", 1)[1]]),
    "realtime": ("/_standin/realtime/fixture",
                 lambda case, answer: [answer["quote"]["destination"].rsplit(".", 1)[1]]),
    "warrant": ("/_standin/warrant/day", lambda case, answer: [
        flow["symbol"] for flow in case.get_json("/kez2-api/api/realtime/warrantMoneyFlowAll")["data"]]),
    "kline": ("/_standin/kline/history", lambda case, answer: list(answer["instruments"])),
}


def table_markets():
    """{code: the stock table's market type} of every row."""
    return {row["StockNo"]: row.get("IsListed") for row in refdata.read_table("stock.txt")}


def minute_of(trade):
    """The minute bar a trade belongs to: bars are named by the minute after their trades."""
    stamp = datetime.datetime.strptime(trade.split(",")[4], "%Y%m%d%H%M%S")
    return (stamp.replace(second=0) + datetime.timedelta(minutes=1)).strftime("%Y%m%d%H%M")


class FixtureRulesTest(ServerCase):
    def post(self, path, body, expect=200):
        status, _, reply = self.fetch("POST", path, body=json.dumps(body))
        self.assertEqual(status, expect, reply)
        return json.loads(reply)

    def get_json(self, target):
        status, _, body = self.fetch("GET", target)
        self.assertEqual(status, 200, body)
        return json.loads(body)

    def test_each_day_serves_its_stock_on_the_market_the_table_lists_it(self):
        # The days are listed stocks' days (lots, a session to 13:30): the stock each
        # serves when a test names none is one the table lists on the exchange or OTC.
        markets = table_markets()
        for name, (path, served) in DAYS.items():
            with self.subTest(day=name):
                stocks = [s for s in served(self, self.post(path, {})) if s in markets]
                self.assertTrue(stocks)
                self.assertEqual({s: markets[s] for s in stocks if markets[s] not in ("1", "2")}, {})
                self.assertEqual([s for s in stocks if market.share_counted(s)], [])

    def test_a_stock_of_another_market_is_refused_with_a_reason(self):
        # An emerging stock (market type 3) or a warrant has no listed stock's day.
        markets = table_markets()
        others = [next(code for code, kind in markets.items() if kind == wanted) for wanted in ("3", "100")]
        for name, (path, _) in DAYS.items():
            for code in others:
                body = {"symbols": [code]} if name == "kline" else {"symbol": code}
                with self.subTest(day=name, stock=code):
                    answer = self.post(path, body, expect=400)
                    self.assertIn(code, answer["error"])

    def test_each_minutes_trades_add_up_to_its_minute_bar(self):
        # The trades of a minute are the lots its bar counts: none more, none left out.
        cases = [
            ("intraday", {}, lambda answer: self.get_json("/kez2-api/api/stock/matchDetails/" + market.LISTED_STOCK)),
            ("fighting", {"now": "2026/12/11 10:00:50", "age": 50},
             lambda answer: json.loads(answer["feed"]["matches"]["body"])["match"]),
            ("fighting", {"now": "2026/12/11 09:12:00", "age": 60},
             lambda answer: json.loads(answer["feed"]["matches"]["body"])["match"]),
        ]
        for name, body, trades_of in cases:
            with self.subTest(day=name, body=body):
                answer = self.post(DAYS[name][0], body)
                traded = collections.Counter()
                for trade in trades_of(answer):
                    traded[minute_of(trade)] += int(trade.split(",")[1])
                bars = {b["date"] + b["hhmm"]: int(b["volume"])
                        for b in self.get_json("/kez2-api/api/stock/mk/" + market.LISTED_STOCK)}
                self.assertEqual(set(traded), set(bars))
                self.assertEqual({m: (traded[m], bars[m]) for m in bars if traded[m] != bars[m]}, {})


if __name__ == "__main__":
    unittest.main()

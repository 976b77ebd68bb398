"""The demo market's boards as the program reads them: the emerging market trades
without price limits, a suspended stock trades nothing and takes no orders, and the
reference lists that mark stocks stopped, under attention or in disposal, and the
convertible bonds, name the stock table's own companies.

One server with the living market, its clock held on a Monday in the session and after
the close; the order book is built by the function the feed builds it with."""

import datetime
import json

from standin_case import LiveMarketCase, tool

clock = tool("marketclock")
market = tool("livemarket")
refdata = tool("refdata")

TIMES = ("2026/12/14 10:30:00", "2026/12/14 15:30:00")
TABLE = {row["StockNo"]: row for row in refdata.read_table("stock.txt")}
SUSPENDED = sorted(code for code, row in TABLE.items() if row["StopTrading"] == "1")
# A few emerging stocks that trade (the first of the table), and two listed ones.
EMERGING = sorted(code for code, row in TABLE.items()
                  if row["IsListed"] == "3" and row["StopTrading"] != "1")[:60]
LISTED = ("1194", "2553")
# The program reads a limit up of 9990 or more as no limit.
NO_LIMIT_FROM = 9990.0


class MarketBoardsTest(LiveMarketCase):
    server_args = ("--live-market", "--now", TIMES[0])
    clock_held = True

    def quotes(self, symbols):
        return {item["symbol"]: item for item in
                self.api("api/stock/match", "POST", json.dumps({"symbols": list(symbols)}).encode())["data"]}

    def served_list(self, step):
        status, _, reply = self.fetch("GET", "/_standin/refdata/%d" % step)
        self.assertEqual(status, 200)
        return json.loads(reply)["Data"]

    def test_emerging_stocks_have_no_limits_and_may_move_beyond_ten_percent(self):
        # An emerging stock's quote carries no limit prices (9999.95 and 0.01 in their
        # place), before and after the close; a listed stock's are its reference
        # +-10 %. Some emerging stock moves more than 10 % on a day of the last two
        # weeks, and its daily candle closes there.
        for now in TIMES:
            self.set_clock(now)
            quotes = self.quotes(EMERGING[:5] + list(LISTED))
            for symbol, quote in quotes.items():
                up, down, reference = (float(v) for v in quote["bullBearRefPx"].split(","))
                price = float(quote["match"].split(",")[0])
                with self.subTest(now=now, symbol=symbol):
                    if symbol in LISTED:
                        self.assertEqual((up, down), market.limits(reference))
                    else:
                        self.assertGreaterEqual(up, NO_LIMIT_FROM)
                        self.assertEqual(down, 0.01)
                    self.assertTrue(down <= price <= up, quote)
        day = datetime.date(2026, 12, 14)
        wide = [(symbol, d) for symbol in EMERGING for d in clock.trading_days_back(day, 10)
                if abs(market.close_of(symbol, d) / market.reference_of(symbol, d) - 1) > 0.10]
        self.assertTrue(wide)
        symbol, d = wide[0]
        rows = self.api("api/data/BU1-10001a/%s/15" % symbol)["Data"]
        closes = {row[0].replace("-", "")[:8]: float(row[6]) for row in rows}
        key, before = d.strftime("%Y%m%d"), clock.previous_trading_day(d).strftime("%Y%m%d")
        self.assertGreater(abs(closes[key] / closes[before] - 1), 0.10, (symbol, d, rows))
        # The day's bars hold its close: high and low enclose every minute.
        path = market.day_path(symbol, d)
        self.assertEqual(path.minutes[-1][3], path.close)
        self.assertTrue(all(low <= min(open_, close) <= max(open_, close) <= high
                            for open_, high, low, close, _ in path.minutes))

    def test_a_suspended_stock_trades_nothing_and_its_book_is_empty(self):
        # The table's suspended stocks: no trades, no minute bars, no volume, the
        # price at the reference, and no orders in the book, in the session and after.
        self.assertTrue(SUSPENDED)
        for now in TIMES:
            self.set_clock(now)
            quotes = self.quotes(SUSPENDED + list(LISTED))
            for symbol in SUSPENDED + list(LISTED):
                quote = quotes[symbol]
                match = quote["match"].split(",")
                reference = float(quote["bullBearRefPx"].split(",")[2])
                book = market.five_price(symbol, None, clock.parse_taiwan(now))
                trades = self.api("api/stock/matchDetails/" + symbol)
                bars = self.api("api/stock/mk/" + symbol)
                with self.subTest(now=now, symbol=symbol):
                    if symbol in LISTED:
                        self.assertTrue(book["depthBuy"] and book["depthSell"], book)
                        self.assertGreater(int(match[2]), 0)
                        continue
                    self.assertEqual((float(match[0]), int(match[2])), (reference, 0), quote)
                    self.assertEqual(book, {"depthBuy": "", "depthSell": ""})
                    self.assertFalse(trades.get("data") if isinstance(trades, dict) else trades, trades)
                    self.assertFalse(bars.get("data") if isinstance(bars, dict) else bars, bars)

    def test_the_reference_lists_name_the_tables_companies(self):
        # Stopped trading, under attention, in disposal: exactly the stocks the table
        # marks so (the client marks the stocks these lists name), those under
        # attention or in disposal of the exchange and the OTC market (an emerging
        # stock is never put under either). Convertible bonds: each of a company of
        # the exchange or the OTC market, not an ETF. Every row names its stock as
        # the table does.
        for step, flag in ((7, "StopTrading"), (8, "InAttention"), (4, "InDisposal")):
            rows = self.served_list(step)
            wanted = sorted(code for code, row in TABLE.items() if row[flag] == "1")
            self.assertTrue(wanted, flag)
            self.assertEqual(sorted(row[0] for row in rows), wanted, step)
            if step != 7:
                self.assertEqual({TABLE[code]["IsListed"] for code in wanted} - {"1", "2"}, set(), flag)
        for step in (4, 7, 8):
            for row in self.served_list(step):
                self.assertEqual(row[1], TABLE[row[0]]["Name"], (step, row))
        bonds = self.served_list(13)
        self.assertTrue(bonds)
        for row in bonds:
            stock = TABLE.get(row[1])
            with self.subTest(bond=row[0]):
                self.assertIsNotNone(stock)
                self.assertIn(stock["IsListed"], ("1", "2"))
                self.assertNotEqual(stock["IsETF"], "1")
                self.assertEqual(row[2], stock["Name"])
                self.assertTrue(row[0].startswith(row[1]) and stock["Name"] in row[3], row[:4])

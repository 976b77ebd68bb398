"""The company, broker and market-wide data sets: every path, its token rule and the
row shapes the client reads (the column catalogue's minimum widths)."""

import json
import re
import os
import sys
import unittest

from standin_case import ServerCase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "standin"))
import companyreports  # noqa: E402
import fundamentals  # noqa: E402
import grouppages  # noqa: E402
import refdata  # noqa: E402

COMPANY = [
    ("api/data/BU25-14681a/2330/1", "BU25-14681a"), ("api/data/BU25-15026a/2330/999", "BU25-15026a"),
    ("api/data/BU25-15027a/2330/999", "BU25-15027a"), ("api/data/BU25-15031a/2330/20", "BU25-15031a"),
    ("api/data/BU1-10011a/2330/10", "BU1-10011a"), ("api/data/BU1-10028a/0050/120", "BU1-10028a"),
    ("api/data/BU1-10002a/2330/999", "BU1-10002a"), ("api/data/BU1-12189a/2330/999", "BU1-12189a"),
    ("api/data/BU1-10013a/2330/999", "BU1-10013a"), ("api/data/BU25-15030a/2330/999", "BU25-15030a"),
    ("api/data/BU1-10035a/2330/999", "BU1-10035a"), ("api/data/BU1-10016a/2330/10", "BU1-10016a"),
    ("api/data/BU1-10020a/2330/10", "BU1-10020a"), ("api/data/BU1-10033a/2455/999", "BU1-10033a"),
    ("api/data/D7-14600b/2330", "D7-14600b"), ("api/data/D7-14600b/", "D7-14600b"),
    ("api/data/BU1-10030b/2330", "BU1-10030b"), ("api/data/BU1-10029b/2330", "BU1-10029b"),
    ("api/news/all/300", "news"), ("api/data/BU1-10005b", "BU1-10005b"),
    ("api/data/BU1-10003a/2330/7", "BU1-10003a"), ("api/data/BU1-10012a/TXF/60", "BU1-10012a"),
    ("api/data/BU1-10010a/0050/1", "BU1-10010a"), ("api/data/BU1-10004b", "BU1-10004b"),
    ("api/data/BU1-14399b", "BU1-14399b"), ("api/strategy/KEZS-10024b", "KEZS-1002xb"),
    ("api/strategy/KEZS-10025b", "KEZS-1002xb"),
]

NAMED = [
    "api/realtime/transactionRanking", "api/realtime/moneyFlowRanking", "api/realtime/moneyFlow",
    "api/realtime/mainSectorSummary", "api/realtime/sectorLongRanking", "api/realtime/groupSharesShortRanking",
    "api/realtime/conceptSummary", "api/realtime/mainSectorStock/S01", "api/sc/conceptSymbol/A%20B",
    "api/realtime/upDownCount", "api/realtime/upDownList", "api/realtime/upDownTrendline",
    "api/stock/preOpenUpPercentageRanking", "api/stock/preOpenDownPercentageRanking",
    "api/stock/preOpenVolumeRanking",
]


class FundamentalsTest(ServerCase):
    def token(self):
        status, _, body = self.fetch("POST", "/kez2-api/auth",
                                     body="appId=41586617925846271&appSecret=0a1e5c7b84f6093e1d5b6a0c8e4f7a12",
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 200)
        return json.loads(body)["token"]

    def get(self, path, token, method="GET"):
        status, _, body = self.fetch(method, "/kez2-api/" + path, headers={"Authorization": "Bearer " + token})
        return status, (json.loads(body) if status == 200 else None)

    def test_positional_sets_meet_their_minimum_widths(self):
        token = self.token()
        for path, name in COMPANY:
            with self.subTest(path=path):
                self.assertEqual(self.fetch("GET", "/kez2-api/" + path)[0], 401)
                status, reply = self.get(path, token)
                self.assertEqual(status, 200)
                rows = reply["Data"]
                self.assertTrue(rows)
                self.assertTrue(all(len(row) >= fundamentals.COLUMNS[name]["min"] for row in rows))
                self.assertTrue(all(isinstance(cell, str) for row in rows for cell in row))

    def test_todays_bonds_are_of_listed_companies_and_still_to_mature(self):
        # The bond list shows code and name, the days to maturity and the prices: a
        # bond is a company's, named after it, and matures today or later.
        token = self.token()
        status, reply = self.get("api/data/BU1-14399b", token)
        self.assertEqual(status, 200)
        stocks = {s["StockNo"]: s for s in refdata.read_table("stock.txt")}
        today = grouppages.taiwan_today().strftime("%Y%m%d")
        self.assertGreaterEqual(len(reply["Data"]), 20)
        for row in reply["Data"]:
            with self.subTest(bond=row[0]):
                stock = stocks.get(row[2])
                self.assertIsNotNone(stock)
                self.assertNotEqual(stock.get("IsETF"), "1")
                self.assertTrue(row[0].startswith(row[2]) and row[1].startswith(stock["Name"]))
                self.assertGreaterEqual(row[7], today)
                self.assertTrue(90 <= float(row[4]) <= 150)

    def test_sector_rankings_buy_on_the_long_side_and_sell_on_the_short(self):
        # The industry page lists net buyers left and net sellers right.
        token = self.token()
        key = refdata.read_strings({60})[60]

        def amount(row):
            return float("".join(c for c in row[key] if c.isascii()))

        for word in fundamentals.SECTOR_WORDS:
            names = []
            for suffix, sign in (("LongRanking", 1), ("ShortRanking", -1)):
                path = "api/realtime/" + word + suffix
                with self.subTest(path=path):
                    status, reply = self.get(path, token)
                    self.assertEqual(status, 200)
                    rows = reply["data"]
                    self.assertTrue(rows)
                    for row in rows:
                        self.assertGreater(amount(row) * sign, 0, row)
                    names += [row["name"] for row in rows]
            # No sector both buys and sells.
            self.assertEqual(len(names), len(set(names)), word)
        status, reply = self.get("api/realtime/sectorSummary", token)
        self.assertEqual(status, 200)
        signs = {amount(row) > 0 for day in reply["data"] for row in day["summary"]}
        self.assertEqual(signs, {True, False})

    def test_the_ranking_boards_name_a_stock_once_a_list(self):
        # The institutional page draws one row per entry, each with the
        # stock's live quote: a stock twice in a list is a row the quote
        # messages never reach.
        token = self.token()
        for path in ("api/strategy/KEZS-10024b", "api/strategy/KEZS-10025b"):
            with self.subTest(path=path):
                status, reply = self.get(path, token)
                self.assertEqual(status, 200)
                for side in ("B", "S"):
                    codes = [row[0] for row in reply["Data"] if row[3] == side]
                    self.assertGreaterEqual(len(codes), 5)
                    self.assertEqual(len(codes), len(set(codes)), (side, codes))
        status, reply = self.get("api/data/BU1-10004b", token)
        self.assertEqual(status, 200)
        lists = {}
        for row in reply["Data"]:
            lists.setdefault((row[6], row[4], row[5]), []).append(row[0])
        self.assertGreater(len(lists), 20)
        for key, codes in lists.items():
            self.assertEqual(len(codes), len(set(codes)), key)

    def test_sectors_move_as_a_day_can(self):
        # The change the strip, the tiles and the lists show (key text 160):
        # a few percent either way, never past the daily limit.
        token = self.token()
        key = refdata.read_strings({160})[160]
        changes = []
        for word in fundamentals.SECTOR_WORDS:
            for suffix in ("LongRanking", "ShortRanking"):
                status, reply = self.get("api/realtime/" + word + suffix, token)
                self.assertEqual(status, 200)
                changes += [float(row[key]) for row in reply["data"]]
        self.assertTrue(changes)
        self.assertTrue(all(-10.0 < c < 10.0 for c in changes), changes)
        self.assertTrue(any(c > 0 for c in changes) and any(c < 0 for c in changes), changes)

    def test_sector_figures_through_a_day_read_as_the_program_reads_them(self):
        # Through a session, minute by minute and with every period of the
        # summaries: a change never a signed zero, a net in 億 from one 億 and in
        # 萬 below it, the shares of the turnover (key text 68) together at most
        # the whole.
        service = fundamentals.FundamentalsService(None)
        net_key, share_key, change_key = (service.strings[i] for i in (60, 68, 160))
        wan, yi = service.strings[35], service.strings[36]
        seen_units = set()
        for minute in range(0, 271):
            for seed in ("sector/20261214", "concept/5/20261214"):
                rows = (service.sectors(fundamentals.random.Random("%s/%d" % (seed, minute)), 20, 1, minute, seed) +
                        service.sectors(fundamentals.random.Random("%s/%d/s" % (seed, minute)), 20, -1, minute, seed))
                for row in rows:
                    for text in (row[change_key], row[net_key][:-1], row[share_key]):
                        self.assertNotEqual(text, "-0.00", (minute, row))
                    unit, value = row[net_key][-1], abs(float(row[net_key][:-1]))
                    seen_units.add(unit)
                    self.assertTrue(value >= 1.0 if unit == yi else unit == wan and value < 10000.0, (minute, row))
                self.assertLessEqual(sum(float(row[share_key]) for row in rows), 100.0, (minute, seed))
        self.assertEqual(seen_units, {wan, yi})

    def test_named_sets_answer_with_a_token(self):
        token = self.token()
        for path in NAMED:
            with self.subTest(path=path):
                self.assertEqual(self.fetch("GET", "/kez2-api/" + path)[0], 401)
                self.assertEqual(self.get(path, token)[0], 200)
        # The futures volume ranking is also served without a token.
        status, _, body = self.fetch("GET", "/kez2-api/api/kestrova/stockFuturesVolumeRanking",
                                     headers={"Authorization": "Bearer "})
        self.assertEqual(status, 200)
        self.assertTrue(all({"symbol", "stock", "volume"} <= set(e) for e in json.loads(body)["data"]))

    def test_rise_fall_tables_have_24_entries_and_signed_labels(self):
        token = self.token()
        for kind in ("Count", "List", "Trendline"):
            with self.subTest(kind=kind):
                _, entries = self.get("api/realtime/upDown" + kind, token)
                self.assertEqual(len(entries), 24)
                self.assertTrue(all(label[0] in "+-" for label in entries[:12]))

    def test_top_lists_name_known_cells(self):
        _, reply = self.get("api/data/BU1-10004b", self.token())
        for row in reply["Data"]:
            self.assertIn(row[6], fundamentals.TOP_CATEGORIES)
            self.assertIn(row[4], ("B", "S"))
            self.assertIn(row[5], fundamentals.TOP_PERIODS)

    def test_the_market_calendar_and_the_chip_key(self):
        token = self.token()
        _, market = self.get("api/data/D7-14600b/", token)
        self.assertTrue(all(row[0] == "" for row in market["Data"]))
        _, chips = self.get("api/data/BU1-10030b/2330", token)
        self.assertEqual(chips["Data"][0][0], "2330")

    def test_calendar_events_and_news_read_as_announcements(self):
        # A stock's events carry a tag of the event-tag table (the K-line's
        # event marks look it up) and a text a person reads; its news and the
        # market's have headlines, none a placeholder.
        token = self.token()
        tags = {row["Text"] for row in refdata.read_table("eventtag.txt")}
        for symbol in ("1194", "2330", ""):
            with self.subTest(symbol=symbol):
                _, reply = self.get("api/data/D7-14600b/" + symbol, token)
                for row in reply["Data"]:
                    if symbol:
                        self.assertIn(row[1], tags, row)
                    self.assertNotRegex(row[3], r"^text |^$", row)
        for symbol in ("1194", "all"):
            with self.subTest(news=symbol):
                _, reply = self.get("api/news/%s/30" % symbol, token)
                headlines = [row[1] for row in reply["Data"]]
                self.assertEqual(len(headlines), 30)
                for headline in headlines:
                    self.assertNotRegex(headline, r"Headline|^$")
                self.assertGreater(len(set(headlines)), 5)
        _, reply = self.get("api/news/1194/5", token)
        self.assertTrue(any("璟玥機械" in row[1] for row in reply["Data"]), reply)

    def test_company_news_tells_each_revenue_once_with_the_reports_figure(self):
        token = self.token()
        _, reply = self.get("api/news/1194/30", token)
        revenue = {row[0]: float(row[5]) for row in companyreports.rows("BU25-15027a", "1194")}
        told = {}
        for row in reply["Data"]:
            found = re.search(r"公布(\d+)月營收，年(增|減)([\d.]+)%", row[1])
            if not found:
                continue
            day = row[4][:10].replace("-", "")
            month = int(found.group(1))
            key = "%04d%02d" % (int(day[:4]) - (1 if month == 12 else 0), month)
            self.assertNotIn(key, told, "the revenue of %s told twice" % key)
            told[key] = day
            rate = float(found.group(3)) * (1 if found.group(2) == "增" else -1)
            self.assertAlmostEqual(rate, revenue[key], delta=0.05)
        self.assertTrue(told)
        # A fund has no revenue to tell.
        _, reply = self.get("api/news/00126/30", token)
        self.assertFalse([row[1] for row in reply["Data"] if "營收" in row[1]])

    def test_stocks_have_event_days_of_their_own(self):
        # A page changed to another stock must show other days, not the
        # previous stock's again.
        token = self.token()
        days = {}
        for symbol in ("1194", "1104", "1109"):
            _, reply = self.get("api/data/D7-14600b/" + symbol, token)
            rows = reply["Data"]
            self.assertTrue(rows)
            self.assertTrue(all(row[0] == symbol and row[4] == "%s-%s-%s" % (row[2][:4], row[2][4:6], row[2][6:])
                                for row in rows), rows)
            days[symbol] = [row[2] for row in rows]
        self.assertEqual(len({tuple(d) for d in days.values()}), 3, days)

    def test_generic_dividend_gaps_have_day_counts(self):
        # Every company's dividend table shows how long each gap took to fill;
        # only the seeded report company serves a gap without data ("null").
        token = self.token()
        for symbol in ("2330", "1101", "6505", "2891"):
            with self.subTest(symbol=symbol):
                status, reply = self.get("api/data/BU1-10011a/%s/10" % symbol, token)
                self.assertEqual(status, 200)
                days = [row[7 + 8 * q] for row in reply["Data"] for q in range(4)]
                self.assertEqual(len(days), 40)
                self.assertTrue(all(d.isdigit() and 0 <= int(d) <= 240 for d in days), days)

    def test_broker_sets(self):
        token = self.token()
        status, top = self.get("api/broker/latestTop10?brokerId=9A00%20X", token, "POST")
        self.assertEqual(status, 200)
        self.assertEqual((len(top["buyTop10"]), len(top["sellTop10"])), (10, 10))
        status, daily = self.get("api/broker/dailyByBroker/2330?brokerId=9A00", token, "POST")
        self.assertEqual(status, 200)
        self.assertTrue(all(row["broker_id"] == "9A00" for row in daily))
        status, top15 = self.get("api/broker/buysellTop15/2330?days=5", token, "POST")
        self.assertEqual(status, 200)
        self.assertEqual(len(top15["buyTop15"]), 15)
        self.assertEqual(self.get("api/broker/latestTop10", token, "POST")[0], 400)

    def test_the_catalogue_is_served(self):
        status, _, body = self.fetch("GET", "/_standin/fundamentals/columns")
        self.assertEqual(status, 200)
        self.assertIn("BU1-10002a", json.loads(body))


if __name__ == "__main__":
    unittest.main()

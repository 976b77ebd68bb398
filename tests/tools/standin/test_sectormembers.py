"""A sector's change beside its members, as the industry page shows them with the living
market, at five clock times (a Monday in the pre-open matching, in the session, after
the stocks' close, at night, and a Sunday): the page shows a ranked sector's change and
money, and, for the sector chosen, its members' quotes.

- A sector's members are stocks of its industry or concept that the market quotes, the
  same whichever kind's path and whether named by id or by name.
- A sector's change is its members' changes as their quotes serve them, weighted by
  their turnover (alike when nothing has traded yet); a rising sector is on the long
  ranking and bought on balance, a falling one on the short ranking and sold.
"""

import json
import urllib.parse

from standin_case import FIVE_TIMES, GatheredOnce, LiveMarketCase, tool

refdata = tool("refdata")

TIMES = FIVE_TIMES
KINDS = {"mainSector": "api/realtime/mainSectorStock/", "sector": "api/realtime/sectorStock/",
         "groupShares": "api/sc/groupSharesSymbol/", "concept": "api/sc/conceptSymbol/"}
NET, CHANGE = "買賣超", "成交比重"


def money(text):
    return float(text[:-1]) * (1.0 if text[-1] == "億" else 1e-4)


class SectorMembersTest(GatheredOnce, LiveMarketCase):
    server_args = ("--live-market", "--now", TIMES["monday 10:30"])

    @classmethod
    def gather_all(cls, case):
        for name, now in TIMES.items():
            cls.seen[name] = case.gather(now)

    def gather(self, now):
        self.standin.control("POST", "market/clock", {"now": now, "held": True})
        got = {"rankings": {}, "members": {}}
        for word, path in KINDS.items():
            for side in ("LongRanking", "ShortRanking"):
                rows = self.api("api/realtime/%s%s" % (word, side))["data"]
                got["rankings"][(word, side)] = rows
                # The sector kind's every sector; of the others the first few.
                for row in rows if word == "sector" else rows[:2]:
                    got["members"][(word, row["id"])] = self.api(path + urllib.parse.quote(row["id"]))["data"]
        first = got["rankings"][("sector", "LongRanking")][0]
        got["by name"] = (first["id"], self.api(KINDS["concept"] + urllib.parse.quote(first["name"]))["data"])
        symbols = sorted({item["symbol"] for items in got["members"].values() for item in items})
        got["quotes"] = {quote["symbol"]: quote for quote in self.api(
            "api/stock/match", "POST", json.dumps({"symbols": symbols}).encode())["data"]}
        return got

    def at_every_time(self, check):
        for name in TIMES:
            with self.subTest(at=name):
                check(name, self.seen[name])

    def test_members_are_stocks_of_the_sector_that_the_market_quotes(self):
        stocks = {row["StockNo"]: row for row in refdata.read_table("stock.txt")}

        def check(name, got):
            names = {row["id"]: row["name"] for rows in got["rankings"].values() for row in rows}
            by_id = {}
            for (word, sector), items in got["members"].items():
                symbols = [item["symbol"] for item in items]
                self.assertTrue(symbols, (name, word, sector))
                self.assertEqual(len(set(symbols)), len(symbols), (name, word, sector))
                by_id.setdefault(sector, symbols)
                self.assertEqual(symbols, by_id[sector], (name, word, sector))
                sector_name = names[sector]
                of_it = [s for s, row in stocks.items() if row.get("IndustryName", "").startswith(sector_name)
                         or row.get("Classification") == sector_name]
                for symbol in symbols:
                    self.assertIn(symbol, got["quotes"], (name, sector, symbol))
                    if of_it:
                        self.assertIn(symbol, of_it, (name, sector_name, symbol))
            sector, items = got["by name"]
            self.assertEqual([item["symbol"] for item in items], by_id[sector], name)
        self.at_every_time(check)

    def test_a_sectors_change_is_its_members_weighted_by_turnover(self):
        def change_of(quote):
            reference = float(quote["bullBearRefPx"].split(",")[2])
            match = quote["match"].split(",")
            return (float(match[0]) / reference - 1.0) * 100.0, int(match[2]) * float(match[0])

        def check(name, got):
            for (word, side), rows in got["rankings"].items():
                self.assertTrue(rows, (name, word, side))
                for row in rows:
                    change = float(row[CHANGE])
                    # The long ranking rises and is bought, the short one falls and is sold.
                    sign = 1 if side == "LongRanking" else -1
                    self.assertGreater(change * sign, 0, (name, word, side, row))
                    self.assertGreater(money(row[NET]) * sign, 0, (name, word, side, row))
                    items = got["members"].get((word, row["id"]))
                    if items is None:
                        continue
                    figures = [change_of(got["quotes"][item["symbol"]]) for item in items]
                    weights = [w for _, w in figures]
                    if sum(weights) <= 0:
                        weights = [1.0] * len(figures)
                    mean = sum(c * w for (c, _), w in zip(figures, weights)) / sum(weights)
                    self.assertAlmostEqual(change, max(-6.0, min(6.0, mean)), delta=0.006,
                                           msg=(name, word, row, [c for c, _ in figures]))
        self.at_every_time(check)


if __name__ == "__main__":
    import unittest
    unittest.main()

"""A sector's change beside its members, as the industry page shows them with the living
market, at five clock times (a Monday in the pre-open matching, in the session, after
the stocks' close, at night, and a Sunday): the page shows a ranked sector's change and
money, and, for the sector chosen, its members' quotes.

- A sector's members are stocks of its industry or concept that the market quotes, the
  same whichever kind's path and whether named by id or by name.
- A sector's change is its members' changes as their quotes serve them, weighted by
  their turnover (alike when nothing has traded yet); a rising sector is on the long
  ranking and bought on balance, a falling one on the short ranking and sold.
- A sector's volume is the lots its members have traded on the day shown.
- The page's own sectors (the sector kind's rankings and its summaries) follow the
  day and the session: an hour on they move in the session and stand still at night
  and at the weekend; Monday's evening is not the Friday the weekend shows.
"""

import json
import urllib.parse

from standin_case import FIVE_TIMES, GatheredOnce, LiveMarketCase, tool

refdata = tool("refdata")

TIMES = FIVE_TIMES
KINDS = {"mainSector": "api/realtime/mainSectorStock/", "sector": "api/realtime/sectorStock/",
         "groupShares": "api/sc/groupSharesSymbol/", "concept": "api/sc/conceptSymbol/"}
NET, CHANGE, VOLUME = "買賣超", "成交比重", "成交量"
# The moments read again an hour on: the session moves, the night and the weekend
# stand still.
LATER = {"monday 10:30": "2026/12/14 11:30:00", "monday 20:00": "2026/12/14 20:40:00",
         "sunday": "2026/12/13 16:00:00"}
# The industry page's default mode: the sector kind's rankings and summaries.
PAGE_KIND = "sector"


def money(text):
    return float(text[:-1]) * (1.0 if text[-1] == "億" else 1e-4)


class SectorMembersTest(GatheredOnce, LiveMarketCase):
    server_args = ("--live-market", "--now", TIMES["monday 10:30"])

    @classmethod
    def gather_all(cls, case):
        for name, now in TIMES.items():
            cls.seen[name] = case.gather(now)
        for name, now in LATER.items():
            cls.seen[name + " later"] = case.gather(now)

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
        got["summary"] = self.api("api/realtime/%sSummary" % PAGE_KIND)["data"]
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

    def test_a_sectors_volume_is_the_lots_its_members_traded(self):
        # A sector's volume (shown in lots beside its change) is what its members have
        # traded on the day shown: their quotes' volumes in lots, added up.
        lots_per_unit = {row["StockNo"]: 1000 if row.get("IsListed") == "3" else 1
                         for row in refdata.read_table("stock.txt")}

        def check(name, got):
            for (word, side), rows in got["rankings"].items():
                for row in rows:
                    items = got["members"].get((word, row["id"]))
                    if items is None:
                        continue
                    lots = sum(int(got["quotes"][item["symbol"]]["match"].split(",")[2])
                               // lots_per_unit.get(item["symbol"], 1) for item in items)
                    self.assertEqual(int(row[VOLUME]), lots, (name, word, side, row))
        self.at_every_time(check)

    def test_the_industry_pages_sectors_follow_the_day_and_the_session(self):
        def page(name):
            got = self.seen[name]
            ranked = {row["id"]: row for side in ("LongRanking", "ShortRanking")
                      for row in got["rankings"][(PAGE_KIND, side)]}
            return ranked, {entry["days"]: entry["summary"] for entry in got["summary"]}

        # At night and at the weekend nothing trades: an hour on the page is the same.
        for name in ("monday 20:00", "sunday"):
            with self.subTest(still=name):
                self.assertEqual(page(name), page(name + " later"))
        # In the session a person watching the page sees the sectors move: their
        # changes and money, every period's summary, and the volumes, which only grow.
        with self.subTest(moving="monday 10:30"):
            (now, periods), (later, periods_later) = page("monday 10:30"), page("monday 10:30 later")
            both = sorted(set(now) & set(later))
            self.assertTrue(both)
            self.assertNotEqual([(now[s][CHANGE], now[s][NET]) for s in both],
                                [(later[s][CHANGE], later[s][NET]) for s in both])
            for sector in both:
                self.assertLessEqual(int(now[sector][VOLUME]), int(later[sector][VOLUME]), sector)
            self.assertLess(sum(int(now[s][VOLUME]) for s in both), sum(int(later[s][VOLUME]) for s in both))
            self.assertEqual(sorted(periods), sorted(periods_later))
            for days in periods:
                self.assertNotEqual(periods[days], periods_later[days], days)
        # Another day is another day's figures: Monday's evening against the Friday the
        # Sunday shows, sector by sector, and each period of the summary.
        with self.subTest(days="monday 20:00 and sunday"):
            (monday, periods), (friday, periods_friday) = page("monday 20:00"), page("sunday")
            both = sorted(set(monday) & set(friday))
            self.assertTrue(both)
            for sector in both:
                self.assertNotEqual(monday[sector][VOLUME], friday[sector][VOLUME], sector)
            self.assertNotEqual([monday[s][CHANGE] for s in both], [friday[s][CHANGE] for s in both])
            for days in periods:
                self.assertNotEqual(periods[days], periods_friday[days], days)


if __name__ == "__main__":
    import unittest
    unittest.main()

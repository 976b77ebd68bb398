"""The warrant order-book feed read as the program reads it, at five clock times (a
Monday before the open, in the session, after the stocks' close, at night, and a
Sunday): each warrant a stock's warrant list names is subscribed on the warrant feed
(/warrant-realtime/portfolio/websocket) under its five-level book's topic, and the
book's content read as the warrant client reads it (depthBuy and depthSell, each a comma
list of price, size pairs).

- A book holds only the warrants the lists name, one to five levels a side; its prices
  are positive, each side's strictly ordered away from the other, the best bid below
  the best ask; its sizes are positive numbers of lots.
- A book sits at the warrant's quote the data centre serves (its best bid and ask),
  which is not stamped later than the clock and lies within the day's limits.
- The book moves as the market trades: an hour on in the session it is not the one
  before; at night and at the weekend an hour on it is the same.
"""

import datetime
import json

from standin_case import FIVE_TIMES, GatheredOnce, LiveMarketCase, tool

clock = tool("marketclock")

TIMES = FIVE_TIMES
STOCKS = ("2330", "2553", "1194")
WARRANT_FEED = "/warrant-realtime/portfolio/websocket"
BOOK_TOPIC = "/topic/fivePrice."
# The moments read again an hour on: the session moves, the night and the weekend
# stand still.
STILL = {"monday 20:00": "2026/12/14 20:40:00", "sunday": "2026/12/13 16:00:00"}
MOVING = {"monday 10:30": "2026/12/14 11:30:00"}


def levels(text):
    """A side of a book as the program reads it: (price, size) pairs."""
    values = text.split(",") if text else []
    return [(float(values[i]), float(values[i + 1])) for i in range(0, len(values) - 1, 2)], len(values)


class WarrantFeedTest(GatheredOnce, LiveMarketCase):
    server_args = ("--live-market", "--now", TIMES["monday 10:30"])

    @classmethod
    def gather_all(cls, case):
        for name, now in list(TIMES.items()):
            cls.seen[name] = case.gather(now)
        for name, now in list(STILL.items()) + list(MOVING.items()):
            cls.seen[name + " later"] = case.gather(now)

    def gather(self, now):
        """The stocks' warrant lists at a clock time, then the books of the warrants they
        name on the warrant feed and their quotes, the clock held still meanwhile."""
        self.standin.control("POST", "market/clock", {"now": now, "held": True})
        got = {"now": clock.parse_taiwan(now)}
        got["lists"] = {s: self.api("api/warrant/iss/symbol/" + s)["data"] for s in STOCKS}
        codes = sorted({item["coid"] for items in got["lists"].values() for item in items})
        topics = [BOOK_TOPIC + code for code in codes]
        got["books"] = {topic[len(BOOK_TOPIC):]: json.loads(bodies[0]) for topic, bodies in self.stomp_messages(
            {WARRANT_FEED: topics}, {topic: 1 for topic in topics}).items()}
        got["quotes"] = {item["symbol"]: item for item in self.api(
            "api/stock/match", "POST", json.dumps({"symbols": codes}).encode())["data"]}
        return got

    def at_every_time(self, check):
        for name in TIMES:
            with self.subTest(at=name):
                check(name, self.seen[name])

    @staticmethod
    def book(got, code):
        """A warrant's book as the warrant client keeps it: the two sides of the
        message's content."""
        inner = json.loads(got["books"][code]["content"])
        return levels(inner.get("depthBuy", "")), levels(inner.get("depthSell", ""))

    def test_a_book_is_ordered_bids_under_asks(self):
        # Every warrant the lists name has its book. Each side one to five levels,
        # every figure of it paired; prices positive, each once, the bids falling from
        # the best, the asks rising from it, the best bid under the best ask; every
        # size a positive number of lots.
        def check(name, got):
            listed = {item["coid"] for items in got["lists"].values() for item in items}
            self.assertTrue(listed, name)
            self.assertEqual(set(got["books"]), listed, name)
            for code in got["books"]:
                what = (name, code)
                (bids, bid_values), (asks, ask_values) = self.book(got, code)
                for side, count in ((bids, bid_values), (asks, ask_values)):
                    self.assertEqual(count, 2 * len(side), what)
                    self.assertTrue(1 <= len(side) <= 5, (what, side))
                    for price, size in side:
                        self.assertGreater(price, 0.0, (what, side))
                        self.assertGreater(size, 0.0, (what, side))
                        self.assertEqual(size, int(size), (what, side))
                bid_prices, ask_prices = [p for p, _ in bids], [p for p, _ in asks]
                self.assertEqual(bid_prices, sorted(set(bid_prices), reverse=True), what)
                self.assertEqual(ask_prices, sorted(set(ask_prices)), what)
                self.assertLess(bid_prices[0], ask_prices[0], what)
        self.at_every_time(check)

    def test_a_book_sits_at_the_warrants_quote(self):
        # The data centre's quote of the warrant: not stamped later than the clock, its
        # price within its day's limits (the lower one above nought); its best bid and
        # ask are the book's, and every level of the book lies within the limits.
        def check(name, got):
            for code in got["books"]:
                what = (name, code)
                self.assertIn(code, got["quotes"], what)
                quote = got["quotes"][code]
                match = quote["match"].split(",")
                stamp = datetime.datetime.strptime(match[4], "%Y%m%d%H%M%S")
                self.assertLessEqual(stamp, got["now"], (what, match))
                up, down, _ = (float(v) for v in quote["bullBearRefPx"].split(","))
                self.assertTrue(0.0 < down <= float(match[0]) <= up, (what, quote))
                (bids, _), (asks, _) = self.book(got, code)
                self.assertTrue(bids and asks, what)
                self.assertEqual((bids[0][0], asks[0][0]), (float(match[5]), float(match[6])), (what, match))
                for price, _ in bids + asks:
                    self.assertTrue(down <= price <= up, (what, price, quote["bullBearRefPx"]))
        self.at_every_time(check)

    def test_the_books_move_in_the_session_and_stand_still_at_night(self):
        for name in STILL:
            with self.subTest(still=name):
                self.assertEqual(self.seen[name]["books"], self.seen[name + " later"]["books"])
        for name in MOVING:
            with self.subTest(moving=name):
                now, later = self.seen[name]["books"], self.seen[name + " later"]["books"]
                both = sorted(set(now) & set(later))
                self.assertTrue(both, name)
                self.assertNotEqual([now[code] for code in both], [later[code] for code in both])


if __name__ == "__main__":
    import unittest
    unittest.main()

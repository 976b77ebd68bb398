"""The group pages' edge cases in the data sets: bond dates of today, +179 and
+180 days in Taiwan time, warrant money flows on the group edges, and the pool
and picking pages' School topics with listed stocks entered today."""

import datetime
import json
import unittest

import test_fundamentals
from standin_case import ServerCase

import grouppages  # the stand-in's folder is on the path once standin_case is in
import marketclock
import refdata
import school


def listed_codes():
    """The listed (TWSE) stocks of the stock table the client reads."""
    return {s["StockNo"] for s in refdata.read_table("stock.txt") if s.get("IsListed") == "1"}


class EdgeRowsTest(unittest.TestCase):
    def test_bond_dates_follow_taiwan_today(self):
        # 20:00 UTC is already the next day in Taiwan.
        now = datetime.datetime(2026, 12, 31, 20, 0, tzinfo=datetime.timezone.utc)
        rows = [["x"] * 22 for _ in range(4)] + [["short"]]
        grouppages.bond_dates(rows, now)
        self.assertEqual([row[7] for row in rows[:4]], ["20270101", "20270629", "20270630", "x"])
        self.assertEqual(rows[4], ["short"])

    def test_flows_sit_on_the_group_edges(self):
        rows = grouppages.flow_rows("in", "out")
        nets = [round((float(r["in"]) - float(r["out"])) * 0.1, 1) for r in rows]
        self.assertEqual(nets, [1200.0, 1000.0, 999.9, -1000.0, -5000.0, 5000.0, 0.0])
        self.assertEqual(len({r["symbol"] for r in rows}), len(rows))


class PageTopicsTest(unittest.TestCase):
    # (destination, the member holding the items)
    TOPICS = [("/topic/pool.1", "stocks"), ("/topic/shortPool.3", "stocks"), ("/topic/poolHistory", "stocks"),
              ("/topic/shortPoolHistory", "stocks"), ("/topic/raise.1", "stocks"), ("/topic/raise.2", "stocks"),
              ("/topic/gapHigh", "stocks"), ("/topic/gapLow", "stocks"), ("/topic/bollinger.1", "stocks"),
              ("/topic/bollingerEmpty.2", "stocks"), ("/topic/batteryUp", "battery"),
              ("/topic/batteryDown", "battery"), ("/topic/macdUp", "macdUp"), ("/topic/macdDown", "macdDown")]

    def test_page_topics_carry_listed_stocks_entered_today(self):
        listed = listed_codes()
        today = grouppages.taiwan_today().strftime("%Y/%m/%d")
        for destination, key in self.TOPICS:
            with self.subTest(destination=destination):
                body = json.loads(school.feed_content(destination))
                items = body[key]
                self.assertEqual(len(items), 5)
                self.assertEqual(len({item["stockNo"] for item in items}), 5)
                for item in items:
                    self.assertIn(item["stockNo"], listed)
                    # Today's date may turn over between the two reads at midnight in Taiwan.
                    self.assertIn(item["time"][:10], (today, grouppages.taiwan_today().strftime("%Y/%m/%d")))
                    datetime.datetime.strptime(item["time"], "%Y/%m/%d %H:%M:%S")

    def test_entries_and_maturities_are_of_the_day_the_markets_clock_stands_at(self):
        # A Saturday, far from the machine's day, and the first minute after midnight.
        for now, day in (("2026/12/12 12:00:00", "2026/12/12"), ("2027/01/01 00:00:30", "2027/01/01")):
            with self.subTest(now=now):
                try:
                    marketclock.set_now(now, held=True)
                    items = json.loads(school.feed_content("/topic/pool.1"))["stocks"]
                    self.assertEqual({item["time"][:10] for item in items}, {day})
                    rows = grouppages.bond_dates([["x"] * 22])
                    self.assertEqual(rows[0][7], day.replace("/", ""))
                finally:
                    marketclock.set_now(None)

    def test_history_logs_name_listed_stocks(self):
        # Through a quarter of an hour of the session, as the logs turn over.
        listed = listed_codes()
        for destination in ("/topic/rebotLog.1", "/topic/rebotEmptyLog.2"):
            for minute in range(30, 45):
                with self.subTest(destination=destination, minute=minute):
                    try:
                        marketclock.set_now("2026/12/14 10:%02d:00" % minute, held=True)
                        items = json.loads(school.feed_content(destination))
                    finally:
                        marketclock.set_now(None)
                    self.assertEqual(len(items), 3)
                    for item in items:
                        self.assertIn(item["id"], listed)

    def test_items_take_the_taiwan_date(self):
        # 20:00 UTC on the last day of the year is already New Year's Day in Taiwan.
        now = datetime.datetime(2026, 12, 31, 20, 0, tzinfo=datetime.timezone.utc)
        items = grouppages.topic_items("/topic/pool.1", 3, "seed", now)
        self.assertEqual([item["time"][:10] for item in items], ["2027/01/01"] * 3)

    def test_page_lists_change_a_member_at_a_time(self):
        # A list on show keeps its rows from one message to the next, and
        # within a few minutes every place has turned over.
        start = 1797400000.0
        for destination, _ in self.TOPICS:
            with self.subTest(destination=destination):
                members = [grouppages.topic_members(destination, 5, start + s) for s in range(0, 181)]
                for before, after in zip(members, members[1:]):
                    self.assertEqual(len(set(after)), 5)
                    self.assertGreaterEqual(len(set(before) & set(after)), 4, (before, after))
                changes = sum(1 for before, after in zip(members, members[1:]) if before != after)
                self.assertGreaterEqual(changes, 5)
                self.assertLessEqual(len(set(members[0]) & set(members[-1])), 1)
                # The served bodies carry those members in their order.
                now = datetime.datetime.fromtimestamp(start, datetime.timezone.utc)
                items = grouppages.topic_items(destination, 5, "seed", now)
                self.assertEqual([item["stockNo"] for item in items], members[0])

    def test_other_topics_are_left_alone(self):
        for destination in ("/topic/poolHistoryDaily.20261201", "/topic/poolFilter", "/topic/dailyHigh"):
            self.assertFalse(grouppages.is_page_topic(destination), destination)


class EdgeRowsServedTest(ServerCase):
    token = test_fundamentals.FundamentalsTest.token

    def get(self, path):
        status, _, body = self.fetch("GET", "/kez2-api/" + path, headers={"Authorization": "Bearer " + self.token()})
        self.assertEqual(status, 200, path)
        return json.loads(body)

    def test_the_data_sets_carry_the_edges(self):
        today = grouppages.taiwan_today()
        bonds = self.get("api/data/BU1-14399b")["Data"]
        self.assertEqual([row[7] for row in bonds[:3]],
                         [(today + datetime.timedelta(days=d)).strftime("%Y%m%d") for d in (0, 179, 180)])
        flows = self.get("api/realtime/warrantMoneyFlowAll")["data"]
        symbols = [row["symbol"] for row in flows]
        for row in grouppages.flow_rows("in", "out"):
            self.assertIn(row["symbol"], symbols)


if __name__ == "__main__":
    unittest.main()

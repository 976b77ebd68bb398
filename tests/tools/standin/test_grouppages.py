"""The group pages' edge cases in the data sets: bond dates of today, +179 and
+180 days in Taiwan time, and warrant money flows on the group edges."""

import datetime
import json
import unittest

import test_fundamentals
from standin_case import ServerCase

import grouppages  # the stand-in's folder is on the path once standin_case is in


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

"""The chart wall's member: a full group and one with a code the table lacks."""

import unittest

from standin_case import tool


class ChartWallMemberTest(unittest.TestCase):
    def test_a_full_group_and_a_mixed_one(self):
        chartwall = tool("chartwall")
        groups = chartwall.member_groups()
        self.assertEqual([g["id"] for g in groups], ["w1", "w2"])
        full = [s["stock_no"] for s in groups[0]["stockList"]]
        self.assertEqual(len(set(full)), chartwall.FULL_GROUP_SIZE)
        mixed = [s["stock_no"] for s in groups[1]["stockList"]]
        self.assertEqual(mixed[1], chartwall.UNKNOWN_CODE)
        self.assertFalse(set(mixed) & set(full))
        self.assertEqual([s["sort"] for s in groups[1]["stockList"]], ["0", "1", "2"])

    def test_the_member_joins_a_start_state(self):
        state = {"accounts": {}, "groups": {}}
        tool("chartwall").add_member(state)
        self.assertIn("wall2", state["accounts"])
        self.assertEqual(len(state["groups"][state["accounts"]["wall2"]["memberId"]]), 2)


if __name__ == "__main__":
    unittest.main()

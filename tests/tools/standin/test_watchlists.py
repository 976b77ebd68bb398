"""The member with twenty groups, one of them full, and its saves."""

import json
import unittest

from standin_case import ManagementCase, tool

from refdata import read_table  # found through the path standin_case sets


class WatchListMemberTest(ManagementCase):
    def sign_in(self):
        watchlists = tool("watchlists")
        reply = self.call("ZRT_O_01", [("account", watchlists.ACCOUNT), ("pwd", watchlists.PASSWORD)])
        self.assertEqual(reply["result"], 0)
        return reply["memberToken"]

    def test_twenty_groups_the_first_full_of_distinct_tradable_stocks(self):
        token = self.sign_in()
        groups = self.call("ZRT_O_25", [("memberToken", token), ("isGzip", "")])["groupList"]
        self.assertEqual(len(groups), 20)
        self.assertEqual([g["sort"] for g in groups], [str(n) for n in range(1, 21)])
        first = [s["stock_no"] for s in groups[0]["stockList"]]
        self.assertEqual(len(first), 50)
        self.assertEqual(len(set(first)), 50)
        self.assertTrue(all(len(g["stockList"]) == 1 for g in groups[1:]))
        # Every code is a stock of the table that trades: listed, over the counter
        # or emerging (no warrant), and not suspended.
        tradable = {row["StockNo"] for row in read_table("stock.txt")
                    if row.get("IsListed") in ("1", "2", "3") and row.get("StopTrading") != "1"}
        held = [s["stock_no"] for g in groups for s in g["stockList"]]
        self.assertEqual(sorted(set(held) - tradable), [])

    def test_a_save_is_logged_with_its_json_and_a_scripted_failure_keeps_the_groups(self):
        token = self.sign_in()
        self.control("queue", {"txid": "ZRT_O_27", "reply": {"result": 1008, "message": "refused"}})
        refused = self.call("ZRT_O_27", [("memberToken", token), ("jsonData", "[]")])
        self.assertEqual(refused["result"], 1008)
        self.assertEqual(len(self.call("ZRT_O_25", [("memberToken", token)])["groupList"]), 20)
        saved = [{"id": "g01", "name": "Only", "sort": "1", "stockList": []}]
        self.assertEqual(self.call("ZRT_O_27", [("memberToken", token), ("jsonData", json.dumps(saved))])["result"], 0)
        calls = [c for c in self.control("log", {})["calls"] if c["txid"] == "ZRT_O_27"]
        self.assertEqual(dict(calls[-1]["params"])["jsonData"], json.dumps(saved))
        self.assertEqual(self.call("ZRT_O_25", [("memberToken", token)])["groupList"], saved)
        # A reset brings the member's twenty groups back.
        self.control("reset", {})
        token = self.sign_in()
        self.assertEqual(len(self.call("ZRT_O_25", [("memberToken", token)])["groupList"]), 20)


if __name__ == "__main__":
    unittest.main()

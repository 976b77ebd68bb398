"""The broker page's latest top lists: the branch is the caption's first word, one stock
stands on both sides, totals carry their side's sign, and the token rule holds."""

import json
import unittest

from standin_case import ServerCase


class BrokerBranchTest(ServerCase):
    def token(self):
        status, _, body = self.fetch("POST", "/kez2-api/auth",
                                     body="appId=41586617925846271&appSecret=0a1e5c7b84f6093e1d5b6a0c8e4f7a12",
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 200)
        return json.loads(body)["token"]

    def top10(self, query, token):
        status, _, body = self.fetch("POST", "/kez2-api/api/broker/latestTop10" + query,
                                     headers={"Authorization": "Bearer " + token} if token else {})
        return status, (json.loads(body) if status == 200 else None)

    def test_rows_of_a_caption(self):
        token = self.token()
        status, top = self.top10("?brokerId=9A00%20%E6%B0%B8%E8%B1%90%E9%87%91", token)
        self.assertEqual(status, 200)
        buys, sells = top["buyTop10"], top["sellTop10"]
        self.assertEqual((len(buys), len(sells)), (10, 10))
        self.assertTrue(all(row["total"] > 0 for row in buys))
        self.assertTrue(all(row["total"] < 0 for row in sells))
        both = {row["symbol"] for row in buys} & {row["symbol"] for row in sells}
        self.assertEqual(both, {buys[0]["symbol"]})
        self.assertEqual(sells[-1]["symbol"], buys[0]["symbol"])

    def test_the_branch_is_the_first_word(self):
        token = self.token()
        cases = [("?brokerId=9A00%20A", "?brokerId=9A00%20B", True),
                 ("?brokerId=9A00", "?brokerId=9A00%20%20X", True),
                 ("?brokerId=9A00%20A", "?brokerId=1020%20A", False)]
        for first, second, same in cases:
            with self.subTest(first=first, second=second):
                a = self.top10(first, token)[1]
                b = self.top10(second, token)[1]
                self.assertEqual(a == b, same)

    def test_refusals(self):
        token = self.token()
        cases = [("?brokerId=9A00", "", 401), ("", token, 400), ("?brokerId=%20%20", token, 400)]
        for query, tok, status in cases:
            with self.subTest(query=query):
                self.assertEqual(self.top10(query, tok)[0], status)


if __name__ == "__main__":
    unittest.main()

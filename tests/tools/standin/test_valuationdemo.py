"""The seeded valuation company: 48-column quarterly rows, newest first, with one
quarter missing and one that lost money; other codes keep the generic rows."""

import json
import os
import sys
import unittest

from standin_case import ServerCase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "standin"))
import fundamentals  # noqa: E402
import valuationdemo  # noqa: E402


class ValuationDemoRowsTest(unittest.TestCase):
    def test_rows_hold_the_seeded_cases(self):
        rows = valuationdemo.performance_rows()
        self.assertEqual(len(rows), 15)
        self.assertTrue(all(len(row) >= fundamentals.COLUMNS["BU25-15026a"]["min"] for row in rows))
        keys = [row[0] for row in rows]
        self.assertEqual(keys[0], "202604")
        self.assertEqual(keys[-1], "202301")
        self.assertEqual(keys, sorted(keys, reverse=True))
        self.assertNotIn(valuationdemo.MISSING, keys)
        losses = [row[0] for row in rows if float(row[10]) < 0]
        self.assertEqual(losses, [valuationdemo.LOSS])
        self.assertTrue(all(float(row[12]) > 0 for row in rows))


class ValuationDemoServerTest(ServerCase):
    def token(self):
        status, _, body = self.fetch("POST", "/kez2-api/auth",
                                     body="appId=41586617925846271&appSecret=0a1e5c7b84f6093e1d5b6a0c8e4f7a12",
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 200)
        return json.loads(body)["token"]

    def test_the_seeded_code_answers_its_rows_with_a_token_only(self):
        path = "/kez2-api/api/data/BU25-15026a/9909/999"
        self.assertEqual(self.fetch("GET", path)[0], 401)
        token = self.token()
        status, _, body = self.fetch("GET", path, headers={"Authorization": "Bearer " + token})
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(body)["Data"], valuationdemo.performance_rows())
        status, _, body = self.fetch("GET", "/kez2-api/api/data/BU25-15026a/9909/4",
                                     headers={"Authorization": "Bearer " + token})
        self.assertEqual(len(json.loads(body)["Data"]), 4)
        # Other codes keep the generic rows.
        status, _, body = self.fetch("GET", "/kez2-api/api/data/BU25-15026a/2330/999",
                                     headers={"Authorization": "Bearer " + token})
        self.assertEqual(status, 200)
        self.assertNotEqual(json.loads(body)["Data"][0], valuationdemo.performance_rows()[0])


if __name__ == "__main__":
    unittest.main()

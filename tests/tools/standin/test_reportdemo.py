"""The seeded report companies: their rows meet the widths the client reads, carry
the cases the report page must handle, and replace the generic rows for their codes
only."""

import json
import os
import sys
import unittest

from standin_case import ServerCase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "standin"))
import fundamentals  # noqa: E402
import reportdemo  # noqa: E402


class ReportDemoRowsTest(unittest.TestCase):
    def test_rows_meet_the_minimum_widths_and_hold_the_seeded_cases(self):
        for name, make in list(reportdemo.SETS.items()) + [("BU1-10028a", reportdemo.etf_rows)]:
            with self.subTest(name=name):
                minimum = fundamentals.COLUMNS[name]["min"]
                self.assertTrue(all(len(row) >= minimum for row in make()))
        quarters = reportdemo.performance_rows()
        self.assertEqual(len(quarters), 30)
        self.assertEqual(quarters[0][0], "202604")
        self.assertIn("0", [row[33] for row in quarters])
        self.assertTrue(any(row[8] == "" for row in quarters))
        signs = {float(row[10]) > 0 for row in quarters}
        self.assertEqual(signs, {True, False})
        dividends = reportdemo.dividend_rows()
        self.assertIn("null", [cell for row in dividends for cell in row])
        self.assertTrue(any(cell.startswith("2027") for cell in dividends[0]))
        etf = reportdemo.etf_rows()
        self.assertEqual(len(etf), 120)
        self.assertEqual(len({row[0] for row in etf}), 12)


class ReportDemoServerTest(ServerCase):
    def token(self):
        status, _, body = self.fetch("POST", "/kez2-api/auth",
                                     body="appId=41586617925846271&appSecret=0a1e5c7b84f6093e1d5b6a0c8e4f7a12",
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 200)
        return json.loads(body)["token"]

    def test_the_seeded_codes_answer_their_rows_with_a_token_only(self):
        token = self.token()
        for path, count in (("BU25-15026a/9902/999", 30), ("BU1-10011a/030865/10", 10),
                            ("BU1-10028a/00951/120", 120), ("BU25-15027a/9902/999", 24),
                            ("BU25-15031a/9902/20", 10)):
            with self.subTest(path=path):
                self.assertEqual(self.fetch("GET", "/kez2-api/api/data/" + path)[0], 401)
                status, _, body = self.fetch("GET", "/kez2-api/api/data/" + path,
                                             headers={"Authorization": "Bearer " + token})
                self.assertEqual(status, 200)
                self.assertEqual(len(json.loads(body)["Data"]), count)
        # Other codes keep the generic rows.
        status, _, body = self.fetch("GET", "/kez2-api/api/data/BU25-15026a/2330/999",
                                     headers={"Authorization": "Bearer " + token})
        self.assertEqual(status, 200)
        self.assertNotEqual(json.loads(body)["Data"][0], reportdemo.performance_rows()[0])


if __name__ == "__main__":
    unittest.main()

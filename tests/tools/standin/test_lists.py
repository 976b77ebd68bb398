"""The stock lists' scenario: the School data sets it answers for the named codes,
the ordinary answers before and after it, and bad control bodies."""

import json
import unittest

import test_fundamentals
from standin_case import ServerCase


class ListScenarioTest(ServerCase):
    # The data centre's token, as the data-set tests take it.
    token = test_fundamentals.FundamentalsTest.token

    def set_scenario(self, body):
        status, _, reply = self.fetch("POST", "/_standin/lists/scenario", json.dumps(body).encode("utf-8"))
        return status, json.loads(reply)

    def data_set(self, name):
        status, _, body = self.fetch("GET", "/schoolWebSocket/%s.do" % name)
        self.assertEqual(status, 200, name)
        return json.loads(body)

    def tearDown(self):
        self.fetch("POST", "/_standin/lists/reset", b"{}")

    def test_rows_at_the_thresholds(self):
        ordinary = self.data_set("getBattery")
        status, reply = self.set_scenario({"codes": ["1101", "1102", "1103", "1104"]})
        self.assertEqual((status, reply["rows"]), (200, 3))
        battery = {r["stockNo"]: r for r in self.data_set("getBattery")}
        self.assertEqual(sorted(battery), ["1101", "1102", "1103"])
        self.assertEqual((battery["1101"]["codeTable"], battery["1101"]["battery"]), ("-5", "12"))
        self.assertEqual(battery["1102"]["beforeVolume"], "0")
        winds = {r["stockNo"]: r["wind"] for r in self.data_set("getWind")}
        self.assertEqual(winds, {"1101": "20", "1102": "-20", "1103": "0"})
        long_pool = [r["stockNo"] for r in self.data_set("poolHistoryV5")["stocks"]]
        short_pool = [r["stockNo"] for r in self.data_set("shortPoolHistoryV5")["stocks"]]
        self.assertEqual((long_pool, short_pool), (["1101"], ["1102"]))
        # Warning lists carry their rows as a JSON text; counts per code and list.
        counts = {}
        for name in ("getWarningV5", "getWarningEmptyV5", "getTurnV5", "getTurnEmptyV5"):
            for row in json.loads(self.data_set(name)["stocks"]):
                counts[(row["stockNo"], name)] = len(row["data"])
        self.assertEqual(counts[("1101", "getWarningV5")], 3)
        self.assertEqual(counts[("1103", "getTurnV5")] + counts[("1103", "getTurnEmptyV5")], 7)
        self.assertNotIn(("1104", "getWarningV5"), counts)
        # Other data sets and the reset keep the ordinary answers.
        self.assertEqual(self.data_set("market")["result"], "0")
        self.fetch("POST", "/_standin/lists/reset", b"{}")
        self.assertEqual(self.data_set("getBattery"), ordinary)

    def test_chip_rows_on_the_band_edges(self):
        self.set_scenario({"codes": ["1101", "1102"]})
        token = self.token()
        status, _, body = self.fetch("GET", "/kez2-api/api/data/BU1-10030b/1101",
                                     headers={"Authorization": "Bearer " + token})
        self.assertEqual(status, 200)
        row = json.loads(body)["Data"][0]
        self.assertEqual(row[0], "1101")
        self.assertEqual(row[3:11], ["200", "100", "50", "49", "0", "-50", "100", "201"])
        self.assertGreaterEqual(len(row), 12)
        status, _, body = self.fetch("GET", "/kez2-api/api/data/BU1-10029b/1101",
                                     headers={"Authorization": "Bearer " + token})
        self.assertEqual(json.loads(body)["Data"][0][10], "800")
        # Other codes keep their synthetic rows.
        status, _, body = self.fetch("GET", "/kez2-api/api/data/BU1-10030b/2330",
                                     headers={"Authorization": "Bearer " + token})
        self.assertEqual(json.loads(body)["Data"][0][0], "2330")

    def test_bad_bodies_are_refused(self):
        for body in ({}, {"codes": "1101"}, {"codes": [1101]}, {"codes": [""]}):
            status, reply = self.set_scenario(body)
            self.assertEqual(status, 400, body)
            self.assertIn("error", reply)
        status, _, _ = self.fetch("POST", "/_standin/lists/scenario", b"not json")
        self.assertEqual(status, 400)


if __name__ == "__main__":
    unittest.main()

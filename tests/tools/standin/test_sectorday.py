"""The market tab's day: scripted sector lists with Chinese names for every kind, their
members under percent-encoded names, and the index and futures feed messages."""

import base64
import json
import unittest
import urllib.parse
import zlib

from standin_case import ServerCase

KINDS = ["mainSector", "sector", "groupShares", "concept"]
MEMBERS = ["api/realtime/mainSectorStock/", "api/realtime/sectorStock/", "api/sc/groupSharesSymbol/",
           "api/sc/conceptSymbol/"]


class SectorDayTest(ServerCase):
    def scenario(self, body):
        status, _, reply = self.fetch("POST", "/_standin/sectorday/fixture", body=json.dumps(body))
        self.assertEqual(status, 200, reply)
        return json.loads(reply)

    def get_json(self, target):
        status, _, body = self.fetch("GET", target)
        self.assertEqual(status, 200, body)
        return json.loads(body)

    def test_every_kind_has_rankings_and_summaries_of_chinese_names(self):
        answer = self.scenario({"count": 20})
        for kind, word in enumerate(KINDS):
            with self.subTest(word=word):
                long_rows = self.get_json("/kez2-api/api/realtime/%sLongRanking" % word)["data"]
                short_rows = self.get_json("/kez2-api/api/realtime/%sShortRanking" % word)["data"]
                self.assertEqual((len(long_rows), len(short_rows)), (20, 20))
                self.assertTrue(all(ord(row["name"][0]) > 0x2E80 for row in long_rows + short_rows))
                amount = lambda row: float(row[next(k for k in row if k not in ("name", "id"))].rstrip("萬億"))
                # Money flows into the long ranking's sectors and out of the short one's.
                self.assertTrue(all(amount(row) > 0 for row in long_rows))
                self.assertTrue(all(amount(row) < 0 for row in short_rows))
                summary = self.get_json("/kez2-api/api/realtime/%sSummary" % word)["data"]
                self.assertEqual([entry["days"] for entry in summary], [3, 5, 10, 20])
                self.assertTrue(all(len(entry["summary"]) == 12 for entry in summary))
                self.assertTrue(all(ord(row["name"][0]) > 0x2E80 for entry in summary for row in entry["summary"]))
                self.assertEqual(sorted(answer["names"][str(kind)]),
                                 sorted({row["name"] for row in long_rows + short_rows}))

    def test_members_answer_under_the_encoded_name(self):
        answer = self.scenario({"count": 28})
        names = answer["names"]["1"]
        awkward = [n for n in names if any(c in n for c in "/?% ")]
        self.assertGreaterEqual(len(awkward), 3)
        for name in awkward + names[:2]:
            with self.subTest(name=name):
                target = "/kez2-api/" + MEMBERS[1] + urllib.parse.quote(name, safe="")
                members = self.get_json(target)["data"]
                self.assertEqual(len(members), 5)
                self.assertTrue(all(m["sector"] == name for m in members))

    def test_index_rows_run_from_nine_to_now_with_compact_stamps(self):
        feed = self.scenario({"now": "2026/12/11 10:30:00"})["feed"]
        for which, reference in (("tse", 17000.0), ("two", 200.0)):
            with self.subTest(which=which):
                body = json.loads(feed[which]["body"])
                rows = json.loads(zlib.decompress(base64.b64decode(body["details"])))
                self.assertEqual(len(rows), 181)
                self.assertEqual((rows[0][0], rows[-1][0]), ("20261211090000", "20261211103000"))
                self.assertTrue(all(len(row) == 6 and len(row[0]) == 14 for row in rows))
                self.assertEqual(float(body["previousClose"]), reference)
                self.assertEqual(body["data"].split(",")[4], "20261211103000")
                self.assertGreater(float(body["high"]), float(body["low"]))

    def test_futures_bars_start_at_08_45_and_the_quote_carries_its_reference(self):
        feed = self.scenario({"now": "2026/12/11 10:30:00"})["feed"]
        bars = json.loads(feed["kbars"]["body"])
        self.assertEqual((bars[0]["hhmm"], bars[-1]["hhmm"], len(bars)), ("0845", "1030", 106))
        quote = json.loads(feed["txf"]["body"])
        self.assertEqual(quote["bullBearRefPx"].split(",")[2], "17000.00")
        high, low = (float(v) for v in quote["dayHighLow"].split(","))
        self.assertGreaterEqual(high, low)
        # The day so far is its bars': their extremes, and the last one's close traded last.
        self.assertEqual((high, low), (max(b["high"] for b in bars), min(b["low"] for b in bars)))
        self.assertEqual(float(quote["match"].split(",")[0]), bars[-1]["close"])

    def test_bad_requests_install_nothing(self):
        for body in ("{not json", json.dumps({"count": 501}), json.dumps({"now": "today"}),
                     json.dumps({"count": "many"})):
            status, _, _ = self.fetch("POST", "/_standin/sectorday/fixture", body=body)
            self.assertEqual(status, 400, body)
        # Without a script the ranking wants a token again.
        status, _, _ = self.fetch("GET", "/kez2-api/api/realtime/sectorLongRanking")
        self.assertEqual(status, 401)


if __name__ == "__main__":
    unittest.main()

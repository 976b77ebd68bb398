"""One underlying's warrants: names with a seven-character tail, one with both markers,
one of seven characters, snapshots of all but one, and the underlying's money flow."""

import json
import unittest

from standin_case import ServerCase


class WarrantDayTest(ServerCase):
    def day(self, body=None):
        status, _, reply = self.fetch("POST", "/_standin/warrant/day", body=json.dumps(body or {}))
        self.assertEqual(status, 200, reply)
        return json.loads(reply)

    def test_names_end_in_a_tail_of_issuer_and_terms(self):
        answer = self.day({"symbol": "2330"})
        status, _, body = self.fetch("GET", "/kez2-api/api/warrant/iss/symbol/2330")
        self.assertEqual(status, 200, body)
        issues = json.loads(body)["data"]
        self.assertEqual([w["coid"] for w in issues], [w["coid"] for w in answer["warrants"]])
        names = [w["tsenm_c"] for w in issues]
        seven = [n for n in names if len(n) == 7]
        self.assertEqual(len(seven), 1)
        tails = [n[-7:] for n in names if len(n) > 7]
        call, put = "購", "售"
        self.assertTrue(any(call in t and put in t for t in tails))
        self.assertTrue(all(call in t or put in t for t in tails))
        listed = {w["coid"]: w for w in answer["warrants"]}
        for w in issues:
            entry = listed[w["coid"]]
            if len(w["tsenm_c"]) > 7:
                self.assertEqual(entry["issuer"], w["tsenm_c"][-7:-5])
            else:
                self.assertEqual((entry["issuer"], entry["kind"]), ("", 0))
        self.assertTrue(any(float(w["share1"]) <= 0 for w in issues))
        self.assertTrue(any(int(w["rtime"]) < 0 for w in issues))

    def test_snapshots_leave_one_warrant_out_and_the_flow_is_the_symbols(self):
        answer = self.day({"symbol": "2330"})
        codes = [w["coid"] for w in answer["warrants"]]
        status, _, body = self.fetch("POST", "/kez2-api/api/stock/match", body=json.dumps({"symbols": codes}))
        self.assertEqual(status, 200, body)
        quoted = {q["symbol"] for q in json.loads(body)["data"]}
        missing = [w["coid"] for w in answer["warrants"] if not w["snapshot"]]
        self.assertEqual(len(missing), 1)
        self.assertEqual(quoted, set(codes) - set(missing))
        status, _, body = self.fetch("GET", "/kez2-api/api/realtime/warrantMoneyFlowAll")
        self.assertEqual(status, 200, body)
        flows = json.loads(body)["data"]
        self.assertEqual([f["symbol"] for f in flows], ["2330"])

    def test_a_bad_body_or_symbol_is_refused(self):
        for body in ("{", json.dumps({"symbol": "a/b"}), json.dumps({"symbol": ""})):
            status, _, _ = self.fetch("POST", "/_standin/warrant/day", body=body)
            self.assertEqual(status, 400, body)
        status, _, _ = self.fetch("GET", "/_standin/warrant/day")
        self.assertEqual(status, 405)


if __name__ == "__main__":
    unittest.main()

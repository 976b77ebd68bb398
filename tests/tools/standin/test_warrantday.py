"""One underlying's warrants: names with a seven-character tail, one with both markers,
one of seven characters, snapshots of all but one, and the underlying's money flow."""

import datetime
import json
import unittest

from standin_case import ServerCase, tool

clock = tool("marketclock")
warrantday = tool("warrantday")


class WarrantDayTest(ServerCase):
    def day(self, body=None):
        status, _, reply = self.fetch("POST", "/_standin/warrant/day", body=json.dumps(body or {}))
        self.assertEqual(status, 200, reply)
        return json.loads(reply)

    def test_names_end_in_a_tail_of_issuer_and_terms(self):
        answer = self.day({"symbol": "1194"})
        status, _, body = self.fetch("GET", "/kez2-api/api/warrant/iss/symbol/1194")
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
        answer = self.day({"symbol": "1194"})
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
        self.assertEqual([f["symbol"] for f in flows], ["1194"])

    def test_dates_follow_the_clock_as_the_warrants_replies_do(self):
        # Listed on a trading day in the past, last traded before a maturity on a
        # trading day, the remaining days counted to the maturity from the clock's
        # day; a warrant with days to run has not had its last trade.
        before = clock.taiwan_now().date()
        self.day({"symbol": "1194"})
        status, _, body = self.fetch("GET", "/kez2-api/api/warrant/iss/symbol/1194")
        self.assertEqual(status, 200, body)
        after = clock.taiwan_now().date()
        for w in json.loads(body)["data"]:
            with self.subTest(coid=w["coid"]):
                listed, last, matures = (datetime.datetime.strptime(w[k], "%Y/%m/%d").date()
                                         for k in ("lst_d", "zltrade_d", "mat_d"))
                today = before if int(w["rtime"]) == (matures - before).days else after
                self.assertEqual(int(w["rtime"]), (matures - today).days, w)
                self.assertTrue(clock.is_trading_day(listed) and listed <= today, w)
                self.assertTrue(listed < last <= matures and clock.is_trading_day(matures), w)
                if int(w["rtime"]) > 0:
                    self.assertLessEqual(today, last, w)

    def test_a_warrants_dates_hold_all_week(self):
        # The same maturity from Monday to Sunday, the remaining days falling by one a
        # day; a new week's series matures later.
        for rtime in (170, 45, 20, -3):
            with self.subTest(rtime=rtime):
                monday = datetime.date(2026, 12, 14)
                week = [warrantday.scripted_dates(rtime, monday + datetime.timedelta(days=d)) for d in range(7)]
                self.assertEqual(len({dates[:3] for dates in week}), 1, week)
                self.assertEqual([dates[3] for dates in week], [week[0][3] - d for d in range(7)])
                self.assertGreaterEqual(week[0][3], rtime)
                self.assertEqual(week[6][3] > 0, rtime > 0, week)
                later = warrantday.scripted_dates(rtime, monday + datetime.timedelta(days=7))
                self.assertGreater(later[2], week[0][2])

    def test_a_bad_body_or_symbol_is_refused(self):
        for body in ("{", json.dumps({"symbol": "a/b"}), json.dumps({"symbol": ""})):
            status, _, _ = self.fetch("POST", "/_standin/warrant/day", body=body)
            self.assertEqual(status, 400, body)
        status, _, _ = self.fetch("GET", "/_standin/warrant/day")
        self.assertEqual(status, 405)


if __name__ == "__main__":
    unittest.main()

"""The broker-branch page's daily rows: one branch named "code name", dated on the
daily candles' days, with a separated date, a repeated date and a missing day."""

import json
import urllib.parse

import test_fundamentals
from standin_case import ServerCase

import brokerflow  # noqa: E402  (found through the path standin_case sets)
import flowrows  # noqa: E402


class BrokerFlowTest(ServerCase):
    token = test_fundamentals.FundamentalsTest.token

    def daily(self, broker, token):
        path = "/kez2-api/api/broker/dailyByBroker/2330?brokerId=" + urllib.parse.quote(broker)
        status, _, body = self.fetch("POST", path, headers={"Authorization": "Bearer " + token})
        return status, json.loads(body)

    def test_the_branch_is_the_code_before_the_first_blank(self):
        token = self.token()
        status, rows = self.daily("9A00 Lanxi", token)
        self.assertEqual(status, 200)
        self.assertEqual(self.daily("9A00 Another name", token)[1], rows)
        self.assertNotEqual(self.daily("9A01 Lanxi", token)[1], rows)
        self.assertTrue(all(r["broker_id"] == "9A00" for r in rows))

    def test_rows_fall_on_the_candle_days_with_three_faults(self):
        status, rows = self.daily("9A00 Lanxi", self.token())
        self.assertEqual(status, 200)
        dates = [r["date"] for r in rows]
        self.assertEqual(dates[0], flowrows.day(0))
        separated = flowrows.day(brokerflow.SEPARATED_BACK)
        self.assertIn("%s/%s/%s" % (separated[:4], separated[4:6], separated[6:]), dates)
        self.assertNotIn(separated, dates)
        twice = [r for r in rows if r["date"] == flowrows.day(brokerflow.TWICE_BACK)]
        self.assertEqual(len(twice), 2)
        self.assertEqual((twice[0]["buy_volume"], twice[0]["sell_volume"]), brokerflow.TWICE_FIRST)
        self.assertNotIn(flowrows.day(brokerflow.MISSING_BACK), dates)
        self.assertEqual(len(rows), brokerflow.DAYS)

    def test_a_plain_code_stays_with_the_chips_rows(self):
        status, rows = self.daily("1000", self.token())
        self.assertEqual(status, 200)
        self.assertEqual(len(rows), 20)

    def test_no_token_is_refused(self):
        status, _ = self.daily("9A00 Lanxi", "")
        self.assertEqual(status, 401)

"""The order book and School panel scenario: its scripted replies and its feed messages."""

import json
import unittest

from standin_case import ServerCase


class RealtimeFixtureTest(ServerCase):
    def scenario(self, body):
        status, _, reply = self.fetch("POST", "/_standin/realtime/fixture", body=json.dumps(body))
        self.assertEqual(status, 200, reply)
        return json.loads(reply)

    def get_json(self, target):
        status, _, body = self.fetch("GET", target)
        self.assertEqual(status, 200, body)
        return json.loads(body)

    def test_chip_rows_and_battery_are_scripted_for_the_symbol(self):
        self.scenario({"symbol": "1194", "now": "2026/12/11 10:00:00"})
        first = self.get_json("/kez2-api/api/data/BU1-10030b/1194")["Data"][0]
        self.assertEqual(len(first), 12)
        self.assertEqual((first[0], first[5], first[11]), ("1194", "12", "-3"))
        second = self.get_json("/kez2-api/api/data/BU1-10029b/1194")["Data"][0]
        self.assertEqual(second[10], "1500")
        battery = self.get_json("/schoolWebSocket/getBattery.do")
        self.assertEqual(battery[0]["stockNo"], "1194")
        self.assertEqual(battery[0]["beforeVolume"], "1000")

    def test_feed_messages_hold_the_book_trades_and_averages(self):
        feed = self.scenario({"symbol": "1194", "now": "2026/12/11 10:00:00"})
        depth = json.loads(feed["depth"]["body"])
        self.assertEqual(feed["depth"]["destination"], "/topic/fivePrice.1194")
        bids = depth["depthBuy"].split(",")
        asks = depth["depthSell"].split(",")
        self.assertEqual((len(bids) // 2, len(asks) // 2), (3, 5))
        self.assertIn("0.4", bids[1::2])
        self.assertIn("0", asks[0::2])
        rows = json.loads(feed["matches"]["body"])["match"]
        times = [row.split(",")[4] for row in rows]
        self.assertEqual(times[0], "20261211090000")
        self.assertEqual(times[-2:], ["20261211095900", "20261211095901"])
        self.assertEqual(feed["aux"]["body"], "2.3")
        self.assertEqual(feed["ohlc"]["destination"], "/topic/OHLC.1194")
        self.assertEqual(json.loads(feed["quote"]["body"])["bullBearRefPx"], "110,90,100")

    def test_bad_requests_install_nothing(self):
        for body in ("{not json", json.dumps({"symbol": "a/b"}), json.dumps({"now": "yesterday"})):
            status, _, _ = self.fetch("POST", "/_standin/realtime/fixture", body=body)
            self.assertEqual(status, 400, body)
        status, _, _ = self.fetch("GET", "/kez2-api/api/data/BU1-10029b/a")
        self.assertNotEqual(status, 200)


if __name__ == "__main__":
    unittest.main()

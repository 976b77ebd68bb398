"""The data centre's per-stock replies that the client hands on to its stock feed."""

import json
import time
import unittest

from standin_case import ServerCase


class StockDataTest(ServerCase):
    def setUp(self):
        super().setUp()
        self.assertEqual(self.fetch("POST", "/_standin/stockdata/reset", body="{}")[0], 200)

    def token(self):
        status, _, body = self.fetch("POST", "/kez2-api/auth",
                                     body="appId=41586617925846271&appSecret=0a1e5c7b84f6093e1d5b6a0c8e4f7a12",
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 200)
        return json.loads(body)["token"]

    def get(self, path, token):
        return self.fetch("GET", "/kez2-api/api/stock/" + path, headers={"Authorization": "Bearer " + token})

    def test_replies_want_a_token_and_a_known_kind(self):
        token = self.token()
        for path in ("matchDetails/2330", "sellBuy/2330", "lastAverageVolume/2330"):
            with self.subTest(path=path):
                self.assertEqual(self.fetch("GET", "/kez2-api/api/stock/" + path)[0], 401)
                self.assertEqual(self.get(path, "nope")[0], 401)
                self.assertEqual(self.get(path, token)[0], 200)
        for path in ("other/2330", "matchDetails/", "sellBuy/a/b"):
            with self.subTest(path=path):
                self.assertEqual(self.get(path, token)[0], 404)
        self.assertEqual(self.get("matchDetails/2330?page=x", token)[0], 400)

    def assert_days_trades(self, matches, first_serial, total_before):
        """Each match is "price,volume,total volume,price,stamp,bid,ask,serial": a trade of
        Taiwan's today within the session, in time order, its total the running sum of the
        volumes, its price between its bid and its ask."""
        today = {time.strftime("%Y%m%d", time.gmtime(time.time() + 8 * 3600 + lag)) for lag in (-60, 0)}
        total, stamp_before = total_before, ""
        for serial, text in enumerate(matches, first_serial):
            values = text.split(",")
            self.assertEqual(len(values), 8, text)
            self.assertEqual(int(values[7]), serial)
            price, volume, running = float(values[0]), int(values[1]), int(values[2])
            bid, ask, stamp = float(values[5]), float(values[6]), values[4]
            self.assertEqual(len(stamp), 14, text)
            self.assertIn(stamp[:8], today, text)
            self.assertTrue("090000" <= stamp[8:] <= "133000", text)
            self.assertLessEqual(stamp_before, stamp, text)
            self.assertEqual(float(values[3]), price, text)
            self.assertGreater(price, 0, text)
            self.assertGreater(volume, 0, text)
            total += volume
            self.assertEqual(running, total, text)
            self.assertTrue(0 < bid <= price <= ask, text)
            stamp_before = stamp

    def test_match_details_are_the_days_trades_in_pages(self):
        token = self.token()
        status, _, body = self.get("matchDetails/2330", token)
        self.assertEqual(status, 200)
        matches = json.loads(body)
        self.assertEqual(len(matches), 150)
        self.assert_days_trades(matches, 1, 0)
        # The same all day, and different per symbol.
        self.assertEqual(json.loads(self.get("matchDetails/2330", token)[2]), matches)
        self.assertNotEqual(json.loads(self.get("matchDetails/2317", token)[2]), matches)

        self.assertEqual(self.fetch("POST", "/_standin/stockdata/config", body='{"matches": 8005}')[0], 200)
        first = json.loads(self.get("matchDetails/2330", token)[2])
        second = json.loads(self.get("matchDetails/2330?page=1", token)[2])
        self.assertEqual(len(first), 8000)
        self.assertEqual([int(t.split(",")[7]) for t in second], list(range(8001, 8006)))
        # The second page carries on the first: its running total and its clock go on.
        self.assert_days_trades(first + second, 1, 0)
        self.assertEqual(json.loads(self.get("matchDetails/2330?page=2", token)[2]), [])
        self.assertEqual(self.fetch("POST", "/_standin/stockdata/config", body='{"matches": -1}')[0], 400)

    def test_sell_buy_names_its_symbol_and_average_volume_is_a_number(self):
        token = self.token()
        reply = json.loads(self.get("sellBuy/2454", token)[2])
        self.assertEqual(reply["symbol"], "2454")
        self.assertEqual(reply["total"], reply["buy"] + reply["sell"])
        self.assertTrue(self.get("lastAverageVolume/2454", token)[2].decode().isdigit())


if __name__ == "__main__":
    unittest.main()

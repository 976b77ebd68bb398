"""The data centre's per-stock replies that the client hands on to its stock feed."""

import json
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

    def test_match_details_are_the_days_trades_in_pages(self):
        token = self.token()
        status, _, body = self.get("matchDetails/2330", token)
        self.assertEqual(status, 200)
        matches = json.loads(body)
        self.assertEqual(len(matches), 150)
        day = None
        for serial, text in enumerate(matches, 1):
            values = text.split(",")
            self.assertEqual(len(values), 8, text)
            self.assertEqual(int(values[7]), serial)
            self.assertEqual(len(values[4]), 14)
            day = day or values[4][:8]
            self.assertEqual(values[4][:8], day)
            self.assertTrue("090000" <= values[4][8:] <= "133000", text)
        # The same all day, and different per symbol.
        self.assertEqual(json.loads(self.get("matchDetails/2330", token)[2]), matches)
        self.assertNotEqual(json.loads(self.get("matchDetails/2317", token)[2]), matches)

        self.assertEqual(self.fetch("POST", "/_standin/stockdata/config", body='{"matches": 8005}')[0], 200)
        first = json.loads(self.get("matchDetails/2330", token)[2])
        second = json.loads(self.get("matchDetails/2330?page=1", token)[2])
        self.assertEqual(len(first), 8000)
        self.assertEqual([int(t.split(",")[7]) for t in second], list(range(8001, 8006)))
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

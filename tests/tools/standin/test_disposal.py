"""The trading restrictions of the chart's stock as the disposal-notice chart reads them: punish rows
of both kinds dated on the daily candles, announcements whose pictures are on the
stand-in, and the pictures' answers."""

import datetime
import json
import urllib.parse

from standin_case import ServerCase, tool

disposal = tool("disposal")
SYMBOL = disposal.SYMBOL


class DisposalTest(ServerCase):
    def setUp(self):
        super().setUp()
        status, _, body = self.fetch("POST", "/kez2-api/auth",
                                     body="appId=41586617925846271&appSecret=0a1e5c7b84f6093e1d5b6a0c8e4f7a12",
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 200)
        self.auth = {"Authorization": "Bearer " + json.loads(body)["token"]}

    def test_punish_rows_have_both_kinds_on_candle_days(self):
        status, _, body = self.fetch("GET", "/kez2-api/api/data/BU1-10033a/%s/999" % SYMBOL, headers=self.auth)
        self.assertEqual(status, 200)
        rows = json.loads(body)["Data"]
        status, _, body = self.fetch("GET", "/kez2-api/api/data/BU1-10001a/%s/999" % SYMBOL, headers=self.auth)
        days = {r[0] for r in json.loads(body)["Data"]}
        self.assertTrue(all(len(r) == 10 for r in rows))
        minutes = sorted(int(r[8]) for r in rows)
        self.assertEqual(minutes, [0, 5, 7, 90])
        self.assertEqual([r[0] for r in rows], sorted((r[0] for r in rows), reverse=True))
        for row in rows:
            self.assertIn(row[4][:10].replace("-", ""), days, row)

    def test_other_stocks_notices_read_as_the_exchanges(self):
        # An OTC stock and two of the exchange, each named as the stock table names it;
        # an emerging stock (2330) and a code the table does not have (1101) are put
        # under neither attention nor disposal.
        for symbol in ("2317", "1194", "2553", "2330", "1101"):
            with self.subTest(symbol=symbol):
                status, _, body = self.fetch("GET", "/kez2-api/api/data/BU1-10033a/%s/999" % symbol,
                                             headers=self.auth)
                self.assertEqual(status, 200)
                rows = json.loads(body)["Data"]
                if not disposal.disposable(symbol):
                    self.assertEqual(rows, [])
                    continue
                self.assertEqual([r[0] for r in rows], sorted((r[0] for r in rows), reverse=True))
                tags = [r[3] for r in rows]
                self.assertIn("處置", tags)
                self.assertIn("注意", tags)
                for row in rows:
                    self.assertEqual(len(row), 10)
                    self.assertEqual(row[1], symbol)
                    self.assertEqual(row[2], disposal.stock_name(symbol))
                    self.assertNotIn("text", " ".join(row))
                    day = datetime.date(int(row[0][:4]), int(row[0][4:6]), int(row[0][6:]))
                    self.assertLess(day.weekday(), 5, row[0])
                    self.assertEqual(row[4], day.strftime("%Y-%m-%d"))
                    self.assertIn(row[6], row[9])
                    if row[3] == "處置":
                        # A period the chart colours: ten trading days, a measure of its own.
                        self.assertIn(row[8], ("5", "20"))
                        self.assertGreater(row[5], row[4])
                        self.assertIn("處置期間", row[9])
                        self.assertIn(row[7], row[9])
                        self.assertIn("撮合", row[7])
                    else:
                        self.assertEqual((row[5], row[7], row[8]), (row[4], "", "0"))
                # The same rows every time; a shorter list is the newest of them.
                status, _, body = self.fetch("GET", "/kez2-api/api/data/BU1-10033a/%s/3" % symbol,
                                             headers=self.auth)
                self.assertEqual(json.loads(body)["Data"], rows[:3])

    def test_announcements_point_at_the_pictures(self):
        status, _, body = self.fetch("POST", "/kez2-api/api/sc/disposalNoticeMatch", headers=self.auth,
                                     body=json.dumps({"symbols": [SYMBOL]}))
        self.assertEqual(status, 200)
        notices = {n["id"]: n for n in json.loads(body)["data"]}
        self.assertEqual(sorted(n["type"] for n in notices.values()), [1, 1, 2, 2, 2])
        self.assertEqual(len([k for k in notices["D%s-T" % SYMBOL] if k.startswith("image")]), 9)
        cases = [  # picture name, status, content type, leading bytes
            ("chart.png", 200, "image/png", b"\x89PNG"),
            ("chart.png?v=2", 200, "image/png", b"\x89PNG"),
            ("photo.jpg", 200, "image/jpeg", b"\xff\xd8"),
            ("plain", 200, "image/png", b"\x89PNG"),
            ("slow.png", 200, "image/png", b"\x89PNG"),
            ("tall.png", 200, "image/png", b"\x89PNG"),
            ("notes.txt", 200, "text/plain", b"not"),
            ("missing.png", 404, "text/plain", b"no"),
        ]
        addresses = {v for n in notices.values() for k, v in n.items() if k.startswith("image")}
        for name, status, kind, lead in cases:
            with self.subTest(name=name):
                url = [a for a in addresses if a.endswith("/files/disposal/" + name)]
                self.assertEqual(len(url), 1, name)
                # On the server that was asked (its host and port), fetched as the
                # address names it.
                parts = urllib.parse.urlsplit(url[0])
                self.assertEqual((parts.scheme, parts.netloc), ("https", "127.0.0.1:%d" % self.standin.port),
                                 url[0])
                got, headers, data = self.fetch("GET", parts.path + ("?" + parts.query if parts.query else ""))
                self.assertEqual(got, status)
                self.assertEqual(headers["Content-Type"], kind)
                self.assertTrue(data.startswith(lead))

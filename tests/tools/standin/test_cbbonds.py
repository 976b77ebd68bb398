"""The bonds of 2553 (an OTC company) as the bond chart reads them: dated on the daily candles' days
(on loaded bars, on the first bar, past the newest), one still running, and one whose
dates are not dates."""

import datetime
import json

from standin_case import ServerCase

DATES = (12, 15, 16, 17, 18, 21)


class ConvertibleBondsTest(ServerCase):
    def setUp(self):
        super().setUp()
        status, _, body = self.fetch("POST", "/kez2-api/auth",
                                     body="appId=41586617925846271&appSecret=0a1e5c7b84f6093e1d5b6a0c8e4f7a12",
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 200)
        self.token = json.loads(body)["token"]

    def rows(self, path):
        status, _, body = self.fetch("GET", "/kez2-api/" + path, headers={"Authorization": "Bearer " + self.token})
        self.assertEqual(status, 200, path)
        return json.loads(body)["Data"]

    def test_bond_dates_fall_on_the_daily_candles(self):
        days = [r[0] for r in self.rows("api/data/BU1-10001a/2553/999")]
        bonds = {b[0]: b for b in self.rows("api/data/BU1-10037b") if b[1] == "2553"}
        self.assertEqual(sorted(bonds), ["25531", "25532", "25533"])
        key = lambda text: text.replace("/", "")
        newest = bonds["25533"]
        for value in DATES[:-1]:
            self.assertIn(key(newest[value]), days[1:], value)
        self.assertGreater(key(newest[21]), days[-1])
        older = bonds["25532"]
        self.assertEqual(key(older[12]), days[0])
        self.assertEqual(key(older[15]), days[2])
        self.assertEqual(key(older[18]), days[-2])
        odd = bonds["25531"]
        self.assertTrue(odd[15])
        self.assertIn("<", odd[3])
        # Only the newest is still running at the end of the synthetic year.
        self.assertEqual([c for c, b in bonds.items() if b[21] >= "2026/12/31"], ["25533"])

    def test_every_bond_row_carries_its_six_dates(self):
        for bond in self.rows("api/data/BU1-10037b"):
            if bond[1] == "2553":
                continue
            for value in DATES:
                self.assertRegex(bond[value], r"^\d{4}/\d{2}/\d{2}$", (bond[0], value))
            # Real days, in the order of a bond's life: approved, received, listed,
            # convertible from and to, and matured last (a bond that has ended too).
            days = [datetime.datetime.strptime(bond[value], "%Y/%m/%d").date() for value in DATES]
            self.assertEqual(days, sorted(days), bond[0])
            self.assertLess(days[3], days[4], bond[0])

    def test_every_other_bond_reads_as_a_prospectus_gives_it(self):
        # Issued and outstanding amounts in ten thousands, a conversion price
        # a little above the stock's, no coupon, a term in years, a put price
        # at or just above par and a call clause in words.
        import livemarket

        for bond in self.rows("api/data/BU1-10037b"):
            if bond[1] == "2553":
                continue
            with self.subTest(bond=bond[0]):
                issued, outstanding = int(bond[5]), int(bond[6])
                self.assertGreaterEqual(issued, 10000)
                self.assertTrue(0 < outstanding <= issued)
                price = livemarket.base_price(bond[1])
                self.assertTrue(price <= float(bond[8]) <= price * 1.25, (bond[8], price))
                self.assertRegex(bond[10], r"^\d+(\.\d+)?%$")
                self.assertIn(int(bond[11]), range(1, 11))
                self.assertTrue(100.0 <= float(bond[19]) <= 110.0)
                self.assertRegex(bond[20], r"[^\d.]")

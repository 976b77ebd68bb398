"""The index feeds' point-contribution lists: every item with its six texts, signed
points and changes on the side of their list, the two indices told apart."""

import json
import unittest

from standin_case import ServerCase  # noqa: F401  (puts the stand-in's folder on the path)

import contribution
import marketlists


class ContributionDataTest(unittest.TestCase):
    def test_items_carry_six_texts_signed_by_their_list(self):
        listed = {s["StockNo"] for s in marketlists.listed_stocks()}
        for market in (0, 1):
            inner = json.loads(json.loads(contribution.contribution_content(market))["content"])
            self.assertEqual(len(inner["upList"]), 20)
            self.assertEqual(len(inner["downList"]), 20)
            for side, sign in (("upList", "+"), ("downList", "-")):
                for item in inner[side]:
                    self.assertEqual(set(item), {"symbol", "name", "point", "price", "upDown", "upDownPercentage"})
                    self.assertIn(item["symbol"], listed)
                    for key in ("point", "upDown", "upDownPercentage"):
                        self.assertTrue(item[key].startswith(sign), (side, key, item[key]))
                        float(item[key])
                    self.assertGreater(float(item["price"]), 0)
                    # The percentage is the move over the price it moved from.
                    price, move = float(item["price"]), float(item["upDown"])
                    self.assertAlmostEqual(float(item["upDownPercentage"]), move / (price - move) * 100.0,
                                           delta=0.006, msg=item)
                points = [abs(float(item["point"])) for item in inner[side]]
                self.assertEqual(points, sorted(points, reverse=True), side)

    def test_the_two_indices_differ(self):
        self.assertNotEqual(contribution.contribution_items(0), contribution.contribution_items(1))


if __name__ == "__main__":
    unittest.main()

"""One stock's event calendar and news for the calendar page: the token rule, events
before, on and after the market's day with the served-event words, the reply newest
first, and news times of three kinds with web links."""

import json
import os
import sys
import unittest

from standin_case import ServerCase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "standin"))
import eventcalendar  # noqa: E402
import flowrows  # noqa: E402
import refdata  # noqa: E402


class EventCalendarTest(ServerCase):
    def token(self):
        status, _, body = self.fetch("POST", "/kez2-api/auth",
                                     body="appId=41586617925846271&appSecret=0a1e5c7b84f6093e1d5b6a0c8e4f7a12",
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 200)
        return json.loads(body)["token"]

    def get(self, path, token):
        status, _, body = self.fetch("GET", "/kez2-api/" + path, headers={"Authorization": "Bearer " + token})
        return status, (json.loads(body) if status == 200 else None)

    def test_events_lie_around_the_market_day_newest_first(self):
        path = "api/data/D7-14600b/" + eventcalendar.SYMBOL
        self.assertEqual(self.fetch("GET", "/kez2-api/" + path)[0], 401)
        status, reply = self.get(path, self.token())
        self.assertEqual(status, 200)
        rows = reply["Data"]
        days = [row[2] for row in rows]
        self.assertEqual(days, sorted(days, reverse=True))
        # The market's day: the day the synthetic market trades, a weekday.
        market_day = flowrows.NEWEST.strftime("%Y%m%d")
        self.assertLess(flowrows.NEWEST.weekday(), 5)
        self.assertTrue(any(d < market_day for d in days))
        self.assertIn(market_day, days)
        self.assertTrue(any(d > market_day for d in days))
        words = refdata.read_strings({171, 172, 173})
        for word in words.values():
            self.assertTrue(word)
            self.assertTrue(any(word in row[3] for row in rows), word)
        for row in rows:
            self.assertGreaterEqual(len(row), 6)
            self.assertEqual(row[0], eventcalendar.SYMBOL)

    def test_news_times_of_three_kinds_with_web_links(self):
        path = "api/news/%s/300" % eventcalendar.SYMBOL
        self.assertEqual(self.fetch("GET", "/kez2-api/" + path)[0], 401)
        status, reply = self.get(path, self.token())
        self.assertEqual(status, 200)
        times = [row[4] for row in reply["Data"]]
        self.assertTrue(any(t.endswith("+08:00") for t in times))
        self.assertTrue(any(t.endswith("T20:00:00+00:00") for t in times))
        self.assertTrue(any("T" not in t for t in times))
        for row in reply["Data"]:
            self.assertEqual(len(row), 5)
            self.assertTrue(row[2].startswith("https://"))

    def test_other_stocks_are_left_to_the_fundamentals_sets(self):
        status, reply = self.get("api/news/2330/5", self.token())
        self.assertEqual(status, 200)
        self.assertEqual(len(reply["Data"]), 5)


if __name__ == "__main__":
    unittest.main()

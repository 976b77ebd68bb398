"""The market's day as the clock divides it: the pre-open matching runs from 08:25 up to,
not including, 09:00 on a trading day, and from the open on the stock screens show
today's trading (before it, the last trading day's whole session); the index futures'
day session begins at 08:45 and the night session at 15:00, running past midnight."""

import datetime
import unittest

from standin_case import tool

clock = tool("marketclock")
livemarket = tool("livemarket")

MONDAY = datetime.date(2026, 12, 14)
SATURDAY = datetime.date(2026, 12, 19)
FRIDAY_BEFORE = datetime.date(2026, 12, 11)


def at(day, hour, minute, second=0):
    return datetime.datetime(day.year, day.month, day.day, hour, minute, second)


class SessionEdgesTest(unittest.TestCase):
    CASES = [
        # (name, moment, pre-open, day shown, second traded to)
        ("a second before the pre-open", at(MONDAY, 8, 24, 59), False, FRIDAY_BEFORE, clock.CLOSE),
        ("the pre-open's first second", at(MONDAY, 8, 25), True, FRIDAY_BEFORE, clock.CLOSE),
        ("the pre-open's last second", at(MONDAY, 8, 59, 59), True, FRIDAY_BEFORE, clock.CLOSE),
        ("the open", at(MONDAY, 9, 0), False, MONDAY, clock.OPEN),
        ("a second after the open", at(MONDAY, 9, 0, 1), False, MONDAY, clock.OPEN + 1),
        ("the close", at(MONDAY, 13, 30), False, MONDAY, clock.CLOSE),
        ("after the close", at(MONDAY, 14, 0), False, MONDAY, clock.CLOSE),
        ("a Saturday at the pre-open's time", at(SATURDAY, 8, 30), False, datetime.date(2026, 12, 18),
         clock.CLOSE),
    ]

    def test_the_pre_open_ends_where_the_session_begins(self):
        for name, moment, pre_open, day, until in self.CASES:
            with self.subTest(name):
                self.assertEqual(clock.pre_open(moment), pre_open)
                self.assertEqual(clock.stock_day(moment), (day, until))

    def test_a_stock_quotes_in_the_pre_open_or_in_the_session_never_both(self):
        # The pre-open's quote is an indicative one (session 1, nothing traded); from the
        # open on, the day's trade is quoted (session 0).
        symbol = "2330"
        self.assertTrue(livemarket.stock_row(symbol))
        for name, moment, pre_open, _, _ in self.CASES:
            with self.subTest(name):
                quote = livemarket.quote(symbol, moment)
                self.assertEqual(quote["tradingSession"], 1 if pre_open else 0)
                if pre_open:
                    self.assertEqual(livemarket.sell_buy(symbol, moment), (0, 0))


class FuturesSessionEdgesTest(unittest.TestCase):
    TUESDAY = MONDAY + datetime.timedelta(days=1)
    CASES = [
        # (name, night, moment, first minute of the session shown, minutes run)
        ("a second before the day open", False, at(MONDAY, 8, 44, 59), at(FRIDAY_BEFORE, 8, 45), 300),
        ("the day open", False, at(MONDAY, 8, 45), at(MONDAY, 8, 45), 1),
        ("the open's last second", False, at(MONDAY, 8, 45, 59), at(MONDAY, 8, 45), 1),
        ("the second minute", False, at(MONDAY, 8, 46), at(MONDAY, 8, 45), 2),
        ("the day's last minute", False, at(MONDAY, 13, 44, 59), at(MONDAY, 8, 45), 300),
        ("the day close", False, at(MONDAY, 13, 45), at(MONDAY, 8, 45), 300),
        ("a Saturday morning", False, at(SATURDAY, 9, 0), at(datetime.date(2026, 12, 18), 8, 45), 300),
        ("a second before the night open", True, at(MONDAY, 14, 59, 59), at(FRIDAY_BEFORE, 15, 0), 840),
        ("the night open", True, at(MONDAY, 15, 0), at(MONDAY, 15, 0), 1),
        ("midnight", True, at(TUESDAY, 0, 0), at(MONDAY, 15, 0), 541),
        ("the night's last second", True, at(TUESDAY, 4, 59, 59), at(MONDAY, 15, 0), 840),
        ("the night close", True, at(TUESDAY, 5, 0), at(MONDAY, 15, 0), 840),
        ("Saturday after Friday's night", True, at(SATURDAY, 2, 0), at(datetime.date(2026, 12, 18), 15, 0), 661),
        ("Monday before its night", True, at(MONDAY, 2, 0), at(FRIDAY_BEFORE, 15, 0), 840),
    ]

    def test_each_session_starts_at_its_open_and_runs_by_the_minute(self):
        for name, night, moment, first, run in self.CASES:
            with self.subTest(name):
                start, minutes, length = clock.futures_session(night, moment)
                self.assertEqual((start, minutes), (first, run))
                self.assertEqual(length, clock.NIGHT_MINUTES if night else clock.DAY_FUTURES_MINUTES)


if __name__ == "__main__":
    unittest.main()

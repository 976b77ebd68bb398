"""The market's day as the clock divides it: the pre-open matching runs from 08:25 up to,
not including, 09:00 on a trading day, and from the open on the stock screens show
today's trading (before it, the last trading day's whole session)."""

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


if __name__ == "__main__":
    unittest.main()

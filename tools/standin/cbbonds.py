"""Convertible bonds of stock 2553, an OTC company of the stock table, coded with its
code and a digit and named after it as the table names it, dated against its daily
candles (candles.py, api/data/BU1-10001a/2553/<n>, one row per calendar day back from
flowrows.NEWEST), so that the bond chart has dates to mark:

- the newest bond: every date on a loaded bar, the maturity past the newest bar;
- an older bond: approval on the first of 999 bars, receipt two bars later (its span
  clamped at the first bar), conversion ending on the day before the newest bar (its
  span clamped at the last bar);
- a bond whose dates are not dates and whose name is wrapped in markup.

Rows have the 24 values of the reference-data list's step 13 (refdata.py); the six
date values (12, 15, 16, 17, 18, 21) are written year/month/day as the rest of that
list. Only the newest bond is still running.
"""

import datetime

import flowrows

# A company of the OTC market (an emerging stock has no convertible bonds on the
# exchanges) whose table row names no bond of its own.
SYMBOL = "2553"
DATE_VALUES = (12, 15, 16, 17, 18, 21)


def date(back, live=False):
    """The date `back` calendar days before the newest candle (with the live market,
    whose candles are trading days, `back` trading days)."""
    if live:
        return flowrows.trading_days_before(flowrows.NEWEST, back).strftime("%Y/%m/%d")
    return (flowrows.NEWEST - datetime.timedelta(days=back)).strftime("%Y/%m/%d")


def business_day(text):
    """A "YYYY/MM/DD" date moved back to the Friday before when it falls on a weekend;
    any other text unchanged."""
    try:
        day = datetime.datetime.strptime(text, "%Y/%m/%d").date()
    except ValueError:
        return text
    while day.weekday() >= 5:
        day -= datetime.timedelta(days=1)
    return day.strftime("%Y/%m/%d")


def company_name():
    """The stock's name in the stock table."""
    import refdata  # it reads this module as it loads
    return next((row["Name"] for row in refdata.read_table("stock.txt") if row["StockNo"] == SYMBOL), SYMBOL)


def _row(number, name, dates, extra=None):
    row = [""] * 24
    row[0] = "%s%d" % (SYMBOL, number)
    row[1] = SYMBOL
    row[2] = company_name()
    row[3] = name
    row[5] = "50000"
    row[6] = "42000"
    row[8] = "612.5"
    row[10] = "0%"
    row[11] = "5"
    for value, text in zip(DATE_VALUES, dates):
        row[value] = text
    row[19] = "100.5"
    for value, text in (extra or {}).items():
        row[value] = text
    return row


def rows(live=False):
    maturity = business_day((flowrows.NEWEST + datetime.timedelta(days=3 * 365)).strftime("%Y/%m/%d"))
    on = lambda back: date(back, live)
    name = company_name()
    return [
        _row(3, name + "三", [on(200), on(150), on(120), on(90), on(10), maturity]),
        _row(2, name + "二", [on(998), on(996), on(900), on(800), on(1), "2025/12/31"]),
        _row(1, "<b>%s</b>&一" % name, ["soon", "2026/02/30x", "", "later", "", "2025/01/31"],
             {20: "<script>x</script>"}),
    ]

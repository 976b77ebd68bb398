"""Convertible bonds of stock 2330, dated against its daily candles (candles.py,
api/data/BU1-10001a/2330/<n>, one row per calendar day back from flowrows.NEWEST), so
that the bond chart has dates to mark:

- the newest bond: every date on a loaded bar, the maturity past the newest bar;
- an older bond: approval on the first of 999 bars, receipt two bars later (its span
  clamped at the first bar), conversion ending on the day before the newest bar (its
  span clamped at the last bar);
- a bond whose dates are not dates and whose name is markup.

Rows have the 24 values of the reference-data list's step 13 (refdata.py); the six
date values (12, 15, 16, 17, 18, 21) are written year/month/day as the rest of that
list. Only the newest bond is still running.
"""

import datetime

import flowrows

SYMBOL = "2330"
DATE_VALUES = (12, 15, 16, 17, 18, 21)


def date(back):
    """The date `back` calendar days before the newest candle."""
    return (flowrows.NEWEST - datetime.timedelta(days=back)).strftime("%Y/%m/%d")


def _row(code, name, dates, extra=None):
    row = [""] * 24
    row[0] = code
    row[1] = SYMBOL
    row[2] = "2330"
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


def rows():
    maturity = (flowrows.NEWEST + datetime.timedelta(days=3 * 365)).strftime("%Y/%m/%d")
    return [
        _row("23303", "湛瑄三", [date(200), date(150), date(120), date(90), date(10), maturity]),
        _row("23302", "湛瑄二", [date(998), date(996), date(900), date(800), date(1), "2025/12/31"]),
        _row("23301", "<b>湛瑄</b>&一", ["soon", "2026/02/30x", "", "later", "", "2025/01/31"],
             {20: "<script>x</script>"}),
    ]

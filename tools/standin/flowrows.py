"""One synthetic market calendar and one set of institutional figures per stock and
day, shared by the candle sets and the institutional record so that their rows agree:

- daily candles and institutional rows carry the same date keys (one a calendar day,
  the newest 2026-12-11);
- a weekly candle is keyed by the last day of its seven, a monthly candle by the last
  day of its month (the current month by 2026-12-11), and each carries the sums of the
  three groups' daily net figures over its days;
- the margin figures a day carries (institutional columns 27, 29, 30, 32, 37, 39) and
  the daily candle's column 49 are seeded by stock and day, so every request for that
  day sees the same values.
"""

import datetime
import functools
import random

NEWEST = datetime.date(2026, 12, 11)

# Institutional record columns of the three groups' daily net (foreign, trusts, dealers).
GROUP_COLUMNS = (5, 12, 19)
# Margin figures: signed changes (bars from a band's middle) and balances (never negative).
SIGNED_MARGIN = (27, 29)
PLAIN_MARGIN = (30, 32, 37, 39)
# The market index carries the whole market's figures, which the market overview
# page shows: the three groups' net total in lots (column 26, either way), the short
# and margin balances in lots (32, 37) and the margin amount in thousands of NT$
# (33, shown in 億).
MARKET_INDEX = "TAIEX"


def day(back):
    """The date key `back` calendar days before the newest day."""
    return (NEWEST - datetime.timedelta(days=back)).strftime("%Y%m%d")


def _date(key):
    return datetime.date(int(key[:4]), int(key[4:6]), int(key[6:8]))


@functools.lru_cache(maxsize=1 << 16)
def figures(symbol, key):
    """The institutional figures of one stock on one day, by column (do not change the
    dictionary: it is shared)."""
    rng = random.Random("flow/%s/%s" % (symbol, key))
    out = {c: rng.randint(-99999, 99999) for c in GROUP_COLUMNS + SIGNED_MARGIN}
    out.update({c: rng.randint(0, 99999) for c in PLAIN_MARGIN})
    out[49] = rng.randint(0, 9999)
    if symbol == MARKET_INDEX:
        out[26] = rng.randint(-90000, 90000)
        out[32] = rng.randint(150000, 400000)
        out[37] = rng.randint(5000000, 8000000)
        out[33] = round(rng.uniform(2.4e8, 3.4e8), 2)
    return out


def week_key(back):
    """The key of the weekly row `back` weeks before the newest."""
    return day(7 * back)


def month_key(back):
    """The key of the monthly row `back` months before the newest: the month's last day."""
    year, month = NEWEST.year, NEWEST.month - back
    while month < 1:
        month += 12
        year -= 1
    if back == 0:
        return day(0)
    following = datetime.date(year + (month == 12), month % 12 + 1, 1)
    return (following - datetime.timedelta(days=1)).strftime("%Y%m%d")


def _days_between(first, last):
    span = (last - first).days
    return [(first + datetime.timedelta(days=i)).strftime("%Y%m%d") for i in range(span + 1)]


def week_days(key):
    """The seven day keys a weekly row sums, ending at its key."""
    last = _date(key)
    return _days_between(last - datetime.timedelta(days=6), last)


def month_days(key):
    """The day keys a monthly row sums: its month up to its key."""
    last = _date(key)
    return _days_between(last.replace(day=1), last)


def group_sums(symbol, keys):
    """The three groups' net figures summed over the given days."""
    sums = [0, 0, 0]
    for key in keys:
        values = figures(symbol, key)
        for i, column in enumerate(GROUP_COLUMNS):
            sums[i] += values[column]
    return sums


def moving_averages(closes, spans=(5, 20, 60)):
    """Per row, the mean close over each span ending at the row (0 until the span is full)."""
    out = []
    for i in range(len(closes)):
        row = []
        for n in spans:
            row.append(sum(closes[i - n + 1:i + 1]) / n if i + 1 >= n else 0.0)
        out.append(row)
    return out

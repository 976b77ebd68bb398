"""The broker-branch page's daily rows: one branch's trading in one stock, dated on the
daily candles' days (flowrows.day), as the page joins them by date.

    POST /kez2-api/api/broker/dailyByBroker/<symbol>?brokerId=<code name>

chips.py owns the path and hands over a brokerId that holds a blank: the broker frame
names its branch by its caption "code name", and the branch is the code before the
first blank, so any name after it gives the same rows. DAYS rows, newest first, with
volumes in shares (for a stock of the table a few hundredths of that day's volume,
flowrows.day_trading), except (but with the live market, whose rows a person reads:
there every trading day has one row):

- the day SEPARATED_BACK back is written with separators ("2026/12/08"), so it matches
  no candle key;
- the day TWICE_BACK back comes twice, the first row with TWICE_FIRST (the one a reader
  keeps), the second with other figures;
- the day MISSING_BACK back has no row.

Tokens are checked as fundamentals.py does; scripted replies make faults.
"""

import random

import flowrows
from fundamentals import FundamentalsService, _json

DAYS = 60
SEPARATED_BACK = 3
TWICE_BACK = 5
TWICE_FIRST = (12345678, 2345678)
MISSING_BACK = 7
# The most of a day's volume a branch buys (or sells) of a stock.
BRANCH_SHARE = 0.05


def branch_code(caption):
    words = caption.split()
    return words[0] if words else ""


def day_row(symbol, code, back):
    key = flowrows.day(back)
    rng = random.Random("brokerflow/%s/%s/%s" % (symbol, code, key))
    row = FundamentalsService.trade_row(rng, back, code, symbol, key)
    trading = flowrows.day_trading(symbol, key)
    if trading is None:
        buy, sell = rng.randint(0, 99999999), rng.randint(0, 99999999)
    else:
        # A branch trades a few hundredths of the stock's day, in whole lots.
        volume = trading[0]
        buy = int(volume * rng.uniform(0.0, BRANCH_SHARE)) * 1000
        sell = int(volume * rng.uniform(0.0, BRANCH_SHARE)) * 1000
    row.update({"buy_volume": buy, "sell_volume": sell, "total": buy - sell, "volume": buy + sell})
    return row


def branch_rows(symbol, caption):
    """The rows of the branch a caption names, newest first."""
    code = branch_code(caption)
    if flowrows.LIVE:
        return [day_row(symbol, code, back) for back in range(DAYS)]
    rows = []
    for back in range(DAYS):
        if back == MISSING_BACK:
            continue
        row = day_row(symbol, code, back)
        if back == SEPARATED_BACK:
            key = row["date"]
            row["date"] = "%s/%s/%s" % (key[:4], key[4:6], key[6:])
        if back == TWICE_BACK:
            first = dict(row)
            first["buy_volume"], first["sell_volume"] = TWICE_FIRST
            rows.append(first)
        rows.append(row)
    return rows


def daily_reply(symbol, caption):
    if not branch_code(caption):
        return _json({"error": "brokerId wanted"}, 400)
    return _json(branch_rows(symbol, caption))

"""The index-futures chips and the institutional history the futures and chips page
charts, dated on the one market calendar of flowrows.py so that they join the daily
candles (candles.py, BU1-10001a):

- chips rows (BU1-10012a/TXF/<n>) carry, newest first, the dates of the last n daily
  candles, so with 60 rows they span the end of October and of November and every
  row finds the Y9999 close of its day, and open interest of every side a day has
  (OPEN_INTEREST), never negative;
- the institutional history of the investor symbols (BU1-10003a/<symbol>/<n>: the
  foreign, trust and dealer groups of the three investor types, and GB999) is dated
  the same way, newest first, with a signed net in column 5 (hundreds of millions x
  100). Y9999's first rows hold the net figures whose texts change form: 1234 (shown
  as a whole number) and 950 (shown with one decimal), then their negatives. With the
  live market GB999 (the spot market's 買賣超) is each day's investor groups' net, the
  net the market page's money flow adds up (fundamentals.market_totals), Y9999, X9999
  and Z9999 each group's own (the foreign investors', the trusts', the dealers'), and
  every symbol's net of a day is that day's whichever day reads it.
Other symbols keep the generic rows of fundamentals.py.
"""

import random

import flowrows

INVESTOR_SYMBOLS = ("Y9999", "X9999", "Z9999", "GB999", "OY999", "OX999", "OZ999", "AY999", "AX999", "AZ999")
HISTORY_NET_COLUMN = 5
# The investor groups' symbols of the market totals (fundamentals.MARKET_GROUPS).
GROUP_SYMBOLS = ("Y9999", "X9999", "Z9999")
Y9999_NETS = (1234.0, 950.0, -1234.0, -950.0)


# Open interest (contracts) of the three investor types' long and short sides, in the
# order of columns 5 .. 10 (foreign, dealers, trusts; long then short), as ranges a
# day's figures lie in; 11 and 12 are the foreign investors' again, of the month
# contract; the retail side (columns 15 and 16) holds the rest of the market's.
OPEN_INTEREST = ((20000, 60000), (30000, 70000), (3000, 20000), (3000, 20000), (1000, 30000), (500, 8000),
                 (15000, 45000), (20000, 55000))
RETAIL_TOTAL = (60000, 90000)


def chips_rows(rows):
    """Dates the generic chips rows (column 0) newest first on the candles' days and
    gives them open interest a day has: every side's contracts are positive, and the
    retail long and short sides (columns 15, 16) split their whole by the chip ratio
    (column 13, percent)."""
    for back, row in enumerate(rows):
        if not isinstance(row, list) or not row:
            continue
        row[0] = flowrows.day(back)
        if len(row) < 17:
            continue
        rng = random.Random("txf-chips/" + row[0])
        for column, (low, high) in zip(range(5, 13), OPEN_INTEREST):
            row[column] = str(rng.randint(low, high))
        try:
            ratio = max(-30.0, min(30.0, float(row[13])))
        except (TypeError, ValueError):
            ratio = 0.0
        whole = rng.randint(*RETAIL_TOTAL)
        long_side = int(round(whole * (1 + ratio / 100.0) / 2))
        row[15], row[16] = str(long_side), str(whole - long_side)
    return rows


def history_rows(symbol, rows):
    """Dates an investor symbol's history rows and gives them signed nets; other
    symbols' rows are left as they are."""
    if symbol not in INVESTOR_SYMBOLS:
        return rows
    rng = random.Random("investor/" + symbol)
    for back, row in enumerate(rows):
        if not isinstance(row, list) or len(row) <= HISTORY_NET_COLUMN:
            continue
        row[0] = flowrows.day(back)
        row[1] = symbol
        net = rng.uniform(-5000.0, 5000.0)
        if flowrows.LIVE:
            import fundamentals  # here: fundamentals imports this module
            day = flowrows._date(row[0])
            # A day's net is that day's own, whichever day the history is read on.
            net = random.Random("investor/%s/%s" % (symbol, row[0])).uniform(-5000.0, 5000.0)
            if symbol in GROUP_SYMBOLS:
                net = fundamentals.whole_day_group_nets(day)[symbol]
            if symbol == "GB999":
                net = fundamentals.whole_day_net(day) * 100.0
        elif symbol == "Y9999" and back < len(Y9999_NETS):
            net = Y9999_NETS[back]
        row[HISTORY_NET_COLUMN] = "%.1f" % net
    return rows

"""Who holds a company: the shareholder-structure data sets shaped so that they fit
together as the client joins them.

The generic rows of fundamentals.py are reshaped here for one stock:
    BU1-10013a   holding distribution, newest week first, keyed by the weekly candles'
                 dates (candles.py, flowrows.week_key) and covering the newest 30 of them,
                 so older candles have no week; levels add up to the holders, the shares
                 and 100 %
    BU25-15030a  insiders' holdings keyed by the same candle dates, the total above the
                 three insiders' parts
    BU1-10016a   top holders, set B: months "yyyy/mm", ranks 1..10 as keys
    BU1-10020a   top holders, set A: the same keys; some changes are the data centre's
                 new-holder word (string 1806, read from the client's string table)
    BU1-10035a   insiders' details: some changes are string 806 (a new insider)
    BU25-14681a  company profile with member 8 (date listed) empty, so 9 stands in
"""

import random

import flowrows
import refdata

DISTRIBUTION_WEEKS = 30
LEVELS = 15

_WORDS = refdata.read_strings({806, 1806})
NEW_HOLDER = _WORDS.get(1806, "new")
NEW_INSIDER = _WORDS.get(806, "--")


def _rng(name, symbol):
    return random.Random("holdings/%s/%s" % (name, symbol))


def _distribution(symbol, rows):
    rng = _rng("distribution", symbol)
    weeks = min(len(rows), DISTRIBUTION_WEEKS)
    out = []
    for back in range(weeks):
        row = list(rows[back])
        row[0] = flowrows.week_key(back)
        holders = [rng.randint(50, 5000) * (LEVELS - k) for k in range(LEVELS)]
        shares = [rng.randint(1000, 90000) * (k + 1) for k in range(LEVELS)]
        total_shares = sum(shares)
        row[3] = str(sum(holders))
        row[4] = str(total_shares)
        for k in range(LEVELS):
            row[5 + 3 * k] = str(holders[k])
            row[6 + 3 * k] = str(shares[k])
            row[7 + 3 * k] = "%.2f" % (shares[k] * 100.0 / total_shares)
        out.append(row)
    return out


def _insiders(symbol, rows):
    rng = _rng("insiders", symbol)
    out = []
    for back, source in enumerate(rows):
        row = list(source)
        row[0] = flowrows.week_key(back)
        parts = [rng.randint(10000, 900000) for _ in range(4)]
        row[1:5] = [str(p) for p in parts]
        row[5] = str(sum(parts[1:]) + rng.randint(1000000, 9000000))
        out.append(row)
    return out


def _holders(name, symbol, rows):
    rng = _rng(name, symbol)
    out = []
    for rank, source in enumerate(rows):
        row = list(source)
        row[0] = "2026/%02d" % (11 - rank % 2)
        row[1] = "%s holder %d" % (symbol, rank + 1)
        row[2] = str(rank + 1)
        if name == "BU1-10020a" and rank % 4 == 3:
            row[4] = NEW_HOLDER
        else:
            row[4] = str(rng.randint(-5000, 5000))
        out.append(row)
    return out


def _details(symbol, rows):
    out = []
    for index, source in enumerate(rows):
        row = list(source)
        row[0] = "202611" if index % 3 else "202610"
        if index % 5 == 4:
            row[7] = NEW_INSIDER
        out.append(row)
    return out


def shape(name, symbol, rows):
    """The rows of a data set as this module shapes them; other sets unchanged."""
    if not symbol:
        return rows
    if name == "BU1-10013a":
        return _distribution(symbol, rows)
    if name == "BU25-15030a":
        return _insiders(symbol, rows)
    if name in ("BU1-10016a", "BU1-10020a"):
        return _holders(name, symbol, rows)
    if name == "BU1-10035a":
        return _details(symbol, rows)
    if name == "BU25-14681a":
        for row in rows:
            row[8] = ""
        return rows
    return rows

"""The data centre's price-volume sums of one stock: how much traded at each price today
and over the trading days before it, on the stock's price grid.

    GET  /kez2-api/api/realtime/priceVolumeSum/<symbol>
        {"current": [[p1, ..., pn, v1, ..., vn]], "pre2Sum": [[...]], "pre4Sum": [[...]],
         "pre9Sum": [[...]], "pre19Sum": [[...]], "pre59Sum": [[...]], "pre119Sum": [[...]],
         "pre239Sum": [[...]]}

Each member is one node of 2n values, as the client's reader sees it: n prices followed
by their n volumes (one row, as the data centre's one-row tables are sent). "current" is today's trading;
"preNSum" sums the N trading days before today (the N + 1-day view adds today to it).
Every price lies on the grid step the client uses for that price, so the levels the
client builds from the sums and from today's trades meet. A day's trading is a random
walk seeded with the symbol and the day, so a reply is the same every time.

Every call wants "Authorization: Bearer <token>" (401 otherwise).
"""

import random

import candles

SPANS = candles.SPANS
# Trading days before today each span sums ("current" is today alone).
SPAN_DAYS = (0, 2, 4, 9, 19, 59, 119, 239)


def tick(price):
    """The price grid step, in cents, as the client picks it for a price of this size."""
    for bound, step in ((10, 1), (50, 5), (100, 10), (500, 50), (1000, 100), (5000, 500)):
        if price < bound:
            return step
    return 1000


def day_trades(symbol, back):
    """(cents, volume) of one day's trading, `back` trading days before today (0 = today)."""
    rng = random.Random("pv/%s/%d" % (symbol, back))
    # The stock's level drifts slowly from day to day; the day walks around it.
    base = random.Random("pv/" + symbol).uniform(30, 400) * (1 + 0.002 * back)
    step = tick(base)
    cents = int(base * 100) // step * step
    out = {}
    for _ in range(40):
        cents = max(step, cents + rng.choice((-1, 0, 1)) * step)
        out[cents] = out.get(cents, 0) + rng.randint(1, 500)
    return sorted(out.items())


def span_sum(symbol, days, first=1):
    totals = {}
    for back in range(first, first + days):
        for cents, volume in day_trades(symbol, back):
            totals[cents] = totals.get(cents, 0) + volume
    return sorted(totals.items())


def sums(symbol):
    out = {}
    for name, days in zip(SPANS, SPAN_DAYS):
        pairs = day_trades(symbol, 0) if days == 0 else span_sum(symbol, days)
        out[name] = [[round(c / 100.0, 2) for c, _ in pairs] + [v for _, v in pairs]]
    return out


class PriceVolumeService(candles.CandleService):
    def price_volume(self, request, connection):
        refused = self._guard(request)
        if refused:
            return refused
        symbol = self._parts(request, "api/realtime/priceVolumeSum/")[0]
        return candles._json(sums(symbol))


def register(table, state):
    service = PriceVolumeService(state)
    table.add(candles.API + "api/realtime/priceVolumeSum/", service.price_volume)

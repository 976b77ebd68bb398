"""The day's large trades of a stock on the living demo market (livemarket.py): per
minute so far, the buy and sell lots of the five groups the data centre reports
(foreign investors, investment trusts, dealers, major players and mainland capital),
made from the minute's own volume and price move, each group with a leaning of its
own for the day, so the intraday page's bands run minute by minute with the quotes.

    GET /kez2-api/api/realtime/gow/sellBuyGroup/<symbol>
        {<string 161>: [rows], <162>: [...], <163>: [...], <168>: [...], <167>: [...]},
        rows {"date", "hhmm" (the trades' minute), "buy", "sell"}, 09:00 up to the last
        whole minute of the day the market shows
"""

import random

import livemarket
import refdata

GROUPS = (161, 162, 163, 168, 167)
# The share of a minute's lots each group trades.
SHARES = (0.22, 0.06, 0.05, 0.18, 0.02)


def rows(symbol, day, until):
    """{string id: [row, ...]} of the stock's day up to a second."""
    path = livemarket.day_path(symbol, day)
    done = path.done(until)
    key = day.strftime("%Y%m%d")
    out = {}
    for sid, share in zip(GROUPS, SHARES):
        rng = random.Random("groups/%s/%s/%d" % (symbol, key, sid))
        leaning = rng.gauss(0, 0.25)
        items = []
        for i in range(done):
            open_, _, _, close, volume = path.minutes[i]
            move = (close > open_) - (close < open_)
            lots = volume * share
            net = int(round(lots * max(-0.9, min(0.9, leaning + 0.3 * move + rng.gauss(0, 0.35)))))
            base = int(lots * 0.5)
            minute = 9 * 60 + i
            items.append({"date": key, "hhmm": "%02d%02d" % (minute // 60, minute % 60),
                          "buy": base + max(net, 0), "sell": base + max(-net, 0)})
        out[sid] = items
    return out


def sell_buy_group(request, data):
    """The live answer of the sell-buy group call, keyed by the group names."""
    symbol = request.path.rsplit("/", 1)[-1]
    if livemarket.stock_row(symbol) is None or livemarket.warrant_terms(symbol):
        return None
    names = refdata.read_strings(set(GROUPS))
    day, until = livemarket.stock_day(symbol)
    return {names.get(sid, str(sid)): items for sid, items in rows(symbol, day, until).items()}

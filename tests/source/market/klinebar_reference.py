#!/usr/bin/python3
"""Reference values for the chart-bar indicators, computed independently.

Generates a deterministic random bar series (prices representable in f32 so
that both sides start from the same numbers), computes every indicator in
double precision with straightforward formulas, and prints one line per bar:
the input columns, then the indicator columns, tab separated. The C++ test
runs this script, rebuilds the bars from the inputs, runs its own pass and
compares within a relative tolerance.

Usage: klinebar_reference.py [count] [seed]
"""
import math
import struct
import sys

INPUTS = ["open", "high", "low", "close", "volume", "amount", "costWeight1", "costWeight2", "costWeight3"]
OUTPUTS = (["ma%d" % p for p in (5, 10, 20, 60, 120, 240)]
           + ["volumeMa%d" % p for p in (5, 10, 20, 60, 120, 240)]
           + ["amountMa%d" % p for p in (5, 10, 20, 60, 120, 240)]
           + ["bias", "trend", "smoothClose", "rsi5", "rsi5Gain", "rsi5Loss", "rsi10", "rsi10Gain", "rsi10Loss",
              "k", "d", "j", "emaFast", "emaSlow", "dea", "macdHist",
              "bollUpper1", "bollLower1", "bollUpper2", "bollLower2",
              "atr14", "plusDm14", "minusDm14", "plusDi", "minusDi", "adx",
              "costLine1", "costLine2", "costLine3", "atr10",
              "chan1Upper", "chan1Mid", "chan1Lower", "chan2Upper", "chan2Mid", "chan2Lower",
              "sar", "sarDir", "sarEp", "sarAf"])


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


class Lcg:
    """A small linear congruential generator, so the series is the same everywhere."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / float(0x7FFFFFFF)


def make_bars(count, seed):
    rng = Lcg(seed)
    bars = []
    price = 100.0
    for i in range(count):
        open_ = price
        price = max(5.0, price * (1.0 + (rng.next() - 0.5) * 0.06))
        close = price
        high = max(open_, close) * (1.0 + rng.next() * 0.02)
        low = min(open_, close) * (1.0 - rng.next() * 0.02)
        volume = int(rng.next() * 50000)
        if rng.next() < 0.03:
            volume = 0
        bar = {
            "open": f32(round(open_, 2)), "high": f32(round(high, 2)), "low": f32(round(low, 2)),
            "close": f32(round(close, 2)), "volume": volume,
            "amount": float(int(volume * close * 10)) / 10.0,
            "costWeight1": int(rng.next() * 1000), "costWeight2": int(rng.next() * 1000),
            "costWeight3": int(rng.next() * 1000),
        }
        if rng.next() < 0.2:
            bar["costWeight2"] = 0
        if rng.next() < 0.05:
            bar["costWeight1"] = 0
        bars.append(bar)
    return bars


def sma(values, i, p):
    if i + 1 < p:
        return 0.0
    return sum(values[i - p + 1:i + 1]) / p


def compute(bars):
    n = len(bars)
    o = [{} for _ in bars]
    close = [b["close"] for b in bars]
    high = [b["high"] for b in bars]
    low = [b["low"] for b in bars]
    vol = [float(b["volume"]) for b in bars]
    amt = [b["amount"] for b in bars]

    for i in range(n):
        for p in (5, 10, 20, 60, 120, 240):
            o[i]["ma%d" % p] = sma(close, i, p)
            o[i]["volumeMa%d" % p] = sma(vol, i, p)
            o[i]["amountMa%d" % p] = sma(amt, i, p)
        ma20 = o[i]["ma20"]
        o[i]["bias"] = (close[i] - ma20) / ma20 * 100.0 if ma20 else 0.0

    # Close breakout against the three previous closes.
    for i in range(n):
        if i == 0:
            o[i]["trend"] = 0
            continue
        window = close[max(0, i - 3):i]
        if close[i] > max(window):
            o[i]["trend"] = 1
        elif close[i] < min(window):
            o[i]["trend"] = -1
        else:
            o[i]["trend"] = o[i - 1]["trend"]

    s = close[0]
    for i in range(n):
        s = close[i] if i == 0 else s * 22.0 / 23.0 + close[i] / 23.0
        o[i]["smoothClose"] = s

    for period, name in ((5, "rsi5"), (10, "rsi10")):
        gain = loss = 0.0
        for i in range(n):
            if n < period + 1 or i < period:
                gain = loss = rsi = 0.0
            else:
                if i == period:
                    changes = [close[t] - close[t - 1] for t in range(1, period)]
                    gain = sum(c for c in changes if c > 0) / period
                    loss = -sum(c for c in changes if c < 0) / period
                else:
                    c = close[i] - close[i - 1]
                    gain = gain + (max(c, 0.0) - gain) / period
                    loss = loss + (max(-c, 0.0) - loss) / period
                rsi = gain / (gain + loss) * 100.0 if gain + loss > 0 else 0.0
            o[i][name], o[i][name + "Gain"], o[i][name + "Loss"] = rsi, gain, loss

    k = d = 0.0
    for i in range(n):
        if n < 9 or i < 8:
            k = d = j = 0.0
        else:
            pk, pd = (50.0, 50.0) if i == 8 else (k, d)
            hh = max([0.0] + high[i - 8:i + 1])
            ll = min([9999999.0] + low[i - 8:i + 1])
            rsv = (close[i] - ll) / (hh - ll) * 100.0 if hh != ll else 0.0
            k = pk + (rsv - pk) / 3.0
            d = pd + (k - pd) / 3.0
            j = 3 * k - 2 * d
        o[i]["k"], o[i]["d"], o[i]["j"] = k, d, j

    fast = slow = dea = 0.0
    for i in range(n):
        p = (high[i] + low[i] + 2 * close[i]) / 4.0
        if i == 0:
            fast = slow = p
        fast = fast + (p - fast) * 2.0 / 13.0
        slow = slow + (p - slow) * 2.0 / 27.0
        dea = dea + ((fast - slow) - dea) * 0.2
        o[i]["emaFast"], o[i]["emaSlow"], o[i]["dea"] = fast, slow, dea
        o[i]["macdHist"] = fast - slow - dea

    for i in range(n):
        if n < 20 or i < 19:
            o[i].update(bollUpper1=0.0, bollLower1=0.0, bollUpper2=0.0, bollLower2=0.0)
            continue
        w = close[i - 19:i + 1]
        mean = sum(w) / 20.0
        sd = math.sqrt(sum((x - mean) ** 2 for x in w) / 20.0)
        o[i].update(bollUpper1=mean + sd, bollLower1=mean - sd, bollUpper2=mean + 2 * sd, bollLower2=mean - 2 * sd)

    def true_range(i):
        return max(high[i] - low[i], abs(high[i] - close[i - 1]), abs(low[i] - close[i - 1]))

    def wilder(prev, x, m):
        return prev * (m - 1) / m + x / m

    atr = pdm = mdm = 0.0
    pdi = mdi = adx = 0.0
    for i in range(n):
        if i == 0:
            atr = pdm = mdm = 0.0
        else:
            m = min(14, i)
            atr = wilder(atr, true_range(i), m)
            up = high[i] - high[i - 1]
            down = low[i - 1] - low[i]
            pdm = wilder(pdm, up if (up > down and up > 0) else 0.0, m)
            mdm = wilder(mdm, down if (down > up and down > 0) else 0.0, m)
        if atr != 0:
            pdi = pdm / atr * 100.0
            mdi = mdm / atr * 100.0
            dx = abs(pdi - mdi) / (pdi + mdi) * 100.0 if pdi + mdi != 0 else 0.0
            adx = dx if i == 0 else wilder(adx, dx, min(14, i))
        o[i].update(atr14=atr, plusDm14=pdm, minusDm14=mdm, plusDi=pdi, minusDi=mdi, adx=adx)

    for i in range(n):
        for name, wkey in (("costLine1", "costWeight1"), ("costLine2", "costWeight2"), ("costLine3", "costWeight3")):
            if i < 21:
                o[i][name] = 0.0
                continue
            if name == "costLine2" and bars[i]["costWeight2"] == 0:
                o[i][name] = o[i - 1][name]
                continue
            sw = 0
            tot = 0.0
            for b in bars[i - 21:i + 1]:
                if b["volume"] > 0:
                    sw += b[wkey]
                    tot += b[wkey] * b["amount"] * 100000.0 / b["volume"]
            o[i][name] = tot / sw if sw > 0 else 0.0

    atr10 = 0.0
    ema = 0.0
    for i in range(n):
        atr10 = 0.0 if i == 0 else wilder(atr10, true_range(i), min(10, i))
        o[i]["atr10"] = atr10
        if i == 0:
            for c in ("chan1", "chan2"):
                o[i].update({c + "Upper": 0.0, c + "Mid": 0.0, c + "Lower": 0.0})
            continue
        p = (high[i] + low[i] + 2 * close[i]) / 4.0
        if i == 1:
            ema = p
        ema = ema + (p - ema) * 2.0 / 11.0
        for c, w in (("chan1", atr10), ("chan2", 2 * atr10)):
            o[i].update({c + "Upper": ema + w, c + "Mid": ema, c + "Lower": ema - w})

    # Parabolic SAR: seeded on bar 1 from bars 0 and 1, acceleration 0.02 to 0.2.
    o[0].update(sar=0.0, sarDir=0, sarEp=0.0, sarAf=0.0)
    if high[1] < high[0] and low[1] < low[0]:
        direction, sar, ep = -1, high[0], low[0]
    else:
        direction, sar, ep = 1, low[0], high[0]
    af = 0.0
    o[1].update(sar=sar, sarDir=direction, sarEp=ep, sarAf=af)
    for i in range(2, n):
        if direction > 0:
            if high[i - 1] > ep:
                ep = high[i - 1]
                af = min(0.2, af + 0.02)
            nxt = min(sar + (ep - sar) * af, low[i - 1], low[i - 2])
            if nxt > low[i]:
                direction, nxt, af, ep = -1, ep, 0.02, low[i]
        else:
            if low[i - 1] < ep:
                ep = low[i - 1]
                af = min(0.2, af + 0.02)
            nxt = max(sar + (ep - sar) * af, high[i - 1], high[i - 2])
            if high[i] > nxt:
                direction, nxt, af, ep = 1, ep, 0.02, high[i]
        sar = nxt
        o[i].update(sar=sar, sarDir=direction, sarEp=ep, sarAf=af)
    return o


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 20260612
    bars = make_bars(count, seed)
    out = compute(bars)
    print("\t".join(INPUTS + OUTPUTS))
    for b, r in zip(bars, out):
        print("\t".join([repr(b[k]) for k in INPUTS] + [repr(r[k]) for k in OUTPUTS]))


if __name__ == "__main__":
    main()

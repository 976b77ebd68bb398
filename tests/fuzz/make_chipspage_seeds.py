#!/usr/bin/python3
"""Writes the seed inputs of fuzz_chipspage into corpus/fuzz_chipspage/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_chipspage_seeds.py
Each seed is one JSON object: the period, daily candles, top-15 rows of both sides,
a broker's daily rows, positional indicator rows and a pointer x.
"""
import json

from seedfiles import write_seeds


def day(i):
    return "2026%02d%02d" % (12 - i // 28, 28 - i % 28)


def row(broker, buy, sell, date="20261210", name="b x"):
    return {"broker_id": broker, "broker_name": name, "date": date, "buy_volume": buy, "sell_volume": sell,
            "total": buy - sell, "buy_avg_price": 10.5, "sell_avg_price": 11.25}


def indicator(i, columns=32):
    """An indicator row: ints in columns 5 and 6, floats in 8 and 10."""
    out = [day(i), "2330", "name"] + ["t"] * 2 + [str((i % 7 - 3) * 100), str(i * 11 - 50)]
    out += ["%.2f" % (i * 0.37) for _ in range(7, 11)] + ["1"] * (columns - 11)
    out[10] = "%.2f" % (-i * 0.5)
    return out[:columns]


CANDLES = [[day(i), 100 + i, 102 + i, 99 + i, 101 + i, 1000 + i] for i in reversed(range(60))]
SEEDS = {
    "plain": {"days": 5, "candles": CANDLES, "buyTop15": [row("A", 5000, 1000), row("B", 3000, 0)],
              "sellTop15": [row("C", 0, 6000)], "daily": [row("A", 7000, 2000, day(i)) for i in range(20)],
              "cursor": 200},
    "zero-nets": {"days": 1, "candles": CANDLES[:3], "buyTop15": [row("A", 1000, 1000)],
                  "sellTop15": [row("C", 0, 0)], "cursor": -5},
    "more-sellers": {"days": 20, "candles": CANDLES, "buyTop15": [row("A", 9000, 0)],
                     "sellTop15": [row("S%d" % i, 0, 1000 * (i + 1)) for i in range(15)]},
    "bad-dates": {"days": 100, "candles": [["2026", 1, 1, 1, 1, 1], ["abcdefgh", 1, 2, 0, 1, 5], [day(0), 1, 1, 1, 1, 1]],
                  "daily": [row("A", 1, 2, "2026"), row("A", 1, 2, "")], "cursor": 99999},
    "custom-period": {"days": 7, "candles": CANDLES, "buyTop15": [row("A", 1, 0)], "cursor": 10},
    "empty": {},
    "branch-dates": {"days": 5, "candles": CANDLES,
                     "daily": [row("9A00", 1999, 999, day(0)), row("9A00", 5000, 0, day(1)),
                               row("9A00", 9000, 0, day(1)), row("9A00", 7000, 0, "2026/12/27"),
                               {"date": day(3)}, {"buy_volume": 4000}, row("9A00", 4294967295, 0, day(4))]},
    "indicators": {"days": 1, "candles": CANDLES,
                   "indicators": [indicator(i) for i in range(40)] + [indicator(41, 29), indicator(42, 12),
                                                                      ["20261201", "x"], []]},
    "indicator-extremes": {"days": 1, "candles": CANDLES[:5],
                           "indicators": [[day(i), "", "", "", "", "2147483647", "-2147483648", "0", "1e38", "0",
                                           "-1e38"] + ["0"] * 21 for i in range(5)]},
}


def main():
    write_seeds("fuzz_chipspage", {name: json.dumps(seed) for name, seed in SEEDS.items()})


if __name__ == "__main__":
    main()

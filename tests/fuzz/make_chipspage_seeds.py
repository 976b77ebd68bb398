#!/usr/bin/python3
"""Writes the seed inputs of fuzz_chipspage into corpus/fuzz_chipspage/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_chipspage_seeds.py
Each seed is one JSON object: the period, daily candles, top-15 rows of both sides,
a broker's daily rows and a pointer x.
"""
import json

from seedfiles import write_seeds


def day(i):
    return "2026%02d%02d" % (12 - i // 28, 28 - i % 28)


def row(broker, buy, sell, date="20261210", name="b x"):
    return {"broker_id": broker, "broker_name": name, "date": date, "buy_volume": buy, "sell_volume": sell,
            "total": buy - sell, "buy_avg_price": 10.5, "sell_avg_price": 11.25}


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
}


def main():
    write_seeds("fuzz_chipspage", {name: json.dumps(seed) for name, seed in SEEDS.items()})


if __name__ == "__main__":
    main()

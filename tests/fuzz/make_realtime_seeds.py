#!/usr/bin/python3
"""Writes the seed inputs of fuzz_realtime into corpus/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_realtime_seeds.py
fuzz_realtime reads: byte 0 the views' state (bit 0 the order book shown,
bits 1-2 its mode, bit 3 chip data present, bit 2 also the panel's section,
bits 4-5 the stock, bit 7 the intraday pages with bit 6 the warrant's), then
ten texts separated by 0x1F: the book's bid and ask texts, a live quote, a
match list, the auxiliary quote, the buy/sell hand-over, an OHLC body, eleven
chip values with "beforeVolume", the minute-bar text, and groups of six
numbers: a large-trade minute (hhmm and four flows) and a pool item's hhmmss
with its spread type as the last digit (negative: the short list). With bit 7
the minute-bar text is also the battery page's 5-minute text and the
pool-history page's minute history, and the OHLC body also the School's
battery list and robot 2's daily pool history; bits 0, 1-2, 3 and 4-5 then
also pick the pool-history page's robot, side, chart mode and sub chart.
"""
import json

from seedfiles import write_seeds

DAY = "20261211"


def match(serial, hhmmss, price=100.5, volume=3, quote1=100.0, quote2=100.5):
    return "%.2f,%d,%d,%.2f,%s%s,%.2f,%.2f,%d" % (price, volume, volume, price, DAY, hhmmss, quote1, quote2, serial)


def seed(flags, texts):
    return bytes([flags]) + b"\x1f".join(t.encode("utf-8") for t in texts)


TRADES = [match(1, "090000"), match(2, "090510", 101, 25, 101, 101.5), match(3, "090520", 99, 12, 98.5, 99),
          match(4, "090600", 110, 5, 0, -1), match(5, "095901", 101, 40, 101, 101.5)]
QUOTE = json.dumps({"bullBearRefPx": "110,90,100", "dayHighLow": "110,98", "tradingSession": 2,
                    "exchange": "TWSE", "match": TRADES[-1]})
LIST = json.dumps({"exchange": "TWSE", "symbol": "2330", "match": TRADES})
OHLC = json.dumps({"mv3": 200, "mv3Count": 2, "mv5": 400, "mv5Count": 4, "mv15": 1000, "mv15Count": 9,
                   "mv30": 3000, "mv30Count": 29, "mv60": 0, "mv60Count": -1, "mvDay": 95, "mvDayCount": 1})
SELLBUY = json.dumps({"sell": "6", "buy": "10", "total": "16"})
CHIPS = "5 -7 12 0 1 8 9 10 -3 1500 2 1000"

SEEDS = {
    "book-and-trades": seed(0x0D, ["100.5,12,100,30,99.5,0.4", "101,8,101.5,20,0,5,102.5,7,103,9",
                                   QUOTE, LIST, "2.3", SELLBUY, OHLC, CHIPS]),
    "list-mode-second-section": seed(0x03 | 0x04 | 0x08, ["100,1", "101,1", QUOTE, LIST, "2.3", SELLBUY, OHLC,
                                                          CHIPS]),
    "no-chips-hidden": seed(0x00, ["", "", QUOTE, LIST, "0", "", OHLC, ""]),
    "odd-depth-texts": seed(0x09, ["abc,,1.5,x,nan,inf", "-1,-2,1e40,1e40", QUOTE, LIST, "1e30", SELLBUY,
                                   OHLC, "1 2 3 4 5 6 7 8 9 10 11 0.000001"]),
    "short-rows": seed(0x19, ["100,1", "101", QUOTE,
                              json.dumps({"match": ["1,2,3", "", "1,2,3,4,2026121109,5,6,7", TRADES[0]]}),
                              "2.3", SELLBUY, json.dumps({"mv3Count": -1, "mvDayCount": -1}), "-2147483648"]),
    "emerging-stock": seed(0x1D, ["50,2000,49.5,1000", "50.5,3000", QUOTE.replace("TWSE", "OES"), LIST, "900",
                                  SELLBUY, OHLC, CHIPS]),
    "unknown-stock": seed(0x3D, ["100,1", "101,1", QUOTE, LIST, "2.3", SELLBUY, OHLC, CHIPS]),
    "list-open": seed(0x0D, ["", "", QUOTE, LIST[:-1], "2.3", SELLBUY, OHLC[:-5], CHIPS]),
}



def minute_bars(count, start=0, step=1):
    rows = []
    for i in range(start, start + count * step, step):
        late = 9 * 60 + i + 1
        close = 100 + (i * 7) % 23 * 0.5 - 4
        rows.append({"date": DAY, "hhmm": "%02d%02d" % (late // 60, late % 60), "open": close - 0.5,
                     "high": close + 0.5, "low": close - 1, "close": close, "volume": 10 + i % 50,
                     "avgPrice": close})
    return json.dumps({"kbars": rows})


def trade_numbers(minutes, pools=()):
    groups = []
    for i in range(minutes):
        hh, mm = divmod(9 * 60 + i, 60)
        pool = pools[i] if i < len(pools) else 0
        groups.append("%02d%02d %d %d %d %d %d" % (hh, mm, (i % 7 - 3) * 10, 3 - i % 5, i % 3, (i % 4 - 2) * 5,
                                                   pool))
    return " ".join(groups)


INTRADAY = {
    "analysis-day": seed(0x8D, ["100.5,12", "101,8", QUOTE, LIST, "2.3", SELLBUY, OHLC, CHIPS,
                                minute_bars(270), trade_numbers(270, [0] * 75 + [1015200, -1130051])]),
    "warrant-day": seed(0xCD, ["", "", QUOTE, LIST, "2.3", SELLBUY, OHLC, "", minute_bars(60), ""]),
    "analysis-more-trades-than-bars": seed(0x8E, ["", "", QUOTE, LIST, "2.3", SELLBUY, OHLC, CHIPS,
                                                  minute_bars(10), trade_numbers(200)]),
    "analysis-bars-out-of-order": seed(0x8D, ["", "", QUOTE, LIST, "2.3", SELLBUY, OHLC, CHIPS,
                                              minute_bars(40, 39, -1), trade_numbers(5)]),
    "analysis-int-limits": seed(0x8D, ["", "", QUOTE, LIST, "2.3", SELLBUY, OHLC, CHIPS, minute_bars(5),
                                       "0900 2147483647 -2147483648 -2147483648 2147483647 999999999 "
                                       "0901 2147483647 -2147483648 1e300 -1e300 -99"]),
    "emerging-long-day": seed(0x9D, ["", "", QUOTE.replace("TWSE", "OES"), LIST, "900", SELLBUY, OHLC, CHIPS,
                                     minute_bars(360), trade_numbers(360)]),
}
SEEDS.update(INTRADAY)


def history(interval, days=("20261210", DAY), minutes=270):
    rows = []
    for date in days:
        for k in range(minutes // interval):
            end = 9 * 60 + (k + 1) * interval
            rows.append({"date": date, "hhmm": "%02d%02d" % (end // 60, end % 60), "close": "%.2f" % (100 + k % 7 - 3)})
    return json.dumps(rows)


def both_sides(minutes, big=None, reverse=False):
    """Trades of both sides a minute, the opening row first; `big` lots in minute `big`."""
    trades = []
    serial = 0
    for i in range(minutes):
        hhmm = "%02d%02d" % divmod(9 * 60 + i, 60)
        for k in range(i % 4 + 1):
            serial += 1
            first = (i + k) % 3 != 0
            volume = 300 if i == big else 1 + (i * k) % 5
            trades.append(match(serial, hhmm + "%02d" % (k * 10), 100, volume, 99.5 if first else 100,
                                100 if first else 100.5))
    return json.dumps({"exchange": "TWSE", "symbol": "2330", "match": trades[::-1] if reverse else trades})


# Fighting page: the stored 3- and 5-minute replies follow the large-trade numbers.
FIGHTING = {
    "fighting-day": seed(0x8D, ["", "", QUOTE, both_sides(60, 59), "2.3", SELLBUY, OHLC, CHIPS, minute_bars(60),
                                "", history(3, minutes=60), history(5, minutes=60)]),
    "fighting-unparsable-history": seed(0x8D, ["", "", QUOTE, both_sides(30), "", "", "", CHIPS, minute_bars(30), "",
                                               "[{\"date\":\"2026", "{\"kbars\":7}"]),
    "fighting-previous-day-only": seed(0x8E, ["", "", QUOTE, both_sides(20), "", "", "", "", minute_bars(20), "",
                                              history(3, ("20261210",)), history(5, ("20261209", "20261210"))]),
    "fighting-rows-out-of-order": seed(0x8D, ["", "", QUOTE, both_sides(40, reverse=True), "", "", "",
                                              CHIPS, minute_bars(40, 39, -1), "", history(3), history(5)]),
}
SEEDS.update(FIGHTING)
def five_minute_bars(count):
    rows = []
    for i in range(count):
        minutes = 9 * 60 + 5 * (i + 1)
        close = 100 + (i * 5) % 13 * 0.5 - 3
        rows.append({"date": DAY, "hhmm": "%02d%02d" % divmod(minutes, 60), "open": close - 0.5,
                     "high": close + 0.5, "low": close - 1, "close": close, "volume": 100 + i})
    return json.dumps({"kbars": rows})


BATTERY = json.dumps([{"time": DAY + hhmm, "battery": str(b), "codeTable": "2"}
                      for hhmm, b in (("0905", 3), ("0910", 3), ("0915", 4), ("0915", 9), ("0920", -5))])
POOL_DAY = json.dumps({"result": 1, "stocks": [
    {"stockNo": "2330", "spreadType": t, "time": "2026/12/11 " + hms, "price": "100.5", "pxSpreadRate": r}
    for t, hms, r in (("0", "09:15:20", "1.5"), ("1", "10:02:00", "-0.4"), ("x", "11:00", "0"), ("1", "", "2"))]})

POOL_PAGES = {
    "battery-day": seed(0x80, ["", "", QUOTE, LIST, "2.3", SELLBUY, BATTERY, "", five_minute_bars(54),
                               trade_numbers(54, [0] * 10 + [1015200, -1130051])]),
    "pool-history-minutes": seed(0x87, ["", "", QUOTE, LIST, "2.3", SELLBUY, POOL_DAY, "", minute_bars(270),
                                        trade_numbers(270, [0] * 20 + [915200, -1002001, 915203])]),
    "pool-history-daily": seed(0xB8, ["", "", QUOTE, LIST, "2.3", SELLBUY, POOL_DAY, CHIPS, minute_bars(30),
                                      trade_numbers(30)]),
}
SEEDS.update(POOL_PAGES)

if __name__ == "__main__":
    write_seeds("fuzz_realtime", SEEDS)

"""The School service's watch figures of a stock on the living demo market
(livemarket.py), made from the stock's own days so that the signal list reads as on a
trading day:

    battery        0 .. 8: where the price stands in the range of the last nine days
                   (the day's high and low with the eight closes before)
    codeTable      -3 .. 3: the price's distance from its 20-day average, in 2 % steps
    MA5Val         percent of the price above (+) or below (-) its 5-day average
    HL2Val         percent of the price above the high (+) or below the low (-) of the
                   two days before, 0 between them
    deathCrossKeyVal
                   percent of the 3-day average above (+) or below (-) the 5-day one
    beforeVolume   the previous day's volume in lots (a share-counted stock's feed counts
                   shares, which the program divides into lots)
    wind           the day's buying pressure in percent, -60 .. 60, following the change

The 5-day and 3-day averages count the present price as the newest close. Everything is
figured at the market clock's second, so a stock's record, its topics and its battery
page agree with its quotes and candles.

    all_in_one(symbol, now)         one record of getBattery.do
    battery_list(now)               the records of the covered stocks (COVERED below)
    wind_list(now)                  getWind.do's records of the covered stocks
    levels(symbol, day, until)      (battery, codeTable) at a second
    death_cross(symbol, now)        the /topic/deathCross.<symbol> body
    topic_content(destination, now) a stock's School topics (STOCK_TOPICS): its levels,
                                    death cross, average price, five K-bars' high, the
                                    previous day's lots, moving averages and the prices
                                    traded most
    page_content(destination, now)  a picking list's topic (raise, pools, gaps, Bollinger
                                    bands, battery and MACD boards): the stocks at hand
                                    that pass the list's own rule, farthest first

The covered stocks are those the demo market's lists show (its demo groups and the
default group) and every stock whose price history the market has already walked and
whose days before today the School has figured: a stock's first walk takes a while
(about a tenth of a second) and its five days before more (a twentieth), so the list
neither walks nor figures stocks while the client waits for it. keep_warm (the living
market's warming thread) figures the groups' stocks at once (or reads them from the
file an earlier start of the day kept) and then, in the background, each stock the
market walks.
"""

import copy
import datetime
import functools
import hashlib
import json
import os
import math
import random
import threading
import time

import livemarket
import marketclock

AVERAGE_DAYS = 20
RANGE_DAYS = 9
LONG_DAYS = 60


def _key(day):
    return day.strftime("%Y%m%d")


# (symbol, day) of the stocks whose days before `day` _before has figured.
_figured = set()
_figured_lock = threading.Lock()


def _before(symbol, day):
    """What the School knows of the days before `day` (see _figure_before): kept
    from an earlier start when there is such a day (_load_kept), else figured."""
    with _figured_lock:
        out = _kept.get((symbol, day))
    if out is None:
        out = _figure_before(symbol, day)
    with _figured_lock:
        _figured.add((symbol, day))
    return out


# ---- the days before, kept on disk between starts ----
# Figuring a stock's days before today builds its five last days minute by minute
# (a twentieth of a second a stock); the demo groups' seventy stocks took seconds at
# every start of the services, and the first sign-in waited for them. They depend
# on nothing but the stock, the day and the code, so the groups' are kept in one
# file a day beside the kept walks, named after this code's text as well.

# (symbol, day) -> the tuple _figure_before gives, read from the kept file.
_kept = {}
_KEPT_MAGIC = "standin-school-before 2"


def _kept_file(day):
    folder = livemarket._walk_folder()
    if folder is None:
        return None
    try:
        with open(__file__, "rb") as handle:
            digest = hashlib.sha256(handle.read()).hexdigest()[:12]
    except OSError:
        return None
    return os.path.join(folder, "school-before-%s-%s.json" % (_key(day), digest))


def _load_kept(day):
    """Takes in the kept figures of `day`; a missing or damaged file only means
    they are figured again."""
    path = _kept_file(day)
    if path is None:
        return
    try:
        with open(path, "r", encoding="utf-8") as handle:
            data = json.load(handle)
        if data.get("magic") != _KEPT_MAGIC:
            return
        loaded = {}
        for symbol, (closes, highs, lows, volumes) in data["stocks"].items():
            if len(closes) != LONG_DAYS or len(highs) != 2 or len(lows) != 2 or len(volumes) != 5:
                return
            loaded[(symbol, day)] = ([float(v) for v in closes], [float(v) for v in highs],
                                     [float(v) for v in lows], [int(v) for v in volumes])
    except (OSError, ValueError, KeyError, TypeError, AttributeError):
        return
    with _figured_lock:
        for key, value in loaded.items():
            _kept.setdefault(key, value)


def group_codes():
    """The groups' listed stocks, each once: those whose figures are kept."""
    return [code for code in dict.fromkeys(_group_codes()) if _listed(code)]


def keep(day, stocks):
    """Writes the figures of `day` ({symbol: what _figure_before gives}) whole or not
    at all."""
    path = _kept_file(day)
    if path is None:
        return
    temporary = "%s.%d.%d" % (path, os.getpid(), threading.get_ident())
    try:
        with open(temporary, "w", encoding="utf-8") as handle:
            json.dump({"magic": _KEPT_MAGIC, "stocks": stocks}, handle)
        os.replace(temporary, path)
    except OSError:
        try:
            os.unlink(temporary)
        except OSError:
            pass


@functools.lru_cache(maxsize=4096)
def _figure_before(symbol, day):
    """What the School knows of the days before `day`: (closes, newest last, of LONG_DAYS
    days; highs and lows of the two days before; volumes of the five days before)."""
    # A stock's first walk goes a year at a time, so the market's other requests
    # never wait long for the walk's lock.
    for year in range(livemarket.ANCHOR.year + 1, day.year + 1):
        livemarket.close_of(symbol, datetime.date(year, 1, 1))
    previous = marketclock.previous_trading_day(day)
    days = marketclock.trading_days_back(previous, LONG_DAYS)
    closes = [livemarket.close_of(symbol, d) for d in days]
    bars = [livemarket.daily_bar(symbol, d, livemarket.WHOLE_DAY, day) for d in days[-5:]]
    highs = [b[1] for b in bars[-2:]]
    lows = [b[2] for b in bars[-2:]]
    volumes = [b[4] for b in bars]
    return closes, highs, lows, volumes


def _today(symbol, day, until):
    """(price, high, low, volume, average price, price a minute before) of the day up to a
    second; the reference all day before the open."""
    path = livemarket.day_path(symbol, day)
    figures = path.figures(until)
    if figures is None:
        return path.reference, path.reference, path.reference, 0, path.reference, path.reference
    price, _, high, low, volume = figures[:5]
    minute = path.minute_of(until)
    whole = path.minutes[:minute] if until < path.end else path.minutes
    traded = sum(m[4] for m in whole)
    average = sum(m[3] * m[4] for m in whole) / traded if traded else price
    before = whole[-1][3] if whole else path.open
    return price, high, low, volume, average, before


def _average(values):
    return sum(values) / len(values) if values else 0.0


def _percent(value, base):
    return (value - base) * 100.0 / base if base else 0.0


def _clamp(value, low, high):
    return max(low, min(high, value))


def levels(symbol, day, until):
    """(battery 0..8, codeTable -3..3) of the stock at a second of its day."""
    closes, _, _, _ = _before(symbol, day)
    price, high, low, _, _, _ = _today(symbol, day, until)
    return _levels(closes, price, high, low)


def _levels(closes, price, high, low):
    recent = closes[-(RANGE_DAYS - 1):]
    top, bottom = max(recent + [high]), min(recent + [low])
    battery = int(round(8.0 * (price - bottom) / (top - bottom))) if top > bottom else 4
    average20 = _average(closes[-(AVERAGE_DAYS - 1):] + [price])
    code_table = int(round(_percent(price, average20) / 2.0))
    return _clamp(battery, 0, 8), _clamp(code_table, -3, 3)


def _at(now, symbol=None):
    """(day, until) the screens show now: the stock's, on its own session, for a symbol."""
    now = now or marketclock.taiwan_now()
    return livemarket.stock_day(symbol, now) if symbol else marketclock.stock_day(now)


def all_in_one(symbol, now=None):
    """The stock's getBattery.do record at the clock's time (numbers as texts, as the
    School sends them)."""
    day, until = _at(now, symbol)
    closes, highs, lows, volumes = _before(symbol, day)
    price, high, low, traded, average, minute_before = _today(symbol, day, until)
    # The day's figures count lots, as the days before do (a share-counted stock's
    # feed counts shares).
    volume = livemarket.lots_of(symbol, traded)
    battery, code_table = _levels(closes, price, high, low)
    ma3 = _average(closes[-2:] + [price])
    ma5 = _average(closes[-4:] + [price])
    ma20 = _average(closes[-(AVERAGE_DAYS - 1):] + [price])
    ma60 = _average(closes[-(LONG_DAYS - 1):] + [price])
    h2, l2 = max(highs), min(lows)
    hl2 = _percent(price, h2) if price > h2 else _percent(price, l2) if price < l2 else 0.0
    cross = _percent(ma3, ma5)
    spread = math.sqrt(_average([(c - ma20) ** 2 for c in closes[-(AVERAGE_DAYS - 1):] + [price]]))
    row = livemarket.stock_row(symbol) or {}
    try:
        shares = float(row.get("NumberOfShares") or 0)
    except ValueError:
        shares = 0.0
    rng = random.Random("school/%s/%s" % (symbol, _key(day)))
    change = _percent(price, closes[-1])
    day_trading = _clamp(rng.gauss(25, 10), 0, 90)
    buy = _clamp(rng.gauss(20 + change * 3, 8), 0, 100)
    sell = _clamp(rng.gauss(20 - change * 3, 8), 0, 100)
    mv = {}
    for n in (3, 5, 15, 30, 60):
        mv["mv%d" % n] = "%.2f" % sum(closes[-(n - 1):])
        mv["mv%dCount" % n] = str(n - 1)
    record = {
        "stockNo": symbol, "battery": str(battery), "codeTable": str(code_table),
        "deathCrossKeyMKVal": "%.2f" % cross, "deathCrossKeyVal": "%.2f" % cross,
        "MA5": "%.2f" % ma5, "MA3": "%.2f" % ma3, "major": "%.2f" % (change * volume / 20.0),
        "average": "%.2f" % average, "shortMa": "1" if ma5 > ma20 else "0", "longMa": "1" if ma20 > ma60 else "0",
        "H2Val": "%.2f" % h2, "L2Val": "%.2f" % l2, "MA5Val": "%.2f" % _percent(price, ma5),
        "HL2Val": "%.2f" % hl2, "beforeVolume": str(volumes[-1]), "volume5": "%.0f" % _average(volumes),
        "MarketValueAvg": "%.0f" % (price * shares * 1000), "turnover": "%.2f" % (volume * 100.0 / shares if shares else 0),
        "mvDay": "%.2f" % sum(closes[-(LONG_DAYS - 1):]), "mvDayCount": str(LONG_DAYS - 1),
        "H1Val": "%.2f" % highs[-1], "L1Val": "%.2f" % lows[-1],
        "mvHistory5": "%.2f" % _average(closes[-5:]), "mvHistory60": "%.2f" % _average(closes),
        "dayTrading": "%.2f" % day_trading, "buyProportion": "%.2f" % buy, "buyProportion3": "%.2f" % (buy * 1.4),
        "sellProportion": "%.2f" % sell, "sellProportion3": "%.2f" % (sell * 1.4),
        "bollingerUp1": "%.2f" % (ma20 + spread), "bollingerUp2": "%.2f" % (ma20 + 2 * spread),
        "bollingerDown1": "%.2f" % (ma20 - spread), "bollingerDown2": "%.2f" % (ma20 - 2 * spread),
        "k1mPrice": "%.2f" % minute_before,
    }
    record.update(mv)
    return record


def wind(symbol, now=None):
    """The stock's wind: the day's change times five with a bias of its own, -60 .. 60."""
    day, until = _at(now, symbol)
    closes = _before(symbol, day)[0]
    price = _today(symbol, day, until)[0]
    rng = random.Random("wind/%s/%s" % (symbol, _key(day)))
    return round(_clamp(_percent(price, closes[-1]) * 5 + rng.gauss(0, 6), -60, 60), 1)


def death_cross(symbol, now=None):
    """The /topic/deathCross.<symbol> body: the cross value of the record, and how often
    the School's robots fired on each side today (a new count each half hour)."""
    day, until = _at(now, symbol)
    closes = _before(symbol, day)[0]
    price = _today(symbol, day, until)[0]
    cross = _percent(_average(closes[-2:] + [price]), _average(closes[-4:] + [price]))
    rng = random.Random("robot/%s/%s/%d" % (symbol, _key(day), until // 1800))
    return json.dumps({"deathCross": "%.2f" % cross, "triggerLong": str(rng.randint(0, 3)),
                       "triggerShort": str(rng.randint(0, 3))})


# ---- the covered stocks ----

def _group_codes():
    codes = []
    for group in livemarket.demo_groups() + livemarket.default_groups():
        codes += [entry["stock_no"] for entry in group["stockList"]]
    return codes


def _walked():
    with livemarket._chain_lock:
        return sorted(livemarket._chains)


def _listed(code):
    return livemarket.stock_row(code) is not None and not livemarket.warrant_terms(code)


def covered(now=None):
    """The groups' stocks, then the walked stocks the School has figured for the day."""
    day = _at(now)[0]
    with _figured_lock:
        figured = {code for code, on in _figured if on == day}
    codes = _group_codes()
    seen, out = set(), []
    for code in codes + [c for c in _walked() if c in figured]:
        if code not in seen and _listed(code):
            seen.add(code)
            out.append(code)
    return out


def battery_list(now=None):
    return [all_in_one(code, now) for code in covered(now)]


def wind_list(now=None):
    return [{"stockNo": code, "wind": "%.1f" % wind(code, now)} for code in covered(now)]


def keep_warm(pause=0.05, period=0.5, stop=None):
    """Figures the groups' stocks, then goes on figuring each stock the market walks,
    pausing `pause` seconds after each so that the requests served beside it are not
    held up; looks for new ones every `period` seconds until `stop` (an Event) is set."""
    kept_day = None
    while stop is None or not stop.is_set():
        day = _at(None)[0]
        if day != kept_day:
            # The groups' stocks are what a first sign-in asks for: from the kept
            # file, or figured at once without pausing and kept for the next start.
            _load_kept(day)
            groups = group_codes()
            with _figured_lock:
                missing = [code for code in groups if (code, day) not in _kept]
            stocks = {code: _before(code, day) for code in groups}
            if missing:
                keep(day, stocks)
            kept_day = day
        with _figured_lock:
            figured = {code for code, on in _figured if on == day}
        for code in _walked():
            if code in figured or not _listed(code):
                continue
            _before(code, day)
            figured.add(code)
            if pause > 0:
                time.sleep(pause)
        time.sleep(period)


STOCK_TOPICS = ("/topic/codeTable.", "/topic/battery.", "/topic/deathCross.", "/topic/averagePrice.",
                "/topic/fivekHigh.", "/topic/amountOfYesterday.", "/topic/OHLC.", "/topic/stockMatch5.")
# The minutes of the averages of the OHLC topic; its mvDay is the 20-day average's.
OHLC_MINUTES = (3, 5, 15, 30, 60)
FIVE_K_MINUTES = 5 * 5


def topic_content(destination, now=None):
    """The body of the stock's topics (STOCK_TOPICS), or None for other topics. Each is
    figured from the day the screens show up to the clock's second: it moves while the
    market trades and stands still when it does not."""
    for prefix in STOCK_TOPICS:
        if destination.startswith(prefix):
            symbol = destination[len(prefix):]
            if livemarket.stock_row(symbol) is None:
                return None
            if prefix == "/topic/deathCross.":
                return death_cross(symbol, now)
            day, until = _at(now, symbol)
            if prefix in ("/topic/codeTable.", "/topic/battery."):
                battery, code_table = levels(symbol, day, until)
                return str(code_table if prefix == "/topic/codeTable." else battery)
            if prefix == "/topic/amountOfYesterday.":
                # The previous day's lots, as the record's beforeVolume.
                return str(_before(symbol, day)[3][-1])
            return _day_topic(prefix, symbol, day, until)
    return None


def _day_topic(prefix, symbol, day, until):
    """The average price, the five K-bars' high, the moving averages' sums and the five
    prices traded most of the day up to a second."""
    price, high, low, _, average, _ = _today(symbol, day, until)
    path = livemarket.day_path(symbol, day)
    minute = path.minute_of(until)
    whole = path.minutes if until >= path.end else path.minutes[:max(0, minute)]
    if prefix == "/topic/averagePrice.":
        return "%.2f" % average
    if prefix == "/topic/fivekHigh.":
        # The high of the last five 5-minute bars: the minutes so far, with the price now.
        return "%.2f" % max([m[1] for m in whole[-FIVE_K_MINUTES:]] + [price])
    if prefix == "/topic/OHLC.":
        # Each average is (sum + price) / (count + 1): the sums of the closes before the
        # price of the last minutes of the day and of the days before.
        closes = [m[3] for m in whole]
        out = {"result": "0"}
        for minutes in OHLC_MINUTES:
            taken = closes[-(minutes - 1):]
            out["mv%d" % minutes] = "%.2f" % sum(taken)
            out["mv%dCount" % minutes] = str(len(taken))
        days = _before(symbol, day)[0][-(AVERAGE_DAYS - 1):]
        out["mvDay"], out["mvDayCount"] = "%.2f" % sum(days), str(len(days))
        return json.dumps(out)
    # stockMatch5: the five prices with the most lots of the day so far, each minute's
    # lots counted at its close.
    lots = {}
    for m in whole:
        lots[m[3]] = lots.get(m[3], 0) + m[4]
    top = sorted(lots.items(), key=lambda item: (-item[1], item[0]))[:5]
    return json.dumps([{"%.2f" % p: str(v) for p, v in sorted(top, reverse=True)}])


# ---- the picking lists ----

# The stocks a picking list names at most.
PAGE_ROWS = 5


def _pick_figures(symbol, day, until):
    """What the picking lists rank a stock of the day by, at a second of it."""
    closes, _, _, _ = _before(symbol, day)
    price, high, low, _, _, _ = _today(symbol, day, until)
    path = livemarket.day_path(symbol, day)
    battery, _ = _levels(closes, price, high, low)
    recent = closes[-(RANGE_DAYS - 1):]
    ma20 = _average(closes[-(AVERAGE_DAYS - 1):] + [price])
    spread = math.sqrt(_average([(c - ma20) ** 2 for c in closes[-(AVERAGE_DAYS - 1):] + [price]])) or 1.0
    out = {"change": _percent(price, closes[-1]), "battery": battery, "price": price,
           "reference": path.reference,
           "cross": _percent(_average(closes[-2:] + [price]), _average(closes[-4:] + [price])),
           "gap": _percent(path.open, closes[-1]), "band": (price - ma20) / spread,
           # How far the price has broken out of the range of the closes before.
           "breakout": max(_percent(price, max(recent)), 0.0) + min(_percent(price, min(recent)), 0.0)}
    elapsed = max(0, min(until, path.end) - marketclock.OPEN)
    for n in range(1, 5):
        # The move over the last n half-hours of the session so far; while the day
        # so far is shorter than two hours, over the last n quarters of it, so that
        # each span is its own from the open on (and so is each robot's pool).
        then = _today(symbol, day, min(until, path.end) - min(1800 * n, elapsed * n // 4))[0]
        out["run%d" % n] = _percent(price, then)
    return out


def _page_rule(destination):
    """(figure, side: 1 the largest first, -1 the smallest, bound the figure must pass,
    limit it must not pass or None, the figure that ranks equal ones) of a picking
    list's topic, or None for other topics. A Bollinger list N holds the stocks past
    the N-th band (N standard deviations from the 20-day average) and not past the
    next, so that its two lists name different stocks; the battery lists rank stocks
    of one battery level by how far they broke out of the days before."""
    rules = {"/topic/raise.1": ("change", 1, 0.0), "/topic/raise.2": ("change", -1, 0.0),
             "/topic/gapHigh": ("gap", 1, 0.0), "/topic/gapLow": ("gap", -1, 0.0),
             "/topic/batteryUp": ("battery", 1, 4), "/topic/batteryDown": ("battery", -1, 4),
             "/topic/macdUp": ("cross", 1, 0.0), "/topic/macdDown": ("cross", -1, 0.0)}
    if destination in rules:
        figure, side, bound = rules[destination]
        return figure, side, bound, None, "breakout" if figure == "battery" else figure
    for prefix, figure, side in (("/topic/pool.", "run", 1), ("/topic/shortPool.", "run", -1),
                                 ("/topic/bollinger.", "band", 1), ("/topic/bollingerEmpty.", "band", -1)):
        tail = destination[len(prefix):]
        if destination.startswith(prefix) and tail.isdigit() and 1 <= int(tail) <= 4:
            n = int(tail)
            if figure == "run":
                return figure + tail, side, 0.0, None, figure + tail
            return "band", side, side * n, side * (n + 1), "band"
    return None


def page_items(destination, now=None):
    """The items of a picking list's topic on the living market, or None for other
    topics: the stocks at hand that pass the list's rule at the clock's time, those
    that pass it farthest first, with their price and change (so a bearish list and
    a bullish one never share a stock, and each list ranks by a figure of its own)."""
    if _page_rule(destination) is None:
        return None
    day, until = _at(now)
    # The market's prices move every five seconds: the lists with them.
    return copy.deepcopy(_page_items_at(destination, day, until - until % 5))


@functools.lru_cache(maxsize=64)
def _page_items_at(destination, day, until):
    import breadth
    figure, side, bound, limit, then = _page_rule(destination)
    picked = []
    for symbol in breadth.pool():
        if not breadth._at_hand(symbol) or livemarket.stock_row(symbol) is None or livemarket.warrant_terms(symbol):
            continue
        figures = _pick_figures(symbol, day, until)
        value = figures[figure]
        # Bearish lists take falling stocks only, bullish ones rising stocks.
        if side * value <= side * bound or side * figures["change"] <= 0:
            continue
        if limit is not None and side * value > side * limit:
            continue
        picked.append((-side * value, -side * figures[then], symbol, figures))
    picked.sort()
    stamp = min(until, marketclock.CLOSE)
    items = []
    for _, _, symbol, figures in picked[:PAGE_ROWS]:
        row = livemarket.stock_row(symbol) or {}
        change = figures["price"] - figures["reference"]
        items.append({"stockNo": symbol, "stockName": row.get("Name", ""),
                      "time": "%s %02d:%02d:%02d" % (day.strftime("%Y/%m/%d"), stamp // 3600, stamp // 60 % 60,
                                                     stamp % 60),
                      "price": "%.2f" % figures["price"], "pxSpread": "%.2f" % change,
                      "pxSpreadRate": "%.2f" % _percent(figures["price"], figures["reference"]),
                      "spreadType": "1" if side > 0 else "0", "battery": str(figures["battery"]),
                      "codeTable": str(levels(symbol, day, until)[1])})
    return items


def page_content(destination, now=None):
    """The body of a picking list's topic, keyed as the School keys it, or None. The
    pool histories' are the robots' pool history of the day so far."""
    if destination in ("/topic/poolHistory", "/topic/shortPoolHistory"):
        items = livemarket.pool_history(destination == "/topic/shortPoolHistory", now)
        return json.dumps({"result": "0", "stocks": items}, ensure_ascii=False)
    items = page_items(destination, now)
    if items is None:
        return None
    key = {"/topic/batteryUp": "battery", "/topic/batteryDown": "battery", "/topic/macdUp": "macdUp",
           "/topic/macdDown": "macdDown"}.get(destination, "stocks")
    return json.dumps({"result": "0", key: items}, ensure_ascii=False)

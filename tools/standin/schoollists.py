"""The School feed host's market lists on the living demo market (livemarket.py): the
new-high and new-low lists, the warning and turn boards, the robots' logs and robot 2's
daily pool history of a stock, made from the stocks' own days at the market clock's
second, so that they name stocks of the stock table and stand still when the market
does not trade.

The stocks they look at are those the picking lists look at: the demo market's most
quoted stocks (breadth.pool) whose price history is at hand.

    hl_list(kind, now)          HL.do?type=N, a bare array of {"stockNo", "stockName"}:
                                kinds 0 .. 4 the stocks that made a new high today:
                                whose day's high so far stands above every close
                                before it since the walks began (0) or of the last
                                19, 59, 119 or 239 trading days (1 .. 4), kinds 5 .. 9
                                those whose day's low so far stands below them alike,
                                10 the stocks at their limit up, 11 at their limit
                                down; farthest first, every stock that passes (the
                                market call counts them). A stock that made its new
                                high or low stays on the day's list when its price
                                turns back: the overview's count of a moment is never
                                larger than the list it opens later
    warning_list(name, now)     getWarningV5, getWarningEmptyV5, getTurnV5 and
                                getTurnEmptyV5: {"result", "stocks": text of a JSON
                                array of {"stockNo", "data"}}; an entry of "data" is a
                                whole minute of the day at whose close the price
                                crossed the list's level (WARNINGS), "YYYY/MM/DD
                                HH:MM:SS price" with the minute's end and its close
    robot_log(destination, now) /topic/rebotLog.j and /topic/rebotEmptyLog.j: the stocks
                                the robot took into its long or short pool j trading
                                days before the day shown (0: that day so far), as
                                {"id", "name"}, in the order they came
    daily_history(symbol, short, now)
                                /topic/poolHistoryDaily.<s> and
                                /topic/poolEmptyHistoryDaily.<s>: robot 2's own days of
                                the stock, as livemarket.pool_daily_history is robot 1's
    feed_topic_content(destination, now)
                                /topic/warning, /topic/shortWarning, /topic/turnWarning
                                and /topic/turnShortWarning: the board of the same kind
                                in four pools by the hour of the last warning;
                                /topic/poolFilter and /topic/poolEmptyFilter: the day's
                                pool stocks of the side with their battery and code
                                table; /topic/dailyStock and /topic/dailyEmptyStock: the
                                robots' pool history of the day so far
"""

import functools
import json
import random

import breadth
import livemarket
import marketclock

FEED_HTTP_PREFIX = "/schoolWebSocket/"
FEED_CONTROL = "/_standin/feed/"

# HL kinds: the days a new high or low is taken over (None: since the walks began).
HL_DAYS = {0: None, 1: 20, 2: 60, 3: 120, 4: 240}
HL_LOWS = 5
HL_LIMIT_UP, HL_LIMIT_DOWN = 10, 11
# Each board's level and the side its minute closes cross it to: the long side is warned
# when the price falls through the day's open, the short side when it rises through it;
# a stock turns up when it rises through its reference, down when it falls through it.
WARNINGS = {"getWarningV5": ("open", -1), "getWarningEmptyV5": ("open", 1),
            "getTurnV5": ("reference", 1), "getTurnEmptyV5": ("reference", -1)}
ROBOT_LOGS = 7
POOL_DAILY_DAYS = livemarket.POOL_DAILY_DAYS


def _stocks():
    """The stocks the lists look at, with their table rows."""
    out = []
    for symbol in breadth.pool():
        row = livemarket.stock_row(symbol)
        if row is None or livemarket.warrant_terms(symbol) is not None or not breadth._at_hand(symbol):
            continue
        out.append((symbol, row))
    return out


def _moment(now):
    day, until = marketclock.stock_day(now or marketclock.taiwan_now())
    # The market's prices move every five seconds.
    return day, until - until % 5


def minute_end(minute):
    """The time of day (seconds) a minute of the session (0 the first) ends at."""
    return marketclock.OPEN + (minute + 1) * 60


def whole_minutes(until):
    """How many minutes of the day are whole by a second of it."""
    return livemarket.MINUTES if until >= marketclock.CLOSE else max(0, (until - marketclock.OPEN) // 60)


# ---- new highs and lows ----

@functools.lru_cache(maxsize=4096)
def close_extremes(symbol, day):
    """{days: (highest, lowest close)} of the trading days before `day`: the last
    days of each HL length, and None for every close since the walks began."""
    previous = marketclock.previous_trading_day(day)
    livemarket.close_of(symbol, previous)
    with livemarket._chain_lock:
        closes = livemarket._chains[symbol]["closes"]
        before = [price for d, price in closes.items() if d < day]
    out = {None: (max(before), min(before))} if before else {}
    for days in HL_DAYS.values():
        if days is None:
            continue
        last = [livemarket.close_of(symbol, d) for d in marketclock.trading_days_back(previous, days - 1)]
        out[days] = (max(last), min(last))
    return out


def hl_list(kind, now=None):
    day, until = _moment(now)
    return [dict(item) for item in _hl_at(kind, day, until)]


@functools.lru_cache(maxsize=64)
def _hl_at(kind, day, until):
    if kind not in range(0, 12):
        return ()
    picked = []
    for symbol, row in _stocks():
        path = livemarket.day_path(symbol, day)
        figures = path.figures(until)
        if figures is None:
            continue
        price, day_high, day_low = figures[0], figures[2], figures[3]
        if kind in (HL_LIMIT_UP, HL_LIMIT_DOWN):
            at = price >= path.up - 1e-9 if kind == HL_LIMIT_UP else price <= path.down + 1e-9
            if at:
                picked.append((-abs(price - path.reference), symbol, row))
            continue
        extremes = close_extremes(symbol, day).get(HL_DAYS[kind % HL_LOWS])
        if extremes is None:
            continue
        high, low = extremes
        if kind < HL_LOWS and day_high > high:
            picked.append((-(day_high / high), symbol, row))
        elif kind >= HL_LOWS and day_low < low:
            picked.append((day_low / low, symbol, row))
    picked.sort(key=lambda item: (item[0], item[1]))
    return tuple({"stockNo": symbol, "stockName": row.get("Name", "")} for _, symbol, row in picked)


# ---- the warning and turn boards ----

def crossings(path, level, side, done):
    """The whole minutes (of the first `done`) at whose close the price crossed `level`
    to `side` (1 rising through it, -1 falling through it)."""
    out = []
    previous = path.open
    for minute in range(done):
        close = path.minutes[minute][3]
        if (side > 0 and previous <= level < close) or (side < 0 and previous >= level > close):
            out.append(minute)
        previous = close
    return out


def warning_list(name, now=None):
    if name not in WARNINGS:
        return None
    day, until = _moment(now)
    rows = _warnings_at(name, day, whole_minutes(until))
    return {"result": "0", "stocks": json.dumps([{"stockNo": code, "data": list(data)} for code, data in rows])}


@functools.lru_cache(maxsize=64)
def _warnings_at(name, day, done):
    level_name, side = WARNINGS[name]
    rows = []
    for symbol, _ in _stocks():
        path = livemarket.day_path(symbol, day)
        level = path.open if level_name == "open" else path.reference
        minutes = crossings(path, level, side, done)
        if not minutes:
            continue
        data = tuple("%s %s %.2f" % (day.strftime("%Y/%m/%d"), _clock(minute_end(m)), path.minutes[m][3])
                     for m in minutes)
        rows.append((minutes[-1], symbol, data))
    # The stocks warned last first.
    rows.sort(key=lambda row: (-row[0], row[1]))
    return tuple((symbol, data) for _, symbol, data in rows)


def _clock(second):
    return "%02d:%02d:%02d" % (second // 3600, second // 60 % 60, second % 60)


# ---- the robots' logs and robot 2's daily history ----

def robot_log(destination, now=None):
    """The body of a robot log topic, or None for other topics."""
    for prefix, short in (("/topic/rebotLog.", False), ("/topic/rebotEmptyLog.", True)):
        tail = destination[len(prefix):] if destination.startswith(prefix) else ""
        if tail.isdigit() and int(tail) < ROBOT_LOGS:
            day, until = _moment(now)
            items = _robot_log_at(short, int(tail), day, whole_minutes(until))
            return json.dumps([dict(item) for item in items], ensure_ascii=False)
    return None


@functools.lru_cache(maxsize=64)
def _robot_log_at(short, back, day, done):
    for _ in range(back):
        day = marketclock.previous_trading_day(day)
    # The pool history of that day, whole for the days before the one shown.
    second = marketclock.CLOSE if back else (marketclock.OPEN + done * 60 if done < livemarket.MINUTES
                                             else marketclock.CLOSE)
    moment = marketclock.parse_taiwan(day.strftime("%Y/%m/%d ") + _clock(second))
    seen, items = set(), []
    for item in livemarket.pool_history(short, moment):
        if item["stockNo"] not in seen:
            seen.add(item["stockNo"])
            items.append({"id": item["stockNo"], "name": item["stockName"]})
    return tuple(items)


def daily_history(symbol, short, now=None):
    """Robot 2's pool history of one stock over its last trading days: on some of them
    it took the stock into its pool (spreadType "0") at a minute and dropped it ("1")
    at a later one, each at the stock's close of that minute; the day shown only so
    far. Oldest first; none for a code the stock table lacks."""
    row = livemarket.stock_row(symbol)
    if row is None or livemarket.warrant_terms(symbol) is not None:
        return []
    day, until = livemarket.stock_day(symbol, now)
    done = livemarket.day_path(symbol, day).done(until - until % 5)
    items = []
    for d in marketclock.trading_days_back(day, POOL_DAILY_DAYS):
        rng = random.Random("robot2/%s/%s/%s" % (symbol, d.strftime("%Y%m%d"), "short" if short else "long"))
        if d < livemarket.ANCHOR or rng.random() < 0.5:
            continue
        enter = rng.randrange(livemarket.MINUTES - 1)
        leave = rng.randrange(enter + 1, livemarket.MINUTES)
        path = livemarket.day_path(symbol, d)
        for minute, kind in ((enter, "0"), (leave, "1")):
            if d == day and minute >= done:
                continue
            price = path.minutes[minute][3]
            items.append({"stockNo": symbol, "stockName": row.get("Name", ""),
                          "time": "%s %s" % (d.strftime("%Y/%m/%d"), _clock(minute_end(minute))),
                          "price": "%.2f" % price, "pxSpread": "%.2f" % (price - path.reference),
                          "pxSpreadRate": "%.2f" % ((price - path.reference) * 100.0 / path.reference),
                          "spreadType": kind})
    return items


# ---- the boards, the pool filters and the day's pools on the feed ----

# The feed's warning topics by kind, each the board of the same kind; a board's stocks
# go to the topic's four pools by the hour their last warning fell in (pool 4 the
# session's last hour and a half).
WARNING_TOPICS = {"/topic/warning": "getWarningV5", "/topic/shortWarning": "getWarningEmptyV5",
                  "/topic/turnWarning": "getTurnV5", "/topic/turnShortWarning": "getTurnEmptyV5"}
# The feed's pool filters and day pools, by side (True: the short side).
FILTER_TOPICS = {"/topic/poolFilter": False, "/topic/poolEmptyFilter": True}
DAILY_TOPICS = {"/topic/dailyStock": False, "/topic/dailyEmptyStock": True}


def warning_pools(destination, now=None):
    """{"pool1" .. "pool4": [{"stockNo", "data"}]} of a warning topic: the rows of its
    board (warning_list) by the hour of their last warning, or None for other topics."""
    name = WARNING_TOPICS.get(destination)
    if name is None:
        return None
    day, until = _moment(now)
    pools = {"pool%d" % k: [] for k in range(1, 5)}
    for code, data in _warnings_at(name, day, whole_minutes(until)):
        hour = int(data[-1].split()[1][:2])
        pools["pool%d" % min(4, max(1, hour - 8))].append({"stockNo": code, "data": list(data)})
    return pools


def pool_filter(destination, now=None):
    """The stocks of the day's pool of a filter topic's side so far (each once, in the
    order they came), with the battery and code table their own topics carry at the
    clock's second; None for other topics."""
    if destination not in FILTER_TOPICS:
        return None
    import schoolwatch  # it reads the School's figures of a stock: imported when used
    day, until = _moment(now)
    items, seen = [], set()
    for entry in livemarket.pool_history(FILTER_TOPICS[destination], now):
        code = entry["stockNo"]
        if code in seen:
            continue
        seen.add(code)
        battery, code_table = schoolwatch.levels(code, day, until)
        items.append({"stockNo": code, "stockName": entry["stockName"], "battery": str(battery),
                      "codeTable": str(code_table)})
    return items


def feed_topic_content(destination, now=None):
    """The body of a warning, pool filter or day pool topic, or None: the day pools
    are the robots' pool history of the day so far (livemarket.pool_history)."""
    pools = warning_pools(destination, now)
    if pools is not None:
        return json.dumps(pools, ensure_ascii=False)
    items = pool_filter(destination, now)
    if items is None and destination in DAILY_TOPICS:
        items = livemarket.pool_history(DAILY_TOPICS[destination], now)
    if items is None:
        return None
    return json.dumps({"result": "0", "stocks": items}, ensure_ascii=False)


def topic_content(destination, now=None):
    """The body of a robot log, robot 2's daily history, warning, pool filter or day
    pool topic, or None."""
    body = robot_log(destination, now) or feed_topic_content(destination, now)
    if body is not None:
        return body
    for prefix, short in (("/topic/poolHistoryDaily.", False), ("/topic/poolEmptyHistoryDaily.", True)):
        if destination.startswith(prefix):
            items = daily_history(destination[len(prefix):], short, now)
            return json.dumps({"result": "0", "stocks": items}, ensure_ascii=False)
    return None


def answer(name, query, now=None):
    """The body of a School feed host data set of these lists, or None."""
    if name == "HL":
        kind = query.get("type", "0")
        return hl_list(int(kind) if kind.isdigit() else -1, now)
    return warning_list(name, now)


def register(table, state):
    # Only the living market's lists are the stocks' own; the quiet market keeps the
    # fixtures other tests read.
    if not getattr(state, "live_market", False):
        return
    host = getattr(table.find(FEED_HTTP_PREFIX), "__self__", None)
    if host is not None and hasattr(host, "_answer"):
        original = host._answer
        scenario = getattr(state, "lists", None)

        def school_answer(name, query):
            # The stock lists' test scenario, when one is set, goes first.
            body = None if scenario is not None and scenario.answer(name) is not None else answer(name, query)
            return original(name, query) if body is None else body

        host._answer = school_answer
    feeds = getattr(table.find(FEED_CONTROL), "__self__", None)
    if feeds is not None:
        content = feeds.market.content

        def live_content(destination, first):
            body = topic_content(destination)
            return content(destination, first) if body is None else body

        feeds.market.content = live_content

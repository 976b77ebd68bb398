"""One synthetic market calendar and one set of institutional figures per stock and
day, shared by the candle sets and the institutional record so that their rows agree:

- daily candles and institutional rows carry the same date keys: one a calendar day,
  the newest 2026-12-11; with the live market one a trading day (a weekday), the
  candles' newest the day the screens show (shown()), the institutional rows' the
  newest day whose figures are out (newest());
- a weekly candle is keyed by the last day of its seven (with the live market: of its
  calendar week's trading days, as the live candles are), a monthly candle by the last
  day of its month (the current month by its newest day), and each carries the sums of
  the three groups' daily net figures over its days (with the live market: the trading
  days whose figures are out, so a week's sums are those of its daily rows);
- the margin figures a day carries (institutional columns 27, 29, 30, 32, 37, 39) and
  the daily candle's column 49 are seeded by stock and day, so every request for that
  day sees the same values.
"""

import datetime
import functools
import math
import random

NEWEST = datetime.date(2026, 12, 11)

# Institutional record columns of the three groups' daily net (foreign, trusts, dealers).
GROUP_COLUMNS = (5, 12, 19)
# Margin figures: signed changes (bars from a band's middle) and balances (never negative).
SIGNED_MARGIN = (27, 29)
PLAIN_MARGIN = (30, 32, 37, 39)
# The market index carries the whole market's figures, which the market overview
# page shows: the three groups' net total in lots (column 26, either way), the short
# and margin balances in lots (32, 37) and the margin amount in thousands of NT$
# (33, shown in 億).
MARKET_INDEX = "TAIEX"


# With the live market (set by livemarket.register) the newest day is the newest one
# whose figures are out: the institutional, margin and branch figures of a trading day
# come out after its close, at FIGURES_OUT; until then the day before is the newest.
LIVE = False
FIGURES_OUT = 14 * 3600 + 30 * 60


def newest():
    """The newest day of the rows: NEWEST, or with the live market the newest trading
    day whose figures are out."""
    if not LIVE:
        return NEWEST
    import marketclock
    now = marketclock.taiwan_now()
    shown, _ = marketclock.stock_day(now)
    if shown == now.date() and marketclock.seconds_of_day(now) < FIGURES_OUT:
        return marketclock.previous_trading_day(shown)
    return shown


def shown():
    """The newest day of the daily candles: NEWEST, or with the live market the day the
    stock screens show (today while it trades)."""
    if not LIVE:
        return NEWEST
    import marketclock
    return marketclock.stock_day()[0]


def trading_days_before(when, back):
    """The trading day `back` trading days before the trading day `when` (weekdays: five
    to a calendar week)."""
    weeks, rest = divmod(back, 5)
    when -= datetime.timedelta(days=7 * weeks)
    while rest:
        when -= datetime.timedelta(days=1)
        rest -= when.weekday() < 5
    return when


def _back(last, back):
    if not LIVE:
        return (last - datetime.timedelta(days=back)).strftime("%Y%m%d")
    return trading_days_before(last, back).strftime("%Y%m%d")


def day(back):
    """The date key `back` days before the newest day: calendar days, or with the live
    market trading days."""
    return _back(newest(), back)


def candle_day(back):
    """The date key of the daily candle `back` days before the newest (shown())."""
    return _back(shown(), back)


def _date(key):
    return datetime.date(int(key[:4]), int(key[4:6]), int(key[6:8]))


# Amount columns of the three groups' net (thousands of NT$): the lots times the price.
AMOUNT_COLUMNS = (8, 15, 22)


@functools.lru_cache(maxsize=1 << 14)
def has_day_bars(symbol):
    """Whether day_bar has a bar for the stock on every day (a stock of the table that
    is no warrant): known without making any day's minutes."""
    import livemarket
    return bool(livemarket.stock_row(symbol)) and not livemarket.warrant_terms(symbol)


def day_bar(symbol, key):
    """(open, high, low, close, volume in lots) of a stock of the table on a day as the
    live market's daily candle has them (a day the market is shut: its last trading
    day's), or None."""
    import livemarket
    import marketclock
    if not has_day_bars(symbol):
        return None
    when = _date(key)
    if not marketclock.is_trading_day(when):
        when = marketclock.previous_trading_day(when)
    return livemarket.daily_bar(symbol, when, livemarket.WHOLE_DAY, max(when, marketclock.stock_day()[0]))


def day_trading(symbol, key):
    """(volume in lots, close) of day_bar, or None."""
    bar = day_bar(symbol, key)
    if bar is None:
        return None
    return max(1, int(bar[4])), bar[3]


@functools.lru_cache(maxsize=1 << 16)
def figures(symbol, key):
    """The institutional figures of one stock on one day, by column (do not change the
    dictionary: it is shared). A stock of the table has them in lots of that day's
    volume: each group's net within a quarter of it (so the three together stay under
    it), margin and short changes and day trades a part of it, balances a few days' of it."""
    rng = random.Random("flow/%s/%s" % (symbol, key))
    trading = day_trading(symbol, key) if symbol != MARKET_INDEX else None
    if trading is not None:
        volume, close = trading
        out = {c: int(volume * rng.uniform(-0.25, 0.25)) for c in GROUP_COLUMNS}
        for group, amount in zip(GROUP_COLUMNS, AMOUNT_COLUMNS):
            out[amount] = round(out[group] * close, 2)
        out.update({c: int(volume * rng.uniform(-0.08, 0.08)) for c in SIGNED_MARGIN})
        out[37] = int(volume * rng.uniform(1.0, 6.0))       # margin balance
        out[32] = int(out[37] * rng.uniform(0.05, 0.6))     # short balance
        out[30] = int(volume * rng.uniform(0.02, 0.3))      # day trades
        out[39] = int(volume * rng.uniform(0.02, 0.3))      # day-trade balance
        out[49] = rng.randint(0, 9999)
        # The main force's average cost is a price, near the day's close.
        out[28] = round(close * rng.uniform(0.92, 1.08), 2)
        return out
    out = {c: rng.randint(-99999, 99999) for c in GROUP_COLUMNS + SIGNED_MARGIN}
    out.update({c: rng.randint(0, 99999) for c in PLAIN_MARGIN})
    out[49] = rng.randint(0, 9999)
    out[28] = 0.0  # no price of its own: no main-force cost
    if symbol == MARKET_INDEX:
        out.update(_market_figures(key, rng))
    return out


def day_trade_offsets(symbol, key):
    """Column 49 of figures(symbol, key), the day-trade offsets a daily candle carries:
    of the market index drawn as figures() draws it, without the market's nets of the
    day (a day's market totals), which a long history of candles need not wait for."""
    if symbol != MARKET_INDEX:
        return figures(symbol, key)[49]
    rng = random.Random("flow/%s/%s" % (symbol, key))
    for _ in GROUP_COLUMNS + SIGNED_MARGIN:
        rng.randint(-99999, 99999)
    for _ in PLAIN_MARGIN:
        rng.randint(0, 99999)
    return rng.randint(0, 9999)


# The margin amount of a lot of the margin balance (thousands of NT$).
MARGIN_LOT_AMOUNT = 45.0


# The market totals' keys of the three groups, in the order of GROUP_COLUMNS.
MARKET_GROUP_KEYS = ("Y9999", "X9999", "Z9999")


def _market_nets(key):
    """{group key: net in millions of NT$} of the whole trading day key."""
    import fundamentals  # here: fundamentals' own imports reach this module
    day = _date(key)
    rows = fundamentals.market_totals(datetime.datetime(day.year, day.month, day.day, 13, 30))
    return {row[0]: float(row[5]) for row in rows}


def _market_figures(key, rng, nets=None):
    """The whole market's figures of a day: the three groups' nets in lots with their
    sum in column 26 and their amounts in thousands of NT$ (with the live market the
    market totals' nets of that day, or `nets` {group key: millions} when given, at an
    average lot's price of the day); the margin and short balances drift from day to
    day as balances do."""
    out = {}
    if nets is None and LIVE:
        nets = _market_nets(key)
    for group, amount, spread, market_key in zip(GROUP_COLUMNS, AMOUNT_COLUMNS, (40000, 6000, 10000),
                                                 MARKET_GROUP_KEYS):
        if nets is None:
            out[group] = int(rng.gauss(0.0, spread / 2.0))
            out[amount] = round(out[group] * rng.uniform(60.0, 100.0), 2)
            continue
        # An average lot's price of the day, NT$ a share: the day's, however much
        # of the day the nets are.
        price = random.Random("lot-price/%s/%s" % (key, market_key)).uniform(60.0, 100.0)
        # The groups' nets of the whole day (in millions of NT$, as the market
        # totals serve them) turned into lots: the index's line in lots and the
        # totals in money tell of one day's trading.
        money = nets[market_key]
        out[group] = int(money * 1000.0 / price)
        out[amount] = round(money * 1000.0, 2)
    out[26] = sum(out[group] for group in GROUP_COLUMNS)
    day = _date(key).toordinal()
    out[37] = int(6.5e6 * (1 + 0.12 * math.sin(day / 23.0)) + rng.uniform(-2e4, 2e4))
    out[32] = int(2.7e5 * (1 + 0.2 * math.sin(day / 17.0 + 1.0)) + rng.uniform(-3e3, 3e3))
    out[33] = round(out[37] * MARGIN_LOT_AMOUNT * rng.uniform(0.98, 1.02), 2)
    return out


def corporate_keys(symbol, count):
    """The date keys of a symbol's institutional rows, newest first: the days whose
    figures are out; the market index's (with the live market) start at the day the
    screens show, whose figures are the investor groups' estimates so far until the
    day's are out (index_so_far), as the market totals beside its line are."""
    keys = [day(back) for back in range(count)]
    if LIVE and symbol == MARKET_INDEX and count:
        first = shown().strftime("%Y%m%d")
        if first > keys[0]:
            keys = [first] + keys[:-1]
    return keys


def corporate_figures(symbol, key):
    """The institutional figures of a row corporate_keys dates: figures(), or for the
    market index's day whose figures are not out yet its estimates so far."""
    if not (LIVE and symbol == MARKET_INDEX and key > day(0)):
        return figures(symbol, key)
    import fundamentals  # here: fundamentals' own imports reach this module
    out = dict(figures(symbol, key))
    nets = {row[0]: float(row[5]) for row in fundamentals.market_totals()}
    out.update(_market_figures(key, random.Random("flow/%s/%s" % (symbol, key)), nets))
    # The balances are those of the day's figures: only the nets are so far.
    for column in (32, 33, 37):
        out[column] = figures(symbol, key)[column]
    return out


def week_key(back):
    """The key of the weekly row `back` weeks before the newest: with the live market
    the last trading day of that calendar week (this week's: the day shown)."""
    if not LIVE:
        return day(7 * back)
    last = shown()
    if back == 0:
        return last.strftime("%Y%m%d")
    friday = last + datetime.timedelta(days=4 - last.weekday() - 7 * back)
    return friday.strftime("%Y%m%d")


def _week_end(when):
    """The last trading day of the calendar week of `when`."""
    import marketclock
    end = when + datetime.timedelta(days=4 - when.weekday())
    while not marketclock.is_trading_day(end):
        end -= datetime.timedelta(days=1)
    return end


def holding_week_key(back):
    """The key of the weekly holding record `back` weeks before the newest: a week's
    holdings are counted over the whole week, so they come out once its last trading
    day's figures are out (newest()) and are keyed by that day; with the live market a
    week still trading has none yet (on a Wednesday the newest is the Friday before)."""
    if not LIVE:
        return day(7 * back)
    out = newest()
    end = _week_end(out)
    if end != out:
        # This week has not ended: the newest whole week is the one before.
        end = _week_end(out - datetime.timedelta(days=out.weekday() + 1))
    return _week_end(end - datetime.timedelta(days=7 * back)).strftime("%Y%m%d")


def month_key(back):
    """The key of the monthly row `back` months before the newest: the month's last day
    (the current month's: the newest day, with the live market the day shown)."""
    if LIVE:
        newest_day = shown()
        if back == 0:
            return newest_day.strftime("%Y%m%d")
    else:
        newest_day = NEWEST
    year, month = newest_day.year, newest_day.month - back
    while month < 1:
        month += 12
        year -= 1
    if back == 0:
        return day(0)
    following = datetime.date(year + (month == 12), month % 12 + 1, 1)
    return (following - datetime.timedelta(days=1)).strftime("%Y%m%d")


def _days_between(first, last):
    if LIVE:
        # Trading days whose figures are out: those the daily rows show.
        last = min(last, newest())
    span = (last - first).days
    days = [first + datetime.timedelta(days=i) for i in range(span + 1)]
    return [d.strftime("%Y%m%d") for d in days if not LIVE or d.weekday() < 5]


def week_days(key):
    """The day keys a weekly row sums, ending at its key: its seven days, or with the
    live market its calendar week's trading days whose figures are out."""
    last = _date(key)
    first = last - datetime.timedelta(days=last.weekday() if LIVE else 6)
    return _days_between(first, last)


def month_days(key):
    """The day keys a monthly row sums: its month up to its key (with the live market
    its trading days whose figures are out)."""
    last = _date(key)
    return _days_between(last.replace(day=1), last)


def group_sums(symbol, keys):
    """The three groups' net figures summed over the given days."""
    sums = [0, 0, 0]
    for key in keys:
        values = figures(symbol, key)
        for i, column in enumerate(GROUP_COLUMNS):
            sums[i] += values[column]
    return sums


def moving_averages(closes, spans=(5, 20, 60)):
    """Per row, the mean close over each span ending at the row (0 until the span is full)."""
    out = []
    for i in range(len(closes)):
        row = []
        for n in spans:
            row.append(sum(closes[i - n + 1:i + 1]) / n if i + 1 >= n else 0.0)
        out.append(row)
    return out


# The main-force indicator rows (BU1-12189a), per period of 1, 2, 3, 4, 5, 10, 20, 60
# and 100 days: the dealers' net (first), its share of the period's volume in percent
# and the margin change (third), each over the period's days up to the row's.
INDICATOR_PERIODS = (1, 2, 3, 4, 5, 10, 20, 60, 100)
INDICATOR_FIRST = (6, 15, 16, 17, 18, 19, 20, 21, 30)
INDICATOR_RATIO = (7, 11, 12, 13, 8, 9, 10, 14, 29)
INDICATOR_THIRD = (5, 22, 23, 24, 25, 26, 27, 28, 31)


def indicator_rows(symbol, rows):
    """Dates the rows as the institutional rows and, for a stock of the table, fills
    the period columns from that stock's daily figures, so the main-force page's
    figures of a day are those the institutional and margin pages show for it."""
    if day_trading(symbol, day(0)) is None:
        return rows
    for back, row in enumerate(rows):
        row[0] = day(back)
        if len(row) <= max(INDICATOR_FIRST + INDICATOR_RATIO + INDICATOR_THIRD):
            continue
        dealers = margin = volume = 0
        done = 0
        for period, first, ratio, third in zip(INDICATOR_PERIODS, INDICATOR_FIRST, INDICATOR_RATIO,
                                               INDICATOR_THIRD):
            while done < period:
                key = day(back + done)
                values = figures(symbol, key)
                dealers += values[GROUP_COLUMNS[2]]
                margin += values[SIGNED_MARGIN[0]]
                volume += day_trading(symbol, key)[0]
                done += 1
            row[first] = str(dealers)
            row[third] = str(margin)
            row[ratio] = "%.2f" % (dealers * 100.0 / volume if volume else 0.0)
    return rows


def shares_in_lots(symbol):
    """The stock's shares outstanding in lots (the stock table's count), or 0."""
    import livemarket
    try:
        return float((livemarket.stock_row(symbol) or {}).get("NumberOfShares") or 0)
    except ValueError:
        return 0.0


def turnover_rate(symbol, volume):
    """The day's volume (lots) as a percentage of the shares outstanding: never negative,
    never above the whole."""
    shares = shares_in_lots(symbol)
    return min(100.0, volume * 100.0 / shares) if shares > 0 else 0.0


def group_holding(symbol, column, key):
    """The percentage of the stock's shares one group (by its net column) holds on a day:
    a stake of its own for each stock (foreign investors hold far more than the trusts),
    within 0 .. 100 and moving with the day's net."""
    rng = random.Random("holding/%s/%s" % (symbol, column))
    stake = rng.uniform(5.0, 70.0) if column == GROUP_COLUMNS[0] else rng.uniform(0.3, 12.0)
    shares = shares_in_lots(symbol)
    if shares > 0:
        stake += figures(symbol, key)[column] * 100.0 / shares
    return max(0.0, min(100.0, stake))


def strategy_picks(foreign, count, symbols):
    """The newest day's largest net buyers and sellers of one group (the foreign
    investors, or the investment trusts) among a sample of `symbols`: up to `count`
    of each side as (symbol, net lots, the group's holding in per cent, the day's
    turnover rate in per cent, buying and selling houses), the buyers first, largest
    first, then the sellers, most sold first."""
    key = day(0)
    column = GROUP_COLUMNS[0] if foreign else GROUP_COLUMNS[1]
    rng = random.Random("strategy/%s/%s" % (column, key))
    rows = []
    # A sample of a few more than wanted: a stock's first day costs its price history.
    for symbol in rng.sample(symbols, min(len(symbols), 3 * count)):
        trading = day_trading(symbol, key)
        net = figures(symbol, key)[column] if trading else 0
        if net:
            houses = random.Random("houses/%s/%s/%s" % (symbol, column, key))
            many, few = houses.randint(8, 60), houses.randint(0, 20)
            buyers, sellers = (many, few) if net > 0 else (few, many)
            rows.append((symbol, net, group_holding(symbol, column, key), turnover_rate(symbol, trading[0]),
                         buyers, sellers))
    buys = sorted((r for r in rows if r[1] > 0), key=lambda r: -r[1])[:count]
    sells = sorted((r for r in rows if r[1] < 0), key=lambda r: r[1])[:count]
    return buys + sells


# The institutional top lists (BU1-10004b): per category (q the qualified foreign
# investors, f the investment trusts' funds, d the dealers, t the three together: the
# 法人 page's boards 外資, 投信, 自營商 and 三大法人合計, in that order) the net columns
# it adds up, and the periods in trading days (the rows' days) a list sums.
TOP_GROUPS = {"q": (GROUP_COLUMNS[0],), "f": (GROUP_COLUMNS[1],), "d": (GROUP_COLUMNS[2],), "t": GROUP_COLUMNS}
TOP_PERIODS = (1, 2, 3, 5, 10, 20, 60)
# The stocks a day's lists rank, and the most a list names.
TOP_SAMPLE = 24
TOP_SIZE = 10


def period_net(symbol, columns, days):
    """A stock's net (lots) of the given group columns over its newest `days` rows."""
    total = 0
    for back in range(days):
        values = figures(symbol, day(back))
        total += sum(values[c] for c in columns)
    return total


def top_lists(symbols):
    """The institutional top lists of the newest day whose figures are out, as rows
    [symbol, name, date, net lots, side, period, category]: for each category and
    period, of a day's sample of `symbols` (stocks of the table that trade), the largest
    net buyers (B) and the largest net sellers (S) over the period, each net the sum of
    the stock's institutional rows of those days (a part of what it traded then). A
    list's rows come in code order, as the data centre sends them: the screens rank."""
    import livemarket
    key = day(0)
    traded = sorted(s for s in symbols if has_day_bars(s))
    picked = sorted(random.Random("top-lists/%s" % key).sample(traded, min(TOP_SAMPLE, len(traded))))
    rows = []
    for category, columns in TOP_GROUPS.items():
        for side in ("B", "S"):
            sign = 1 if side == "B" else -1
            for period in TOP_PERIODS:
                nets = [(symbol, period_net(symbol, columns, period)) for symbol in picked]
                best = sorted((n for n in nets if sign * n[1] > 0), key=lambda n: (-sign * n[1], n[0]))[:TOP_SIZE]
                for symbol, net in sorted(best):
                    name = (livemarket.stock_row(symbol) or {}).get("Name", symbol)
                    rows.append([symbol, name, key, str(net), side, str(period), category])
    return rows

"""One underlying's warrants as the warrant list reads them, with known names and figures.

    POST /_standin/warrant/day   {"symbol": "1194"}   (optional; the default is LISTED_STOCK)

installs scripted replies (kept until the scripts are cleared):

    GET  /kez2-api/api/warrant/iss/symbol/<symbol>   the warrants of WARRANTS, in that order
    POST /kez2-api/api/stock/match                   their snapshots, every warrant but the one
                                                     marked "no snapshot"
    GET  /kez2-api/api/realtime/warrantMoneyFlowAll  the symbol's call and put flows (FLOW)

and answers {"warrants": [{"coid", "name", "kind", "issuer", "snapshot"}], "flow": [call, put]}.

With the live market on (livemarket.py) the warrants are instruments of that market: their
terms are set from the underlying's previous close (LIVE: how far in or out of the money,
the strike as a share of that close, the remaining days), so that under either tab some
warrants pass the list's preset and each choice of its filter, and their quotes, trades,
minute bars and daily candles (BU1-10041a) are one history that follows the underlying;
the snapshots are the live market's own (not scripted), still without the one warrant.

A warrant name is the underlying's name and a seven-character tail: a two-character issuer,
two digits, the call or put marker (strings 8601 and 8602), two digits. One name carries both
markers, one is exactly seven characters (no tail), one has an exercise ratio of 0 and one a
negative remaining time. Their dates are those of the week's series (scripted_dates): a
warrant matures on a trading day, its remaining time counted to it from the clock's day.
"""

import json

from httpwire import Reply
from livemarket import LISTED_STOCK, listed_day_error
from scripts import parse_scripts
import refdata

API = "/kez2-api/"
CONTROL_PATH = "/_standin/warrant/day"
FLOW = (1200000.0, 200000.0)

# (code, issuer, marker "C"/"P"/"CP"/"", exercise price, ratio, rtime, last, reference, volume, snapshot)
WARRANTS = [
    ("700001", "元大", "C", 600.0, 0.1, 170, 2.50, 2.40, 1500, True),
    ("700002", "群益", "C", 650.0, 0.2, 45, 1.20, 1.30, 800, True),
    ("700003", "元大", "P", 550.0, 0.1, 200, 0.90, 0.90, 0, True),
    ("700004", "凱基", "P", 520.0, 0.05, 20, 0.35, 0.40, 300, True),
    ("700005", "統一", "CP", 600.0, 0.1, 90, 1.00, 1.00, 10, True),
    ("700006", "富邦", "C", 610.0, 0.0, 120, 1.50, 1.45, 50, True),
    ("700007", "國泰", "P", 580.0, 0.1, -3, 0.10, 0.12, 5, True),
    ("700008", "永豐", "C", 700.0, 0.1, 60, 0.80, 0.75, 20, False),
    ("700009", "", "", 600.0, 0.1, 100, 1.10, 1.00, 40, True),
]

# Warrants only the live market adds, so that every bucket of the filter has a call.
LIVE_EXTRA = [
    ("700010", "元富", "C", 600.0, 0.1, 45, 1.00, 1.00, 30, True),
    ("700011", "國票", "C", 600.0, 0.1, 20, 1.00, 1.00, 25, True),
    ("700012", "兆豐", "P", 600.0, 0.1, 135, 1.00, 1.00, 35, True),
]
# Live terms: code -> (in/out of the money in percent, strike / underlying close, remaining
# days). A call's break-even is the close / (1 - in/out %), a put's the same from above.
LIVE = {
    "700001": (5.0, 0.98, 170), "700002": (15.0, 1.10, 135), "700003": (5.0, 1.123, 200),
    "700004": (-15.0, 0.94, 20), "700005": (25.0, 1.25, 100), "700006": (-5.0, 1.03, 75),
    "700007": (15.0, 1.246, -3), "700008": (-15.0, 0.78, 60), "700009": (10.0, 1.0, 100),
    "700010": (-15.0, 0.78, 45), "700011": (-30.0, 0.65, 20), "700012": (-5.0, 1.02, 135),
}

# The warrants any other stock has (GET api/warrant/iss/symbol/<symbol>): side (1 call,
# -1 put), strike as a share of the stock's price, exercise ratio (shares per warrant),
# days to run (a stock under 50 gets a ratio as much larger, at most 1); all at the
# implied volatility SIGMA.
DEFAULT_TERMS = [(1, 0.95, 0.1, 150), (-1, 1.05, 0.1, 120), (1, 1.10, 0.05, 240), (-1, 0.90, 0.05, 90),
                 (1, 1.20, 0.02, 60)]
SIGMA = 0.35
DEFAULT_ISSUERS = ("元大", "群益", "凱基", "統一", "富邦")


# The default warrants come in series: each runs its term in days from its listing, and
# the next lists SERIES_OVERLAP days before it matures, so that one series always trades.
SERIES_EPOCH = (2026, 6, 1)
SERIES_OVERLAP = 10


def series_of(day, term):
    """(listing day, maturity, series number) of the series of a `term`-day warrant that
    trades on `day`: listed on a trading day not after it, maturing on a business day
    more than SERIES_OVERLAP days after it and before its last trade's week is over."""
    import datetime
    import marketclock
    epoch = datetime.date(*SERIES_EPOCH)
    period = term - SERIES_OVERLAP
    series = (day - epoch).days // period
    start = epoch + datetime.timedelta(days=series * period)
    listed = start if marketclock.is_trading_day(start) else marketclock.previous_trading_day(start)
    maturity = start + datetime.timedelta(days=term)
    while not marketclock.is_trading_day(maturity):
        maturity += datetime.timedelta(days=1)
    return listed, maturity, series


def default_issues(symbol, words, live):
    """The five warrants of a listed stock (calls, puts, calls), named by the stock's code and
    a seven-character tail: issuer, number, the call or put word (`words`), number. Each
    is of the series that trades today (series_of), its strike and ratio set from the
    stock's close before the series listed and its remaining days (rtime) counted to its
    maturity; with the live market on they become instruments of it, so their quotes, trades, minute
    bars and candles are priced from the stock as options are (a fraction of its price)."""
    import datetime
    import random
    import livemarket
    import marketclock
    # Warrants are issued on the exchange's and OTC's stocks only: an emerging stock (or
    # a warrant) has none.
    if livemarket.off_the_listed_markets(symbol):
        return []
    rng = random.Random("warrants/" + symbol)
    day = marketclock.stock_day()[0]
    known = livemarket.stock_row(symbol) is not None
    spot = livemarket.reference_of(symbol, day) if known else 100.0
    issues, terms = [], {}
    for i, (side, share, ratio, days) in enumerate(DEFAULT_TERMS):
        # Codes clear of the warrant day's (700001 ..); each series its own.
        first_code = rng.randint(20000, 99999)
        listed, maturity, series = series_of(day, days)
        code = "7%05d" % (20000 + (first_code - 20000 + series * 7919) % 80000)
        # A series' terms are set from the stock's close before it listed. A cheap
        # stock's warrants stand for more shares, so that they trade above a tick.
        at_issue = livemarket.reference_of(symbol, listed) if known and listed >= livemarket.ANCHOR else spot
        ratio = round(min(1.0, ratio * max(1.0, 50.0 / at_issue)), 3)
        strike = livemarket.on_grid(at_issue * share)
        # A warrant matures on a business day and last trades a few days before.
        last_trade = maturity - datetime.timedelta(days=4)
        while not marketclock.is_trading_day(last_trade):
            last_trade -= datetime.timedelta(days=1)
        remaining = (maturity - marketclock.taiwan_now().date()).days
        years = remaining / 365.0
        price = max(0.01, ratio * livemarket.option_value(side, spot, strike, SIGMA, years))
        delta = livemarket.option_delta(side, spot, strike, SIGMA, years)
        theta = -ratio * livemarket.option_value(side, spot, strike, SIGMA, years) / max(1, remaining) / 2
        issuer = DEFAULT_ISSUERS[i % len(DEFAULT_ISSUERS)]
        # As the exchange names them: the stock (its code, which keeps the name short
        # enough for the browse page's lists), then a seven-character tail of the
        # issuer, a number, the call or put word and a number.
        name = "%s%s%02d%s%02d" % (symbol, issuer, i + 1, words[0 if side > 0 else 1], i + 1)
        issues.append({"coid": code, "tsenm_c": name,
                       "wartp_type": "C" if side > 0 else "P", "lst_d": listed.strftime("%Y/%m/%d"),
                       "zltrade_d": last_trade.strftime("%Y/%m/%d"),
                       "mat_d": maturity.strftime("%Y/%m/%d"), "iss_size": rng.randint(1000, 20000),
                       "outstand_ratio": "%.2f" % rng.uniform(0, 60), "l_ex_prc1": "%.2f" % strike,
                       "share1": "%.3f" % ratio, "aivolt": "%.2f" % (SIGMA * 100), "delta": "%.3f" % delta,
                       "theta": "%.3f" % theta, "rtime": remaining, "iaonm_c": issuer,
                       "gearing": "%.2f" % (spot * ratio / price)})
        terms[code] = {"underlying": symbol, "strike": strike, "ratio": ratio, "side": side, "sigma": SIGMA,
                       "maturity": maturity, "listed": listed, "quoted": True}
    if live and livemarket.stock_row(symbol):
        livemarket.add_warrants(terms)
    return issues


def live_terms(symbol, warrants, markers):
    """{code: (strike, ratio, rtime, gearing)} and the live market's terms of the warrants,
    priced from the underlying's previous close."""
    import livemarket
    import marketclock
    day = marketclock.stock_day()[0]
    underlying = livemarket.reference_of(symbol, day) if livemarket.stock_row(symbol) else 100.0
    shown, terms = {}, {}
    for code, issuer, marker, _, ratio, _, _, _, _, snapshot in warrants:
        percent, share, rtime = LIVE[code]
        side = -1 if marker == "P" else 1
        breakeven = underlying / (1 - percent / 100.0)
        if ratio > 0:
            # The price per share is what lies between the strike and the break-even
            # (call K + p / r, put K - p / r).
            strike = round(share * underlying, 2)
            factor, pricing = 1 / (1 - percent / 100.0), ratio
        else:
            # No ratio: the break-even is the strike itself.
            strike = round(breakeven, 2)
            factor, pricing = share, 0.1
        price = max(0.01, pricing * side * (factor * underlying - strike))
        gearing = underlying * pricing / price
        shown[code] = (strike, ratio, rtime, gearing)
        terms[code] = {"underlying": symbol, "strike": strike, "ratio": pricing, "factor": factor, "side": side,
                       "listed": scripted_dates(rtime, marketclock.taiwan_now().date())[0], "quoted": snapshot}
    return shown, terms


LISTED_WEEKS = 26


def scripted_dates(rtime, today):
    """(listed, last trade, maturity, remaining days) of a scripted warrant of about
    `rtime` days to run: a warrant of the week's series, as the default warrants are of
    theirs, so that its dates hold all week. It matures on a trading day about rtime
    days from the week's Monday (after the clock when rtime is positive; one with a
    negative rtime matured before the week), last trades a few trading days before it,
    listed LISTED_WEEKS before the week; remaining counts the days from `today` to the
    maturity."""
    import datetime
    import marketclock
    monday = today - datetime.timedelta(days=today.weekday())
    maturity = monday + datetime.timedelta(days=rtime)
    step = datetime.timedelta(days=1 if rtime > 0 else -1)
    while not marketclock.is_trading_day(maturity):
        maturity += step
    last_trade = maturity - datetime.timedelta(days=4)
    while not marketclock.is_trading_day(last_trade):
        last_trade -= datetime.timedelta(days=1)
    listed = monday - datetime.timedelta(weeks=LISTED_WEEKS)
    if not marketclock.is_trading_day(listed):
        listed = marketclock.previous_trading_day(listed)
    return listed, last_trade, maturity, (maturity - today).days


def scenario(symbol, live=False):
    strings = refdata.read_strings({8601, 8602})
    markers = (strings.get(8601, "購"), strings.get(8602, "售"))
    stocks = {s["StockNo"]: s for s in refdata.read_table("stock.txt")}
    underlying = stocks.get(symbol, {}).get("Name", symbol)
    issues, quotes, listing = [], [], []
    warrants = WARRANTS + LIVE_EXTRA if live else WARRANTS
    shown = {}
    if live:
        shown, terms = live_terms(symbol, warrants, markers)
        import livemarket
        livemarket.set_warrants(terms)
    import marketclock
    today = marketclock.taiwan_now().date()
    for index, (code, issuer, marker, exercise, ratio, rtime, last, ref, volume, snapshot) in \
            enumerate(warrants, start=1):
        gearing = 2.0 + index
        if code in shown:
            exercise, ratio, rtime, gearing = shown[code]
        listed, last_trade, maturity, rtime = scripted_dates(rtime, today)
        if not issuer:
            name = "權證名七個字元"
        elif marker == "CP":
            name = underlying + issuer + "1" + markers[0] + "0" + markers[1] + "1"
        else:
            name = underlying + issuer + "%02d" % index + (markers[0] if marker == "C" else markers[1]) + "%02d" % index
        issues.append({"coid": code, "tsenm_c": name, "wartp_type": "C" if "C" in marker else "P",
                       "lst_d": listed.strftime("%Y/%m/%d"), "zltrade_d": last_trade.strftime("%Y/%m/%d"),
                       "mat_d": maturity.strftime("%Y/%m/%d"), "iss_size": 5000,
                       "outstand_ratio": "%.2f" % (index * 3.5), "l_ex_prc1": "%.2f" % exercise,
                       "share1": "%.3f" % ratio, "aivolt": "35.00", "delta": "0.450", "theta": "-0.020",
                       "rtime": rtime, "iaonm_c": issuer or "Broker", "gearing": "%.2f" % gearing})
        if snapshot and not live:
            quotes.append({"symbol": code, "exchange": "TWSE", "tradingSession": 0, "seq": index,
                           "bullBearRefPx": "%.2f,%.2f,%.2f" % (ref * 1.1, ref * 0.9, ref),
                           "dayHighLow": "%.2f,%.2f" % (max(ref, last), min(ref, last)),
                           "match": "%.2f,1,%d,%.2f,20261211100000,%.2f,%.2f" % (
                               last, volume, last, last - 0.05, last + 0.05)})
        kind = 1 if markers[0] in name[-7:] else 2 if markers[1] in name[-7:] else 0
        listing.append({"coid": code, "name": name, "kind": kind if len(name) > 7 else 0,
                        "issuer": name[-7:-5] if len(name) > 7 else "", "snapshot": snapshot})
    names = refdata.read_strings({2131, 2132})
    flow = [{"symbol": symbol, names.get(2131, "in"): "%.2f" % FLOW[0], names.get(2132, "out"): "%.2f" % FLOW[1]}]
    scripts = [
        {"path": API + "api/warrant/iss/symbol/" + symbol, "reply": {"json": {"data": issues}}},
        {"path": API + "api/realtime/warrantMoneyFlowAll", "reply": {"json": {"data": flow}}},
    ]
    if not live:
        scripts.append({"path": API + "api/stock/match", "reply": {"json": {"data": quotes}}})
    return {"warrants": listing, "flow": list(FLOW)}, scripts


class WarrantDay:
    def __init__(self, state):
        self.state = state

    def __call__(self, request, connection):
        headers = [("Content-Type", "application/json")]
        if request.method != "POST":
            return Reply(405, b'{"error": "POST only"}', headers)
        try:
            body = json.loads(request.body.decode("utf-8")) if request.body.strip() else {}
            symbol = str(body.get("symbol", LISTED_STOCK))
        except (UnicodeDecodeError, ValueError, AttributeError) as error:
            return Reply(400, json.dumps({"error": str(error)}).encode("utf-8"), headers)
        if not symbol or "/" in symbol or "*" in symbol:
            return Reply(400, b'{"error": "no symbol"}', headers)
        if listed_day_error(symbol):
            return Reply(400, json.dumps({"error": listed_day_error(symbol)}).encode("utf-8"), headers)
        answer, scripts = scenario(symbol, bool(getattr(self.state, "live_market", False)))
        self.state.scripts.install(parse_scripts(scripts))
        return Reply(200, json.dumps(answer, ensure_ascii=False).encode("utf-8"), headers)


def register(table, state):
    table.add(CONTROL_PATH, WarrantDay(state))

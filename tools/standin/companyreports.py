"""One consistent set of financial reports per listed stock, in place of the generic
random rows (fundamentals.py) of the four report sets the financial-report page reads:

    BU25-15027a  monthly revenue, newest first: [YYYYMM, revenue of the month,
                 revenue of the same month a year before, change on the month before %,
                 year-to-date change on the year before %, change on the same month
                 a year before %]; amounts in thousands
    BU25-15026a  quarterly performance, newest first: [YYYYQQ, 47 figures] (QUARTER_COLUMNS)
    BU25-15031a  capital expenditure by year, newest first: [YYYY, -amount (thousands)]
    BU1-10011a   dividends by fiscal year, newest first: one cash dividend a year, in the
                 fourth slot, its ex-dividend day in July or August of the year after

The company follows its stock's price path in the demo market (livemarket.close_of):
its monthly revenue moves with the price level (damped), so the price over the last four
quarters' earnings per share stays near the company's own price/earnings ratio, and
the newest dividend's yield at the newest close stays below 7 %. Every
derived figure (growth rates, year-ago values, year-to-date sums, margins, ratios,
per-share figures, gap-filling days) is computed from the base series it derives from,
so the tables agree with each other and with the stock's price. Nothing is random
between calls: each stock's figures come from seeds of its code, and the prices from
the market's closes up to the last trading day before today.

An ETF's distributions (BU1-10028a) are quarterly, at a yearly rate of its price, with
the same gap-filling days. Warrants and codes outside the stock table keep the generic
rows; so do the seeded report companies (reportdemo.py, valuationdemo.py), whose paths
are their own.
"""

import datetime
import functools
import math
import random

import livemarket
import marketclock

NEWEST_YEAR = 2026
FIRST_YEAR = 2005           # months are made from here; the rows served start later
YEARS = NEWEST_YEAR - FIRST_YEAR + 1
QUARTER_WIDTH = 48
SETS = ("BU25-15027a", "BU25-15026a", "BU25-15031a", "BU1-10011a")
ETF_SET = "BU1-10028a"
ETF_FIRST_YEAR = 2014

# What each figure of a quarter row is (thousands unless said otherwise).
QUARTER_COLUMNS = {
    1: "total assets", 2: "non-current assets", 3: "current assets", 4: "liabilities", 5: "equity",
    8: "contract liabilities", 9: "earnings per share of the year so far (yuan)",
    10: "earnings per share of the quarter (yuan)",
    11: "change of 10 on the same quarter a year before (%)", 12: "book value per share (yuan)",
    13: "revenue", 14: "revenue", 15: "gross profit", 16: "operating profit", 17: "profit before tax",
    18: "investing cash flow", 19: "financing cash flow", 20: "free cash flow (21 + 18)",
    21: "operating cash flow", 22: "return on equity of the quarter (%)",
    23: "return on assets of the quarter (%)", 25: "gross margin (%)", 26: "operating margin (%)",
    27: "pre-tax margin (%)", 28: "after-tax margin, minority share included (%)", 29: "current ratio (%)",
    30: "quick ratio (%)", 31: "debt ratio (%)", 33: "share capital", 38: "operating expenses (15 - 16)",
    39: "intangible assets", 40: "deferred tax assets", 41: "operating expense ratio (%)",
    43: "right-of-use assets", 44: "other deductions", 45: "equity",
    46: "research and development expenses (millions)", 47: "net income of the owners",
}


def _latest_day():
    """The last trading day before today on the market's clock: its close is final."""
    return marketclock.previous_trading_day(marketclock.taiwan_now().date())


def _close(symbol, day, latest):
    day = min(day, latest)
    while not marketclock.is_trading_day(day):
        day -= datetime.timedelta(days=1)
    return livemarket.close_of(symbol, day)


def _month_end(year, month):
    return datetime.date(year + month // 12, month % 12 + 1, 1) - datetime.timedelta(days=1)


def is_company(symbol):
    """A listed stock of a company: not a fund, a warrant or another code beginning with 0."""
    row = livemarket.stock_row(symbol)
    return bool(row) and row.get("IsETF") != "1" and row.get("IsListed") in ("1", "2", "3") \
        and livemarket.warrant_terms(symbol) is None and not symbol.startswith("0")


def is_etf(symbol):
    row = livemarket.stock_row(symbol)
    return bool(row) and row.get("IsETF") == "1" and row.get("IsListed") in ("1", "2", "3")


def newest_published(today):
    """The newest month, quarter and year whose reports are out on the day today:
    (YYYYMM, YYYYQQ, YYYY) texts. A month's revenue is out by the
    10th of the next month; a quarter's report by 15 May (first), 14 August (second)
    and 14 November (third), the fourth quarter's with the year's by 31 March."""
    year, month = today.year, today.month - (1 if today.day > 10 else 2)
    if month < 1:
        year, month = year - 1, month + 12
    y = today.year
    out = [((y, 3), datetime.date(y, 11, 14)), ((y, 2), datetime.date(y, 8, 14)), ((y, 1), datetime.date(y, 5, 15)),
           ((y - 1, 4), datetime.date(y, 3, 31))]
    quarter = next((q for q, deadline in out if today > deadline), (y - 1, 3))
    annual = today.year - 1 if today > datetime.date(today.year, 3, 31) else today.year - 2
    return "%04d%02d" % (year, month), "%04d%02d" % quarter, "%04d" % annual


def rows(name, symbol):
    """The set's rows for the stock, newest first, or None when the stock has no reports.
    Rows of periods whose reports are not out yet are left off."""
    if name == ETF_SET and is_etf(symbol):
        return [list(row) for row in distributions(symbol, _latest_day())]
    if name not in SETS or not is_company(symbol):
        return None
    latest = _latest_day()
    report = company(symbol, latest)
    month, quarter, year = newest_published(marketclock.taiwan_now().date())
    newest = {"BU25-15027a": month, "BU25-15026a": quarter, "BU25-15031a": year, "BU1-10011a": year}[name]
    return [list(row) for row in report[name] if row[0] <= newest]


@functools.lru_cache(maxsize=64)
def distributions(symbol, latest):
    """An ETF's cash distributions, newest first: [year, ex-dividend day, "", payment day,
    cash, yield %, reference price after the distribution, trading days to fill the gap
    (0: not filled)], quarterly from 2015 with ex-dividend days in the middle of January,
    April, July and October; the cash is a quarter of the fund's yearly rate at the close
    before the ex-dividend day."""
    rate = random.Random("etf/" + symbol).uniform(0.02, 0.07)
    out = []
    for year in range(ETF_FIRST_YEAR, NEWEST_YEAR + 1):
        for quarter in range(4):
            drng = random.Random("etf/%s/%04d%d" % (symbol, year, quarter))
            ex_day = _trading_on_or_after(datetime.date(year, 3 * quarter + 1, 14 + drng.randint(0, 10)))
            if ex_day > latest:
                continue
            # Paid on a business day, as the ex-dividend day is.
            pay_day = _trading_on_or_after(ex_day + datetime.timedelta(days=drng.randint(20, 30)))
            before = livemarket.close_of(symbol, marketclock.previous_trading_day(ex_day))
            cash = round(before * rate / 4 * drng.uniform(0.8, 1.2), 2)
            if cash <= 0:
                continue
            out.append(["%04d" % year, ex_day.strftime("%Y%m%d"), "", pay_day.strftime("%Y%m%d"),
                        "%.2f" % cash, "%.2f" % (cash * 100.0 / before), "%.2f" % (before - cash),
                        str(fill_days(symbol, ex_day, before, latest))])
    return out[::-1]


@functools.lru_cache(maxsize=256)
def company(symbol, latest):
    rng = random.Random("company/" + symbol)
    pe = rng.uniform(11.0, 24.0)
    # Share capital (thousands, 10 yuan a share) from a market value of 40 to 4000 億.
    worth = math.exp(rng.uniform(math.log(40e8), math.log(4000e8)))
    capital = max(1000.0, round(worth / livemarket.close_of(symbol, latest) / 100.0 / 1000.0) * 1000.0)
    gross = rng.uniform(0.12, 0.55)
    operating = gross * rng.uniform(0.3, 0.65)
    roe = rng.uniform(0.08, 0.24)
    debt = rng.uniform(0.25, 0.6)
    current_share = rng.uniform(0.35, 0.65)
    current_debt_share = rng.uniform(0.5, 0.85)
    inventory_share = rng.uniform(0.15, 0.4)
    contract_share = rng.uniform(0.02, 0.25)
    research_share = rng.uniform(0.15, 0.6)
    capex_share = rng.uniform(0.04, 0.18)
    payout = rng.uniform(0.4, 0.85)
    minority = rng.choice((0.0, 0.0, rng.uniform(0.01, 0.08)))   # net income not the owners'
    phase = rng.uniform(0.0, 12.0)

    # ---- monthly revenue, following the price level ----
    months = []    # (year, month, revenue) oldest first, before scaling
    for y in range(FIRST_YEAR, NEWEST_YEAR + 1):
        for m in range(1, 13):
            end = _month_end(y, m)
            level = (sum(_close(symbol, end - datetime.timedelta(days=d), latest) for d in (0, 10, 20)) / 3.0) ** 0.7
            season = 1.0 + 0.08 * math.sin(2 * math.pi * (m + phase) / 12.0)
            noise = math.exp(random.Random("month/%s/%04d%02d" % (symbol, y, m)).gauss(0.0, 0.05))
            months.append([y, m, level * season * noise])

    # ---- quarters: margins of their own, earnings from revenue ----
    quarters = []  # oldest first: dict of base figures before scaling
    for q in range(YEARS * 4):
        y, n = FIRST_YEAR + q // 4, q % 4 + 1
        qrng = random.Random("quarter/%s/%04d%d" % (symbol, y, n))
        revenue = sum(months[q * 3 + k][2] for k in range(3))
        gm = max(0.05, gross * (1 + qrng.gauss(0, 0.05)))
        om = max(0.02, min(gm - 0.02, operating * (1 + qrng.gauss(0, 0.08))))
        pm = om * qrng.uniform(0.95, 1.12)
        quarters.append({"year": y, "quarter": n, "revenue": revenue, "gm": gm, "om": om, "pm": pm,
                         "rng": qrng})

    # Scale so that the newest close over the last four quarters' earnings is the ratio.
    tax = 0.2
    shares = capital * 100.0   # par value 10 yuan, capital in thousands
    net_unit = sum(q["revenue"] * q["pm"] * (1 - tax) * (1 - minority) for q in quarters[-4:])
    eps_unit = net_unit * 1000.0 / shares
    scale = livemarket.close_of(symbol, latest) / pe / eps_unit
    for month in months:
        month[2] = round(month[2] * scale)
    for q, quarter in enumerate(quarters):
        quarter["revenue"] = sum(months[q * 3 + k][2] for k in range(3))

    out_quarters = []
    equity = None
    ytd = 0.0
    eps_history = []
    for q, quarter in enumerate(quarters):
        qrng = quarter["rng"]
        revenue = quarter["revenue"]
        gross_profit = revenue * quarter["gm"]
        op_profit = revenue * quarter["om"]
        pretax = revenue * quarter["pm"]
        after_tax = pretax * (1 - tax)
        net = after_tax * (1 - minority)
        eps = round(net * 1000.0 / shares, 2)
        ytd = (ytd if quarter["quarter"] > 1 else 0.0) + eps
        trailing_net = sum(x["net"] for x in out_quarters[-3:]) + net
        if len(out_quarters) < 3:
            trailing_net = net * 4
        equity = trailing_net / (roe * (1 + qrng.gauss(0, 0.03)))
        assets = equity / (1 - min(0.8, debt * (1 + qrng.gauss(0, 0.04))))
        liabilities = assets - equity
        current = assets * current_share * (1 + qrng.gauss(0, 0.03))
        current_debt = liabilities * current_debt_share
        inventory = current * inventory_share
        opex = gross_profit - op_profit
        capex_q = revenue * capex_share * qrng.uniform(0.7, 1.3)
        operating_cf = net * qrng.uniform(1.0, 1.6)
        investing = -(capex_q + revenue * qrng.uniform(0.0, 0.03))
        financing = -net * qrng.uniform(0.0, 0.8) if quarter["quarter"] == 3 else revenue * qrng.gauss(0, 0.02)
        before = eps_history[-4] if len(eps_history) >= 4 else None
        growth = (eps - before) * 100.0 / abs(before) if before else 0.0
        eps_history.append(eps)
        intangible, deferred, use_rights, other = (equity * qrng.uniform(0.002, 0.02) for _ in range(4))
        out_quarters.append({
            "key": "%04d%02d" % (quarter["year"], quarter["quarter"]), "year": quarter["year"],
            "quarter": quarter["quarter"], "net": net, "eps": eps, "capex": capex_q,
            "figures": {
                1: assets, 2: assets - current, 3: current, 4: liabilities, 5: equity,
                8: revenue * contract_share * (1 + qrng.gauss(0, 0.1)),
                9: ytd, 10: eps, 11: growth, 12: equity * 10.0 / capital,
                13: revenue, 14: revenue, 15: gross_profit, 16: op_profit, 17: pretax,
                18: investing, 19: financing, 20: operating_cf + investing, 21: operating_cf,
                22: net * 100.0 / equity, 23: net * 100.0 / assets,
                25: gross_profit * 100.0 / revenue, 26: op_profit * 100.0 / revenue,
                27: pretax * 100.0 / revenue, 28: after_tax * 100.0 / revenue,
                29: current * 100.0 / current_debt, 30: (current - inventory) * 100.0 / current_debt,
                31: liabilities * 100.0 / assets, 33: capital, 38: opex, 39: intangible, 40: deferred,
                41: opex * 100.0 / revenue, 43: use_rights, 44: other, 45: equity,
                46: opex * research_share / 1000.0, 47: net}})

    report = {}
    report["BU25-15027a"] = _revenue_rows(months)
    report["BU25-15026a"] = _quarter_rows(out_quarters)
    report["BU25-15031a"] = [["%04d" % y, "%.0f" % -round(sum(q["capex"] for q in out_quarters if q["year"] == y))]
                             for y in range(NEWEST_YEAR, FIRST_YEAR, -1)]
    report["BU1-10011a"] = _dividend_rows(symbol, latest, out_quarters, payout, pe)
    return report


def _revenue_rows(months):
    out = []
    for i in range(len(months) - 1, 23, -1):
        y, m, revenue = months[i]
        before, year_ago = months[i - 1][2], months[i - 12][2]
        so_far = sum(months[k][2] for k in range(i - m + 1, i + 1))
        so_far_before = sum(months[k][2] for k in range(i - 12 - m + 1, i - 12 + 1))
        out.append(["%04d%02d" % (y, m), "%d" % revenue, "%d" % year_ago,
                    "%.2f" % ((revenue / before - 1) * 100.0), "%.2f" % ((so_far / so_far_before - 1) * 100.0),
                    "%.2f" % ((revenue / year_ago - 1) * 100.0)])
    return out


def _quarter_rows(quarters):
    out = []
    for quarter in reversed(quarters[4:]):
        row = [quarter["key"]] + ["0"] * (QUARTER_WIDTH - 1)
        for column, value in quarter["figures"].items():
            row[column] = "%.2f" % value if column in (9, 10, 11, 12, 22, 23, 25, 26, 27, 28, 29, 30, 31, 41, 46) \
                else "%.0f" % value
        out.append(row)
    return out


def _trading_on_or_after(day):
    while not marketclock.is_trading_day(day):
        day += datetime.timedelta(days=1)
    return day


def _dividend_rows(symbol, latest, quarters, payout, pe):
    price_now = livemarket.close_of(symbol, latest)
    annual = {q["year"]: q["figures"][9] for q in quarters if q["quarter"] == 4}
    out = []
    newest = int(newest_published(latest + datetime.timedelta(days=1))[2])
    for year in range(newest, newest - 10, -1):
        drng = random.Random("dividend/%s/%04d" % (symbol, year))
        eps = annual.get(year, 0.0)
        cash = round(max(0.0, eps * payout * drng.uniform(0.9, 1.1)), 2)
        # The newest dividend's yield at today's price stays within reason.
        if year == newest and price_now > 0:
            cash = round(min(cash, price_now * 0.07), 2)
        ex_day = _trading_on_or_after(datetime.date(year + 1, 7, 1) + datetime.timedelta(days=drng.randint(0, 50)))
        pay_day = _trading_on_or_after(ex_day + datetime.timedelta(days=drng.randint(20, 35)))
        empty = ["", "", "", "0.00", "0.00", "0.00", "0", "0.00"]
        slot = ["", ex_day.strftime("%Y%m%d"), pay_day.strftime("%Y%m%d"), "%.2f" % cash, "0.00"]
        if cash <= 0:
            continue
        if ex_day > latest:
            # Still to come: no reference price yet, the yield at the newest close.
            slot += ["0.00", "0", "%.2f" % (cash * 100.0 / price_now)]
        else:
            before = livemarket.close_of(symbol, marketclock.previous_trading_day(ex_day))
            reference = before - cash
            slot += ["%.2f" % reference, str(fill_days(symbol, ex_day, before, latest)),
                     "%.2f" % (cash * 100.0 / before)]
        out.append(["%04d" % year] + empty * 3 + slot)
    return out


def fill_days(symbol, ex_day, before, latest):
    """Trading days from the ex-dividend day until a close is back at the close before
    it (the ex-dividend day itself counts 1); 0 when that took more than 240 days or
    has not happened yet."""
    day, count = ex_day, 1
    while day <= latest and count <= 240:
        if livemarket.close_of(symbol, day) >= before:
            return count
        day = _trading_on_or_after(day + datetime.timedelta(days=1))
        count += 1
    return 0

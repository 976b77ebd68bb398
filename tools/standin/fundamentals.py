"""The data centre's company, broker and market-wide data sets, with synthetic rows.

Every data set answers with rows shaped as the client reads them: positional rows
(JSON arrays) under "Data" for the "api/data/" and "api/strategy/" sets, named objects
under "data" (or a bare array) for the sector, ranking, futures and pre-open sets, and
the 24-entry rise/fall tables. What each column means, as far as the client's screens
show it, is in COLUMNS below: the one catalogue the generator builds its rows from.

    GET  /kez2-api/api/data/<set>/<symbol>/<count>   a company's data set (COLUMNS)
    GET  /kez2-api/api/data/D7-14600b/<symbol>       event calendar ("" = the market's)
    GET  /kez2-api/api/data/BU1-10030b/<symbol>      chip figures, then BU1-10029b
    GET  /kez2-api/api/news/<symbol>/<count>         news rows (symbol "all": market news)
    GET  /kez2-api/api/data/BU1-10005b               institutional market totals
    GET  /kez2-api/api/data/BU1-10003a/<symbol>/<n>  institutional history of a symbol (investor
                                                     symbols dated as txfchips.py says)
    GET  /kez2-api/api/data/BU1-10012a/TXF/<n>       index-futures chips (dated as txfchips.py says)
    GET  /kez2-api/api/data/BU1-10010a/0050/1        basket constituents
    GET  /kez2-api/api/data/BU1-10004b               institutional top lists: each group's largest
                                                     nets over 1 .. 60 days of the stocks at hand,
                                                     summed from their institutional rows (flowrows.py)
    GET  /kez2-api/api/data/BU1-14399b               today's convertible bonds
    GET  /kez2-api/api/strategy/KEZS-1002[45]b       net buying (B) and selling (S) rows: the
                                                     newest day's largest foreign (10024) or
                                                     trust (10025) nets of stocks (flowrows.py)
    GET  /kez2-api/api/realtime/<ranking|sector|moneyFlow|upDown...>
    GET  /kez2-api/api/realtime/mainSectorStock/<id>, sectorStock/<id>,
         /kez2-api/api/sc/groupSharesSymbol/<id>, conceptSymbol/<id>   sector members
    GET  /kez2-api/api/kestrova/stockFuturesVolumeRanking
    GET  /kez2-api/api/stock/preOpen{Up,Down}PercentageRanking, preOpenVolumeRanking
    POST /kez2-api/api/broker/latestTop10?brokerId=<id>
    POST /kez2-api/api/broker/dailyByBroker/<symbol>?brokerId=<id>
    POST /kez2-api/api/broker/buysellTop15/<symbol>?days=<n>[&startDate=..][&endDate=..]

Every path wants "Authorization: Bearer <token>" with a token the management service
handed out (any non-empty one without that service), else 401; the futures volume
ranking is also answered without one. Rows are made from a seed of the path, so the
same request gets the same rows. Scripted replies (scripts.py) make faults.
The rise/fall bands (upDownCount, upDownTrendline, upDownList) follow the market's
day at the clock's minute (breadth.py); the bands' stocks, the rankings' stocks and
the basket's are those the live market has at hand, at their changes now; the investor
groups' market totals (BU1-10005b) are the day's estimates so far (market_totals), the
money flow of 1, 3 and 10 days their nets (money_flow); the sector rankings and summaries
are drawn for the day shown and grow with its session (a net in 億 from one 億, else in
萬; under key text 68 the sector's share of the turnover, which the program ranks as
the ratio, under 160 the change it shows); the strategy boards carry each
group's holding and the day's turnover rate, shares of a whole; the pre-open rankings
are the stocks at hand by their last pre-open matching (livemarket.pre_open_figures).
The report sets of a listed company (revenue, quarterly performance, capital
expenditure, dividends) are one consistent set made from its price (companyreports.py).
"""

import datetime
import functools
import json
import math
import random
import urllib.parse
import zlib

from httpwire import Reply, bearer_ok
import breadth
import companyreports
import contribution
import disposal
import flowrows
import futuresquotes
import grouppages
import holdings
import marketclock
import refdata
import school
import txfchips

API = "/kez2-api/"
# Stocks on either side of a strategy list.
STRATEGY_SIDE = 10

# ---- the column catalogue ----
#
# Per data set: the fewest columns a row needs, the rows a request gets when it does
# not say, and the columns whose meaning the screens show, as (kind, meaning). Kinds
# drive the generator: key (the row's key, see the set), date (YYYYMMDD), shown date
# (YYYY/MM/DD, a date the screens print as it stands), quarter
# (YYYYQQ), month (YYYYMM), year (YYYY), symbol, name, text, int, float, money
# (a float in thousands), pct, fill days (days a dividend gap took to fill, 0 while
# it is not filled yet; the seeded report company serves the "null" that a gap without
# data has, reportdemo.py), placeholder (an int or
# string 806), signed (an int that may be negative), lots (a day's net lots of one
# stock, within a few thousand either way), day lots (a day's lots, 0 to a few
# thousand). Columns not listed are ints.
COLUMNS = {
    "BU25-14681a": {"title": "company profile", "min": 22, "rows": 1, "columns": {
        0: ("symbol", "stock symbol"), 1: ("name", "short name"), 4: ("person", "chairman"),
        5: ("person", "general manager"), 6: ("float", "paid-in capital, shown times 1000"),
        7: ("founded", "date founded"), 8: ("listed", "date listed (may be empty)"),
        9: ("listed", "date listed over the counter, shown when 8 is empty"),
        10: ("phone", "telephone"), 11: ("address", "address"), 12: ("site", "web site"),
        13: ("business", "main business"), 17: ("industry", "industry"), 19: ("firm", "auditor"),
        20: ("firm", "transfer agent"), 21: ("person", "spokesman")}},
    "BU25-15026a": {"title": "financial performance by quarter", "min": 48, "rows": 12, "columns": dict(
        [(0, ("quarter", "year and quarter, YYYYQQ, newest first"))] +
        [(n, ("float", "figure %d (double)" % n)) for n in list(range(1, 9)) + list(range(13, 22)) +
         list(range(32, 41)) + [43, 44, 45, 47]] +
        [(n, ("float", "figure %d (single)" % n)) for n in list(range(9, 13)) + list(range(22, 32)) +
         [41, 42, 46]] +
        [(9, ("float", "earnings per share of the quarter")),
         (10, ("float", "earnings per share (report table)")),
         (12, ("float", "book value per share"))])},
    "BU25-15027a": {"title": "monthly revenue", "min": 6, "rows": 24, "columns": {
        0: ("month", "year and month"), 1: ("money", "revenue of the month"),
        2: ("money", "revenue of the same month a year before"), 3: ("pct", "change on the month before"),
        4: ("pct", "year-to-date change on the year before"), 5: ("pct", "change on the same month a year before")}},
    "BU25-15031a": {"title": "capital expenditure by year", "min": 2, "rows": 20, "columns": {
        0: ("year", "year, newest first"), 1: ("money", "capital expenditure")}},
    "BU1-10011a": {"title": "dividends by quarter", "min": 33, "rows": 10, "columns": dict(
        [(0, ("year", "year"))] +
        [item for q in range(4) for item in (
            (1 + 8 * q, ("text", "quarter %d: label" % (q + 1))),
            (2 + 8 * q, ("date", "quarter %d: ex-dividend date" % (q + 1))),
            (3 + 8 * q, ("date", "quarter %d: payment date" % (q + 1))),
            (4 + 8 * q, ("float", "quarter %d: cash amount" % (q + 1))),
            (5 + 8 * q, ("float", "quarter %d: stock amount" % (q + 1))),
            (6 + 8 * q, ("float", "quarter %d: price" % (q + 1))),
            (7 + 8 * q, ("fill days", "quarter %d: days to fill the gap, 0 when not filled" % (q + 1))),
            (8 + 8 * q, ("pct", "quarter %d: yield" % (q + 1))))])},
    "BU1-10028a": {"title": "ETF distributions", "min": 8, "rows": 12, "columns": {
        0: ("year", "year"), 1: ("date", "ex-dividend date"), 2: ("text", "not read"),
        3: ("date", "payment date"), 4: ("float", "cash amount"), 5: ("pct", "yield"),
        6: ("float", "price"), 7: ("int", "days to fill the gap (text)")}},
    "BU1-10002a": {"title": "institutional investors by day", "min": 41, "rows": 60, "columns": {
        0: ("date", "trading day, newest first"), 1: ("symbol", "not read"), 2: ("name", "not read"),
        5: ("signed", "foreign investors' net (lots)"), 8: ("float", "foreign net amount (thousands)"),
        12: ("signed", "investment trusts' net (lots)"), 15: ("float", "trust net amount (thousands)"),
        19: ("signed", "dealers' net (lots)"), 22: ("float", "dealer net amount (thousands)"),
        24: ("text", "not read"), 26: ("int", "three groups' net total (lots; signed for the index, flowrows.py)"),
        27: ("signed", "margin change (margin page, band 1 bars)"),
        28: ("float", "main force's average cost (a price near the close; K-line cost line)"),
        29: ("signed", "short change (margin page, band 2 bars)"),
        30: ("int", "day trades (margin page, band 3 bars)"), 32: ("int", "short balance (band 2 line)"),
        33: ("float", "margin amount (thousands; the index's in flowrows.py)"), 37: ("int", "margin balance (band 1 line)"),
        39: ("int", "day-trade balance (band 3 line)"), 40: ("float", "day-trade amount")}},
    "BU1-12189a": {"title": "main-force indicators by day", "min": 32, "rows": 60, "columns": dict(
        [(0, ("date", "trading day")), (3, ("text", "label")), (4, ("text", "label"))] +
        [(c, ("signed", "main force net, periods 1..100 days")) for c in [6] + list(range(15, 22)) + [30]] +
        [(c, ("float", "main force ratio, periods 1..100 days")) for c in (7, 11, 12, 13, 8, 9, 10, 14, 29)] +
        [(c, ("signed", "buyer-seller difference, periods 1..100 days")) for c in [5] + list(range(22, 29)) + [31]] +
        [(5, ("signed", "credit value")), (6, ("signed", "self value")), (8, ("float", "foreign value 1")),
         (10, ("float", "foreign value 2"))])},
    "BU1-10013a": {"title": "holding distribution by week", "min": 51, "rows": 8, "columns": dict(
        [(0, ("date", "week's date")), (3, ("int", "number of holders")), (4, ("int", "total shares"))] +
        [item for k in range(15) for item in (
            (5 + 3 * k, ("int", "level %d: holders" % k)), (6 + 3 * k, ("int", "level %d: shares" % k)),
            (7 + 3 * k, ("pct", "level %d: percentage" % k)))])},
    "BU25-15030a": {"title": "insiders' holdings", "min": 6, "rows": 12, "columns": {
        0: ("month", "month"), 1: ("int", "category 1 (listed, not drawn)"), 2: ("int", "directors"),
        3: ("int", "supervisors"), 4: ("int", "managers"), 5: ("int", "total shares")}},
    "BU1-10035a": {"title": "directors' and supervisors' holding details", "min": 9, "rows": 20, "columns": {
        0: ("month", "year and month (first six characters)"), 1: ("text", "title"), 2: ("name", "name"),
        3: ("int", "shares held"), 4: ("pct", "holding ratio"), 5: ("int", "pledged shares"),
        6: ("pct", "pledge ratio"), 7: ("placeholder", "change, or string 806 for a new holder"),
        8: ("signed", "change of pledged shares")}},
    "BU1-10016a": {"title": "top holders, set B", "min": 7, "rows": 10, "columns": {
        0: ("date", "date"), 1: ("name", "holder"), 2: ("key", "rank (the record's key)"),
        3: ("int", "shares"), 4: ("text", "set B text 4"), 5: ("pct", "ratio"), 6: ("text", "set B text 6")}},
    "BU1-10020a": {"title": "top holders, set A", "min": 7, "rows": 10, "columns": {
        0: ("date", "date"), 1: ("name", "holder"), 2: ("key", "rank (the record's key)"),
        3: ("int", "shares"), 4: ("text", "set A text 4"), 5: ("pct", "ratio"), 6: ("text", "set A text 6")}},
    "BU1-10033a": {"title": "disposal notices", "min": 10, "rows": 3, "columns": {
        0: ("date", "date of the notice"), 1: ("symbol", "stock symbol"), 2: ("name", "stock name"),
        3: ("text", "event tag searched in the event-tag table"), 4: ("date", "from"), 5: ("date", "to"),
        6: ("text", "reason"), 7: ("text", "measure"), 8: ("int", "minutes between matches"),
        9: ("text", "note")}},
    "D7-14600b": {"title": "event calendar", "min": 6, "rows": 8, "columns": {
        0: ("symbol", "stock symbol (market events: empty)"), 1: ("text", "event type"),
        2: ("date", "event day"), 3: ("text", "event text shown for the day"),
        4: ("text", "end date, YYYY-MM-DD"), 5: ("text", "note")}},
    "BU1-10030b": {"title": "chip figures", "min": 12, "rows": 1, "columns": {
        0: ("symbol", "stock symbol (the record's key)"), 1: ("date", "date"), 2: ("shown date", "caption: the figures' date"),
        3: ("lots", "foreign net"), 4: ("lots", "main force net"), 5: ("lots", "chips figure"),
        6: ("lots", "trust net"), 7: ("lots", "not read by the panel"), 8: ("lots", "short change"),
        9: ("lots", "dealer net"), 10: ("lots", "margin change"), 11: ("day lots", "chips figure's change")}},
    "BU1-10029b": {"title": "chip figures, second set", "min": 11, "rows": 1, "columns": {
        0: ("symbol", "stock symbol"), 1: ("date", "date"), 2: ("shown date", "caption: the figures' date"),
        7: ("int", "second figure"), 10: ("day lots", "day-trade volume, shown with its percentage")}},
    "news": {"title": "news", "min": 5, "rows": 30, "columns": {
        0: ("symbol", "stock symbol or category"), 1: ("text", "headline"), 2: ("text", "article id"),
        3: ("text", "source"), 4: ("text", "publication time, YYYY-MM-DDThh:mm:ss+08:00")}},
    "BU1-10005b": {"title": "institutional market totals", "min": 7, "rows": 3, "columns": {
        0: ("key", "investor group: X9999 trusts, Y9999 foreign, Z9999 dealers"), 1: ("text", "not read"),
        2: ("text", "not read"), 3: ("float", "buy amount"), 4: ("float", "sell amount"),
        5: ("float", "net amount (millions)"), 6: ("float", "total")}},
    "BU1-10003a": {"title": "institutional history of a symbol", "min": 7, "rows": 7, "columns": {
        0: ("date", "date"), 1: ("key", "symbol (the record's key)"), 2: ("text", "not read"),
        3: ("float", "buy"), 4: ("float", "sell"), 5: ("float", "net (the screens' figure)"),
        6: ("float", "balance")}},
    "BU1-10012a": {"title": "index-futures chips", "min": 17, "rows": 60, "columns": dict(
        [(0, ("date", "date, newest first"))] +
        [(c, ("signed", "open-interest figure %d" % c)) for c in range(5, 13)] +
        [(13, ("pct", "chip ratio")), (15, ("signed", "retail long")), (16, ("signed", "retail short"))])},
    "BU1-10010a": {"title": "basket constituents", "min": 3, "rows": 50, "columns": {
        0: ("date", "date"), 1: ("text", "basket"), 2: ("symbol", "member symbol")}},
    "BU1-10004b": {"title": "institutional top lists", "min": 7, "rows": 0, "columns": {
        0: ("symbol", "stock symbol"), 1: ("name", "not read"), 2: ("date", "date of the list"),
        3: ("signed", "net lots"), 4: ("text", "side: B or S"), 5: ("text", "period: 1 2 3 5 10 20 60"),
        6: ("text", "category: q f d t")}},
    "BU1-14399b": {"title": "today's convertible bonds", "min": 22, "rows": 0, "columns": {
        0: ("key", "bond code"), 1: ("name", "bond name"), 2: ("symbol", "stock symbol"),
        3: ("name", "stock name"), 4: ("float", "conversion price"), 5: ("float", "bond price"),
        6: ("int", "outstanding"), 7: ("date", "maturity date"), 8: ("date", "issue date"),
        9: ("text", "not read"), 10: ("float", "figure"), 11: ("float", "premium"),
        12: ("float", "parity"), 13: ("float", "yield"), 14: ("float", "figure"), 15: ("int", "figure"),
        16: ("int", "figure"), 17: ("int", "figure"), 18: ("float", "stock price"), 19: ("text", "note"),
        20: ("float", "amount"), 21: ("text", "note")}},
    "KEZS-1002xb": {"title": "net buying and selling", "min": 9, "rows": 0, "columns": {
        0: ("symbol", "stock symbol"), 1: ("name", "not read"), 2: ("date", "date (the record's key)"),
        3: ("text", "side: B or S"), 4: ("signed", "net value"), 5: ("pct", "first rate"),
        6: ("int", "first count"), 7: ("int", "second count"), 8: ("pct", "second rate")}},
    "preOpen": {"title": "pre-open rankings", "min": 2, "rows": 20, "columns": {
        0: ("symbol", "stock symbol"), 1: ("pct", "percentage or volume")}},
}

FUNDAMENTAL_SETS = ["BU25-14681a", "BU25-15026a", "BU25-15027a", "BU25-15031a", "BU1-10011a", "BU1-10028a",
                    "BU1-10002a", "BU1-12189a", "BU1-10013a", "BU25-15030a", "BU1-10035a", "BU1-10016a",
                    "BU1-10020a", "BU1-10033a", "BU1-10003a", "BU1-10012a", "BU1-10010a"]
SYMBOL_SETS = ["D7-14600b", "BU1-10030b", "BU1-10029b"]
SECTOR_WORDS = ["mainSector", "sector", "groupShares", "concept"]
MEMBER_PATHS = ["api/realtime/mainSectorStock/", "api/realtime/sectorStock/", "api/sc/groupSharesSymbol/",
                "api/sc/conceptSymbol/"]
UPDOWN_LABELS = breadth.UPDOWN
# The pause after each stock the warming thread walks: a client that signs in as the
# services start gets its first page as fast as without the thread.
WARM_PAUSE = 0.05
# The stocks a rise/fall band names at most, and a ranking list's stocks.
UPDOWN_LIST_MOST = 50
RANKING_SIZE = 20
TOP_CATEGORIES = list(flowrows.TOP_GROUPS)
TOP_PERIODS = [str(p) for p in flowrows.TOP_PERIODS]


def _json(data, status=200):
    return Reply(status, json.dumps(data, ensure_ascii=False).encode("utf-8"),
                 [("Content-Type", "application/json"), ("Cache-Control", "no-store")])


def _seed(*parts):
    return zlib.crc32("|".join(str(p) for p in parts).encode("utf-8"))


# Events of a company's calendar: (tag of the event-tag table, text shown).
# Short texts: the timeline column is narrow beside the industry heat map.
STOCK_EVENTS = [
    ("營收公布", "公布{month}月營收"),
    ("法說會", "法人說明會"),
    ("除息", "除息，現金股利{cash:.2f}元"),
    ("停止過戶", "停止過戶（除息）"),
    ("股東會", "股東常會"),
    ("除權", "除權，股票股利0.5元"),
    ("可轉債發行", "可轉債掛牌"),
    ("現金增資", "現金增資繳款"),
]
# Events of the market's calendar (no company event: no tag of the table).
MARKET_EVENTS = [
    ("市場", "{month}月營收公布截止"),
    ("市場", "央行理監事會議"),
    ("市場", "期貨選擇權結算"),
    ("市場", "海關出口統計"),
    ("市場", "景氣對策信號"),
]


# Headlines of a company's news ({name}: the company) and of the market's.
STOCK_HEADLINES = [
    "{name}公布{month}月營收，年增{rate:.1f}%",
    "外資連{days}日買超{name}",
    "{name}法說會：明年資本支出維持高檔",
    "{name}董事會通過每股配息{cash:.2f}元",
    "{name}接獲大單，下季出貨看增",
    "投信加碼{name}，持股比率升至{share:.1f}%",
    "{name}新廠明年量產，產能增三成",
    "{name}股價創波段新高，成交量放大",
]
MARKET_HEADLINES = [
    "台股早盤震盪，加權指數小漲{rate:.1f}點",
    "外資賣超{amount:.0f}億元，電子股承壓",
    "央行理監事會前夕，金融股走穩",
    "{month}月出口年增{rate:.1f}%，優於預期",
    "航運股轉強，運價指數連{days}週上揚",
    "台指期未平倉減少，法人偏空佈局",
]


def _headline(symbol, name, i):
    """The i-th headline of a company's (or, for "all", the market's) news."""
    rng = random.Random(_seed("headline", symbol, i))
    pool = MARKET_HEADLINES if symbol == "all" else STOCK_HEADLINES
    month = 12 - (i // 5) // 11 % 12 - 1 or 12
    return pool[(i + _seed(symbol)) % len(pool)].format(
        name=name, month=month, rate=rng.uniform(1, 30), days=rng.randint(2, 9),
        cash=rng.uniform(0.5, 8), amount=rng.uniform(20, 300), share=rng.uniform(1, 15))


def _company_headline(symbol, name, i, day):
    """The company's story of the day ("YYYYMMDD"), its i-th newest: the revenue of the
    month before on the last day up to the 10th that has a story (its growth the
    company's own report's), other stories in turn with the company's own figures (one
    dividend, a trust holding that grows), never a revenue story for a fund."""
    month = (int(day[4:6]) - 2) % 12 + 1
    key = "%04d%02d" % (int(day[:4]) - (1 if month == 12 else 0), month)
    newer = _date(i - 1) if i > 0 else None
    # The last day up to the 10th in its month: the day the revenue came out.
    if int(day[6:]) <= 10 and (newer is None or newer[:6] != day[:6] or int(newer[6:]) > 10):
        reports = companyreports.rows("BU25-15027a", symbol) or []
        row = next((r for r in reports if r[0] == key), None)
        if row is not None:
            rate = float(row[5])
            return "{name}公布{month}月營收，年{word}{rate:.1f}%".format(
                name=name, month=month, word="增" if rate >= 0 else "減", rate=abs(rate))
    rng = random.Random(_seed("company-news", symbol))
    cash, share = rng.uniform(0.5, 8), rng.uniform(1, 12)
    # One dividend a year: its story only among the newest.
    stories = [h for h in STOCK_HEADLINES if "營收" not in h and (i < 7 or "配息" not in h)]
    return stories[(i + _seed(symbol)) % len(stories)].format(
        name=name, days=2 + (i * 3 + _seed(symbol)) % 6, cash=cash, share=share + 0.1 * (30 - min(i, 30)))


_SURNAMES = "陳林黃張李王吳劉蔡楊許鄭謝郭洪曾邱廖賴周"
_GIVEN = "志明淑芬建宏雅婷俊傑怡君家豪佩珊冠宇欣怡承翰美玲"
_BUSINESSES = ("電子零組件之製造及買賣", "食品之製造加工及銷售", "塑膠原料及製品之產銷", "鋼鐵製品之製造",
               "紡織品之製造及買賣", "資訊軟體服務", "航運及倉儲業務", "建材之製造及營造工程")
_FIRMS = ("勤業眾信聯合會計師事務所", "安侯建業聯合會計師事務所", "資誠聯合會計師事務所", "國富浩華聯合會計師事務所")


def _person(rng, symbol):
    return rng.choice(_SURNAMES) + "".join(rng.choice(_GIVEN) for _ in range(2))


def _business_day(rng, first, last):
    """A day of those years on which the market trades, as YYYYMMDD."""
    day = datetime.date(rng.randint(first, last), rng.randint(1, 12), rng.randint(1, 28))
    while not marketclock.is_trading_day(day):
        day += datetime.timedelta(days=1)
    return day.strftime("%Y%m%d")


PROFILE_TEXTS = {
    "person": _person,
    "phone": lambda rng, symbol: "(02)%04d-%04d" % (rng.randint(2000, 8999), rng.randint(0, 9999)),
    "address": lambda rng, symbol: "台北市%s區%s路%d號" % (rng.choice(("中山", "信義", "大安", "內湖", "松山")),
                                                   rng.choice(("民生東", "敦化南", "忠孝東", "瑞光")),
                                                   rng.randint(1, 399)),
    "site": lambda rng, symbol: "www.company%s.com.tw" % symbol,
    "business": lambda rng, symbol: rng.choice(_BUSINESSES),
    "industry": lambda rng, symbol: rng.choice(("電子零組件業", "食品工業", "塑膠工業", "鋼鐵工業", "紡織纖維",
                                                "資訊服務業", "航運業", "建材營造")),
    "firm": lambda rng, symbol: rng.choice(_FIRMS),
    "founded": lambda rng, symbol: _business_day(rng, 1950, 1995),
    "listed": lambda rng, symbol: _business_day(rng, 1996, 2015),
}


def _date(offset):
    """A trading-day text, `offset` steps back from 2026-12-11; with the live market the
    trading day `offset` trading days before the newest day whose figures are out."""
    if flowrows.LIVE:
        return flowrows.day(offset)
    day = 11 - offset % 11
    month = 12 - (offset // 11) % 12
    year = 2026 - offset // 132
    return "%04d%02d%02d" % (year, month, max(day, 1))


class FundamentalsService:
    def __init__(self, state):
        self.state = state
        self.stocks = [s for s in refdata.read_table("stock.txt") if s.get("IsListed") in ("1", "2", "3")]
        self.brokers = refdata.read_table("broker.txt")
        self.strings = refdata.read_strings({60, 68, 152, 160, 806, 2101, 2102, 2103, 2111, 2112, 2113, 35, 36})

    # ---- helpers ----

    def _token_ok(self, request):
        return bearer_ok(self.state, request)

    def strategy_picks(self, foreign, count):
        return flowrows.strategy_picks(foreign, count, [s["StockNo"] for s in self.stocks if s.get("IsETF") != "1"])

    # Ordinals that tell a company's bonds apart in their names.
    BOND_ORDINALS = "一二三四五六七八九"

    def today_bonds(self, rows, now=None):
        """Today's convertible bonds as a person knows them: each of a listed company
        (not an ETF), coded with the stock's code and a digit and named after it, priced
        near par with the day's change, maturing on a day still to come (years off for
        most) and issued three or five years before it; the conversion price near the
        stock's price, and the premium in per cent against the yield it is compared
        with. The other columns stay as generated."""
        rng = random.Random("today-cb")
        companies = [s for s in self.stocks if s.get("IsListed") == "1" and s.get("IsETF") != "1"]
        today = grouppages.taiwan_today(now)
        picked = rng.sample(companies, min(len(rows), len(companies))) if companies else []
        for n, (row, stock) in enumerate(zip(rows, picked)):
            ordinal = rng.randrange(len(self.BOND_ORDINALS))
            price = rng.uniform(20, 600)
            years = rng.choice((3, 5))
            maturity = today + datetime.timedelta(days=rng.randint(30, years * 365))
            issued = maturity - datetime.timedelta(days=years * 365)
            # Bonds are issued on business days.
            while not marketclock.is_trading_day(issued):
                issued -= datetime.timedelta(days=1)
            row[0] = "%s%d" % (stock["StockNo"], ordinal + 1)
            row[1] = stock.get("Name", stock["StockNo"]) + self.BOND_ORDINALS[ordinal]
            row[2] = stock["StockNo"]
            row[3] = stock.get("Name", "")
            row[4] = "%.2f" % rng.uniform(95, 140)
            row[5] = "%.2f" % (rng.uniform(-3, 3) if rng.random() < 0.8 else 0.0)
            row[7] = maturity.strftime("%Y%m%d")
            row[8] = issued.strftime("%Y%m%d")
            row[11] = "%.2f" % rng.uniform(-5, 30)
            row[12] = "%.2f" % (price * rng.uniform(0.8, 1.2))
            row[13] = "%.2f" % rng.uniform(-5, 30)
            row[18] = "%.2f" % price
        return rows[:len(picked)]

    def _stock(self, rng):
        return rng.choice(self.stocks) if self.stocks else {"StockNo": "2330", "Name": "Stock"}

    def _cell(self, kind, rng, symbol, row_index, column):
        if kind == "date":
            return _date(row_index)
        if kind == "shown date":
            day = _date(row_index)
            return "%s/%s/%s" % (day[:4], day[4:6], day[6:])
        if kind in ("quarter", "month", "year"):
            # Counted back from the newest period whose reports are out today.
            month, quarter, year = companyreports.newest_published(marketclock.taiwan_now().date())
            if kind == "quarter":
                n = int(quarter[:4]) * 4 + int(quarter[4:]) - 1 - row_index
                return "%04d%02d" % (n // 4, n % 4 + 1)
            if kind == "month":
                n = int(month[:4]) * 12 + int(month[4:]) - 1 - row_index
                return "%04d%02d" % (n // 12, n % 12 + 1)
            return "%04d" % (int(year) - row_index)
        if kind == "symbol":
            return symbol
        if kind == "name":
            return "%s-%d" % (symbol, column)
        if kind == "text":
            return "text %d-%d" % (row_index, column)
        # A company's profile reads as one: people, a telephone, an address and
        # dates of years ago, the same for the stock at every asking.
        if kind in PROFILE_TEXTS:
            mine = random.Random("profile/%s/%d" % (symbol, column))
            return PROFILE_TEXTS[kind](mine, symbol)
        if kind == "key":
            return str(row_index + 1)
        if kind == "float":
            return "%.2f" % rng.uniform(1, 999)
        if kind == "money":
            return "%.0f" % rng.uniform(1000, 9999999)
        if kind == "pct":
            return "%.2f" % rng.uniform(-10, 10)
        if kind == "fill days":
            return "0" if rng.random() < 0.1 else str(rng.randint(1, 90))
        if kind == "placeholder":
            return self.strings.get(806, "--") if rng.random() < 0.2 else str(rng.randint(-9999, 9999))
        if kind == "signed":
            return str(rng.randint(-99999, 99999))
        if kind == "lots":
            return str(rng.randint(-4000, 4000))
        if kind == "day lots":
            return str(rng.randint(0, 4000))
        return str(rng.randint(0, 99999))

    def rows(self, name, symbol, count, seed_extra=""):
        spec = COLUMNS[name]
        rng = random.Random(_seed(name, symbol, count, seed_extra))
        width = max(spec["min"], max(spec["columns"]) + 1)
        out = []
        for r in range(count):
            out.append([self._cell(spec["columns"].get(c, ("int", ""))[0], rng, symbol, r, c) for c in range(width)])
        if name in ("BU1-10030b", "BU1-10029b") and out and symbol:
            # A stock's chip figures are those of the newest day whose figures are out
            # (with the live market, today's once the day's are published), from its
            # institutional rows: the groups' nets and the margin and short changes.
            key = flowrows.day(0)
            out[0][1], out[0][2] = key, "%s/%s/%s" % (key[:4], key[4:6], key[6:])
            figures = flowrows.figures(symbol, key)
            trading = flowrows.day_trading(symbol, key)
            if name == "BU1-10030b":
                for column, source in ((3, 5), (6, 12), (9, 19), (10, 27), (8, 29)):
                    out[0][column] = str(figures[source])
                if trading is not None:
                    # The other figures are lots of the day too: parts of its volume.
                    volume = trading[0]
                    for column in (4, 5, 7):
                        out[0][column] = str(int(volume * rng.uniform(-0.25, 0.25)))
                    out[0][11] = str(int(volume * rng.uniform(0.0, 0.25)))
            elif trading is not None:
                # The day-trade volume is the day trades of the institutional row.
                out[0][10] = str(figures[30])
        return out

    def _guard(self, request, need_token=True):
        if need_token and not self._token_ok(request):
            return _json({"error": "token not accepted"}, 401)
        return None

    # ---- company data sets ----

    def company(self, request, connection):
        refused = self._guard(request)
        if refused:
            return refused
        rest = request.path[len(API + "api/data/"):]
        parts = [urllib.parse.unquote(p) for p in rest.split("/")]
        name = parts[0]
        symbol = parts[1] if len(parts) > 1 else ""
        count = COLUMNS.get(name, {}).get("rows", 1)
        if len(parts) > 2 and parts[2].lstrip("-").isdigit():
            count = max(0, min(int(parts[2]), 999, max(count, 1) * 4))
        if name not in COLUMNS:
            return _json({"error": "no such data set"}, 404)
        if name in ("BU1-10016a", "BU1-10020a") and not symbol:
            return _json({"Data": []})
        rows = holdings.shape(name, symbol, self.rows(name, symbol, count))
        reports = companyreports.rows(name, symbol)
        if reports is not None:
            rows = reports[:count]
        elif name == "BU25-15031a":
            # Capital expenditure is money spent: an outflow, as the program reads it.
            for row in rows:
                row[1] = "%.0f" % -abs(float(row[1]))
        if name == "D7-14600b":
            # Each stock's events fall on days of its own; each is an event a
            # company or the market announces, tagged as the event-tag table
            # names it (the K-line's event marks look the tag up there).
            shift = _seed(name, symbol) % 5 if symbol else 0
            events = STOCK_EVENTS if symbol else MARKET_EVENTS
            rng = random.Random(_seed(name, symbol, "events"))
            for i, row in enumerate(rows):
                row[0] = symbol
                row[2] = _date(i + shift)
                row[4] = "%s-%s-%s" % (row[2][:4], row[2][4:6], row[2][6:])
                tag, text = events[(i + shift) % len(events)]
                row[1] = tag
                row[3] = text.format(month=int(row[2][4:6]) - 1 or 12, cash=rng.uniform(0.5, 5.0))
                row[5] = ""
        if name == "BU1-10010a":
            # The basket holds the listed market's heaviest companies: the stocks the
            # index's contribution lists weigh most (whose quotes are at hand).
            heavy = contribution.heaviest("1", 50)
            rng = random.Random(_seed("0050"))
            if len(heavy) < 50:
                heavy = [s["StockNo"] for s in rng.sample(self.stocks, min(50, len(self.stocks)))]
            rows = [[_date(0), "0050", symbol] for symbol in heavy]
        if name == "BU1-10003a":
            for row in rows:
                row[1] = symbol
            rows = txfchips.history_rows(symbol, rows)
        if name == "BU1-10012a":
            rows = txfchips.chips_rows(rows)
        if name == "BU1-10033a":
            if symbol == disposal.SYMBOL:
                rows = disposal.punish_rows()[:count]
            elif symbol:
                stock = next((s for s in self.stocks if s.get("StockNo") == symbol), {})
                rows = disposal.notice_rows(symbol, stock.get("Name", symbol), count)
        if name == "BU1-12189a":
            rows = flowrows.indicator_rows(symbol, rows)
        if name == "BU1-10002a":
            # Dated as the daily candles, with the figures the period candles sum.
            for row, key in zip(rows, flowrows.corporate_keys(symbol, len(rows))):
                row[0] = key
                for column, value in flowrows.corporate_figures(symbol, key).items():
                    if column < len(row):
                        row[column] = str(value)
        return _json({"Data": rows})

    def news(self, request, connection):
        refused = self._guard(request)
        if refused:
            return refused
        parts = [urllib.parse.unquote(p) for p in request.path[len(API + "api/news/"):].split("/")]
        symbol = parts[0]
        count = int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else 30
        count = min(count, 300)
        rows = []
        name = next((s.get("Name", symbol) for s in self.stocks if s.get("StockNo") == symbol), symbol)
        for i in range(count):
            # The market has five stories a day; a company one.
            day = _date(i // 5) if symbol == "all" else _date(i)
            headline = _headline(symbol, name, i) if symbol == "all" else _company_headline(symbol, name, i, day)
            rows.append([symbol, headline, "N%06d" % (_seed(symbol, i) % 1000000),
                         "Morvanteska wire", "%s-%s-%sT%02d:%02d:00+08:00" % (day[:4], day[4:6], day[6:],
                                                                              8 + i % 10, (i * 7) % 60)])
        return _json({"Data": rows})

    # ---- market-wide sets ----

    def market(self, request, connection):
        path = request.path[len(API):]
        futures_volume = path == "api/kestrova/stockFuturesVolumeRanking"
        refused = self._guard(request, need_token=not futures_volume)
        if refused:
            return refused
        rng = random.Random(_seed(path))
        if path == "api/data/BU1-10005b":
            return _json({"Data": market_totals()})
        if path == "api/data/BU1-10004b":
            return _json({"Data": self.top_lists()})
        if path == "api/data/BU1-14399b":
            return _json({"Data": grouppages.bond_dates(self.today_bonds(self.rows("BU1-14399b", "", 40)))})
        if path.startswith("api/strategy/"):
            rows = self.rows("KEZS-1002xb", path, 40)
            picked = self.strategy_picks(path.endswith("KEZS-10024b"), min(len(rows) // 2, STRATEGY_SIDE))
            if picked:
                rows = rows[:len(picked)]
            # A ranking names each stock once.
            picks = (rng.sample(self.stocks, len(rows))
                     if not picked and len(self.stocks) >= len(rows) else None)
            for i, row in enumerate(rows):
                if picked:
                    symbol, net, holding, turnover, buyers, sellers = picked.pop(0)
                    row[0], row[2], row[3] = symbol, flowrows.day(0), "B" if net > 0 else "S"
                    row[4], row[5], row[8] = str(net), "%.2f" % holding, "%.2f" % turnover
                    row[6], row[7] = str(buyers), str(sellers)
                    continue
                stock = picks[i] if picks else self._stock(rng)
                row[0] = stock["StockNo"]
                row[3] = "B" if i % 2 == 0 else "S"
                # A holding and a turnover rate are shares of a whole; a net has its side's sign.
                row[4] = str(abs(int(row[4])) * (1 if row[3] == "B" else -1))
                row[5], row[8] = "%.2f" % rng.uniform(0.3, 70.0), "%.2f" % rng.uniform(0.05, 8.0)
                row[6], row[7] = str(rng.randint(0, 60)), str(rng.randint(0, 60))
            return _json({"Data": rows})
        if path in ("api/realtime/transactionRanking", "api/realtime/moneyFlowRanking"):
            return _json(self.rankings(rng, path.endswith("transactionRanking")))
        if path == "api/realtime/moneyFlow":
            flows = money_flow()
            return _json({self.strings.get(i, str(i)): "%.2f" % flow for i, flow in zip((2101, 2102, 2103), flows)})
        # The sectors' day: drawn for the day the screens show, grown with its session.
        date, minute = breadth.now()
        if path.startswith("api/realtime/") and path.endswith("Summary"):
            word = path[len("api/realtime/"):-len("Summary")]
            return _json({"data": [{"days": days, "summary": self.sectors(random.Random(_seed(path, days, date)), 12,
                                                                          0, minute, "%s/%d/%s" % (word, days, date),
                                                                          days)}
                                   for days in (3, 5, 10, 20)]})
        if any(path == "api/realtime/" + word + suffix for word in SECTOR_WORDS
               for suffix in ("LongRanking", "ShortRanking")):
            # One side short of the index strip's four board places.
            short = path.endswith("ShortRanking")
            word = path[len("api/realtime/"):-len("ShortRanking" if short else "LongRanking")]
            return _json({"data": self.sectors(random.Random(_seed(path, date)),
                                               3 if path == "api/realtime/sectorShortRanking" else 20,
                                               -1 if short else 1, minute, "%s/%s" % (word, date))})
        if futures_volume:
            return _json({"data": futuresquotes.volume_ranking()})
        if path in ("api/realtime/upDownCount", "api/realtime/upDownList", "api/realtime/upDownTrendline"):
            return _json(self.up_down(path, rng))
        if path.startswith("api/stock/preOpen"):
            return _json({"data": self.pre_open(path, rng)})
        return _json({"error": "no such data set"}, 404)

    def pre_open(self, path, rng):
        """The pre-open rankings: the stocks at hand by their last pre-open matching's
        indicative change (rising or falling most) or lots, twenty of them; drawn at
        random without such stocks."""
        import livemarket  # here: livemarket's own imports reach this module
        at_hand = list(self.live_changes())
        if len(at_hand) < RANKING_SIZE:
            return [[s["StockNo"], "%.2f" % rng.uniform(-10, 10)] for s in rng.sample(self.stocks, RANKING_SIZE)]
        rows = [(symbol,) + livemarket.pre_open_figures(symbol) for symbol in at_hand]
        if path.endswith("VolumeRanking"):
            rows.sort(key=lambda r: (-r[2], r[0]))
            return [[symbol, str(lots)] for symbol, _, lots in rows[:RANKING_SIZE]]
        up = path.endswith("UpPercentageRanking")
        rows = [r for r in rows if (r[1] > 0 if up else r[1] < 0)]
        rows.sort(key=lambda r: (-r[1] if up else r[1], r[0]))
        return [[symbol, "%.2f" % change] for symbol, change, _ in rows[:RANKING_SIZE]]

    def ranking(self, rng, count):
        out = []
        for s in rng.sample(self.stocks, count):
            out.append(self.ranking_row(s, rng.uniform(-10, 10)))
        return out

    def ranking_row(self, stock, rise):
        return {"symbol": stock["StockNo"], "date": _date(0), self.strings.get(2111, "name"): stock["Name"],
                self.strings.get(2112, "rise"): "%.2f" % rise,
                self.strings.get(2113, "industry"): stock.get("IndustryName", "")}

    def rankings(self, rng, transaction):
        """The four lists of a ranking (listed and OTC, each with its other side) made of
        the stocks whose day is at hand, each with its change now: by turnover (the
        largest, then the next ones) or by money flow (the largest inflows, rising most
        first, and outflows, falling most first). Drawn at random without such stocks."""
        changes = self.live_changes()
        out = {}
        for market, listed in (("tse", "1"), ("otc", "2")):
            rows = [(symbol, change, turnover) for symbol, (change, turnover) in changes.items()
                    if (livemarket_row(symbol) or {}).get("IsListed") == listed]
            if len(rows) < 2 * RANKING_SIZE:
                side = self.ranking(rng, RANKING_SIZE * 2)
                side.sort(key=lambda row: -float(row[self.strings.get(2112, "rise")]))
                out[market], out[market + "Sell"] = side[:RANKING_SIZE], side[RANKING_SIZE:][::-1]
                continue
            if transaction:
                rows.sort(key=lambda r: (-r[2], r[0]))
                first, second = rows[:RANKING_SIZE], rows[RANKING_SIZE:2 * RANKING_SIZE]
            else:
                rows.sort(key=lambda r: (-r[1] * math.sqrt(r[2]), r[0]))
                first = sorted(rows[:RANKING_SIZE], key=lambda r: (-r[1], r[0]))
                second = sorted(rows[-RANKING_SIZE:], key=lambda r: (r[1], r[0]))
            for name, part in ((market, first), (market + "Sell", second)):
                out[name] = [self.ranking_row(livemarket_row(symbol), change) for symbol, change, _ in part]
        return {name: out[name] for name in ("tse", "otc", "tseSell", "otcSell")}

    # The ranked sectors' names, by number (1 to 40): industries and concepts.
    SECTOR_NAMES = ["水泥", "食品", "塑膠", "紡織", "電機", "電器電纜", "化學", "生技醫療", "玻璃陶瓷", "造紙",
                    "鋼鐵", "橡膠", "汽車", "半導體", "電腦週邊", "光電", "通信網路", "電子零組件", "電子通路",
                    "資訊服務", "其他電子", "建材營造", "航運", "觀光餐旅", "金融保險", "貿易百貨", "油電燃氣",
                    "綠能環保", "數位雲端", "運動休閒", "居家生活", "AI伺服器", "散熱模組", "矽光子", "車用電子",
                    "高股息", "重電", "機器人", "低軌衛星", "記憶體"]

    # How many sectors a kind has (the long ranking's twenty and the short one's).
    SECTOR_COUNT = 40

    # How far a sector's share of the turnover strays at the open from the share the
    # day comes to (a factor of about e to the power of this either way); the stray
    # fades as the session trades and is gone at the close.
    SHARE_WANDER = 0.3

    @classmethod
    def sector_shares(cls, seed, minute=breadth.MINUTES, days=1):
        """{sector number: its share of the turnover in percent} of the sectors of a kind
        over a period of `days` trading days to the day shown (`seed` names the kind, the
        period and the day), at `minute` of that day's session: parts of the whole,
        rounded down, so that any of them together make at most 100. In the session the
        shares shift as the day trades: each five minutes a wander of their own around
        the shares the day comes to, the smaller the more of the session has traded and
        the longer the period (the day is one of its days); from the close on (and
        before the next open, which shows that close) they are the day's."""
        minute = max(0, min(breadth.MINUTES, minute))
        spread = cls.SHARE_WANDER * (1.0 - minute / float(breadth.MINUTES)) / max(1, days)
        weights = {}
        for n in range(1, cls.SECTOR_COUNT + 1):
            weight = random.Random("sector-share/%s/%d" % (seed, n)).uniform(0.2, 3.0)
            if spread > 0.0:
                weight *= math.exp(random.Random("sector-share/%s/%d/%d" % (seed, n, minute // 5)).gauss(0.0, spread))
            weights[n] = weight
        total = sum(weights.values())
        return {n: math.floor(w * 10000.0 / total) / 100.0 for n, w in weights.items()}

    def amount_text(self, hundred_millions):
        """A net as the program reads it: in 億 (text 36) from one 億 on, below that in
        萬 (text 35); never "-0.00"."""
        if abs(hundred_millions) >= 1.0:
            return _plain(hundred_millions) + self.strings.get(36, "")
        return _plain(hundred_millions * 10000.0) + self.strings.get(35, "")

    def sectors(self, rng, count, side=0, minute=breadth.MINUTES, share_seed="", days=1):
        """Sectors with a net buying (key text 60): side 1 buying (the long ranking),
        -1 selling (the short ranking, named after the long one's twenty so that no
        sector is both), 0 either (the summaries). `rng` draws the day's figures; at
        `minute` of the session the change is on its way (a wander of its own each five
        minutes), whole from the close. A sector's money goes with its change: a net
        buying where it rises, a net selling where it falls, the more the farther it
        moves, so a sector that barely moves has little money either way. Key text 68,
        the value the program ranks as the sectors' ratio, is the sector's share of the
        turnover (sector_shares of `share_seed` at `minute`, over `days`); key text 160,
        the value it shows as the change, the day's change."""
        shares = self.sector_shares(share_seed, minute, days)
        if side and getattr(self.state, "live_market", False):
            return self.member_sectors(rng, count, side, shares)
        out = []
        first = 21 if side < 0 else 1
        done = max(0, min(breadth.MINUTES, minute)) / float(breadth.MINUTES)
        wander = random.Random("%d/%d" % (rng.random() * 1e9, minute // 5))
        for i in range(count):
            direction = side or rng.choice((1, -1))
            # The day's change the program shows (key text 160): a sector moves a few
            # percent at most; a ranked one on its ranking's side.
            change = direction * abs(rng.gauss(0.8, 1.4))
            # The money a percent of change brings, in 億.
            weight = rng.uniform(0.8, 2.5)
            volume = rng.randint(1, 999999)
            if done < 1.0:
                change = change * math.sqrt(done) + wander.gauss(0.0, 0.3) * (1.0 - done)
                if side:
                    change = side * abs(change)
            change = max(-6.0, min(6.0, change))
            # The net (in 億) has the change's sign: a tenth of a 萬 at least, at
            # most 9.9 億.
            sign = 1 if change > 0 or (change == 0 and direction > 0) else -1
            net = sign * max(0.00001, min(9.9, abs(change) * weight))
            number = first + i
            out.append(self.sector_row(number, change, net, volume, shares))
        return out

    def sector_row(self, number, change, net, volume, shares):
        return {"name": self.SECTOR_NAMES[(number - 1) % len(self.SECTOR_NAMES)], "id": "S%02d" % number,
                self.strings.get(60, "net"): self.amount_text(net),
                self.strings.get(68, "pct"): "%.2f" % shares.get(number, 0.0),
                self.strings.get(152, "volume"): str(volume),
                self.strings.get(160, "share"): _plain(change)}

    def member_sectors(self, rng, count, side, shares):
        """A ranking of the live market's sectors: each sector's change is its members'
        (live_members) changes now, weighted by their turnover, so the industry page's
        sector reads as the stocks it lists for it; the long ranking holds the sectors
        that rise (side 1), the short one those that fall (-1), the most bought or sold
        first, at most `count`. The money goes with the change as in sectors(); the
        volume is the lots the members have traded on the day shown, so it grows through
        the session, stands still when the market is shut and is each day's own."""
        changes = served_changes(breadth.pool())
        ranked = []
        for number in range(1, self.SECTOR_COUNT + 1):
            members = [symbol for symbol in self.live_members("S%02d" % number) if symbol in changes]
            if not members:
                continue
            # Before anything trades (the pre-open matching) each member counts alike.
            weights = [changes[symbol][1] for symbol in members]
            if sum(weights) <= 0:
                weights = [1.0] * len(members)
            change = sum(changes[symbol][0] * w for symbol, w in zip(members, weights)) / sum(weights)
            change = max(-6.0, min(6.0, change))
            weight = random.Random("sector-money/%d/%d" % (rng.random() * 1e9, number)).uniform(0.8, 2.5)
            if round(change, 2) * side > 0:
                lots = sum(changes[symbol][2] for symbol in members)
                ranked.append((side * change * weight, number, change, min(9.9, abs(change) * weight), lots))
        ranked.sort(key=lambda r: (-r[0], r[1]))
        return [self.sector_row(number, change, side * max(0.00001, money), lots, shares)
                for _, number, change, money, lots in ranked[:count]]

    # How many members the list of a sector shows.
    MEMBERS_SHOWN = 15

    def live_members(self, sector):
        """The members the live market lists for a sector (its id "Snn" or its name): the
        stocks of its industry or concept that the market quotes most (breadth.pool),
        whose quotes the list shows and whose changes make the sector's; any of those
        for a sector the table lacks. Up to MEMBERS_SHOWN, the same every time."""
        sector = self.sector_name(sector)
        listed = {s["StockNo"] for s in self.stocks}
        pool = [symbol for symbol in breadth.pool() if symbol in listed]
        at_hand = set(pool)
        own = [s["StockNo"] for s in self.sector_stocks(sector) if s["StockNo"] in at_hand] or pool
        return random.Random("sector-members/" + sector).sample(own, min(self.MEMBERS_SHOWN, len(own)))

    def sector_name(self, sector):
        """A ranked sector's name from its id ("Snn"), or the name it is."""
        if len(sector) == 3 and sector[0] == "S" and sector[1:].isdigit() and 1 <= int(sector[1:]):
            return self.SECTOR_NAMES[(int(sector[1:]) - 1) % len(self.SECTOR_NAMES)]
        return sector

    def members(self, request, connection):
        refused = self._guard(request)
        if refused:
            return refused
        sector_id = urllib.parse.unquote(request.path.rsplit("/", 1)[-1])
        if getattr(self.state, "live_market", False):
            names = {s["StockNo"]: s["Name"] for s in self.stocks}
            return _json({"data": [{"symbol": symbol, "name": names.get(symbol, symbol), "sector": sector_id}
                                   for symbol in self.live_members(sector_id)]})
        rng = random.Random(_seed(request.path))
        # A sector's members are stocks of its industry or concept, where the stock
        # table has it; others any stocks.
        own = self.sector_stocks(sector_id) or self.stocks
        return _json({"data": [{"symbol": s["StockNo"], "name": s["Name"], "sector": sector_id}
                               for s in rng.sample(own, min(15, len(own)))]})

    # Sector names that name their industry otherwise than by its first characters.
    INDUSTRY_NAMES = {"電腦週邊": "電腦及週邊設備業"}

    def sector_stocks(self, sector):
        """The stocks of the table in a ranked sector (its id "Snn" or its name): those
        of the industry it names (the table's industry name starts with it) or of the
        concept (the table's classification); [] for a sector the table lacks."""
        sector = self.sector_name(sector)
        industry = self.INDUSTRY_NAMES.get(sector, sector)
        return [s for s in self.stocks
                if s.get("IndustryName", "").startswith(industry) or s.get("Classification") == sector]

    def up_down(self, path, rng):
        """The rise/fall bands of the market at the clock's minute (breadth.py): the
        counts, each band's counts from 09:00 to now, and the stocks of each band of
        those whose day is at hand (breadth.live_changes), the farthest first, no more
        than the band counts."""
        date, minute = breadth.now()
        entries = list(UPDOWN_LABELS)
        counts = breadth.counts(date, minute)[0]
        if not getattr(self.state, "live_market", False):
            # The quiet market's limit counts are fixed: its far bands hold them.
            counts = breadth.hold_limits(counts, int(school.QUIET_MARKET["UpCount"]),
                                         int(school.QUIET_MARKET["DownCount"]))
        if path.endswith("Count"):
            entries += [str(count) for count in counts]
        elif path.endswith("Trendline"):
            entries += breadth.trend(date, minute)
        else:
            # A band's list names no more stocks than the band counts.
            bands = [[] for _ in UPDOWN_LABELS]
            for symbol, (change, _) in self.live_changes().items():
                bands[breadth.band_of(change)].append((change, symbol))
            for band, members in enumerate(bands):
                members.sort(reverse=band >= UPDOWN_LABELS.index("+0"))
                most = min(UPDOWN_LIST_MOST, counts[band])
                entries.append([{"symbol": symbol} for _, symbol in members[:most]])
        # A bare array: the 24 entries in order, lists kept whole.
        return entries

    def live_changes(self):
        """{symbol: (change %, turnover)} now of the stocks the live market has at hand."""
        return breadth.live_changes(breadth.pool())

    def top_lists(self):
        """The institutional top lists of the stocks the market has at hand, made of
        their institutional rows (flowrows.top_lists)."""
        return flowrows.top_lists(breadth.pool())

    # ---- broker analysis ----

    def broker(self, request, connection):
        refused = self._guard(request)
        if refused:
            return refused
        params = dict(request.query_params())
        path = request.path[len(API + "api/broker/"):]
        rng = random.Random(_seed(request.target))
        if path == "latestTop10":
            if not params.get("brokerId"):
                return _json({"error": "brokerId wanted"}, 400)
            picks = rng.sample(self.stocks, 20)
            return _json({"buyTop10": [{"symbol": s["StockNo"], "total": rng.randint(1, 9999)} for s in picks[:10]],
                          "sellTop10": [{"symbol": s["StockNo"], "total": -rng.randint(1, 9999)}
                                        for s in picks[10:]]})
        if path.startswith("dailyByBroker/"):
            symbol = urllib.parse.unquote(path[len("dailyByBroker/"):])
            broker = params.get("brokerId", "")
            return _json([self.trade_row(rng, i, broker, symbol, _date(i)) for i in range(20)])
        if path.startswith("buysellTop15/"):
            symbol = urllib.parse.unquote(path[len("buysellTop15/"):])
            picks = rng.sample(self.brokers, min(30, len(self.brokers)))
            rows = [self.trade_row(rng, i, b.get("CodeNo", ""), symbol, _date(0), b.get("Name", ""))
                    for i, b in enumerate(picks)]
            return _json({"buyTop15": rows[:15], "sellTop15": rows[15:]})
        return _json({"error": "no such data set"}, 404)

    @staticmethod
    def trade_row(rng, i, broker, symbol, date, broker_name=""):
        buy = rng.randint(0, 9999)
        sell = rng.randint(0, 9999)
        price = near_close(symbol, date, rng.uniform(10, 900))
        return {"rownum": i + 1, "broker_id": broker, "date": date, "broker_name": broker_name or broker,
                "buy_volume": buy, "sell_volume": sell, "total": buy - sell,
                "buy_amount": round(buy * price, 2), "sell_amount": round(sell * price, 2),
                "amount": round((buy + sell) * price, 2), "volume": buy + sell,
                "avg_price": round(price, 2), "buy_avg_price": round(price * 0.99, 2),
                "sell_avg_price": round(price * 1.01, 2), "symbol": symbol}

    def catalogue(self, request, connection):
        return _json(COLUMNS)


# The investor groups' day at the close (millions of NT$): the whole day's buying and
# selling together, how far their net leans with the market's move (per percent), and
# how far it strays on its own.
MARKET_GROUPS = (("X9999", 12000.0, 800.0, 1500.0), ("Y9999", 120000.0, 6000.0, 5000.0),
                 ("Z9999", 25000.0, 1500.0, 1800.0))


def market_totals(moment=None):
    """The investor groups' estimates of the day so far, [key, "", "", buy, sell, net,
    buy and sell together] in millions: they grow through the session with its trading
    and their nets lean with the listed index's move of the minute; before the
    open and after the close the whole day's."""
    date, minute = breadth.now(moment)
    # The groups trade the listed market mostly: their nets lean with its index.
    move = breadth.index_move(date, minute, "1")
    done = (minute + 1.0) / (breadth.MINUTES + 1.0)
    rows = []
    for key, whole, lean, stray in MARKET_GROUPS:
        rng = random.Random("market-totals/%s/%s" % (key, date))
        turnover = whole * rng.uniform(0.75, 1.25) * done
        net = (lean * move + rng.gauss(0.0, stray)) * done
        net = max(-0.6 * turnover, min(0.6 * turnover, net))
        buy, sell = (turnover + net) / 2.0, (turnover - net) / 2.0
        rows.append([key, "", "", "%.2f" % buy, "%.2f" % sell, "%.2f" % (buy - sell), "%.2f" % (buy + sell)])
    return rows


def served_changes(symbols):
    """{symbol: (change %, turnover, lots)} of those of `symbols` whose price history is
    at hand, as their quotes serve them now (livemarket.quote: the price against the
    reference, the day's volume in whole lots; in the pre-open matching the indicative
    price, nothing traded)."""
    import livemarket  # here: livemarket's own imports reach this module
    out = {}
    for symbol in symbols:
        if not breadth._at_hand(symbol) or livemarket.stock_row(symbol) is None:
            continue
        quote = livemarket.quote(symbol)
        reference = float(quote["bullBearRefPx"].split(",")[2])
        match = quote["match"].split(",")
        price, total = float(match[0]), int(match[2])
        if reference > 0:
            out[symbol] = ((price / reference - 1.0) * 100.0, total * price, livemarket.lots_of(symbol, total))
    return out


def money_flow(moment=None):
    """The market's net money flow in 億 over its last 1, 3 and 10 trading days: the
    investor groups' nets (market_totals) of each day, the day shown so far."""
    moment = moment or marketclock.taiwan_now()
    day = marketclock.stock_day(moment)[0]
    nets = [_net(market_totals(moment))]
    for _ in range(9):
        day = marketclock.previous_trading_day(day)
        nets.append(whole_day_net(day))
    return [sum(nets[:n]) for n in (1, 3, 10)]


def _net(totals):
    return sum(float(row[5]) for row in totals) / 100.0


@functools.lru_cache(maxsize=64)
def whole_day_net(day):
    """The investor groups' net of a whole past day, in 億."""
    return _net(market_totals(datetime.datetime(day.year, day.month, day.day, 13, 30)))


@functools.lru_cache(maxsize=64)
def whole_day_group_nets(day):
    """{investor group's key: its net of a whole past day, in millions (億 x 100)}."""
    return {row[0]: float(row[5]) for row in market_totals(datetime.datetime(day.year, day.month, day.day, 13, 30))}


def _plain(value):
    """A value with two decimals, a zero never signed."""
    return "%.2f" % (round(value, 2) + 0.0)


def livemarket_row(symbol):
    """The stock table's row of a symbol, as the live market knows it."""
    import livemarket  # here: livemarket's own imports reach this module
    return livemarket.stock_row(symbol)


def near_close(symbol, date, draw):
    """A broker's average price of a day: draw (10 .. 900) turned into a price within
    3 % of the stock's close (the live market's) on the trading day of date
    ("YYYYMMDD") or the one before; draw itself for a code the stock table lacks."""
    import livemarket  # here: livemarket's own imports reach this module
    import marketclock
    if not livemarket.stock_row(symbol):
        return draw
    try:
        day = datetime.date(int(date[:4]), int(date[4:6]), int(date[6:8]))
    except (TypeError, ValueError):
        return draw
    if day < livemarket.ANCHOR:
        return draw
    if not marketclock.is_trading_day(day):
        day = marketclock.previous_trading_day(day)
    return livemarket.close_of(symbol, day) * (0.97 + 0.06 * (draw - 10.0) / 890.0)


def register(table, state):
    service = FundamentalsService(state)
    for name in FUNDAMENTAL_SETS + SYMBOL_SETS:
        table.add(API + "api/data/" + name + "/", service.company)
    table.add(API + "api/news/", service.news)
    for path in ("api/data/BU1-10005b", "api/data/BU1-10004b", "api/data/BU1-14399b",
                 "api/strategy/KEZS-10024b", "api/strategy/KEZS-10025b",
                 "api/realtime/transactionRanking", "api/realtime/moneyFlowRanking", "api/realtime/moneyFlow",
                 "api/realtime/upDownCount", "api/realtime/upDownList", "api/realtime/upDownTrendline",
                 "api/kestrova/stockFuturesVolumeRanking", "api/stock/preOpenUpPercentageRanking",
                 "api/stock/preOpenDownPercentageRanking", "api/stock/preOpenVolumeRanking"):
        table.add(API + path, service.market)
    for word in SECTOR_WORDS:
        for suffix in ("Summary", "LongRanking", "ShortRanking"):
            table.add(API + "api/realtime/" + word + suffix, service.market)
    for path in MEMBER_PATHS:
        table.add(API + path, service.members)
    table.add(API + "api/broker/", service.broker)
    table.add("/_standin/fundamentals/columns", service.catalogue)
    if getattr(state, "live_market", False):
        # The strategy lists' first answer walks their stocks' price histories: walked
        # here beforehand, so a page opened early gets its lists at once.
        import threading
        threading.Thread(target=lambda: [service.strategy_picks(f, STRATEGY_SIDE) for f in (True, False)],
                         name="standin-strategy-warm", daemon=True).start()
        # Likewise the days of the stocks the rise/fall bands and the rankings name.
        threading.Thread(target=lambda: breadth.walk(breadth.pool(), pause=WARM_PAUSE), name="standin-breadth-warm",
                         daemon=True).start()

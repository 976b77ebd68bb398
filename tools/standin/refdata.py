"""The data centre's reference-data lists and the update files.

The thirteen lists of the client's daily refresh chain, under /kez2-api/, made from the
synthetic tables in media/ (stock.txt, future.txt, broker.txt and the broker group
names of string.txt), so that what the client ends up with can be compared with them:

    GET /kez2-api/api/data/BU25-14693b   stock list     {"Data": [[no, name, industry code,
                                         industry name, classify code, classification,
                                         shares, common stock, "", "", group name], ...]}
    GET /kez2-api/api/data/BU25-15023b   permissions    [[no, name, update time, market,
                                         is ETF, buy first Y/N, sell first Y/N,
                                         day trading forbidden Y/N], ...]
    GET /kez2-api/api/data/E4-13028b     futures        [[code, stock no, stock name, name]]
    GET /kez2-api/api/data/BU1-12734b    disposal       [[no, name, from, to, reason, minutes]]
    GET /kez2-api/api/data/BU1-12995b    split matching [[no, name, from, to, "1" or "0"]]
    GET /kez2-api/api/data/BU1-12735b    full delivery  [[no, name]]
    GET /kez2-api/api/data/BU1-13277b    stopped        [[no, name]]
    GET /kez2-api/api/data/D6-12981b     attention      [[no, name]]
    GET /kez2-api/api/data/BU1-14955b    no day trading [[no, name]]
    GET /kez2-api/api/data/BU1-10009b    valuation      [[no, name, date, PER, yield,
                                         book value, EPS], ...]
    GET /kez2-api/api/sc/brokerIds       {"data": ["1000-<name>", ...]}
    GET /kez2-api/api/sc/brokerTags      {"data": [{"name": group name, "brokers": [code]}]}
    GET /kez2-api/api/data/BU1-10037b    convertible bonds, 24 values each

Every list wants "Authorization: Bearer <token>" with a token the management service
handed out (any non-empty one when that service is not loaded); otherwise 401. The
lists are the same on every call of a day; scripted replies (scripts.py) make faults.

The dated lists follow the market's clock (marketclock.py): the permissions are of the
morning's refresh (08:00 of the last trading day that has reached it), the disposal and
split measures began on trading days up to that day and run ten trading days, and the
valuation is of the last trading day whose close is whole. With the live market the
valuation lists the companies among the stocks it quotes most (breadth.pool), each
derived from its close of that day and its company reports (companyreports.py): the
earnings per share of its last four quarters, PER = close / EPS, the yield of its newest
cash dividend at that close and its book value per share; a day's rows are made once
and kept beside the kept walks (valuation_rows).

The update files (the file server's folder wins when it has them):
    GET /files/Morvanteska_Setup.exe          a synthetic Windows program (starts "MZ")
    GET /files/Morvanteska_Setup.exe.sha256   its SHA-256, as sha256sum writes it
    GET /files/notes/<version>.txt            release notes of that version

Control API:
    GET /_standin/refdata/<step>   the JSON a step serves (1 to 13), without a token
    GET /_standin/refdata/setup    {"size": N, "sha256": hex}
"""

import datetime
import hashlib
import json
import os
import random
import threading
import urllib.parse

from httpwire import Reply, bearer_ok
import cbbonds
import files
import marketclock

HERE = os.path.dirname(os.path.abspath(__file__))
MEDIA = os.path.join(HERE, "..", "..", "media")
API = "/kez2-api/"
CONTROL_PREFIX = "/_standin/refdata/"
SETUP_NAME = "Morvanteska_Setup.exe"
SETUP_SIZE = 3 * 1024 * 1024 + 12345
NOTES_PREFIX = "/files/notes/"

STEP_PATHS = [
    "api/data/BU25-14693b", "api/data/BU25-15023b", "api/data/E4-13028b", "api/data/BU1-12734b",
    "api/data/BU1-12995b", "api/data/BU1-12735b", "api/data/BU1-13277b", "api/data/D6-12981b",
    "api/data/BU1-14955b", "api/data/BU1-10009b", "api/sc/brokerIds", "api/sc/brokerTags",
    "api/data/BU1-10037b",
]


# Parsed tables by name: the services read the stock table a dozen times as they
# start, and every test that starts the stand-in pays for it.
_TABLES = {}


def read_table(name):
    """Rows of a media table as dicts, by its header; each call gets its own copies."""
    rows = _TABLES.get(name)
    if rows is None:
        with open(os.path.join(MEDIA, name), encoding="utf-8-sig") as handle:
            lines = [line.rstrip("\r\n") for line in handle if line.strip()]
        header = lines[0].split("\t")
        rows = []
        for line in lines[1:]:
            cells = line.split("\t")
            cells += [""] * (len(header) - len(cells))
            rows.append(dict(zip(header, cells)))
        _TABLES[name] = rows
    return [dict(row) for row in rows]


def read_strings(ids):
    """The shown texts (TextTC) of the string ids."""
    texts = {}
    with open(os.path.join(MEDIA, "string.txt"), encoding="utf-8-sig") as handle:
        for line in handle:
            cells = line.rstrip("\r\n").split("\t")
            if len(cells) >= 4 and cells[0].isdigit() and int(cells[0]) in ids:
                texts[int(cells[0])] = cells[3]
    return texts


def _yn(flag):
    return "Y" if flag else "N"


def _bond_terms(row, years):
    """A bond's figures as its prospectus gives them, fixed by its code: the
    amount issued and still outstanding (in ten thousands), a conversion price
    a little above its stock's price, no coupon, the term in years, a put
    price just above par and the usual call clause."""
    import livemarket  # it reads the tables here: imported when first used

    rng = random.Random("bond/" + row[0])
    issued = rng.choice((30000, 50000, 80000, 100000, 150000))
    row[5] = "%d" % issued
    row[6] = "%d" % (issued * rng.randint(20, 100) // 100)
    row[8] = "%.2f" % (livemarket.base_price(row[1]) * rng.uniform(1.02, 1.2))
    row[10] = "0%"
    row[11] = "%d" % years
    row[19] = "%.2f" % rng.choice((100.0, 100.5, 101.0, 101.5))
    row[20] = "股價連續30個營業日達轉換價130%"


# The lists dated by the market's clock: remade each day (dated_lists).
DATED_STEPS = (2, 4, 5, 10)
REFRESH_SECOND = 8 * 3600  # the morning's refresh of the lists
MEASURE_DAYS = 10          # trading days a disposal or split-matching measure runs


def _listed_stocks():
    return [s for s in read_table("stock.txt") if s["IsListed"] in ("1", "2", "3")]


def _picked(stocks, every, offset):
    return [s for i, s in enumerate(stocks) if i % every == offset]


def _flagged(stocks, flag):
    """The stocks of the exchange and the OTC market the table marks with `flag`: only
    they are put under attention or disposal."""
    return [s for s in stocks if s.get(flag) == "1" and s["IsListed"] in ("1", "2")]


def _slash(day):
    return day.strftime("%Y/%m/%d")


def refresh_day(now=None):
    """The trading day of the newest refresh of the lists: today from 08:00 on a trading
    day, else the trading day before."""
    now = now or marketclock.taiwan_now()
    today = now.date()
    if marketclock.is_trading_day(today) and marketclock.seconds_of_day(now) >= REFRESH_SECOND:
        return today
    return marketclock.previous_trading_day(today)


def valuation_day(now=None):
    """The last trading day whose close is whole at `now`."""
    now = now or marketclock.taiwan_now()
    today = now.date()
    if marketclock.is_trading_day(today) and marketclock.seconds_of_day(now) >= marketclock.CLOSE:
        return today
    return marketclock.previous_trading_day(today)


def _trading_days_after(day, count):
    for _ in range(count):
        day += datetime.timedelta(days=1)
        while not marketclock.is_trading_day(day):
            day += datetime.timedelta(days=1)
    return day


def _measure(rng, day):
    """(first day, last day) of a measure in force on `day`: begun on one of the five
    trading days up to it, running MEASURE_DAYS trading days."""
    first = marketclock.trading_days_back(day, 5)[rng.randint(0, 4)]
    return first, _trading_days_after(first, MEASURE_DAYS - 1)


def valuation_row(stock, day):
    """A company's valuation at its close of `day` (live market), or None for a code
    without company reports or earnings."""
    import companyreports  # it reads the live market: imported when first used
    import livemarket

    symbol = stock["StockNo"]
    if not companyreports.is_company(symbol):
        return None
    quarters = companyreports.rows("BU25-15026a", symbol) or []
    eps = round(sum(float(row[10]) for row in quarters[:4]), 2)
    close = livemarket.close_of(symbol, day)
    if len(quarters) < 4 or eps <= 0 or close <= 0:
        return None
    dividends = companyreports.rows("BU1-10011a", symbol) or []
    cash = float(dividends[0][28]) if dividends and len(dividends[0]) > 28 else 0.0
    return [symbol, stock["Name"], _slash(day), "%.2f" % (close / eps), "%.2f" % (cash * 100.0 / close),
            "%.2f" % float(quarters[0][12]), "%.2f" % eps]


# The valuation of the pool's companies reads every company's reports and its walk
# (seconds of a core), and the services start hundreds of times in the tests, most
# of them on a few days: a day's rows are kept in a file beside the kept walks, named
# after the day, the pool and the code that makes them. A missing or damaged file
# only means they are made again.
_VALUATION_MAGIC = "standin-valuation 1"


def _valuation_file(day, pool):
    import livemarket
    folder = livemarket._walk_folder()
    if folder is None:
        return None
    digest = hashlib.sha256(",".join(pool).encode())
    here = os.path.dirname(os.path.abspath(__file__))
    try:
        for name in ("refdata.py", "companyreports.py"):
            with open(os.path.join(here, name), "rb") as handle:
                digest.update(handle.read())
    except OSError:
        return None
    return os.path.join(folder, "valuation-%s-%s.json" % (day.strftime("%Y%m%d"), digest.hexdigest()[:12]))


def _read_valuation(path):
    try:
        with open(path, "r", encoding="utf-8") as handle:
            data = json.load(handle)
        rows = data["rows"] if data.get("magic") == _VALUATION_MAGIC else None
    except (OSError, ValueError, KeyError, TypeError, AttributeError):
        return None
    if not isinstance(rows, list) or not all(
            isinstance(row, list) and len(row) == 7 and all(isinstance(v, str) for v in row) for row in rows):
        return None
    return rows


def valuation_rows(stocks, day):
    """The valuation rows of the pool's companies at their close of `day`."""
    import breadth  # it reads the live market: imported when first used
    pool = breadth.pool()
    path = _valuation_file(day, pool)
    rows = _read_valuation(path) if path else None
    if rows is not None:
        return rows
    members = set(pool)
    made = (valuation_row(s, day) for s in stocks if s["StockNo"] in members)
    rows = [row for row in made if row is not None]
    if path:
        temporary = "%s.%d.%d" % (path, os.getpid(), threading.get_ident())
        try:
            with open(temporary, "w", encoding="utf-8") as handle:
                json.dump({"magic": _VALUATION_MAGIC, "rows": rows}, handle, ensure_ascii=False)
            os.replace(temporary, path)
        except OSError:
            try:
                os.unlink(temporary)
            except OSError:
                pass
    return rows


def dated_lists(live, now=None):
    """The lists dated by the market's clock at `now`, by step: the permissions of the
    morning's refresh, the disposal and split-matching measures in force that day and
    the valuation of the last whole close."""
    day, priced = refresh_day(now), valuation_day(now)
    rng = random.Random("refdata/" + _slash(day))
    stocks = _listed_stocks()
    lists = {}
    lists[2] = {"Data": [[s["StockNo"], s["Name"], _slash(day) + " 08:00:00", s["IsListed"], s["IsETF"],
                          _yn(s["AllowBuyFirst"] == "1"), _yn(s["AllowSellFirst"] == "1"),
                          _yn(s["DayTradingForbidden"] == "1")] for s in stocks]}
    lists[4] = {"Data": []}
    for s in _flagged(stocks, "InDisposal"):
        first, last = _measure(rng, day)
        lists[4]["Data"].append([s["StockNo"], s["Name"], _slash(first), _slash(last), "reason",
                                 str(rng.choice((5, 20)))])
    lists[5] = {"Data": []}
    for s in _picked(stocks, 89, 5):
        first, last = _measure(rng, day)
        lists[5]["Data"].append([s["StockNo"], s["Name"], _slash(first), _slash(last), rng.choice(("1", "0"))])
    if live:
        lists[10] = {"Data": valuation_rows(stocks, priced)}
    else:
        values = random.Random(20261212)
        lists[10] = {"Data": [[s["StockNo"], s["Name"], _slash(priced), "%.2f" % values.uniform(4, 60),
                               "%.2f" % values.uniform(0, 9), "%.2f" % values.uniform(5, 80),
                               "%.2f" % values.uniform(0.1, 25)] for s in stocks]}
    return lists


def build_lists(live=False, now=None):
    """The thirteen replies, by step: those of the tables made with a fixed seed, the
    dated ones (dated_lists) of the market's clock at `now`."""
    rng = random.Random(20261212)
    stocks = _listed_stocks()
    futures = read_table("future.txt")
    brokers = read_table("broker.txt")
    group_names = read_strings(set(range(1801, 1807)))

    lists = {}
    lists[1] = {"Data": [[s["StockNo"], s["Name"], s["IndustryCode"], s["IndustryName"], s["ClassifyCode"],
                          s["Classification"], s["NumberOfShares"], s["CommonStock"], "", "", s["GroupName"]]
                         for s in stocks]}
    lists[3] = {"Data": [[f["Code"], f["StockNo"], f["StockName"], f["Name"]] for f in futures]}
    picked = lambda every, offset: _picked(stocks, every, offset)
    lists[6] = {"Data": [[s["StockNo"], s["Name"]] for s in picked(101, 7)]}
    # The suspended stocks are those the table marks StopTrading (the market trades
    # none of them, livemarket.suspended_on), the stocks under attention those it marks
    # InAttention: the client's table marks the stocks these lists name.
    lists[7] = {"Data": [[s["StockNo"], s["Name"]] for s in stocks if s["StopTrading"] == "1"]}
    lists[8] = {"Data": [[s["StockNo"], s["Name"]] for s in _flagged(stocks, "InAttention")]}
    lists[9] = {"Data": [[s["StockNo"], s["Name"]] for s in picked(71, 17)]}
    lists.update(dated_lists(live, now))
    lists[11] = {"data": [b["Keyword"] for b in brokers]}
    groups = []
    for g in range(6):
        codes = [b["CodeNo"] for b in brokers if b.get("Type%d" % (g + 1)) == "1"]
        groups.append({"name": group_names.get(1801 + g, ""), "brokers": codes})
    lists[12] = {"data": groups}
    bonds = []
    # Convertible bonds are a listed company's: of the exchange or the OTC market, not an ETF.
    companies = [s for s in stocks if s["IsListed"] in ("1", "2") and s["IsETF"] != "1"]
    for i, s in enumerate(_picked(companies, 37, 1)):
        running = i % 5 != 4
        # A bond that has ended lived its five years before: it matured in 2024.
        year = 2026 if running else 2019
        for k in range(2 if i % 3 == 0 else 1):
            row = [""] * 24
            row[0] = "%s%d" % (s["StockNo"], k + 1)
            row[1] = s["StockNo"]
            row[2] = s["Name"]
            row[3] = "%s%s" % (s["Name"], "一二"[k])
            row[15] = "%d/%02d/01" % (year, 3 + 4 * k)
            row[21] = "%d/%02d/01" % (year + 5, 3 + 4 * k)
            _bond_terms(row, 5)
            # The other dates: approval, listing, conversion from and to.
            row[12] = "%d/%02d/15" % (year, 1 + 4 * k)
            row[16] = "%d/%02d/01" % (year, 4 + 4 * k)
            row[17] = "%d/%02d/01" % (year, 7 + 4 * k)
            row[18] = "%d/%02d/01" % (year + 5, 2 + 4 * k)
            bonds.append(row)
    # A stock whose table row names a convertible bond has that bond on issue:
    # approved six weeks before the row's date, received on it and listed
    # twelve days later (every table date lies before the newest candle, so
    # the three marks stand apart on the chart), convertible from three months
    # after listing until a month before it matures, five years after listing.
    with_bond = {b[1] for b in bonds}
    for s in companies:
        if not s.get("CBCode") or s["StockNo"] in with_bond:
            continue
        try:
            received = datetime.datetime.strptime(s.get("CBReceiveDate", ""), "%Y/%m/%d").date()
        except ValueError:
            continue
        listed = received + datetime.timedelta(days=12)
        matures = listed.replace(year=listed.year + 5, day=min(listed.day, 28))
        day = lambda d: d.strftime("%Y/%m/%d")
        row = [""] * 24
        row[0] = s["CBCode"]
        row[1] = s["StockNo"]
        row[2] = s["Name"]
        row[3] = s["Name"] + "一"
        _bond_terms(row, 5)
        row[15] = day(received)
        row[12] = day(received - datetime.timedelta(days=45))
        row[16] = day(listed)
        row[17] = day(listed + datetime.timedelta(days=91))
        row[18] = day(matures - datetime.timedelta(days=30))
        row[21] = day(matures)
        bonds.append(row)
    # A bond's dates are the exchange's business days: one that falls on a weekend
    # is the Friday before.
    for row in bonds:
        for value in cbbonds.DATE_VALUES:
            row[value] = cbbonds.business_day(row[value])
    bonds = [b for b in bonds if b[1] != cbbonds.SYMBOL] + cbbonds.rows(live)
    lists[13] = {"Data": bonds}
    return lists


def setup_program():
    """A synthetic Windows program: the "MZ" mark, then fixed pseudo-random bytes."""
    rng = random.Random(7)
    body = bytes(rng.getrandbits(8) for _ in range(4096)) * (SETUP_SIZE // 4096 + 1)
    return (b"MZ" + body)[:SETUP_SIZE]


def _json(data, status=200):
    return Reply(status, json.dumps(data, ensure_ascii=False).encode("utf-8"),
                 [("Content-Type", "application/json"), ("Cache-Control", "no-store")])


def _body(data):
    return json.dumps(data, ensure_ascii=False).encode("utf-8")


class RefDataService:
    def __init__(self, state):
        self.state = state
        self.live = bool(getattr(state, "live_market", False))
        self.lists = build_lists(self.live)
        self.bodies = {step: _body(data) for step, data in self.lists.items()}
        # The dated lists' bodies of the refresh and valuation days last asked for.
        self._dated = {}
        self._dated_lock = threading.Lock()
        self.setup = setup_program()
        self.setup_digest = hashlib.sha256(self.setup).hexdigest()
        self.file_service = files.FileService(state.files_dir)

    def body(self, step):
        """The step's reply now: a dated list is made again when the clock has moved
        to another refresh or valuation day (made while the lock is held, so that the
        requests of one refresh wait for one making)."""
        if step not in DATED_STEPS:
            return self.bodies[step]
        now = marketclock.taiwan_now()
        key = (refresh_day(now), valuation_day(now))
        with self._dated_lock:
            if self._dated.get("key") != key:
                lists = dated_lists(self.live, now)
                self._dated = {"key": key, "bodies": {n: _body(lists[n]) for n in DATED_STEPS}}
            return self._dated["bodies"][step]

    def _token_ok(self, request):
        return bearer_ok(self.state, request)

    def data(self, request, connection):
        path = request.path[len(API):]
        if path not in STEP_PATHS:
            return _json({"error": "no such list"}, 404)
        if request.method != "GET":
            return Reply(405, "only GET\n", [("Allow", "GET"), ("Content-Type", "text/plain")])
        if not self._token_ok(request):
            return _json({"error": "token not accepted"}, 401)
        body = self.body(STEP_PATHS.index(path) + 1)
        return Reply(200, body, [("Content-Type", "application/json"), ("Cache-Control", "no-store")])

    def _from_folder(self, request):
        """The file server's own copy, when its folder has one."""
        if files.resolve(self.state.files_dir, request.path) is None:
            return None
        return self.file_service(request, connection=None)

    def setup_file(self, request, connection):
        served = self._from_folder(request)
        if served is not None:
            return served
        if request.method not in ("GET", "HEAD"):
            return Reply(405, "only GET and HEAD\n", [("Allow", "GET, HEAD"), ("Content-Type", "text/plain")])
        if request.path.endswith(".sha256"):
            body = ("%s  %s\n" % (self.setup_digest, SETUP_NAME)).encode("ascii")
        else:
            body = self.setup
        reply = Reply(200, b"" if request.method == "HEAD" else body,
                      [("Content-Type", "application/octet-stream")])
        return reply

    def notes(self, request, connection):
        served = self._from_folder(request)
        if served is not None:
            return served
        name = urllib.parse.unquote(request.path[len(NOTES_PREFIX):])
        if "/" in name or not name.endswith(".txt") or len(name) > 64:
            return Reply(404, "no such file\n", [("Content-Type", "text/plain")])
        version = name[:-4]
        text = "Morvanteska %s\n- Faster start-up.\n- Clearer charts <b>and</b> lists.\n" % version
        return Reply(200, text.encode("utf-8"), [("Content-Type", "text/plain; charset=utf-8")])

    def control(self, request, connection):
        name = request.path[len(CONTROL_PREFIX):]
        if name == "setup":
            return _json({"size": len(self.setup), "sha256": self.setup_digest})
        if name.isdigit() and int(name) in self.lists:
            return Reply(200, self.body(int(name)), [("Content-Type", "application/json")])
        return _json({"error": "no such list: %s" % name}, 404)


def register(table, state):
    service = RefDataService(state)
    for path in STEP_PATHS:
        table.add(API + path, service.data)
    table.add("/files/" + SETUP_NAME, service.setup_file)
    table.add("/files/" + SETUP_NAME + ".sha256", service.setup_file)
    table.add(NOTES_PREFIX, service.notes)
    table.add(CONTROL_PREFIX, service.control)

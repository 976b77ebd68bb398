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
lists are the same on every call; scripted replies (scripts.py) make faults.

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
import urllib.parse

from httpwire import Reply, bearer_ok
import cbbonds
import files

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


def build_lists(live=False):
    """The thirteen replies, by step, made once from the tables with a fixed seed."""
    rng = random.Random(20261212)
    stocks = [s for s in read_table("stock.txt") if s["IsListed"] in ("1", "2", "3")]
    futures = read_table("future.txt")
    brokers = read_table("broker.txt")
    group_names = read_strings(set(range(1801, 1807)))
    date = "2026/12/11"

    lists = {}
    lists[1] = {"Data": [[s["StockNo"], s["Name"], s["IndustryCode"], s["IndustryName"], s["ClassifyCode"],
                          s["Classification"], s["NumberOfShares"], s["CommonStock"], "", "", s["GroupName"]]
                         for s in stocks]}
    lists[2] = {"Data": [[s["StockNo"], s["Name"], date + " 08:00:00", s["IsListed"], s["IsETF"],
                          _yn(s["AllowBuyFirst"] == "1"), _yn(s["AllowSellFirst"] == "1"),
                          _yn(s["DayTradingForbidden"] == "1")] for s in stocks]}
    lists[3] = {"Data": [[f["Code"], f["StockNo"], f["StockName"], f["Name"]] for f in futures]}
    picked = lambda every, offset: [s for i, s in enumerate(stocks) if i % every == offset]
    lists[4] = {"Data": [[s["StockNo"], s["Name"], date, "2026/12/24", "reason", str(rng.choice((5, 20)))]
                         for s in picked(97, 3)]}
    lists[5] = {"Data": [[s["StockNo"], s["Name"], date, "2026/12/24", rng.choice(("1", "0"))]
                         for s in picked(89, 5)]}
    lists[6] = {"Data": [[s["StockNo"], s["Name"]] for s in picked(101, 7)]}
    lists[7] = {"Data": [[s["StockNo"], s["Name"]] for s in picked(211, 11)]}
    lists[8] = {"Data": [[s["StockNo"], s["Name"]] for s in picked(53, 13)]}
    lists[9] = {"Data": [[s["StockNo"], s["Name"]] for s in picked(71, 17)]}
    lists[10] = {"Data": [[s["StockNo"], s["Name"], date, "%.2f" % rng.uniform(4, 60), "%.2f" % rng.uniform(0, 9),
                           "%.2f" % rng.uniform(5, 80), "%.2f" % rng.uniform(-3, 25)] for s in stocks]}
    lists[11] = {"data": [b["Keyword"] for b in brokers]}
    groups = []
    for g in range(6):
        codes = [b["CodeNo"] for b in brokers if b.get("Type%d" % (g + 1)) == "1"]
        groups.append({"name": group_names.get(1801 + g, ""), "brokers": codes})
    lists[12] = {"data": groups}
    bonds = []
    for i, s in enumerate(picked(37, 1)):
        running = i % 5 != 4
        for k in range(2 if i % 3 == 0 else 1):
            row = [""] * 24
            row[0] = "%s%d" % (s["StockNo"], k + 1)
            row[1] = s["StockNo"]
            row[2] = s["Name"]
            row[3] = "%s%s" % (s["Name"], "一二"[k])
            row[15] = "2026/%02d/01" % (3 + 4 * k)
            row[21] = "2031/%02d/01" % (3 + 4 * k) if running else "2025/01/31"
            _bond_terms(row, 5)
            # The other dates: approval, listing, conversion from and to.
            row[12] = "2026/%02d/15" % (1 + 4 * k)
            row[16] = "2026/%02d/01" % (4 + 4 * k)
            row[17] = "2026/%02d/01" % (7 + 4 * k)
            row[18] = "2031/%02d/01" % (2 + 4 * k)
            bonds.append(row)
    # A stock whose table row names a convertible bond has that bond on issue:
    # approved six weeks before the row's date, received on it and listed
    # twelve days later (every table date lies before the newest candle, so
    # the three marks stand apart on the chart), convertible from three months
    # after listing until a month before it matures, five years after listing.
    with_bond = {b[1] for b in bonds}
    for s in stocks:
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


class RefDataService:
    def __init__(self, state):
        self.state = state
        self.lists = build_lists(bool(getattr(state, "live_market", False)))
        self.bodies = {step: json.dumps(data, ensure_ascii=False).encode("utf-8")
                       for step, data in self.lists.items()}
        self.setup = setup_program()
        self.setup_digest = hashlib.sha256(self.setup).hexdigest()
        self.file_service = files.FileService(state.files_dir)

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
        body = self.bodies[STEP_PATHS.index(path) + 1]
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
            return Reply(200, self.bodies[int(name)], [("Content-Type", "application/json")])
        return _json({"error": "no such list: %s" % name}, 404)


def register(table, state):
    service = RefDataService(state)
    for path in STEP_PATHS:
        table.add(API + path, service.data)
    table.add("/files/" + SETUP_NAME, service.setup_file)
    table.add("/files/" + SETUP_NAME + ".sha256", service.setup_file)
    table.add(NOTES_PREFIX, service.notes)
    table.add(CONTROL_PREFIX, service.control)

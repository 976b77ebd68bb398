"""One underlying's warrants as the warrant list reads them, with known names and figures.

    POST /_standin/warrant/day   {"symbol": "2330"}   (optional; the default is 2330)

installs scripted replies (kept until the scripts are cleared):

    GET  /kez2-api/api/warrant/iss/symbol/<symbol>   the warrants of WARRANTS, in that order
    POST /kez2-api/api/stock/match                   their snapshots, every warrant but the one
                                                     marked "no snapshot"
    GET  /kez2-api/api/realtime/warrantMoneyFlowAll  the symbol's call and put flows (FLOW)

and answers {"warrants": [{"coid", "name", "kind", "issuer", "snapshot"}], "flow": [call, put]}.

A warrant name is the underlying's name and a seven-character tail: a two-character issuer,
two digits, the call or put marker (strings 8601 and 8602), two digits. One name carries both
markers, one is exactly seven characters (no tail), one has an exercise ratio of 0 and one a
negative remaining time.
"""

import json

from httpwire import Reply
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


def scenario(symbol):
    strings = refdata.read_strings({8601, 8602})
    markers = (strings.get(8601, "購"), strings.get(8602, "售"))
    stocks = {s["StockNo"]: s for s in refdata.read_table("stock.txt")}
    underlying = stocks.get(symbol, {}).get("Name", symbol)
    issues, quotes, listing = [], [], []
    for index, (code, issuer, marker, exercise, ratio, rtime, last, ref, volume, snapshot) in \
            enumerate(WARRANTS, start=1):
        if not issuer:
            name = "權證名七個字元"
        elif marker == "CP":
            name = underlying + issuer + "1" + markers[0] + "0" + markers[1] + "1"
        else:
            name = underlying + issuer + "%02d" % index + (markers[0] if marker == "C" else markers[1]) + "%02d" % index
        issues.append({"coid": code, "tsenm_c": name, "wartp_type": "C" if "C" in marker else "P",
                       "lst_d": "2026/06/01", "zltrade_d": "2027/05/28", "mat_d": "2027/06/01", "iss_size": 5000,
                       "outstand_ratio": "%.2f" % (index * 3.5), "l_ex_prc1": "%.2f" % exercise,
                       "share1": "%.3f" % ratio, "aivolt": "35.00", "delta": "0.450", "theta": "-0.020",
                       "rtime": rtime, "iaonm_c": issuer or "Broker", "gearing": "%.2f" % (2.0 + index)})
        if snapshot:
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
        {"path": API + "api/stock/match", "reply": {"json": {"data": quotes}}},
        {"path": API + "api/realtime/warrantMoneyFlowAll", "reply": {"json": {"data": flow}}},
    ]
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
            symbol = str(body.get("symbol", "2330"))
        except (UnicodeDecodeError, ValueError, AttributeError) as error:
            return Reply(400, json.dumps({"error": str(error)}).encode("utf-8"), headers)
        if not symbol or "/" in symbol or "*" in symbol:
            return Reply(400, b'{"error": "no symbol"}', headers)
        answer, scripts = scenario(symbol)
        self.state.scripts.install(parse_scripts(scripts))
        return Reply(200, json.dumps(answer, ensure_ascii=False).encode("utf-8"), headers)


def register(table, state):
    table.add(CONTROL_PATH, WarrantDay(state))

"""Who holds a company: the shareholder-structure data sets shaped so that they fit
together as the client joins them.

The generic rows of fundamentals.py are reshaped here for one stock:
    BU1-10013a   holding distribution, newest week first, keyed by the last trading day
                 of each whole week (flowrows.holding_week_key: a week still trading has
                 none yet), the dates of those weeks' candles (candles.py), and covering
                 the newest 30 of them, so older candles have no week; levels add up to
                 the holders, the shares and 100 %
    BU25-15030a  insiders' holdings keyed by the same weeks' dates, the total above the
                 three insiders' parts, a week's the same however many weeks are asked;
                 column 1 (董監持股) the three parts together: the directors' page lists
                 it beside the pie and the holders' page sums columns 2 to 4 under the
                 same caption, so both pages read one figure for a week
    BU1-10016a   top holders, set B: months "yyyy/mm", ranks 1..10 as keys
    BU1-10020a   top holders, set A: the same keys; some changes are the data centre's
                 new-holder word (string 1806, read from the client's string table)
    BU1-10035a   insiders' details: one board of the newest month out, at most twenty
                 people, whose categories together hold the newest week's insiders'
                 lots; some changes are string 806 (a new insider)
    BU25-14681a  company profile with member 8 (date listed) empty, so 9 stands in; its
                 chairman and general manager those of BU1-10035a, its industry the
                 stock table's
"""

import random

import flowrows
import refdata

DISTRIBUTION_WEEKS = 30
LEVELS = 15

_WORDS = refdata.read_strings({806, 1806})
NEW_HOLDER = _WORDS.get(1806, "new")
NEW_INSIDER = _WORDS.get(806, "--")


def _rng(name, symbol):
    return random.Random("holdings/%s/%s" % (name, symbol))


# The fifteen levels' bounds in lots (the smallest holds under a lot), and a level's
# typical share of a company: the small levels many holders with little each, the
# largest (over 1000 lots) a few holders with most of the company.
LEVEL_BOUNDS = ((0.001, 1), (1, 5), (5, 10), (10, 15), (15, 20), (20, 30), (30, 40), (40, 50),
                (50, 100), (100, 200), (200, 400), (400, 600), (600, 800), (800, 1000), (1000, None))
LEVEL_WEIGHTS = (0.4, 3.0, 2.0, 1.2, 0.8, 1.1, 0.8, 0.6, 2.0, 2.2, 2.4, 1.6, 1.2, 1.0)


def company_lots(symbol):
    """The company's shares outstanding in lots: the stock table's, or one of the
    company's own for a code the table lacks."""
    lots = flowrows.shares_in_lots(symbol)
    return int(lots) if lots >= 20000 else _rng("lots", symbol).randint(50000, 2000000)


def _level_holders(k, shares, place):
    """Holders of level k holding `shares` lots together, each within the level's
    bounds: `place` (0 .. 1) says where in them the level's average holding lies."""
    low, high = LEVEL_BOUNDS[k]
    if high is None:
        # Over 1000 lots: a few large holders, no fewer than the lots allow.
        return max(1, min(int(shares // low), round(shares / (low * (3.0 + 37.0 * place)))))
    each = low + (0.25 + 0.35 * place) * (high - low)
    return max(1, min(int(shares // low) or 1, round(shares / each)))


def _distribution(symbol, rows):
    """Week by week the levels' shares drift a little from the week before (a company's
    shareholders do not change by half in a week), oldest first; the levels hold the
    company's shares outstanding, each level's holders within its bounds."""
    rng = _rng("distribution", symbol)
    weeks = min(len(rows), DISTRIBUTION_WEEKS)
    whole = company_lots(symbol)
    # The small levels' part of the company: a third at most, most of it with the largest.
    small = rng.uniform(0.12, 0.35)
    weights = [w * rng.uniform(0.7, 1.3) for w in LEVEL_WEIGHTS]
    places = [rng.random() for _ in range(LEVELS)]
    by_week = []
    for _ in range(weeks):
        parts = [int(whole * small * w / sum(weights)) for w in weights]
        parts.append(whole - sum(parts))
        holders = [_level_holders(k, parts[k], places[k]) for k in range(LEVELS)]
        by_week.append((holders, parts))
        weights = [max(0.05, w * (1 + rng.gauss(0, 0.01))) for w in weights]
        small = min(0.4, max(0.08, small * (1 + rng.gauss(0, 0.005))))
        places = [min(1.0, max(0.0, p + rng.gauss(0, 0.01))) for p in places]
    out = []
    for back in range(weeks):
        row = list(rows[back])
        row[0] = flowrows.holding_week_key(back)
        holders, shares = by_week[weeks - 1 - back]
        row[3] = str(sum(holders))
        row[4] = str(whole)
        for k in range(LEVELS):
            row[5 + 3 * k] = str(holders[k])
            row[6 + 3 * k] = str(shares[k])
            row[7 + 3 * k] = "%.2f" % (shares[k] * 100.0 / whole)
        out.append(row)
    return out


def _insiders(symbol, rows):
    """The insiders' lots week by week, newest first: directors, supervisors and
    managers holding a steady part of the company (less than its largest holders
    hold together), moving little from week to week; column 5 the company's lots."""
    whole = company_lots(symbol)
    weekly = insider_weeks(symbol, len(rows))
    out = []
    for back, source in enumerate(rows):
        row = list(source)
        row[0] = flowrows.holding_week_key(back)
        row[1:5] = [str(p) for p in weekly[back]]
        row[5] = str(whole)
        out.append(row)
    return out


INSIDER_WEEKS = 260  # the weeks the insiders' holdings are walked over, newest last


def insider_weeks(symbol, count):
    """The insiders' lots of the newest `count` weeks, newest first: [all insiders,
    directors, supervisors, managers], the same for a week however many are asked for."""
    rng = _rng("insiders", symbol)
    whole = company_lots(symbol)
    stakes = [rng.uniform(0.0, 0.02), rng.uniform(0.04, 0.2), rng.uniform(0.0, 0.03), rng.uniform(0.001, 0.01)]
    weekly = []
    for _ in range(max(INSIDER_WEEKS, count)):
        lots = [int(whole * stake) for stake in stakes]
        # Category 1 is the insiders' holding (董監持股): the directors' page lists it
        # beside the pie of the three parts, the holders' page adds the three up.
        lots[0] = lots[1] + lots[2] + lots[3]
        weekly.append(lots)
        stakes = [max(0.0, stake * (1 + rng.gauss(0, 0.004))) for stake in stakes]
    return weekly[::-1][:count]


def _holders(name, symbol, rows):
    """The ten largest holders, largest first: their lots (column 3) and their share of
    the company (column 5, a percentage, never below 0) fall with the rank, the same
    holder holding the same in both sets; column 4 is the change of the month, at most
    a tenth of the holding."""
    sizes = _holder_sizes(symbol, len(rows))
    rng = _rng(name, symbol)
    out = []
    for rank, source in enumerate(rows):
        row = list(source)
        lots, ratio = sizes[rank]
        row[0] = "2026/%02d" % (11 - rank % 2)
        row[1] = _holder_name(symbol, rank)
        row[2] = str(rank + 1)
        row[3] = str(lots)
        if len(row) > 5:
            row[5] = "%.2f" % ratio
        if name == "BU1-10020a" and rank % 4 == 3:
            row[4] = NEW_HOLDER
        else:
            row[4] = str(rng.randint(-lots // 10, lots // 10))
        out.append(row)
    return out


def _holder_sizes(symbol, count):
    """(lots, percentage of the company) of the holders of ranks 0 .. count-1."""
    rng = _rng("sizes", symbol)
    whole = company_lots(symbol)
    ratio = rng.uniform(6.0, 25.0)
    out = []
    for _ in range(count):
        out.append((max(1, round(whole * ratio / 100.0)), ratio))
        ratio *= rng.uniform(0.6, 0.92)
    return out


def insider_category(title):
    """The column of the insiders' holdings (BU25-15030a) a title counts in: 2 the
    directors, 3 the supervisors, 4 the managers."""
    return 2 if title in ("董事長", "副董事長", "董事", "獨立董事") else 3 if title == "監察人" else 4


def _details(symbol, rows):
    """A board as a company files it for the newest month out: its people (TITLES, at
    most), names, shares held and pledged with their ratios (never below 0, pledged no
    more than held); the holdings of each of its categories together are the insiders'
    of the newest week (insider_weeks), to the lot."""
    import companyreports  # it reads the live market: imported when first used
    import marketclock

    rng = _rng("details", symbol)
    whole = company_lots(symbol) * 1000
    month = companyreports.newest_published(marketclock.taiwan_now().date())[0]
    board = rows[:len(TITLES)]
    weights = [rng.uniform(1.0, 10.0) for _ in board]
    totals = insider_weeks(symbol, 1)[0]
    by_category = {}
    for index in range(len(board)):
        by_category.setdefault(insider_category(TITLES[index]), []).append(index)
    held_of = {}
    for category, members in by_category.items():
        lots = totals[category - 1]
        weight = sum(weights[i] for i in members)
        for i in members:
            held_of[i] = int(lots * weights[i] / weight) * 1000
    names = board_names(symbol)
    out = []
    for index, source in enumerate(board):
        row = list(source)
        row[0] = month
        row[1] = TITLES[index]
        row[2] = names[index]
        held = held_of[index]
        pledged = held * rng.choice((0, 0, 0, 10, 25, 40)) // 100 // 1000 * 1000
        row[3] = str(held)
        row[4] = "%.2f" % (held * 100.0 / whole)
        row[5] = str(pledged)
        row[6] = "%.2f" % (pledged * 100.0 / held if held else 0.0)
        row[7] = NEW_INSIDER if index % 5 == 4 else str(rng.randint(-500, 500) * 1000)
        row[8] = str(rng.choice((0, 0, 1, -1)) * rng.randint(1, 200) * 1000)
        out.append(row)
    return out


def board_names(symbol):
    """The name of the person in each seat of TITLES: each person once (a name another
    seat has goes to a seat further on), the same in the details and the profile."""
    names = []
    for index in range(len(TITLES)):
        seat = index
        while _person(symbol, seat) in names:
            seat += 100
        names.append(_person(symbol, seat))
    return names


def _profile(symbol, rows):
    """The company profile of the same company as the other sets: its chairman and
    general manager are the board's (BU1-10035a), its industry the stock table's, and
    its main business one of that industry; member 8 (date listed) empty, so 9 stands
    in."""
    import livemarket  # it reads the stock table: imported when first used

    names = board_names(symbol)
    industry = (livemarket.stock_row(symbol) or {}).get("IndustryName", "")
    for row in rows:
        row[8] = ""
        if len(row) > 5:
            row[4], row[5] = names[TITLES.index("董事長")], names[TITLES.index("總經理")]
        if industry and len(row) > 17:
            row[17] = industry
            row[13] = BUSINESSES.get(industry, industry + "相關業務")
    return rows


# A main business for some industries of the stock table; others are "<industry>相關業務".
BUSINESSES = {"電子零組件業": "電子零組件之製造及買賣", "食品工業": "食品之製造加工及銷售",
              "塑膠工業": "塑膠原料及製品之產銷", "鋼鐵工業": "鋼鐵製品之製造", "紡織纖維": "紡織品之製造及買賣",
              "資訊服務業": "資訊軟體服務", "航運業": "航運及倉儲業務", "建材營造": "建材之製造及營造工程",
              "金融保險": "金融及保險業務", "觀光餐旅": "觀光旅館及餐飲服務", "其他": "有價證券之投資及管理"}


TITLES = ["董事長", "副董事長", "董事", "董事", "董事", "獨立董事", "獨立董事", "獨立董事", "監察人", "監察人",
          "總經理", "副總經理", "副總經理", "財務長", "協理", "協理", "會計主管", "稽核主管", "董事", "經理人"]
_SURNAMES = "陳林黃張李王吳劉蔡楊許鄭謝郭洪曾邱廖賴周"
_GIVEN = "志明淑芬俊傑怡君建宏雅婷家豪美玲冠宇佳穎宗翰欣怡承恩品妤文彬"
_FIRMS = ["投資股份有限公司", "實業股份有限公司", "國際投資股份有限公司"]
_FUNDS = ["新制勞工退休基金", "中華郵政股份有限公司", "國泰人壽保險股份有限公司", "富邦人壽保險股份有限公司",
          "花旗託管挪威中央銀行投資專戶", "摩根大通託管梵加德新興市場基金", "公務人員退休撫卹基金"]


def _person(symbol, index):
    """A director's or manager's name, fixed by the company and the seat."""
    rng = random.Random("person/%s/%d" % (symbol, index))
    given = rng.randrange(len(_GIVEN) // 2) * 2
    return rng.choice(_SURNAMES) + _GIVEN[given:given + 2]


def _holder_name(symbol, rank):
    """The holder of a rank, the same in both sets: investment companies and
    insiders at the top, funds and insurers below."""
    rng = random.Random("holder/%s/%d" % (symbol, rank))
    if rank % 3 == 0:
        return rng.choice(_SURNAMES) + rng.choice(_GIVEN) + rng.choice(_GIVEN) + rng.choice(_FIRMS)
    if rank % 3 == 1:
        return _person(symbol, rank + 40)
    return _FUNDS[(rank + len(symbol) + sum(map(ord, symbol))) % len(_FUNDS)]


def shape(name, symbol, rows):
    """The rows of a data set as this module shapes them; other sets unchanged."""
    if not symbol:
        return rows
    if name == "BU1-10013a":
        return _distribution(symbol, rows)
    if name == "BU25-15030a":
        return _insiders(symbol, rows)
    if name in ("BU1-10016a", "BU1-10020a"):
        return _holders(name, symbol, rows)
    if name == "BU1-10035a":
        return _details(symbol, rows)
    if name == "BU25-14681a":
        return _profile(symbol, rows)
    return rows

"""Trading restrictions of stock 2455 for the disposal-notice chart, dated against its
daily candles (flowrows.day: one per calendar day back from flowrows.NEWEST, with the
live market one per trading day):

    GET  .../api/data/BU1-10033a/2455/<n>   punish rows, newest first: a flagged measure
                                            (value 3 holds string 8301), disposal periods
                                            of 5 and 90 minutes (the 90 running past the
                                            newest bar) and one of 7 (no colour of its own)
    POST .../api/sc/disposalNoticeMatch     2455 gets, besides the generic notice, two
                                            announcements of type 2 and one of type 1,
                                            whose "image1".."image9" point at PICTURES

    GET  /files/disposal/chart.png          a PNG          photo.jpg   a JPEG
         /files/disposal/chart.png?v=2      a PNG (an address with a query)
         /files/disposal/plain              a PNG under a name without an extension
         /files/disposal/notes.txt          text, no picture
         /files/disposal/slow.png           a PNG after SLOW_SECONDS
         /files/disposal/tall.png           a PNG 8 x 20000
         anything else under the folder     404

The stock is a listed one the stock table marks in disposal, named as the table names it.
Only the exchange's and the OTC market's stocks (market types 1 and 2) are put under
attention or disposal: an emerging stock, or a code the table does not have, gets none.

Every other such stock gets notices that read as the exchange's (`notice_rows`): attention
notices (tag string 8301, no measure) naming the figure that drew attention, and
disposal periods (tag "處置") of ten trading days that follow three attention notices on
consecutive days, matched every 5 minutes (the first) or 20 (a second within a month),
each note telling the period, the reason and the measures. They fall on trading days up
to the newest day of the institutional rows (flowrows.newest), from a generator seeded
with the stock, so a stock's history is the same every time.

The hooks are `punish_rows` and `notice_rows` (fundamentals.py) and `notices` (candles.py).
"""

import datetime
import random
import time

import flowrows
import refdata
import schoolfiles
from httpwire import Reply

SYMBOL = "2455"
PICTURES = "/files/disposal/"
SLOW_SECONDS = 0.6
FLAG_TEXT = 8301


def _table():
    global _rows
    if _rows is None:
        _rows = {row["StockNo"]: row for row in refdata.read_table("stock.txt")}
    return _rows


_rows = None


def stock_name(symbol):
    """The stock's name in the stock table ("" for a code it does not have)."""
    return (_table().get(symbol) or {}).get("Name", "")


def disposable(symbol):
    """Whether the stock can be put under attention or disposal: a stock of the exchange
    or the OTC market."""
    return (_table().get(symbol) or {}).get("IsListed") in ("1", "2")


def _dashed(back):
    key = flowrows.day(back)
    return "%s-%s-%s" % (key[:4], key[4:6], key[6:])


def punish_rows():
    """The ten values of each row, newest first, on the institutional rows' days."""
    flag = refdata.read_strings({FLAG_TEXT}).get(FLAG_TEXT, "")
    past_newest = _after(flowrows.newest(), 5).strftime("%Y-%m-%d")

    def row(back, tag, start, end, minutes, note):
        return [flowrows.day(back), SYMBOL, stock_name(SYMBOL), tag, start, end, "reason", "measure",
                str(minutes), note]

    return [
        row(8, "Disposal", _dashed(8), past_newest, 90, "Matched every 90 minutes."),
        row(20, flag, _dashed(20), _dashed(20), 0, "<b>%s</b> unusual turnover" % flag),
        row(40, "Disposal", _dashed(40), _dashed(30), 5,
            "<script>alert(1)</script><img src='javascript:x'><a href='javascript:y'>matched</a>"),
        row(70, "Disposal", _dashed(70) + "T00:00:00", _dashed(60) + "T00:00:00", 7, "Every 7 minutes."),
    ]


# Trading days of history a stock's notices are spread over.
NOTICE_DAYS = 120
DISPOSAL_TAG = "處置"
DISPOSAL_DAYS = 10
# The reasons of an attention notice, by the figure that drew it: the six days' rise or
# fall, the thirty days' rise, the volume against the sixty days' average.
RISE_REASONS = (
    "最近六個營業日（{first}～{last}）累積收盤價漲幅達{move:.2f}%",
    "最近六個營業日（{first}～{last}）累積收盤價漲幅達{move:.2f}%，且當日週轉率達{turnover:.2f}%",
)
FALL_REASON = "最近六個營業日（{first}～{last}）累積收盤價跌幅達{fall:.2f}%"
STEEP_REASON = "最近三十個營業日（{first30}～{last}）起迄兩個營業日收盤價漲幅達{steep:.2f}%"
VOLUME_REASON = "當日成交量較最近六十個營業日之日平均成交量放大{times:.2f}倍，且當日週轉率達{turnover:.2f}%"
ATTENTION_REASONS = RISE_REASONS + (STEEP_REASON, VOLUME_REASON, FALL_REASON)
DISPOSAL_REASON = "連續三個營業日（{first}～{last}）達注意交易資訊標準"
DISPOSAL_MEASURES = {
    5: ("以人工管制之撮合終端機執行撮合作業（約每五分鐘撮合一次）；"
        "投資人每日委託買賣該股票達十交易單位或多筆累積達三十交易單位以上時，應收取全部之買進價金或賣出證券"),
    20: ("以人工管制之撮合終端機執行撮合作業（約每二十分鐘撮合一次）；"
         "投資人每次委託買賣該股票時，應收取全部之買進價金或賣出證券"),
}


def _trading_days(count):
    """The `count` weekdays up to the newest day of the rows, newest first."""
    day = flowrows.newest()
    out = []
    while len(out) < count:
        if day.weekday() < 5:
            out.append(day)
        day -= datetime.timedelta(days=1)
    return out


def _after(day, count, step=1):
    """The weekday `count` weekdays after `day` (before it with a step of -1)."""
    while count > 0:
        day += datetime.timedelta(days=step)
        count -= day.weekday() < 5
    return day


def _before(day, count):
    return _after(day, count, -1)


def _slashed(day):
    return day.strftime("%Y/%m/%d")


def _day_figures(symbol, day):
    """(lots, close) of the stock's daily candle of a day, or None for a code the
    market does not trade."""
    return flowrows.day_trading(symbol, day.strftime("%Y%m%d"))


def attention_figures(symbol, day, rng):
    """The figures an attention notice of `day` quotes, from the stock's candles: the
    six trading days' move (close against the close before them, in per cent), the
    thirty days' move from its first close, the day's turnover rate and its lots
    against the sixty days' average. A code the market does not trade gets drawn ones."""
    today = _day_figures(symbol, day)
    if today is None:
        move = rng.uniform(25, 45) * rng.choice((1, -1))
        return {"move": move, "fall": -move, "steep": rng.uniform(100, 160), "turnover": rng.uniform(10, 30),
                "times": rng.uniform(5, 12)}
    lots, close = today
    six = _day_figures(symbol, _before(day, 6))[1]
    thirty = _day_figures(symbol, _before(day, 29))[1]
    sixty = [_day_figures(symbol, _before(day, k))[0] for k in range(1, 61)]
    move = (close / six - 1.0) * 100.0
    return {"move": move, "fall": -move, "steep": (close / thirty - 1.0) * 100.0,
            "turnover": flowrows.turnover_rate(symbol, lots), "times": lots * 60.0 / max(1, sum(sixty))}


def _reason(symbol, day, rng):
    """The text of an attention notice of `day`: the figure that stands out most in the
    stock's candles, told as they have it."""
    figures = attention_figures(symbol, day, rng)
    if figures["times"] >= 2.0:
        template = VOLUME_REASON
    elif figures["steep"] > 2.0 * abs(figures["move"]):
        template = STEEP_REASON
    elif figures["move"] >= 0:
        template = rng.choice(RISE_REASONS)
    else:
        template = FALL_REASON
    return template.format(first=_slashed(_before(day, 5)), first30=_slashed(_before(day, 29)),
                           last=_slashed(day), **figures)


def _striking(symbol, days, rng):
    """Indices of `days` (newest first) whose six days' move is largest either way, the
    most striking first: where a stock draws attention."""
    moves = []
    for i, day in enumerate(days):
        figures = _day_figures(symbol, day)
        base = _day_figures(symbol, _before(day, 6))
        moves.append((abs(figures[1] / base[1] - 1.0) if figures and base else rng.random(), i))
    return [i for _, i in sorted(moves, reverse=True)]


def notice_rows(symbol, name, count):
    """A stock's attention notices and disposal periods, the ten values of each row,
    newest first, at most `count`; each notice quotes the stock's own candles."""
    if not disposable(symbol):
        return []
    flag = refdata.read_strings({FLAG_TEXT}).get(FLAG_TEXT, "")
    rng = random.Random("disposal/" + symbol)
    days = _trading_days(NOTICE_DAYS)
    rows = []

    def attention(i):
        day = days[i]
        reason = _reason(symbol, day, rng)
        note = "<p>%s %s 注意交易資訊</p><p>%s。</p><p>請投資人注意交易風險。</p>" % (symbol, name, reason)
        rows.append([day.strftime("%Y%m%d"), symbol, name, flag, day.strftime("%Y-%m-%d"),
                     day.strftime("%Y-%m-%d"), reason, "", "0", note])

    # One or two disposals: each the day after three attention notices in a row, the
    # second (within a month of the first's end) matched less often.
    # The first after the stock's most striking run of days, where there is room for it.
    first = next((i - 1 for i in _striking(symbol, days, rng) if 25 <= i - 1 <= NOTICE_DAYS - 15),
                 rng.randint(25, NOTICE_DAYS - 15))
    episodes = [first] + ([first - DISPOSAL_DAYS - rng.randint(3, 8)] if rng.random() < 0.5 else [])
    taken = set()
    for n, start in enumerate(episodes):
        if start < 1:
            continue
        for i in (start + 1, start + 2, start + 3):
            attention(i)
            taken.add(i)
        minutes = 20 if n == 1 else 5
        begin, end = days[start], _after(days[start], DISPOSAL_DAYS - 1)
        reason = DISPOSAL_REASON.format(first=_slashed(days[start + 3]), last=_slashed(days[start + 1]))
        measure = DISPOSAL_MEASURES[minutes]
        note = ("<p>%s %s 第%s次處置</p><p>處置期間：%s～%s（%d個營業日）</p><p>處置原因：%s。</p>"
                "<p>處置措施：%s。</p>") % (symbol, name, "一" if n == 0 else "二", _slashed(begin),
                                         _slashed(end), DISPOSAL_DAYS, reason, measure)
        rows.append([begin.strftime("%Y%m%d"), symbol, name, DISPOSAL_TAG, begin.strftime("%Y-%m-%d"),
                     end.strftime("%Y-%m-%d"), reason, measure, str(minutes), note])
        taken.update(range(start - DISPOSAL_DAYS, start + 1))
    # Attention notices that led to nothing, away from the disposals.
    for _ in range(rng.randint(2, 4)):
        i = rng.randrange(0, NOTICE_DAYS - 6)
        if i not in taken:
            attention(i)
            taken.add(i)
    rows.sort(key=lambda r: r[0], reverse=True)
    return rows[:max(0, count)]


def _picture_urls(host, names):
    base = "https://%s%s" % (host, PICTURES)
    return {"image%d" % (i + 1): base + name for i, name in enumerate(names)}


def notices(host):
    """The stock's announcements; the pictures are on the host that was asked."""
    def notice(key, back, kind, content, names):
        when = _dashed(back).replace("-", "/") + " 09:00:00"
        item = {"id": key, "stock_code": SYMBOL, "stock_name": stock_name(SYMBOL), "start_time": when,
                "type": kind, "subject": "%s %s 處置" % (SYMBOL, stock_name(SYMBOL)), "content": content}
        item.update(_picture_urls(host, names) if host else {})
        return item

    return [
        notice("D%s-A" % SYMBOL, 15, 2, "<p>Announcement with pictures</p>",
               ["chart.png", "slow.png", "photo.jpg", "chart.png?v=2", "plain", "notes.txt", "missing.png"]),
        notice("D%s-B" % SYMBOL, 40, 2, "<p>Second announcement</p>", ["chart.png?v=3"]),
        notice("D%s-C" % SYMBOL, 100, 2, "<p>A tall picture</p>", ["tall.png"]),
        notice("D%s-T" % SYMBOL, 15, 1, "<p>Not shown: type 1</p>",
               ["chart.png", "photo.jpg", "plain", "notes.txt", "missing.png", "slow.png", "tall.png",
                "chart.png?v=9", "photo.jpg"]),
    ]


def picture(request, connection):
    name = request.path[len(PICTURES):].split("?", 1)[0]
    if name == "slow.png":
        time.sleep(SLOW_SECONDS)
    body = {"chart.png": lambda: schoolfiles.png(64, 48), "slow.png": lambda: schoolfiles.png(48, 48),
            "photo.jpg": lambda: schoolfiles.jpeg(64, 32), "plain": lambda: schoolfiles.png(32, 64),
            "tall.png": lambda: schoolfiles.png(8, 20000)}.get(name)
    if name == "notes.txt":
        return Reply(200, b"not a picture\n", [("Content-Type", "text/plain")])
    if body is None:
        return Reply(404, b"no such picture\n", [("Content-Type", "text/plain")])
    kind = "image/jpeg" if name.endswith(".jpg") else "image/png"
    return Reply(200, body(), [("Content-Type", kind)])


def register(table, state):
    table.add(PICTURES, picture)

"""Trading restrictions of stock 2330 for the disposal-notice chart, dated against its
daily candles (one per calendar day back from flowrows.NEWEST):

    GET  .../api/data/BU1-10033a/2330/<n>   punish rows, newest first: a flagged measure
                                            (value 3 holds string 8301), disposal periods
                                            of 5 and 90 minutes (the 90 running past the
                                            newest bar) and one of 7 (no colour of its own)
    POST .../api/sc/disposalNoticeMatch     2330 gets, besides the generic notice, two
                                            announcements of type 2 and one of type 1,
                                            whose "image1".."image9" point at PICTURES

    GET  /files/disposal/chart.png          a PNG          photo.jpg   a JPEG
         /files/disposal/chart.png?v=2      a PNG (an address with a query)
         /files/disposal/plain              a PNG under a name without an extension
         /files/disposal/notes.txt          text, no picture
         /files/disposal/slow.png           a PNG after SLOW_SECONDS
         /files/disposal/tall.png           a PNG 8 x 20000
         anything else under the folder     404

The hooks are `punish_rows` (fundamentals.py) and `notices` (candles.py).
"""

import datetime
import time

import flowrows
import refdata
import schoolfiles
from httpwire import Reply

SYMBOL = "2330"
PICTURES = "/files/disposal/"
SLOW_SECONDS = 0.6
FLAG_TEXT = 8301


def _dashed(back):
    return (flowrows.NEWEST - datetime.timedelta(days=back)).strftime("%Y-%m-%d")


def punish_rows():
    """The ten values of each row, newest first."""
    flag = refdata.read_strings({FLAG_TEXT}).get(FLAG_TEXT, "")
    past_newest = (flowrows.NEWEST + datetime.timedelta(days=5)).strftime("%Y-%m-%d")

    def row(back, tag, start, end, minutes, note):
        return [flowrows.day(back), SYMBOL, "Stock " + SYMBOL, tag, start, end, "reason", "measure",
                str(minutes), note]

    return [
        row(8, "Disposal", _dashed(8), past_newest, 90, "Matched every 90 minutes."),
        row(20, flag, _dashed(20), _dashed(20), 0, "<b>%s</b> unusual turnover" % flag),
        row(40, "Disposal", _dashed(40), _dashed(30), 5,
            "<script>alert(1)</script><img src='javascript:x'><a href='javascript:y'>matched</a>"),
        row(70, "Disposal", _dashed(70) + "T00:00:00", _dashed(60) + "T00:00:00", 7, "Every 7 minutes."),
    ]


def _picture_urls(host, names):
    base = "https://%s%s" % (host, PICTURES)
    return {"image%d" % (i + 1): base + name for i, name in enumerate(names)}


def notices(host):
    """The 2330 announcements; the pictures are on the host that was asked."""
    def notice(key, back, kind, content, names):
        when = (flowrows.NEWEST - datetime.timedelta(days=back)).strftime("%Y/%m/%d 09:00:00")
        item = {"id": key, "stock_code": SYMBOL, "stock_name": "Stock " + SYMBOL, "start_time": when,
                "type": kind, "subject": "Disposal " + SYMBOL, "content": content}
        item.update(_picture_urls(host, names) if host else {})
        return item

    return [
        notice("D2330-A", 15, 2, "<p>Announcement with pictures</p>",
               ["chart.png", "slow.png", "photo.jpg", "chart.png?v=2", "plain", "notes.txt", "missing.png"]),
        notice("D2330-B", 40, 2, "<p>Second announcement</p>", ["chart.png?v=3"]),
        notice("D2330-C", 100, 2, "<p>A tall picture</p>", ["tall.png"]),
        notice("D2330-T", 15, 1, "<p>Not shown: type 1</p>",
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

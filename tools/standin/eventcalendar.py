"""One stock's event calendar and news around the market's day, for the event
calendar page.

    GET  /kez2-api/api/data/D7-14600b/9800      events of stock 9800
    GET  /kez2-api/api/news/9800/<count>        news rows of stock 9800

The market's day is 2026-12-11 (the day the synthetic market trades). The events
lie before it, on it and after it; their titles hold the served-event words of
media/string.txt (ids 171 to 173) or none. The reply lists them newest first (the
client keeps them reversed, oldest first). The news rows carry a Taiwan time
("+08:00"), a UTC time at 20:00 (the next day in Taiwan) and one time that does not
scan, with https links to their articles. Other stocks are answered by
fundamentals.py. Tokens are checked as there.
"""

import json

from httpwire import Reply, bearer_ok
import refdata

API = "/kez2-api/"
SYMBOL = "9800"
TODAY = "20261211"
ARTICLES = "https://news.quintavelorix.example/articles/"


def _json(data, status=200):
    return Reply(status, json.dumps(data, ensure_ascii=False).encode("utf-8"),
                 [("Content-Type", "application/json"), ("Cache-Control", "no-store")])


class EventCalendarService:
    def __init__(self, state):
        self.state = state
        self.words = refdata.read_strings({171, 172, 173})

    def _token_ok(self, request):
        return bearer_ok(self.state, request)

    def events(self):
        """(day, title) oldest first."""
        w = [self.words.get(i, "") for i in (171, 172, 173)]
        return [("20261208", "Board meeting"),
                ("20261210", "Cash dividend %s" % w[0]),
                (TODAY, "Stock dividend %s" % w[1]),
                ("20261215", "Annual %s" % w[2]),
                ("20261222", "Investor conference"),
                ("20261230", "Year-end %s <notice> & more" % w[0])]

    def calendar(self, request, connection):
        if not self._token_ok(request):
            return _json({"error": "token not accepted"}, 401)
        rows = [[SYMBOL, "event", day, title, "%s-%s-%s" % (day[:4], day[4:6], day[6:]), ""]
                for day, title in self.events()]
        return _json({"Data": list(reversed(rows))})

    def news(self, request, connection):
        if not self._token_ok(request):
            return _json({"error": "token not accepted"}, 401)
        times = ["2026-12-11T09:30:00+08:00", "2026-12-10T20:00:00+00:00", "yesterday evening",
                 "2026-12-09T13:05:00+08:00"]
        rows = []
        for i, time in enumerate(times):
            rows.append([SYMBOL, "Headline %d about %s" % (i + 1, SYMBOL), ARTICLES + "%s-%d" % (SYMBOL, i + 1),
                         "Morvanteska wire", time])
        return _json({"Data": rows})


def register(table, state):
    service = EventCalendarService(state)
    table.add(API + "api/data/D7-14600b/" + SYMBOL, service.calendar)
    table.add(API + "api/news/" + SYMBOL + "/", service.news)

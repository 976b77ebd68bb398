#!/usr/bin/python3
"""Writes the seed inputs of fuzz_schoolreply and fuzz_schoolfeed into corpus/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_school_seeds.py
fuzz_schoolreply: byte 0 holds the mode (bit 0: seal the rest as the reply's
plaintext) and the call (the other bits), then the body or the plaintext.
fuzz_schoolfeed: byte 0 picks the topic (and the data set), then the body.
"""
import json

from seedfiles import write_seeds

# Call indices of fuzz_schoolreply's table.
DAILY, MEDIA, NOTES, INDUSTRY, POOLS, DELETE, CANDLES = 2, 9, 13, 5, 11, 12, 7


def reply_seed(call, plain, sealed=True):
    return bytes([(call << 1) | (1 if sealed else 0)]) + plain.encode("utf-8")


def js(value):
    return json.dumps(value, separators=(",", ":"))


write_seeds("fuzz_schoolreply", {
    "daily": reply_seed(DAILY, js({"result": "0", "page": "2", "pageSize": "10",
                                   "daily": [{"id": "99", "images3": "a.png", "isBuy": "1"},
                                             {"id": "100", "content": "x"}]})),
    "media": reply_seed(MEDIA, js({"result": "0", "media": [{"id": "M1", "point": "3"}]})),
    "notes": reply_seed(NOTES, js({"result": "0", "page": "1", "notes": [{"id": "1"}, {"id": "2"}]})),
    "industry": reply_seed(INDUSTRY, js({"result": "0", "first_id": "F1", "industrySecond":
                                         [{"second_id": "S1", "title": "t"}]})),
    "pools": reply_seed(POOLS, js({"result": "0", "pool": [{"groupName": "G", "stocks": [{"stockNo": "1"}]}]})),
    "delete": reply_seed(DELETE, js({"result": "0"})),
    "candles": reply_seed(CANDLES, js({"result": "0", "first_id": "F1", "stock": [{"tradingDate": "d"}]})),
    "signout": reply_seed(MEDIA, js({"result": "912", "message": "elsewhere"})),
    "linefeed": reply_seed(NOTES, '{"result":"0",\n"notes":[{"id":"7"}]}'),
    "raw-body": reply_seed(MEDIA, '{"response_data":"AAAAAAAAAAAAAAAAAAAAAA"}', sealed=False),
    "not-json": reply_seed(MEDIA, "<html>", sealed=False),
})

# Topic indices of fuzz_schoolfeed's table.
TOPICS = {"int": 0, "float": 1, "daily": 2, "pool": 3, "warning": 4, "battery": 5, "filter": 6,
          "up": 7, "macdUp": 8, "macdDown": 9, "log": 10, "ohlc": 11, "match": 12, "death": 13,
          "pusher": 14, "macd": 15}


def feed_seed(topic, body):
    return bytes([TOPICS[topic]]) + body.encode("utf-8")


POOL = js({"result": "0", "stocks": [{"stockNo": "1", "time": "2026/12/01 09:00:00", "price": "1.5"},
                                     {"stockNo": "2", "time": "2026/12/02 09:00:00"}]})
write_seeds("fuzz_schoolfeed", {
    "int": feed_seed("int", "42"),
    "float": feed_seed("float", "-3.5e2"),
    "daily": feed_seed("daily", POOL),
    "pool": feed_seed("pool", POOL),
    "warning": feed_seed("warning", js({"pool1": [{"stockNo": "1", "data": ["a", "b"]}], "pool4": []})),
    "battery": feed_seed("battery", js([{"time": "t", "battery": "5"}, {"time": "u"}])),
    "filter": feed_seed("filter", js({"result": "0", "stocks": [{"id": "1", "name": "n", "battery": "2"}]})),
    "up": feed_seed("up", js({"battery": [{"stockNo": "1"}]})),
    "macdUp": feed_seed("macdUp", js({"macdUp": [{"stockNo": "1"}]})),
    "macdDown": feed_seed("macdDown", js({"macdDown": []})),
    "log": feed_seed("log", js([{"id": "1", "name": "x"}])),
    "ohlc": feed_seed("ohlc", js({"mv3": "1", "mvDayCount": "2", "result": "0"})),
    "match": feed_seed("match", js([{"35.5": "120", "36": "80"}])),
    "death": feed_seed("death", js({"deathCross": "1.5", "triggerLong": "1"})),
    "pusher": feed_seed("pusher", js([{"id": "a", "type": "1", "content": "c"}, {"id": "a"}])),
    "macd": feed_seed("macd", "7.25"),
    "warnings-reply": bytes([1]) + js({"result": "0", "stocks": js([{"stockNo": "1", "data": ["x"]}])}).encode(),
    "market-reply": bytes([4]) + js({"UpCount": "5", "result": "0"}).encode(),
    "result-912": bytes([0]) + js({"result": "912"}).encode(),
})

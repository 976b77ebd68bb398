"""The School service's keyword search of the daily reports and the notes: the records
whose title or text holds the keyword, letters of either case alike, paged as the whole
list is; sent as the program sends it, sealed in the call's envelope."""

import json
import urllib.parse

from standin_case import ServerCase

import management  # noqa: E402  (found through the path standin_case sets)
import school  # noqa: E402

COMMON = [("deviceToken", ""), ("deviceUUID", "device-uuid"), ("deviceType", "A")]

# Type 1 reports and notes of our own: English in both cases, CJK with spaces, a word
# only in a note's title.
STATE = {
    "daily": {"1": [
        {"id": "9", "content": "TSMC raises its outlook", "type": "1"},
        {"id": "8", "content": "台積電 法說會 重點整理", "type": "1"},
        {"id": "7", "content": "tsmc ADR falls", "type": "1"},
        {"id": "6", "content": "法說會重點", "type": "1"},
        {"id": "5", "content": "nothing of note", "type": "1", "title": "Weekly TSMC"},
    ]},
    "notes": [
        {"id": "19", "title": "聯發科 筆記", "content": "plain", "stockNo": "2454", "category": "0"},
        {"id": "18", "title": "plain", "content": "Dividend POLICY", "stockNo": "", "category": "0"},
        {"id": "17", "title": "policy review", "content": "plain", "stockNo": "", "category": "0"},
        {"id": "16", "title": "plain", "content": "plain", "stockNo": "", "category": "0"},
    ],
}


class SchoolSearchTest(ServerCase):
    def control(self, method, name, body=None):
        status, _, reply = self.fetch(method, "/_standin/school/" + name,
                                      json.dumps(body).encode() if body is not None else None)
        self.assertEqual(status, 200)
        return json.loads(reply.decode("utf-8"))

    def call(self, txid, fields):
        """One call as the program makes it; the opened answer."""
        flags = {name: flag for name, flag, _ in school.FIELDS[txid]}
        triples = [(k, v, "1") for k, v in COMMON] + [(k, v, flags[k]) for k, v in fields]
        data = management.encrypt(txid, management.envelope_text(txid, triples).encode())
        body = urllib.parse.urlencode({"txid": txid, "data": data}).encode()
        status, _, reply = self.fetch("POST", school.SCHOOL_PATH, body,
                                      {"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 200)
        answer = json.loads(management.decrypt(txid, json.loads(reply)["response_data"]))
        self.assertEqual(answer.get("result"), 0, answer)
        return answer

    def daily(self, keyword, page=1, kind="1"):
        fields = [("type", kind)] + ([("keywork", keyword)] if keyword else []) + [("page", str(page))]
        return self.call("SCHOOL_O_08", fields)

    def notes(self, keyword, page=1):
        fields = [("category", "0"), ("stockNo", "")] + ([("keyword", keyword)] if keyword else [])
        return self.call("SCHOOL_O_56", fields + [("page", str(page))])

    def setUp(self):
        super().setUp()
        self.control("POST", "reset", {})

    def test_a_keyword_keeps_the_records_whose_title_or_text_holds_it(self):
        self.control("POST", "state", STATE)
        cases = [
            ("daily", "tsmc", ["9", "7", "5"]),
            ("daily", "TSMC", ["9", "7", "5"]),
            ("daily", "法說會 重點", ["8"]),
            ("daily", "法說會", ["8", "6"]),
            ("daily", "no such words", []),
            ("daily", "", ["9", "8", "7", "6", "5"]),
            ("notes", "policy", ["18", "17"]),
            ("notes", "聯發科 筆", ["19"]),
            ("notes", "2454", []),
            ("notes", "", ["19", "18", "17", "16"]),
        ]
        for kind, keyword, ids in cases:
            with self.subTest(kind=kind, keyword=keyword):
                answer = self.daily(keyword) if kind == "daily" else self.notes(keyword)
                self.assertEqual([r["id"] for r in answer[kind]], ids)
                self.assertEqual(answer["page"], "1")
        # Every call was taken as well formed.
        self.assertTrue(all(c["order_ok"] and c["checksum_ok"] for c in self.control("GET", "log")["calls"]))

    def test_a_search_is_paged_as_the_whole_list_is(self):
        # The start state's type 1 reports "daily 1-120" .. "daily 1-91": "1-1" holds
        # 120 .. 100, twenty-one of them, ten a page.
        pages = [self.daily("1-1", page) for page in (1, 2, 3, 4)]
        self.assertEqual([[r["id"] for r in p["daily"]] for p in pages],
                         [[str(n) for n in range(120, 110, -1)], [str(n) for n in range(110, 100, -1)],
                          ["100"], []])
        self.assertEqual([p["page"] for p in pages], ["1", "2", "3", "4"])
        self.assertTrue(all(p["pageSize"] == str(school.PAGE_SIZE) for p in pages))
        # Notes "note 115" .. "note 86" with texts "text N": "TEXT 1" holds 115 .. 100.
        notes = [self.notes("TEXT 1", page) for page in (1, 2)]
        self.assertEqual([[r["id"] for r in p["notes"]] for p in notes],
                         [[str(n) for n in range(115, 105, -1)], [str(n) for n in range(105, 99, -1)]])


if __name__ == "__main__":
    import unittest
    unittest.main()

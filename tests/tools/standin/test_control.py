"""Routing, the request log and the scripts, through the control API."""

import base64
import json
import threading
import time

from standin_case import ServerCase, client


class RoutingTest(ServerCase):
    def test_paths_without_a_service_answer_404_and_are_recorded(self):
        for method, target in (("GET", "/"), ("POST", "/VorlexApi/unserved.do"),
                               ("GET", "/kez2-api/api/x?y=1"), ("GET", "/files")):
            with self.subTest(target=target):
                status, _, _ = self.fetch(method, target)
                self.assertEqual(status, 404)
        self.assertEqual([r["status"] for r in self.standin.requests()], [404] * 4)

    def test_health_lists_the_registered_routes(self):
        health = self.standin.health()
        self.assertEqual(health["port"], self.standin.port)
        self.assertIn("/files/", health["routes"])
        self.assertIn("/_standin/", health["routes"])

    def test_control_requests_are_neither_recorded_nor_scriptable(self):
        self.standin.control("POST", "script", {"path": "/_standin/health",
                                                "reply": {"status": 500}})
        self.assertTrue(self.standin.health()["ok"])
        self.standin.control("GET", "scripts")
        self.assertEqual(self.standin.requests(), [])

    def test_control_errors(self):
        cases = [
            ("GET", "/_standin/nothing", None, 404),
            ("GET", "/_standin/script", None, 405),
            ("POST", "/_standin/script", b"", 400),
            ("POST", "/_standin/script", b"{not json", 400),
            ("POST", "/_standin/script", b'{"path": "x", "reply": {}}', 400),
            ("POST", "/_standin/script", b'{"path": "/x"}', 400),
            ("POST", "/_standin/script", b'{"path": "/x", "reply": {}, "replies": []}', 400),
            ("POST", "/_standin/script", b'{"path": "/x", "reply": {"stauts": 500}}', 400),
            ("POST", "/_standin/script", b'{"path": "/x", "reply": {"status": 99}}', 400),
            ("POST", "/_standin/script", b'{"path": "/x", "reply": {"delay": -1}}', 400),
            ("POST", "/_standin/script", b'{"path": "/x", "reply": {"action": "explode"}}', 400),
            ("POST", "/_standin/script",
             b'{"path": "/x", "reply": {"headers": {"X": "a\\r\\nInjected: 1"}}}', 400),
            ("POST", "/_standin/script", b'{"path": "/x", "reply": {"body": "a", "json": 1}}', 400),
            ("POST", "/_standin/script", b'{"path": "/x", "reply": {"body_base64": "%%"}}', 400),
            ("POST", "/_standin/script",
             b'{"path": "/x", "reply": {"chunked": true, "no_content_length": true}}', 400),
            ("POST", "/_standin/script", b'{"path": "/x", "replies": [{"times": 0}]}', 400),
            ("GET", "/_standin/requests?since=abc", None, 400),
            ("GET", "/_standin/requests?wait=-1", None, 400),
            ("GET", "/_standin/requests?colour=red", None, 400),
            ("POST", "/_standin/clear", b'{"everything": true}', 400),
            ("POST", "/_standin/script", b'{"path": "/x", "reply": {"hold": ""}}', 400),
            ("POST", "/_standin/script", b'{"path": "/x", "reply": {"hold": 3}}', 400),
            ("POST", "/_standin/release", b"", 400),
            ("POST", "/_standin/release", b'{"hold": ""}', 400),
            ("POST", "/_standin/release", b'{"hold": "a", "also": 1}', 400),
            ("GET", "/_standin/release", None, 405),
        ]
        for method, target, body, expected in cases:
            with self.subTest(target=target, body=body):
                status, headers, data = self.fetch(method, target, body=body)
                self.assertEqual(status, expected)
                self.assertEqual(headers["Content-Type"], "application/json")
                self.assertIn("error", json.loads(data))
        # A rejected script leaves nothing behind.
        self.assertEqual(self.standin.control("GET", "scripts")["scripts"], [])


class RecordingTest(ServerCase):
    def test_a_request_is_recorded_in_full(self):
        body = "txid=ZRT_O_10&data=a%2Bb%3D&empty="
        status, _, _ = self.fetch("POST", "/VorlexApi/unserved.do?v=2&w", body=body,
                                  headers={"Content-Type": "application/x-www-form-urlencoded",
                                           "X-Trace": "one", "x-trace": "two"})
        self.assertEqual(status, 404)
        [record] = self.standin.requests()
        self.assertEqual(record["method"], "POST")
        self.assertEqual(record["target"], "/VorlexApi/unserved.do?v=2&w")
        self.assertEqual(record["path"], "/VorlexApi/unserved.do")
        self.assertEqual(record["query"], "v=2&w")
        self.assertEqual(record["version"], "HTTP/1.1")
        self.assertEqual(record["body"], body)
        self.assertEqual(record["body_size"], len(body))
        self.assertEqual(record["form"], [["txid", "ZRT_O_10"], ["data", "a+b="], ["empty", ""]])
        self.assertEqual([v for n, v in record["headers"] if n.lower() == "x-trace"],
                         ["one", "two"])
        self.assertIn(["Host", "127.0.0.1:%d" % self.standin.port], record["headers"])
        self.assertEqual(record["status"], 404)
        self.assertLessEqual(abs(record["time"] - time.time()), 60)
        self.assertLessEqual(record["time"], record["answered"])
        self.assertLessEqual(record["answered"], time.time())

    def test_binary_bodies_keep_every_byte(self):
        payload = bytes(range(256)) * 3
        self.fetch("PUT", "/upload", body=payload,
                   headers={"Content-Type": "application/octet-stream"})
        [record] = self.standin.requests()
        self.assertIsNone(record["body"])
        self.assertNotIn("form", record)
        self.assertEqual(base64.b64decode(record["body_base64"]), payload)

    def test_filters_and_sequence(self):
        for target in ("/a/1", "/a/2", "/b", "/a/1"):
            self.fetch("GET", target)
        records = self.standin.requests()
        self.assertEqual([r["path"] for r in records], ["/a/1", "/a/2", "/b", "/a/1"])
        seqs = [r["seq"] for r in records]
        self.assertEqual(seqs, sorted(set(seqs)))
        self.assertEqual(len(self.standin.requests(path="/a/1")), 2)
        self.assertEqual(len(self.standin.requests(prefix="/a/")), 3)
        self.assertEqual([r["path"] for r in self.standin.requests(since=seqs[2])], ["/b", "/a/1"])

    def test_clear_keeps_counting(self):
        self.fetch("GET", "/one")
        first = self.standin.requests()[0]["seq"]
        answer = self.standin.clear(requests=True, scripts=False)
        self.assertEqual(self.standin.requests(), [])
        self.fetch("GET", "/two")
        [record] = self.standin.requests(since=answer["next"])
        self.assertGreater(record["seq"], first)

    def test_wait_returns_when_enough_requests_arrived(self):
        worker = threading.Timer(0.2, lambda: self.fetch("GET", "/late"))
        worker.start()
        try:
            records = self.standin.requests(path="/late", wait=20, minimum=1)
        finally:
            worker.join()
        self.assertEqual(len(records), 1)

    def test_wait_gives_up_with_what_there_is(self):
        self.assertEqual(self.standin.requests(path="/never", wait=0.2, minimum=1), [])


class ScriptBookTest(ServerCase):
    def test_replies_are_used_in_turn_then_the_service_answers(self):
        self.standin.script("/files/x", replies=[{"status": 500, "times": 2}, {"status": 503}])
        statuses = [self.fetch("GET", "/files/x")[0] for _ in range(5)]
        self.assertEqual(statuses, [500, 500, 503, 404, 404])
        self.assertEqual([r["status"] for r in self.standin.requests()], statuses)

    def test_a_single_reply_stays_until_replaced_or_removed(self):
        self.standin.script("/p", reply={"status": 201})
        self.assertEqual([self.fetch("GET", "/p")[0] for _ in range(3)], [201] * 3)
        self.standin.script("/p", reply={"status": 202})
        self.assertEqual(self.fetch("GET", "/p")[0], 202)
        self.standin.unscript("/p")
        self.assertEqual(self.fetch("GET", "/p")[0], 404)

    def test_exact_path_wins_then_the_longest_prefix(self):
        self.standin.control("POST", "script", {"scripts": [
            {"path": "/api/*", "reply": {"status": 501}},
            {"path": "/api/deep/*", "reply": {"status": 502}},
            {"path": "/api/deep/exact", "reply": {"status": 503}},
        ]})
        cases = [("/api/x", 501), ("/api/deep/y", 502), ("/api/deep/exact", 503),
                 ("/api/deep/exact?q=1", 503), ("/apix", 404)]
        for target, expected in cases:
            with self.subTest(target=target):
                self.assertEqual(self.fetch("GET", target)[0], expected)

    def test_scripts_list_shows_uses_left(self):
        self.standin.script("/q", replies=[{"status": 500, "times": 3}])
        self.fetch("GET", "/q")
        [entry] = self.standin.control("GET", "scripts")["scripts"]
        self.assertEqual(entry["path"], "/q")
        self.assertEqual(entry["replies"][0]["times"], 2)

    def test_clear_removes_scripts(self):
        self.standin.script("/r", reply={"status": 500})
        self.standin.clear(requests=False, scripts=True)
        self.assertEqual(self.fetch("GET", "/r")[0], 404)

    def test_control_client_reports_errors(self):
        with self.assertRaises(client.StandinError):
            self.standin.script("/x", reply={"status": "soon"})

"""The School notes' pictures on the file route and their download count."""

import json
import struct
import threading
import time
import unittest

from standin_case import ServerCase


class SchoolFilesTest(ServerCase):
    def control(self, method, name, body=None):
        status, _, reply = self.fetch(method, "/_standin/schoolfiles/" + name,
                                      json.dumps(body).encode() if body is not None else None)
        self.assertEqual(status, 200)
        return json.loads(reply.decode("utf-8"))

    def setUp(self):
        super().setUp()
        self.control("POST", "reset", {})

    def test_pictures_by_name(self):
        cases = [
            ("p600x300.png", 200, b"\x89PNG", (600, 300)),
            ("n80x40", 200, b"\x89PNG", (80, 40)),
            ("huge.png", 200, b"\x89PNG", (20000, 20000)),
            ("j64x32.jpg", 200, b"\xff\xd8", None),
            ("corrupt.png", 200, b"this", None),
            ("missing.png", 404, None, None),
            ("p600x300.jpg", 404, None, None),
            ("p0x10.png", 404, None, None),
            ("c600x300.png", 200, b"\x89PNG", (600, 300)),
            ("c8x8.png", 404, None, None),
            ("c600x300", 404, None, None),
        ]
        for name, status, start, size in cases:
            with self.subTest(name=name):
                got, _, body = self.fetch("GET", "/files/school/" + name)
                self.assertEqual(got, status)
                if start:
                    self.assertTrue(body.startswith(start))
                if size:
                    self.assertEqual(struct.unpack(">II", body[16:24]), size)
        state = self.control("GET", "state")
        self.assertEqual(state["served"], [c[0] for c in cases])
        self.assertEqual(state["max_concurrent"], 1)

    def test_the_demo_reports_carry_charts_and_only_the_picture_tests_the_test_patterns(self):
        # What a reader of the notes page sees: every picture the School's content names on
        # the file route is a chart it serves, none of the test patterns (stripes, a flat
        # grey block, missing, broken or huge files), which the picture tests ask for.
        def school(method, name, body=None):
            status, _, reply = self.fetch(method, "/_standin/school/" + name,
                                          json.dumps(body).encode() if body is not None else None)
            self.assertEqual(status, 200)
            return json.loads(reply.decode("utf-8"))

        def pictures():
            state = school("GET", "state")
            rows = [row for kind in state["daily"].values() for row in kind] + state["notes"]
            return [value[len("/files/school/"):] for row in rows for key, value in row.items()
                    if key.startswith("images") and isinstance(value, str) and value.startswith("/files/school/")]
        school("POST", "reset", {})
        try:
            shown = pictures()
            self.assertTrue(shown)
            for name in shown:
                with self.subTest(name=name):
                    self.assertTrue(name.startswith("c"), name)
                    status, _, body = self.fetch("GET", "/files/school/" + name)
                    self.assertEqual(status, 200)
                    self.assertTrue(body.startswith(b"\x89PNG"))
            school("POST", "pictures", {})
            self.assertEqual(sorted(pictures()), sorted(["p600x300.png", "j64x32.jpg", "missing.png", "corrupt.png",
                                                         "n80x40", "huge.png"]))
        finally:
            school("POST", "reset", {})

    def test_overlapping_downloads_are_counted(self):
        # The second download starts while the first is held: once the
        # first is seen in flight, not after a guessed pause.
        self.control("POST", "config", {"delay": 5})
        threads = [threading.Thread(target=self.fetch, args=("GET", "/files/school/p8x8.png")) for _ in range(2)]
        threads[0].start()
        deadline = time.monotonic() + 30
        while self.control("GET", "state")["active"] < 1 and time.monotonic() < deadline:
            time.sleep(0.02)
        threads[1].start()
        for thread in threads:
            thread.join()
        self.assertEqual(self.control("GET", "state")["max_concurrent"], 2)


if __name__ == "__main__":
    unittest.main()

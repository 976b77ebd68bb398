"""The data centre's reference-data lists and the update files."""

import hashlib
import json
import os
import tempfile
import unittest
from unittest import mock

from standin_case import ServerCase, tool

STEP_PATHS = [
    "api/data/BU25-14693b", "api/data/BU25-15023b", "api/data/E4-13028b", "api/data/BU1-12734b",
    "api/data/BU1-12995b", "api/data/BU1-12735b", "api/data/BU1-13277b", "api/data/D6-12981b",
    "api/data/BU1-14955b", "api/data/BU1-10009b", "api/sc/brokerIds", "api/sc/brokerTags",
    "api/data/BU1-10037b",
]


class RefDataTest(ServerCase):
    def token(self):
        status, _, body = self.fetch("POST", "/kez2-api/auth",
                                     body="appId=41586617925846271&appSecret=0a1e5c7b84f6093e1d5b6a0c8e4f7a12",
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 200)
        return json.loads(body)["token"]

    def test_every_list_wants_a_token_the_service_gave(self):
        token = self.token()
        for step, path in enumerate(STEP_PATHS, 1):
            with self.subTest(path=path):
                self.assertEqual(self.fetch("GET", "/kez2-api/" + path)[0], 401)
                self.assertEqual(self.fetch("GET", "/kez2-api/" + path,
                                            headers={"Authorization": "Bearer nope"})[0], 401)
                status, headers, body = self.fetch("GET", "/kez2-api/" + path,
                                                   headers={"Authorization": "Bearer " + token})
                self.assertEqual(status, 200)
                self.assertEqual(headers["Content-Type"], "application/json")
                _, _, control = self.fetch("GET", "/_standin/refdata/%d" % step)
                self.assertEqual(body, control)

    def test_lists_have_the_shapes_the_client_reads(self):
        lists = {step: json.loads(self.fetch("GET", "/_standin/refdata/%d" % step)[2]) for step in range(1, 14)}
        self.assertGreaterEqual(len(lists[1]["Data"]), 2000)
        self.assertTrue(all(len(item) >= 10 for item in lists[1]["Data"]))
        self.assertTrue(all(len(item) >= 8 for item in lists[2]["Data"]))
        self.assertTrue(all(item[5] in ("Y", "N") for item in lists[2]["Data"]))
        self.assertTrue(all(len(item) == 4 for item in lists[3]["Data"]))
        for step in range(4, 10):
            self.assertTrue(lists[step]["Data"], step)
        self.assertTrue(all(len(item) >= 7 for item in lists[10]["Data"]))
        self.assertTrue(all(text[4] == "-" for text in lists[11]["data"]))
        self.assertEqual(len(lists[12]["data"]), 6)
        self.assertTrue(all(len(item) >= 22 for item in lists[13]["Data"]))
        listed = {item[0] for item in lists[1]["Data"]}
        self.assertTrue(all(item[1] in listed for item in lists[13]["Data"]))

    def test_the_setup_program_and_its_digest(self):
        status, _, program = self.fetch("GET", "/files/Morvanteska_Setup.exe")
        self.assertEqual(status, 200)
        self.assertEqual(program[:2], b"MZ")
        status, _, digest = self.fetch("GET", "/files/Morvanteska_Setup.exe.sha256")
        self.assertEqual(status, 200)
        self.assertEqual(digest.split()[0].decode(), hashlib.sha256(program).hexdigest())
        info = json.loads(self.fetch("GET", "/_standin/refdata/setup")[2])
        self.assertEqual(info, {"size": len(program), "sha256": hashlib.sha256(program).hexdigest()})

    def test_release_notes_for_any_version(self):
        status, _, body = self.fetch("GET", "/files/notes/2.0.10.txt")
        self.assertEqual(status, 200)
        self.assertTrue(body.startswith(b"Morvanteska 2.0.10\n"))
        self.assertEqual(self.fetch("GET", "/files/notes/x/../y.txt")[0], 404)
        self.assertEqual(self.fetch("GET", "/files/notes/2.0.10")[0], 404)


class RefDataFolderTest(ServerCase):
    @classmethod
    def make_files(cls, folder):
        with open(os.path.join(folder, "Morvanteska_Setup.exe"), "wb") as handle:
            handle.write(b"MZ own")
        os.mkdir(os.path.join(folder, "notes"))
        with open(os.path.join(folder, "notes", "2.0.9.txt"), "wb") as handle:
            handle.write(b"own notes")

    def test_the_file_servers_folder_wins(self):
        self.assertEqual(self.fetch("GET", "/files/Morvanteska_Setup.exe")[2], b"MZ own")
        self.assertEqual(self.fetch("GET", "/files/notes/2.0.9.txt")[2], b"own notes")
        self.assertTrue(self.fetch("GET", "/files/notes/2.0.8.txt")[2].startswith(b"Morvanteska 2.0.8"))


class KeptValuationTest(unittest.TestCase):
    """The valuation of the pool's companies is made once a day and kept beside the
    walks; what a later start reads from the file is what it would have made, and a
    file it cannot trust is made again."""

    @classmethod
    def setUpClass(cls):
        cls.refdata = tool("refdata")
        cls.market = tool("livemarket")
        cls.clock = tool("marketclock")
        cls.stocks = cls.refdata._listed_stocks()
        cls.day = cls.refdata.valuation_day()
        cls.folder = tempfile.TemporaryDirectory(prefix="standin-kept-")

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def kept_in(self, folder):
        return mock.patch.object(self.market, "_walk_folder", lambda: folder)

    def test_a_kept_day_reads_back_as_made_and_a_broken_file_is_made_again(self):
        with self.kept_in(self.folder.name):
            made = self.refdata.valuation_rows(self.stocks, self.day)
            self.assertTrue(made)
            path = self.refdata._valuation_file(self.day, tool("breadth").pool())
            self.assertTrue(os.path.exists(path))
            with mock.patch.object(self.refdata, "valuation_row", side_effect=AssertionError("made again")):
                self.assertEqual(self.refdata.valuation_rows(self.stocks, self.day), made)
            with open(path, encoding="utf-8") as handle:
                whole = handle.read()
            good = json.loads(whole)
            short_row = dict(good, rows=[good["rows"][0][:6]] + good["rows"][1:])
            number_row = dict(good, rows=[good["rows"][0][:3] + [1.5] + good["rows"][0][4:]])
            for name, text in (("cut short", whole[:len(whole) // 2]), ("empty", ""),
                               ("another magic", json.dumps(dict(good, magic="standin-valuation 0"))),
                               ("a row of six", json.dumps(short_row)),
                               ("a figure as a number", json.dumps(number_row)),
                               ("rows not a list", json.dumps(dict(good, rows={"2330": []}))),
                               ("not an object", "[1, 2]")):
                with self.subTest(file=name):
                    with open(path, "w", encoding="utf-8") as handle:
                        handle.write(text)
                    self.assertEqual(self.refdata.valuation_rows(self.stocks, self.day), made)
                    # ... and the file is whole again for the next start.
                    self.assertEqual(self.refdata._read_valuation(path), made)

    def test_each_day_is_kept_apart(self):
        before = self.clock.previous_trading_day(self.day)
        with self.kept_in(self.folder.name):
            self.assertNotEqual(self.refdata._valuation_file(self.day, ("2330",)),
                                self.refdata._valuation_file(before, ("2330",)))
            self.assertNotEqual(self.refdata._valuation_file(self.day, ("2330",)),
                                self.refdata._valuation_file(self.day, ("2330", "2317")))
            rows = self.refdata.valuation_rows(self.stocks, before)
        self.assertTrue(rows)
        self.assertTrue(all(row[2] == before.strftime("%Y/%m/%d") for row in rows))

    def test_without_a_folder_nothing_is_kept(self):
        with self.kept_in(None):
            self.assertIsNone(self.refdata._valuation_file(self.day, ("2330",)))


if __name__ == "__main__":
    unittest.main()

"""The media lint against archives and string tables that break its rules."""
import os
import struct
import sys
import tempfile
import unittest
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "media"))

import lint_media  # noqa: E402

TABLES = ["string.txt", "stock.txt", "broker.txt", "future.txt", "stocksign.txt", "eventtag.txt", "emoji.txt"]


def local_entry(name, data, method=8, flags=0):
    payload = zlib.compress(data)[2:-4] if method == 8 else data
    header = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, 0, 0, zlib.crc32(data) & 0xFFFFFFFF,
                         len(payload), len(data), len(name), 0)
    return header + name.encode() + payload


class ArchiveRules(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.folder.name, "media.zip")

    def tearDown(self):
        self.folder.cleanup()

    def write_zip(self, names, **kwargs):
        with zipfile.ZipFile(self.path, "w", **kwargs) as z:
            for name in names:
                z.writestr(name, b"x")

    def problems(self):
        return "\n".join(lint_media.check_archive(self.path))

    def test_a_good_archive_passes(self):
        self.write_zip(["media/" + t for t in TABLES] + ["media/sign/a.png", "media/b.png"],
                       compression=zipfile.ZIP_DEFLATED)
        self.assertEqual(self.problems(), "")

    def test_upper_case_and_shared_bare_names(self):
        self.write_zip(["media/" + t for t in TABLES] + ["media/Big.png", "media/a/x.png", "media/b/x.png"])
        text = self.problems()
        self.assertIn("media/Big.png: name is not lower case", text)
        self.assertIn("media/b/x.png: bare name also used by media/a/x.png", text)

    def test_other_methods_and_data_descriptors(self):
        with open(self.path, "wb") as f:
            f.write(local_entry("media/string.txt", b"abc", method=12))
        self.assertIn("method 12", self.problems())
        with open(self.path, "wb") as f:
            f.write(local_entry("media/string.txt", b"abc", flags=0x08))
        self.assertIn("data descriptor", self.problems())

    def test_missing_archive(self):
        self.assertIn("cannot be read", self.problems())

    def test_extra_fields_in_the_local_headers_are_stepped_over(self):
        # Archivers add an extended time stamp (0x5455) to each header; the
        # payload starts after it, as the program's reader finds it.
        stamp = b"UT" + struct.pack("<HB", 5, 1) + struct.pack("<I", 1700000000)
        cases = [
            ("every entry stamped", ["media/" + t for t in TABLES] + ["media/sign/a.png"], [], ""),
            ("a bad name among stamped entries", ["media/" + t for t in TABLES] + ["media/Big.png"], [],
             "media/Big.png: name is not lower case"),
            ("two stamps on one entry", ["media/" + t for t in TABLES], [stamp], ""),
        ]
        for name, names, more, expected in cases:
            with self.subTest(name):
                with zipfile.ZipFile(self.path, "w", compression=zipfile.ZIP_DEFLATED) as z:
                    for entry in names:
                        info = zipfile.ZipInfo(entry)
                        info.compress_type = zipfile.ZIP_DEFLATED
                        info.extra = b"".join([stamp] + more)
                        z.writestr(info, ("contents of " + entry) * 3)
                self.assertEqual(self.problems(), expected)


class StringTableRules(unittest.TestCase):
    def check(self, rows):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        os.makedirs(os.path.join(folder.name, "media"))
        os.makedirs(os.path.join(folder.name, "source"))
        with open(os.path.join(folder.name, "media", "string.txt"), "w", encoding="utf-8", newline="\n") as f:
            f.write("id\ttype\tText\tTextTC\tTextSC\n" + "".join(rows))
        with open(os.path.join(folder.name, "source", "use.cpp"), "w") as f:
            f.write("auto t = StringPreset::GetString(4242, x);\nStringPreset::GetString(out, 16, code);\n"
                    "static constexpr int kTitleStringId = 10000;\nconstexpr int kOther = 77;\n")
        with open(os.path.join(folder.name, "source", "feedtexts.h"), "w") as f:
            f.write("static constexpr int kFivePrice = 3102;\n")
        problems = []
        table = lint_media.read_string_table(os.path.join(folder.name, "media", "string.txt"), problems)
        lint_media.check_string_rules(table, problems)
        used = lint_media.ids_used_in_code(folder.name)
        return problems, table, used

    def test_layout_and_formats(self):
        problems, _, used = self.check([
            "16\t104\tE\tE %s\tE\n",
            "3\t104\ta\tb\n",
            "2\t104\ta\tb\tc\n",
            "2\t104\ta\tb\tc\n",
            "35\t104\tw\tw\tw\n",
            "7001\t104\tc\tred\tc\n",
            "3201\t104\t/k\t/k\t/k\n",
            "99\t104\t%n\t%*d\t%5\n",
        ])
        text = "\n".join(problems)
        self.assertIn("line 3: 4 cells", text)
        self.assertIn("id 2 appears again", text)
        self.assertIn("id 2 comes after 16", text)
        self.assertIn("string 35: a unit word", text)
        self.assertIn("string 7001: 'red' is not a #rrggbb colour", text)
        self.assertIn("string 3201", text)
        self.assertIn("string 99 TextTC: placeholder", text)
        self.assertIn("string 16: must show the code", text)
        self.assertIn("string 400: missing", text)
        self.assertEqual(sorted(used), [16, 3102, 4242, 10000])

    def test_feed_destinations_stay_apart_from_the_kbar_prefix(self):
        # The stock feed tells text 3201's messages by their first ten bytes:
        # a destination that starts the same way would be taken for one.
        cases = [
            ("apart", "/topic/stock.tick", []),
            ("longer, same start", "/inject/kb.more", ["string 3012: begins like text 3201"]),
            ("the same text", "/inject/kb",
             ["string 3012: begins like text 3201", "feed destinations: two are the same"]),
            ("one byte short of it", "/inject/k", []),
        ]
        for name, destination, expected in cases:
            with self.subTest(name):
                problems, _, _ = self.check([
                    "3012\t104\t%s\t%s\t%s\n" % ((destination,) * 3),
                    "3201\t104\t/inject/kb\t/inject/kb\t/inject/kb\n",
                ])
                found = [p for p in problems if "3201" in p or "destinations" in p]
                self.assertEqual(len(found), len(expected), found)
                for text, problem in zip(expected, found):
                    self.assertIn(text, problem)


if __name__ == "__main__":
    unittest.main()

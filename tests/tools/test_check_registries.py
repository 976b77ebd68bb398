"""The registry check: small trees checked by tools/check_registries.py, and the real one."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(ROOT, "tools", "check_registries.py")

# The registries of a small tree: one of each kind.
REGISTRIES = {
    "source/frame/appevents.h": "enum AppEvent : int {\n    kEventDailyReset = 26,\n    kEventStockQuote = 46,\n};\n",
    "source/market/gamecenter.h": "class GameCenter {\n    enum Message : int { kMsgCandles = 127 };\n};\n",
    "Vexo/ui/keycodes.h": "enum KeyName : int { kKeyLeft = 37, kKeyDown = 40 };\n",
    "source/frame/palette.h": ("constexpr Color kRise{1.0f, 62 / 255.0f, 39 / 255.0f, 1.0f};\n"
                               "constexpr uint32_t kRisePacked = 0x00273EFFu;\n"),
    "source/frame/stringids.h": "namespace StringId {\nconstexpr int kNoStockData = 88;\n}\n",
}


def run_check(files):
    """Writes the registries and {path: text} into a fresh tree and runs the check on it."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in dict(REGISTRIES, **files).items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckRegistriesTest(unittest.TestCase):
    def test_the_tree_passes(self):
        done = subprocess.run([sys.executable, SCRIPT, ROOT], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_cases(self):
        cases = [
            # (file, its text, passes)
            ("source/lists/a.cpp", "void F() { Send(kEventDailyReset); }\n", True),
            ("source/lists/a.h", "class A {\n    enum { kEventReset = 26 };\n};\n", False),
            ("source/net/feed.cpp", "constexpr int kQuoteEvent = 46;\n", False),
            ("source/lists/a.h", "class A {\n    enum Message { kMsgCandles = 127 };\n};\n", False),
            # a number no registry holds still belongs in one
            ("source/lists/a.h", "enum { kEventNew = 300 };\n", False),
            ("source/lists/a.cpp", "constexpr int kKeyLeft = 37, kKeyRight = 39;\n", False),
            ("source/lists/a.h", "enum { kKeyReturn = 13, kKeyDown = 40 };\n", False),
            ("source/lists/a.h", "enum SectorKey { kKeyNone = -1, kKeyFlow = 0 };\n", True),
            ("Vexo/ui/uimanager.h", "enum InputType { kKeyDown = 7, kKeyUp = 8 };\n", True),
            ("source/overview/b.cpp", "const Color kRise{1.0f, 0.24313726f, 0.15294118f, 1.0f};\n", False),
            ("source/overview/b.cpp", "const Color kRed = Color::FromRGB24(0x273EFF);\n", False),
            ("source/overview/b.cpp", "const Color kBar{1.0f, 62.0f / 255.0f, 39.0f / 255.0f, 1.0f};\n", False),
            # a value that differs in its last bit is another colour
            ("source/overview/b.cpp", "const Color kRise{1.0f, 0.243f, 0.153f, 1.0f};\n", True),
            ("source/overview/b.cpp", "const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};\n", True),
            ("source/overview/b.cpp", "void F() { Draw(kRise); }\n", True),
            # the same bytes by way of the helpers that make a colour of them
            ("source/charts/c.cpp", "const Color kAreaRise = Opaque(255, 62, 39);\n", False),
            ("source/charts/c.cpp", "const Color kText = ParseHexColor(\"#FF3E27\");\n", False),
            ("source/charts/c.cpp", "void F()\n{\n    static const Color kUp(1.0f, 62 / 255.0f, 39 / 255.0f);\n}\n", False),
            ("source/charts/c.cpp", "const Color kAreaRise = Opaque(255, 62, 38);\n", True),
            # packed colours: the same number however it is written
            ("source/overview/e.cpp", "constexpr int kRise = 0x273eff;\n", False),
            ("source/overview/e.h", "class E {\n    static constexpr uint32_t kUp = 0x00273EFFu;\n};\n", False),
            ("source/overview/e.cpp", "constexpr int kRise = 0xFF273EFF;\n", True),
            # string ids: a second name for an id the registry names
            ("source/realtime/d.cpp", "constexpr int kStockNoDataStringId = 88;\n", False),
            ("source/flow/d.h", "constexpr int kStringLots = 50, kStringNone = 88;\n", False),
            ("source/realtime/d.h", "class D {\n    static constexpr int kEmptyTextId = 88;\n};\n", False),
            ("source/realtime/d.cpp", "void F() { Show(StringId::kNoStockData); }\n", True),
            # and a new id belongs in the registry too
            ("source/realtime/d.cpp", "constexpr int kTitleStringId = 10002;\n", False),
            ("source/realtime/d.cpp", "constexpr int kRows = 88;\n", True),
        ]
        for path, text, passes in cases:
            with self.subTest(path=path, text=text):
                rc, out = run_check({path: text})
                self.assertEqual(rc == 0, passes, out)
                if not passes:
                    self.assertIn(path + ":", out)

    def test_a_registry_names_a_number_once(self):
        rc, out = run_check({"source/net/schoolapi.h": "class SchoolApi {\n    enum { kMsgBusy = 26 };\n};\n"})
        self.assertEqual(rc, 1)
        self.assertIn("has a name already", out)
        rc, out = run_check({"source/frame/stringids.h": "constexpr int kNoData = 88;\nconstexpr int kEmpty = 88;\n"})
        self.assertEqual(rc, 1)
        self.assertIn("source/frame/stringids.h:2: string id kEmpty has a name already", out)


if __name__ == "__main__":
    unittest.main()

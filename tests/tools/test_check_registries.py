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

    def test_string_table_reads(self):
        # An id reaches the string table by its registry name: a literal or a
        # constant of its own, wherever it is declared, is one more name.
        cases = [
            # ({path: text}, passes)
            ({"source/flow/d.cpp": "auto t = StringPreset::GetString(52);\n"}, False),
            ({"source/flow/d.cpp": "auto t = StringPreset::GetString(16, count);\n"}, False),
            ({"source/flow/d.cpp": "auto t = StringPreset::GetString(empty ? 88 : 87);\n"}, False),
            ({"source/flow/d.cpp": "auto t = StringPreset::GetString(8508 + category_);\n"}, False),
            ({"source/net/f.cpp": "auto d = FeedTexts::Get(4101) + code;\n"}, False),
            ({"source/frame/t.cpp": "auto t = TableTexts::TextOf(10000);\n"}, False),
            ({"source/flow/d.cpp": "bool has = StringPreset::Has(7001);\n"}, False),
            # a copy of an id under another name, beside its use or in a header
            ({"source/flow/d.cpp": "constexpr int kNoFigure = 88;\nauto t = StringPreset::GetString(kNoFigure);\n"},
             False),
            ({"source/flow/d.h": "class D {\n    enum { kNetText = 166, kNoFigureText = 806 };\n};\n",
              "source/flow/d.cpp": "auto t = StringPreset::GetString(D::kNetText) + StringPreset::GetString(D::kNoFigureText);\n"},
             False),
            ({"source/flow/d.cpp": "constexpr int kUp = 1, kDown = 2;\nauto t = StringPreset::GetString(up ? kUp : kDown);\n"},
             False),
            ({"source/lists/c.h": "class C {\n    static constexpr int kTopics[2] = {3021, 3022};\n};\n",
              "source/lists/c.cpp": "auto t = StringPreset::GetString(C::kTopics[i]);\n"}, False),
            # through a function of the same file that hands its parameter on as the id
            ({"source/lists/v.cpp": "Color StringColor(int id) { return ParseHexColor(StringPreset::GetString(id)); }\n"
                                    "constexpr int kForkRise = 11015;\nColor c = StringColor(kForkRise);\n"}, False),
            ({"source/lists/v.cpp": "void New(const std::string& name, int separatorId)\n{\n"
                                    "    names += StringPreset::GetString(separatorId);\n}\nvoid F() { New(name, 1807); }\n"},
             False),
            # in a variable handed to the table, and in a table of rows one member of which is the id
            ({"source/flow/d.cpp": "const int arrow = up ? 1 : down ? 2 : 3;\nline += StringPreset::GetString(arrow);\n"},
             False),
            ({"source/charts/k.cpp": "struct KindRow {\n    int symbolId;\n    int hour;\n};\n"
                                     "const KindRow kKinds[] = {\n    {StringId::kNoStockData, 9},\n    {3005, 9},\n};\n"
                                     "symbol_ = StringPreset::GetString(kKinds[kind].symbolId);\n"}, False),
            ({"source/flow/f.cpp": "const int ids[3] = {7101, 7103, 7104};\n"
                                   "for (int k = 0; k < 3; ++k)\n    add(StringPreset::GetString(ids[k], k));\n"}, False),
            ({"source/overview/m.cpp": "const int first = category_ == 0 ? 2116 : 2118;\n"
                                       "caption = StringPreset::GetString(first + h);\n"}, False),
            ({"source/charts/w.cpp": "const std::pair<int, std::string> rows[] = {\n    {8622, w.key},\n};\n"
                                     "for (const auto& [label, value] : rows)\n"
                                     "    lines.push_back(StringPreset::GetString(label) + value);\n"}, False),
            # registry names, arithmetic on them, and numbers that are not ids
            ({"source/flow/d.cpp": "int id = 0;\nParseValue<int>(hint, &id);\nauto t = StringPreset::GetString(id);\n"}, True),
            ({"source/charts/k.cpp": "struct KindRow {\n    int symbolId;\n    int topicId;  // 0: none\n    int hour;\n};\n"
                                     "const KindRow kKinds[] = {{StringId::kNoStockData, 0, 9}};\n"
                                     "auto t = StringPreset::GetString(kKinds[k].symbolId) + StringPreset::GetString(kKinds[k].topicId);\n"},
             True),
            ({"source/lists/v.cpp": "std::string Palette(int entry) { return StringPreset::GetString(StringId::kPaletteFirst + entry); }\n"
                                    "auto p = Palette(7);\n"}, True),
            ({"source/flow/d.cpp": "auto t = StringPreset::GetString(StringId::kNoStockData, 16);\n"}, True),
            ({"source/flow/d.cpp": "auto t = StringPreset::GetString(StringId::kNoStockData + 2 * band);\n"}, True),
            ({"source/flow/d.cpp": "enum { kCalls = 3 };\n"
                                   "auto t = StringPreset::GetString(kind == kCalls ? StringId::kNoStockData : StringId::kNoStockData);\n"},
             True),
            ({"source/lists/c.cpp": "constexpr int kTopics[2][2] = {{StringId::kNoStockData, StringId::kNoStockData}, {0, 0}};\n"
                                    "auto t = StringPreset::GetString(kTopics[kind == 0 ? 0 : 1][s]);\n"}, True),
            ({"source/lists/c.cpp": "constexpr Look kLooks[1] = {{StringId::kNoStockData, \"#5858a3\"}};\n"
                                    "auto t = StringPreset::GetString(kLooks[i].nameId);\n"}, True),
            ({"source/flow/d.cpp": "constexpr int kRows = 88;\nauto t = StringPreset::GetString(StringId::kNoStockData, kRows);\n"},
             True),
        ]
        for files, passes in cases:
            with self.subTest(files=files):
                rc, out = run_check(files)
                self.assertEqual(rc == 0, passes, out)
                if not passes:
                    self.assertTrue(any(path + ":" in out for path in files), out)

    def test_a_registry_names_a_number_once(self):
        rc, out = run_check({"source/net/schoolapi.h": "class SchoolApi {\n    enum { kMsgBusy = 26 };\n};\n"})
        self.assertEqual(rc, 1)
        self.assertIn("has a name already", out)
        rc, out = run_check({"source/frame/stringids.h": "constexpr int kNoData = 88;\nconstexpr int kEmpty = 88;\n"})
        self.assertEqual(rc, 1)
        self.assertIn("source/frame/stringids.h:2: string id kEmpty has a name already", out)


if __name__ == "__main__":
    unittest.main()

// The preset table: reading its text files (marks, line ends, header and
// quote rules, bad rows), ids and keys, the walk, and saving.
#include "Vexo/base/textutil.h"
#include "Vexo/base/valuetext.h"
#include "source/market/brokerpreset.h"
#include "source/market/presetcell.h"
#include "source/market/presetdb.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"

#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A record with two text columns and a number, for the table's own rules.
class NotePreset : public BasePreset {
public:
    static constexpr int kType = 5;
    void Serialize(MarkupNode& node, bool write) override
    {
        BasePreset::Serialize(node, write);
        if (write) {
            StoreValue(node, "Name", Name);
            StoreValue(node, "Note", Note);
            StoreValue(node, "Count", std::to_string(Count));
            return;
        }
        if (const std::string* v = FindValue(node, "Name"))
            Name = *v;
        if (const std::string* v = FindValue(node, "Note"))
            Note = *v;
        if (const std::string* v = FindValue(node, "Count"))
            Count = std::atoi(v->c_str());
    }
    int TypeId() const override { return kType; }
    const char* ClassName() const override { return "NotePreset"; }
    BasePreset* CreateInstance() const override { return new NotePreset; }

    std::string Name;
    std::string Note;
    int Count = 0;
};

NotePreset* Note(BasePreset* record)
{
    return record && record->TypeId() == NotePreset::kType ? static_cast<NotePreset*>(record) : nullptr;
}

class PresetDBTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table_.RegisterPrototype(new NotePreset);
        table_.SetKeyColumn(2);
    }

    // Loads the bytes from a file of the scratch folder.
    bool Load(const std::string& bytes, bool header = true)
    {
        return table_.LoadFromFile(folder_.Write("table.txt", bytes), header);
    }

    std::vector<int> Ids()
    {
        std::vector<int> ids;
        for (BasePreset* r = table_.FindFirst(); r; r = table_.FindNext())
            ids.push_back(r->Id());
        return ids;
    }

    static std::string Utf16(const std::u16string& text)
    {
        std::string bytes = "\xFF\xFE";
        for (char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        return bytes;
    }

    TempFolder folder_;
    PresetDB table_;
};

const char kHeader[] = "id\ttype\tName\tNote\tCount\n";

TEST_F(PresetDBTest, ReadsMarksAndLineEnds)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> ids;
        std::string lastNote; // Note of the highest id
    };
    const std::string h = kHeader;
    const Case cases[] = {
        {"plain LF", h + "1\t5\ta\tx\t1\n2\t5\tb\ty\t2\n", {1, 2}, "y"},
        {"CR LF", "id\ttype\tName\tNote\tCount\r\n1\t5\ta\tx\t1\r\n2\t5\tb\ty\t2\r\n", {1, 2}, "y"},
        {"UTF-8 mark", "\xEF\xBB\xBF" + h + "1\t5\ta\t漢字\t1\n", {1}, "漢字"},
        {"last line without LF is kept", h + "1\t5\ta\tx\t1\n2\t5\tb\tlast\t2", {1, 2}, "last"},
        {"last line without LF keeps its text, CR dropped", h + "3\t5\tc\tz\t3\r", {3}, "z"},
        {"a NUL ends the text", h + "1\t5\ta\tx\t1\n2\t5\tb\ty" + std::string(1, '\0') + "z\t2\n3\t5\tc\tw\t3\n",
         {1, 2}, "y"},
        {"blank lines are skipped", h + "\n\n4\t5\td\tq\t4\n\n", {4}, "q"},
        {"only a header", h, {}, ""},
        {"empty file", "", {}, ""},
    };
    for (const Case& c : cases) {
        table_.Clear();
        EXPECT_TRUE(Load(c.bytes)) << c.name;
        EXPECT_EQ(Ids(), c.ids) << c.name;
        if (!c.ids.empty()) {
            ASSERT_NE(Note(table_.FindById(c.ids.back())), nullptr) << c.name;
            EXPECT_EQ(Note(table_.FindById(c.ids.back()))->Note, c.lastNote) << c.name;
        }
    }
}

TEST_F(PresetDBTest, AFileStartingWithALineBreakStillLoads)
{
    // The empty first line is an empty line like any other.
    ASSERT_TRUE(Load("\n1\t5\ta\tx\t1\n2\t5\tb\ty\t2\n", false));
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2}));
    // With a header expected, it is an empty header: no columns, rows keep their ids.
    PresetDB bare;
    bare.RegisterPrototype(new NotePreset);
    ASSERT_TRUE(bare.LoadFromFile(folder_.Write("lf.txt", "\n1\t5\ta\n"), true));
    EXPECT_EQ(bare.ColumnCount(), 0);
    EXPECT_EQ(bare.Count(), 1);
}

TEST_F(PresetDBTest, ConvertsUtf16Files)
{
    ASSERT_TRUE(Load(Utf16(u"id\ttype\tName\tNote\tCount\r\n1\t5\t名字\t😀 ok\t7\r\n2\t5\tb\tend\t8")));
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2}));
    NotePreset* first = Note(table_.FindById(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name, "名字");
    EXPECT_EQ(first->Note, "😀 ok");
    EXPECT_EQ(first->Count, 7);
    EXPECT_EQ(table_.FindByKey("名字"), first);

    // A broken UTF-16 text (a lone low surrogate) is refused whole.
    table_.Clear();
    EXPECT_FALSE(Load(Utf16(u"id\ttype\tName\n1\t5\t") + std::string("\x00\xDC", 2)));
    EXPECT_EQ(table_.Count(), 0);
    EXPECT_FALSE(table_.LoadFromFile(folder_ / "missing.txt", true));
}

TEST_F(PresetDBTest, HeaderRules)
{
    // An empty name adds no column: Note moves down to index 2.
    ASSERT_TRUE(Load("id\ttype\t\tNote\n1\t5\tX\tY\n"));
    EXPECT_EQ(table_.ColumnNames(), (std::vector<std::string>{"id", "type", "Note"}));
    EXPECT_EQ(Note(table_.FindById(1))->Note, "X");
    EXPECT_EQ(table_.FindByKey("X"), table_.FindById(1));

    // Leading and trailing TABs too; a name over 255 bytes is cut and ends the header.
    table_.Clear();
    const std::string longName(300, 'n');
    ASSERT_TRUE(Load("\tid\ttype\tName\t" + longName + "\tNote\t\n1\t5\ta\tb\tc\n"));
    const std::vector<std::string> names = table_.ColumnNames();
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[3], std::string(255, 'n'));
    EXPECT_EQ(Note(table_.FindById(1))->Note, ""); // the header ended before Note
}

TEST_F(PresetDBTest, QuoteRules)
{
    struct Case {
        std::string cell;
        std::string value;
    };
    const Case cases[] = {
        {"\"x\"", "x"},
        {"\"\"", "\""},
        {"\"", "\""},
        {"\"a\"\"b\"", "a\"b"},
        {"a\"\"\"\"b", "a\"\"b"},
        {"say \"hi\"", "say \"hi\""},
        {"\"\"\"\"", "\""},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        table_.Clear();
        ASSERT_TRUE(Load(std::string(kHeader) + "1\t5\tk\t" + c.cell + "\t0\n"));
        ASSERT_NE(Note(table_.FindById(1)), nullptr) << c.cell;
        EXPECT_EQ(Note(table_.FindById(1))->Note, c.value) << c.cell;
        EXPECT_EQ(PresetDB::UnquoteCell(c.cell), c.value) << c.cell;
    }
    // Quotes protect no TAB: the cell ends at it.
    table_.Clear();
    ASSERT_TRUE(Load(std::string(kHeader) + "1\t5\t\"a\tb\"\t3\n"));
    EXPECT_EQ(Note(table_.FindById(1))->Name, "\"a");
    EXPECT_EQ(Note(table_.FindById(1))->Note, "b\"");
}

TEST_F(PresetDBTest, BadRowsAreDroppedAndLoadingGoesOn)
{
    const std::string rows = std::string(kHeader) +
                             "\t5\tempty id\tx\t0\n"
                             "-3\t5\tnegative id\tx\t0\n"
                             "abc\t5\tletters id\tx\t0\n"
                             "2\t\tno type\tx\t0\n"
                             "3\n"
                             "4\t99\tno prototype\tx\t0\n"
                             "5\t5\tshort row\n"
                             "6\t5\tlong row\tx\t1\textra\tmore\n"
                             "9999999999\t5\thuge id\tx\t0\n";
    ASSERT_TRUE(Load(rows));
    // Letters read as id 0; an id past the int range reads as the largest int.
    EXPECT_EQ(Ids(), (std::vector<int>{0, 5, 6, 2147483647}));
    EXPECT_EQ(Note(table_.FindById(0))->Name, "letters id");
    NotePreset* shortRow = Note(table_.FindById(5));
    EXPECT_EQ(shortRow->Note, "");
    EXPECT_EQ(shortRow->Count, 0);
    EXPECT_EQ(Note(table_.FindById(6))->Count, 1);

    // No id is left above the largest: Add refuses, the caller keeps the record.
    auto* record = new NotePreset;
    record->SetId(2147483647);
    EXPECT_FALSE(table_.Add(record));
    EXPECT_EQ(record->Owner(), nullptr);
    record->Release();
}

TEST_F(PresetDBTest, VeryLongCellsAndLines)
{
    const std::string cell(200000, 'c');
    ASSERT_TRUE(Load(std::string(kHeader) + "1\t5\t" + cell + "\t" + cell + "\t12\n2\t5\tb\tc\t3\n"));
    EXPECT_EQ(Note(table_.FindById(1))->Note, cell);
    EXPECT_EQ(table_.FindByKey(cell), table_.FindById(1));
    EXPECT_EQ(Note(table_.FindById(2))->Count, 3);
}

TEST_F(PresetDBTest, DuplicateIdReplacesAndReleasesTheEarlierRow)
{
    ASSERT_TRUE(Load(std::string(kHeader) + "1\t5\tfirst\tx\t0\n"));
    RefPtr<BasePreset> earlier(table_.FindById(1)); // our own reference keeps it alive
    ASSERT_EQ(earlier->RefCount(), 2);
    ASSERT_TRUE(Load(std::string(kHeader) + "1\t5\tsecond\ty\t0\n"));
    EXPECT_EQ(table_.Count(), 1);
    EXPECT_EQ(Note(table_.FindById(1))->Name, "second");
    EXPECT_EQ(earlier->RefCount(), 1); // the table let go of it
    EXPECT_EQ(earlier->Owner(), nullptr);
    EXPECT_EQ(table_.FindByKey("first"), nullptr);
    EXPECT_EQ(table_.FindByKey("second"), table_.FindById(1));

    // A later row with the same key takes the key; the earlier record stays by id.
    ASSERT_TRUE(Load(std::string(kHeader) + "2\t5\tsecond\tz\t0\n"));
    EXPECT_EQ(table_.FindByKey("second"), table_.FindById(2));
    EXPECT_NE(table_.FindById(1), nullptr);
}

TEST_F(PresetDBTest, AddTakesTheSmallestFreeIdAtOrAboveTheWish)
{
    ASSERT_TRUE(Load(std::string(kHeader) + "1\t5\ta\tx\t0\n2\t5\tb\tx\t0\n4\t5\tc\tx\t0\n"));
    EXPECT_EQ(table_.NextId(), 1); // loading does not move it

    auto add = [this](int wish, const char* name) {
        auto* r = new NotePreset;
        r->SetId(wish);
        r->Name = name;
        EXPECT_TRUE(table_.Add(r));
        return r->Id();
    };
    EXPECT_EQ(add(-1, "d"), 3);  // from the next id, 1: 1 and 2 are taken
    EXPECT_EQ(table_.NextId(), 4);
    EXPECT_EQ(add(2, "e"), 5);   // 2, 3, 4 are taken
    EXPECT_EQ(add(-1, "f"), 6);
    EXPECT_EQ(add(10, "g"), 10);
    EXPECT_EQ(add(-7, "h"), 11); // a negative wish counts as none
    EXPECT_EQ(table_.FindByKey("e"), table_.FindById(5));
    EXPECT_EQ(Note(table_.FindById(1))->Name, "a"); // never replaces the holder
}

TEST_F(PresetDBTest, AddMovesARecordBetweenTables)
{
    PresetDB other;
    other.RegisterPrototype(new NotePreset);
    other.SetKeyColumn(2);
    ASSERT_TRUE(other.LoadFromFile(folder_.Write("other.txt", std::string(kHeader) + "8\t5\tmoved\tx\t0\n"), true));
    ASSERT_TRUE(Load(kHeader));
    BasePreset* record = other.FindById(8);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Owner(), &other);
    ASSERT_TRUE(table_.Add(record));
    EXPECT_EQ(record->Owner(), &table_);
    EXPECT_EQ(other.Count(), 0);
    EXPECT_EQ(other.FindByKey("moved"), nullptr);
    EXPECT_EQ(table_.FindByKey("moved"), record);
    EXPECT_EQ(record->RefCount(), 1); // the one reference moved with it
}

TEST_F(PresetDBTest, RemoveHandsBackTheReference)
{
    ASSERT_TRUE(Load(std::string(kHeader) + "1\t5\ta\tx\t0\n2\t5\tb\tx\t0\n"));
    BasePreset* record = table_.FindById(1);
    ASSERT_TRUE(table_.Remove(record));
    EXPECT_FALSE(table_.Remove(record)); // no longer held
    EXPECT_EQ(record->Owner(), nullptr);
    EXPECT_EQ(table_.FindById(1), nullptr);
    EXPECT_EQ(table_.FindByKey("a"), nullptr);
    EXPECT_EQ(record->RefCount(), 1);
    record->Release();

    NotePreset stranger;
    stranger.AddRef(); // lives on the stack: never let a release reach zero
    stranger.SetId(2);
    EXPECT_FALSE(table_.Remove(&stranger)); // same id, another record
    EXPECT_EQ(table_.Count(), 1);
}

TEST_F(PresetDBTest, WalkWithPredicateAndItsResets)
{
    ASSERT_TRUE(Load(std::string(kHeader) + "3\t5\ta\tx\t1\n1\t5\tb\tx\t2\n2\t5\tc\tx\t1\n5\t5\td\tx\t1\n"));
    auto countIs = [](BasePreset* r, int value) { return Note(r)->Count == value; };
    std::vector<int> ids;
    for (BasePreset* r = table_.FindFirst(countIs, 1); r; r = table_.FindNext())
        ids.push_back(r->Id());
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(table_.FindNext(), nullptr); // the walk ended
    EXPECT_EQ(table_.FindFirst(countIs, 9), nullptr);

    // Add, a loaded row and Clear end a walk under way.
    ASSERT_NE(table_.FindFirst(), nullptr);
    ASSERT_TRUE(table_.Add(new NotePreset));
    EXPECT_EQ(table_.FindNext(), nullptr);
    ASSERT_NE(table_.FindFirst(), nullptr);
    table_.LoadFromText("7\t5\tz\tx\t0\n", false);
    EXPECT_EQ(table_.FindNext(), nullptr);

    // Removing the record the walk stands on does not lose the walk.
    BasePreset* first = table_.FindFirst();
    ASSERT_EQ(first->Id(), 1);
    ASSERT_TRUE(table_.Remove(first));
    first->Release();
    ASSERT_NE(table_.FindNext(), nullptr);
    EXPECT_EQ(table_.FindNext()->Id(), 3);
}

TEST_F(PresetDBTest, ClearKeepsColumnsPrototypesAndNextId)
{
    ASSERT_TRUE(Load(std::string(kHeader) + "1\t5\ta\tx\t0\n"));
    ASSERT_TRUE(table_.Add(new NotePreset));
    RefPtr<BasePreset> survivor(table_.FindById(1));
    table_.Clear();
    EXPECT_EQ(table_.Count(), 0);
    EXPECT_EQ(table_.FindByKey("a"), nullptr);
    EXPECT_EQ(table_.ColumnCount(), 5);
    EXPECT_EQ(table_.NextId(), 3);
    EXPECT_EQ(survivor->Owner(), nullptr); // nothing points at the table any more
    BasePreset* made = table_.CreateByType(NotePreset::kType);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Id(), -1);
    made->Release();
    EXPECT_EQ(table_.CreateByType(99), nullptr);
}

TEST_F(PresetDBTest, SaveThenLoadKeepsIdsKeysAndFields)
{
    const std::string text = std::string(kHeader) + "4\t5\tfour\t漢字 text\t4\n9\t5\tnine\t\t9\n";
    ASSERT_TRUE(Load(text));
    auto* odd = new NotePreset;
    odd->Name = "tab\there";
    odd->Note = "\"quoted\" and \"\"doubled\"\"";
    odd->Count = 12;
    ASSERT_TRUE(table_.Add(odd));
    auto* lines = new NotePreset;
    lines->Name = "two\r\nlines";
    lines->Note = "\"";
    ASSERT_TRUE(table_.Add(lines));

    const std::string path = folder_ / "saved.txt";
    for (bool bom : {false, true}) {
        ASSERT_TRUE(table_.SaveToFile(path, true, bom));
        const std::string bytes = TempFolder::Read(path);
        EXPECT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF") == 0, bom);
        EXPECT_NE(bytes.find("\r\n"), std::string::npos);

        PresetDB back;
        back.RegisterPrototype(new NotePreset);
        back.SetKeyColumn(2);
        ASSERT_TRUE(back.LoadFromFile(path, true));
        ASSERT_EQ(back.Count(), 4);
        EXPECT_EQ(back.ColumnNames(), table_.ColumnNames());
        for (int id : {4, 9, odd->Id(), lines->Id()}) {
            NotePreset* a = Note(table_.FindById(id));
            NotePreset* b = Note(back.FindById(id));
            ASSERT_NE(b, nullptr) << id;
            // TAB and line breaks inside a cell become blanks; everything else reads back.
            std::string name = a->Name;
            for (char& c : name)
                if (c == '\t' || c == '\r' || c == '\n')
                    c = ' ';
            EXPECT_EQ(b->Name, name) << id;
            EXPECT_EQ(b->Note, a->Note) << id;
            EXPECT_EQ(b->Count, a->Count) << id;
            EXPECT_EQ(back.FindByKey(name), b) << id;
        }
    }
    // Written aside and renamed: nothing is left beside the file.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        files += entry.path().filename().string().rfind("saved.txt", 0) == 0;
    EXPECT_EQ(files, 1);
    // A folder that does not exist cannot be written, and nothing appears.
    EXPECT_FALSE(table_.SaveToFile(folder_ / "no/such/folder/t.txt", true, true));
}

TEST_F(PresetDBTest, AHeaderThatBeginsLikeAByteOrderMarkReadsBackAsWritten)
{
    // An empty first column name puts the second one's bytes at the start of
    // the saved file; they must not be taken for a mark of another encoding.
    struct Case {
        const char* name;
        std::string firstNames;
    };
    const Case cases[] = {
        {"UTF-16 little-endian mark", "\t\xFF\xFE"},
        {"UTF-16 big-endian mark", "\t\xFE\xFF"},
        {"UTF-8 mark", "\t\xEF\xBB\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresetDB table;
        table.RegisterPrototype(new NotePreset);
        table.LoadFromText(c.firstNames + "\tName\n0\t5\tzero\n7\t5\tseven\n", true);
        ASSERT_EQ(table.Count(), 2);
        const std::string path = folder_ / "marks.txt";
        ASSERT_TRUE(table.SaveToFile(path, true, false));
        PresetDB back;
        back.RegisterPrototype(new NotePreset);
        ASSERT_TRUE(back.LoadFromFile(path, true));
        EXPECT_EQ(back.Count(), table.Count());
        EXPECT_EQ(back.ColumnCount(), table.ColumnCount());
    }
}

// Saving with the mark writes undecodable bytes as U+FFFD (three bytes
// each), which can push a column name past the reader's 255 bytes. The name
// is shortened on a character boundary, so the columns behind it and the
// records still come back, and a second round trip changes nothing.
TEST_F(PresetDBTest, ANameLengthenedBySavingWithTheMarkKeepsTheColumnsBehindIt)
{
    struct Case {
        const char* name;
        std::string longName;
    };
    const Case cases[] = {
        {"undecodable bytes", "n" + std::string(100, '\xFF')},
        {"a lone lead byte at the limit", std::string(254, 'a') + "\xC3"},
        {"exactly at the limit after the conversion", std::string(252, 'b') + "\xFF"},
        {"a carriage return inside the name", "n\r" + std::string(100, '\xFF')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresetDB table;
        table.RegisterPrototype(new NotePreset);
        table.LoadFromText("id\ttype\t" + c.longName + "\tName\tNote\n3\t5\tx\tthree\tnote\n", true);
        ASSERT_EQ(table.ColumnCount(), 5);
        const std::string path = folder_ / "long.txt";
        ASSERT_TRUE(table.SaveToFile(path, true, true));
        PresetDB once;
        once.RegisterPrototype(new NotePreset);
        ASSERT_TRUE(once.LoadFromFile(path, true));
        ASSERT_EQ(once.ColumnCount(), 5);
        const std::string written = once.ColumnNames()[2];
        EXPECT_LE(written.size(), 255u);
        EXPECT_EQ(WideToUtf8(Utf8ToWide(written)), written) << "whole characters only";
        ASSERT_NE(Note(once.FindById(3)), nullptr);
        EXPECT_EQ(Note(once.FindById(3))->Name, "three");
        EXPECT_EQ(Note(once.FindById(3))->Note, "note");

        ASSERT_TRUE(once.SaveToFile(path, true, true));
        PresetDB twice;
        twice.RegisterPrototype(new NotePreset);
        ASSERT_TRUE(twice.LoadFromFile(path, true));
        EXPECT_EQ(twice.ColumnNames(), once.ColumnNames());
        ASSERT_NE(Note(twice.FindById(3)), nullptr);
        EXPECT_EQ(Note(twice.FindById(3))->Note, "note");
    }
}

TEST_F(PresetDBTest, TableWithoutColumnsSavesEmptyLines)
{
    PresetDB bare;
    bare.RegisterPrototype(new NotePreset);
    bare.LoadFromText("1\t5\n2\t5\n", false);
    ASSERT_EQ(bare.Count(), 2);
    const std::string path = folder_ / "bare.txt";
    ASSERT_TRUE(bare.SaveToFile(path, false, false));
    EXPECT_EQ(TempFolder::Read(path), "\r\n\r\n");
}

TEST(StockPresetDB, KeepsOnlyTradableMarketsAndDefaults)
{
    TempFolder folder;
    const std::string path = folder.Write(
        "stock.txt",
        "id\ttype\tStockNo\tName\tIsListed\tAllowSellFirst\n"
        "1\t2\t1101\t甲\t1\t0\n"
        "2\t2\t1102\t乙\t0\t1\n"
        "3\t2\t1103\t丙\t4\t1\n"
        "4\t2\t1104\t丁\t3\t1\n"
        "5\t2\t031234\t權證\t100\t1\n"
        "6\t2\t1106\t戊\t2\t\n");
    StockPresetDB table;
    table.RegisterPrototype(new StockPreset);
    table.SetKeyColumn(2);
    ASSERT_TRUE(table.LoadFromFile(path, true));
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(table.FindByKey("1102"), nullptr);
    EXPECT_EQ(table.FindByKey("1103"), nullptr);
    EXPECT_EQ(table.FindByKey("031234"), nullptr);
    auto* first = static_cast<StockPreset*>(table.FindByKey("1101"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->AllowBuyFirst); // column absent: the default stays
    EXPECT_FALSE(first->AllowSellFirst);
    auto* blank = static_cast<StockPreset*>(table.FindByKey("1106"));
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(blank->AllowSellFirst); // an empty cell leaves the default
    EXPECT_EQ(blank->Class, "");
    blank->SetMarketType(1);
    EXPECT_EQ(blank->Class, "TWSE");
    blank->SetMarketType(7);
    EXPECT_EQ(blank->IsListed, 1);
    blank->ResetDailyFlags();
    EXPECT_FALSE(blank->AllowBuyFirst);
    EXPECT_FALSE(blank->AllowSellFirst);
}

TEST(BrokerPreset, GroupWalk)
{
    PresetDB table;
    table.RegisterPrototype(new BrokerPreset);
    table.SetKeyColumn(2);
    table.LoadFromText("id\ttype\tCodeNo\tName\tKeyword\tType1\tType2\tType3\tType4\tType5\tType6\n"
                       "1\t3\t1020\tA\t1020-A\t1\t0\t0\t0\t0\t0\n"
                       "2\t3\t9A00\tB\t9A00-B\t0\t0\t1\t0\t0\t1\n"
                       "3\t3\t9A0X\tC\t9A0X-C\t1\t0\t1\t0\t0\t0\n",
                       true);
    std::vector<std::string> group2;
    for (BasePreset* r = table.FindFirst(BrokerPreset::HasType, 2); r; r = table.FindNext())
        group2.push_back(static_cast<BrokerPreset*>(r)->CodeNo);
    EXPECT_EQ(group2, (std::vector<std::string>{"9A00", "9A0X"}));
    EXPECT_EQ(table.FindFirst(BrokerPreset::HasType, 6), nullptr); // no seventh group
    EXPECT_EQ(static_cast<BrokerPreset*>(table.FindByKey("9A0X"))->Keyword, "9A0X-C");
}

} // namespace

// A cell reads as the general value reader reads the same text, on the quick
// path for plain numbers and off it: signs, blanks, trailing text, numbers
// too long for an int.
TEST(PresetCellTest, ACellReadsAsTheValueReaderReadsIt)
{
    const char* texts[] = {"0",  "7",    "+3",   "-12",         "+0",          "-0",    "123456789", "+123456789",
                           "1234567890", "2147483647", "-2147483648", "99999999999", " 5", "5 ", "12abc",
                           "abc", "+",  "-",    "",     "1.5",         "-0.25",       "+2.75", "1e3",  ".5",
                           "5.", "3.4028236e38", "0.1"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        int cell = -777, general = -777;
        PresetCell::ReadInt(text, cell);
        ParseValue<int>(text, &general);
        EXPECT_EQ(cell, general);
        float cellFloat = -777.0f, generalFloat = -777.0f;
        PresetCell::ReadFloat(text, cellFloat);
        ParseValue<float>(text, &generalFloat);
        EXPECT_EQ(cellFloat, generalFloat);
    }
}

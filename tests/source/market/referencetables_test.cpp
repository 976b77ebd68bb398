// The seven tables of the packed media archive, loaded through the archive
// file system in start-up order: their lookups by id, by key and by walk, and
// a save and load of each into a scratch folder.
#include "Vexo/files/filesystem.h"
#include "Vexo/files/zipfilesystem.h"
#include "Vexo/markup/markupnode.h"
#include "source/market/brokerpreset.h"
#include "source/market/emojipreset.h"
#include "source/market/eventtagpreset.h"
#include "source/market/futurepreset.h"
#include "source/market/markethelpers.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stocksignpreset.h"
#include "source/market/stringpreset.h"

#include "support/notafile.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Loads the seven reference tables once for the whole suite from the built archive, through a file
// system that writes down the paths it opens, then checks counts, look-ups and the links between
// tables. The tables are process-wide, so the tests share what SetUpTestSuite loaded. A walk is
// FindFirst followed by FindNext until null, with its position held by the table and not by the
// caller. The last test writes the tables to a scratch folder, reads them back, and empties and
// refills the stock and broker tables from those copies.
const char kArchive[] = MORV_BINARY_DIR "/source/media.zip";

// The archive's file system, noting the files opened in order.
class RecordingZipFs : public ZipFileSystem {
public:
    // The path is noted before the base class is asked, so an open that fails is in the list too.
    FileHandle* Open(const char* path, const char* mode) override
    {
        opened.push_back(path);
        return ZipFileSystem::Open(path, mode);
    }
    std::vector<std::string> opened;
};

class ReferenceTablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fs_ = new RecordingZipFs;
        // A failed mount leaves this function at once, before the tables load; fs_ is already set
        // by then, so TearDownTestSuite still frees it.
        ASSERT_TRUE(fs_->MountArchive(kArchive, "media", nullptr)) << kArchive;
        // The archive is the global file system only while the tables load. Tests that need a
        // packed file afterwards call fs_ directly.
        FileSystem::Set(fs_);
        LoadPresetTables();
        FileSystem::Set(nullptr);
        // Copied now because later tests open icons and images through the same fs_ and make its
        // list grow; the copy keeps the load order whatever order the tests run in.
        loadOrder_ = fs_->opened;
    }
    static void TearDownTestSuite()
    {
        ClearPresetTables();
        delete fs_;
        fs_ = nullptr;
    }

    // Every field of a record, as it writes itself.
    static std::vector<std::pair<std::string, std::string>> Fields(BasePreset* record)
    {
        MarkupNode node;
        // The record writes its fields as child nodes, and the name and value pairs keep that
        // order, so comparing two results also compares the order of the fields.
        record->Serialize(node, true);
        std::vector<std::pair<std::string, std::string>> fields;
        for (const MarkupNode& child : node.Children())
            fields.emplace_back(child.Name(), child.Value());
        return fields;
    }

    static RecordingZipFs* fs_;
    static std::vector<std::string> loadOrder_;
};

RecordingZipFs* ReferenceTablesTest::fs_ = nullptr;
std::vector<std::string> ReferenceTablesTest::loadOrder_;

TEST_F(ReferenceTablesTest, LoadsInStartUpOrder)
{
    const std::vector<std::string> order = {"string.txt", "broker.txt", "future.txt", "stock.txt",
                                            "stocksign.txt", "eventtag.txt", "emoji.txt"};
    // The whole list must match: a table opened twice, or one more file opened during the load,
    // fails here as well as a wrong order.
    EXPECT_EQ(loadOrder_, order);
    EXPECT_GT(StringPreset::Table().Count(), 200);
    EXPECT_GT(BrokerPreset::Table().Count(), 300);
    EXPECT_GE(FuturePreset::Table().Count(), 200);
    EXPECT_GE(StockPreset::Table().Count(), 2000);
    // Exact, unlike the lower bounds around it: with 19 records and the ids 1 to 19 found in a
    // later test, there is neither a gap nor an extra sign.
    EXPECT_EQ(StockSignPreset::Table().Count(), 19);
    EXPECT_GE(EventTagPreset::Table().Count(), 2);
    EXPECT_GE(EmojiPreset::Table().Count(), 1);
}

TEST_F(ReferenceTablesTest, StringTableAndPalette)
{
    EXPECT_FALSE(StringPreset::GetString(16, 5000).empty());
    // The second argument is put into the text of string 16, so its digits must turn up in the
    // result.
    EXPECT_NE(StringPreset::GetString(16, 5000).find("5000"), std::string::npos);
    EXPECT_EQ(StringPreset::GetString(5000), ""); // left out so that string 16 shows
    // Palette index i is string 7001 + i, so index 0 reads string 7001; the numeric colour must be
    // that same text parsed.
    for (int i = 0; i < kPaletteSize; ++i) {
        EXPECT_EQ(GetPaletteColorText(i), StringPreset::GetString(7001 + i));
        EXPECT_EQ(GetPaletteColor(i), ParseHexColor(GetPaletteColorText(i)));
    }
    EXPECT_EQ(StringPreset::GetString(3201).size(), 10u);
    // Units begin with a multi-byte character, so a number before them ends clearly.
    EXPECT_GE(static_cast<unsigned char>(StringPreset::GetString(35)[0]), 0x80);
    // The cast matters where char is signed: a lead byte such as 0xE5 would read as -27 there and
    // fail the comparison.
    EXPECT_GE(static_cast<unsigned char>(StringPreset::GetString(36)[0]), 0x80);
}

TEST_F(ReferenceTablesTest, StocksByKeyAndWalk)
{
    StockPresetDB& stocks = StockPreset::Table();
    int walked = 0;
    std::set<int> markets;
    int etfs = 0;
    // FindNext takes no arguments and goes on with the filter given to FindFirst. The look-ups in
    // the body use the same table, so they must not move the walk.
    for (BasePreset* r = stocks.FindFirst(StockPreset::IsTradableMarket, 0); r; r = stocks.FindNext()) {
        auto* stock = static_cast<StockPreset*>(r);
        ++walked;
        markets.insert(stock->IsListed);
        etfs += stock->IsETF;
        EXPECT_EQ(stocks.FindByKey(stock->StockNo), stock) << stock->StockNo;
        EXPECT_EQ(StockPreset::Find(stock->StockNo), stock);
        EXPECT_EQ(stocks.FindById(stock->Id()), stock);
        EXPECT_FALSE(stock->Name.empty());
    }
    EXPECT_EQ(walked, stocks.Count()); // warrants (type 100) were dropped at load
    // Equality of sets checks both ways: 1, 2 and 3 each occur, and no stock carries another
    // value.
    EXPECT_EQ(markets, (std::set<int>{1, 2, 3}));
    EXPECT_GT(etfs, 10);
    EXPECT_EQ(stocks.FindByKey(""), nullptr);
}

TEST_F(ReferenceTablesTest, FuturesBrokersSignsTagsAndEmoji)
{
    PresetDB& futures = FuturePreset::Table();
    int withTwo = 0;
    for (BasePreset* r = futures.FindFirst(); r; r = futures.FindNext()) {
        auto* future = static_cast<FuturePreset*>(r);
        EXPECT_EQ(future->Code.size(), 3u);
        EXPECT_EQ(futures.FindByKey(future->Code), future);
        EXPECT_EQ(FuturePreset::Find(future->Code), future);
        auto* stock = static_cast<StockPreset*>(StockPreset::Table().FindByKey(future->StockNo));
        // Fatal, because the next line dereferences the stock.
        ASSERT_NE(stock, nullptr) << future->StockNo;
        EXPECT_TRUE(stock->HasFuture());
    }
    // The look-ups above ran inside a walk of the same table and left it alone.
    std::set<std::string> seen;
    // The stock numbers are collected first, so no walk of the futures is open while the by-stock
    // look-ups run below.
    std::vector<std::string> numbers;
    for (BasePreset* r = futures.FindFirst(); r; r = futures.FindNext())
        numbers.push_back(static_cast<FuturePreset*>(r)->StockNo);
    for (const std::string& no : numbers) {
        // A stock with two futures appears twice in numbers; skipping the repeat keeps withTwo a
        // count of stocks and not of futures.
        if (!seen.insert(no).second)
            continue;
        const std::vector<FuturePreset*> all = FindFuturesByStockNo(no);
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(FindFutureByStockNo(no), all.front());
        withTwo += all.size() > 1;
    }
    EXPECT_GT(withTwo, 0);
    // The match is exact: one trailing space is enough to find nothing.
    EXPECT_EQ(FindFutureByStockNo(numbers.front() + " "), nullptr);

    PresetDB& brokers = BrokerPreset::Table();
    int grouped = 0;
    for (int group = 0; group < BrokerPreset::kGroupCount; ++group)
        for (BasePreset* r = brokers.FindFirst(BrokerPreset::HasType, group); r; r = brokers.FindNext())
            ++grouped;
    // A broker with several types is counted once in each of its groups, so the sum may exceed the
    // count; a sum below it would mean some broker has no group at all.
    EXPECT_GE(grouped, brokers.Count());
    for (BasePreset* r = brokers.FindFirst(); r; r = brokers.FindNext()) {
        auto* broker = static_cast<BrokerPreset*>(r);
        EXPECT_EQ(broker->CodeNo.size(), 4u);
        EXPECT_EQ(BrokerPreset::Find(broker->CodeNo), broker);
        // Five characters are the four of the code and the hyphen: code 1234 needs a keyword that
        // starts with 1234-.
        EXPECT_EQ(broker->Keyword.compare(0, 5, broker->CodeNo + "-"), 0);
    }

    for (int id = 1; id <= 19; ++id) {
        StockSignPreset* sign = StockSignPreset::Find(id);
        ASSERT_NE(sign, nullptr) << id;
        EXPECT_FALSE(sign->Text.empty());
        // A handle proves that the path stored in the record names a file that is really in the
        // archive.
        FileHandle* icon = fs_->Open(sign->IconPath.c_str(), "rb");
        EXPECT_NE(icon, nullptr) << sign->IconPath;
        if (icon)
            fs_->Close(icon);
    }

    PresetDB& tags = EventTagPreset::Table();
    for (BasePreset* r = tags.FindFirst(); r; r = tags.FindNext()) {
        auto* tag = static_cast<EventTagPreset*>(r);
        EXPECT_EQ(tags.FindByKey(tag->Text), tag);
        EXPECT_EQ(EventTagPreset::FindByText(tag->Text), tag);
        EXPECT_EQ(EventTagPreset::Find(tag->Id()), tag);
        // Tags come in pairs, the opening one with an odd id and its closing one with the next
        // even id: 1 is closed by 2.
        if (tag->Id() % 2 == 1) {
            EXPECT_NE(tags.FindById(tag->Id() + 1), nullptr) << "closing tag of " << tag->Text;
        }
    }
    PresetDB& emoji = EmojiPreset::Table();
    for (BasePreset* r = emoji.FindFirst(); r; r = emoji.FindNext()) {
        auto* e = static_cast<EmojiPreset*>(r);
        EXPECT_EQ(EmojiPreset::Find(e->Id()), e);
        FileHandle* image = fs_->Open(e->ImagePath.c_str(), "rb");
        EXPECT_NE(image, nullptr) << e->ImagePath;
        if (image)
            fs_->Close(image);
    }
}

TEST_F(ReferenceTablesTest, SaveThenLoadKeepsEveryTable)
{
    TempFolder folder;
    // One row per table: the live table, a prototype for the fresh table that reads the copy, and
    // the file name used in the scratch folder.
    struct Table {
        PresetDB* table;
        BasePreset* prototype;
        const char* file;
    };
    const Table tables[] = {
        {&StringPreset::Table(), new StringPreset, "string.txt"},
        {&BrokerPreset::Table(), new BrokerPreset, "broker.txt"},
        {&FuturePreset::Table(), new FuturePreset, "future.txt"},
        {&StockPreset::Table(), new StockPreset, "stock.txt"},
        {&StockSignPreset::Table(), new StockSignPreset, "stocksign.txt"},
        {&EventTagPreset::Table(), new EventTagPreset, "eventtag.txt"},
        {&EmojiPreset::Table(), new EmojiPreset, "emoji.txt"},
    };
    for (const Table& t : tables) {
        const std::string path = folder / t.file;
        ASSERT_TRUE(t.table->SaveToFile(path, true, true)) << t.file;
        PresetDB back;
        // The record type and the key column are set before the load, as they are not taken from
        // the saved file here.
        back.RegisterPrototype(t.prototype);
        back.SetKeyColumn(t.table->KeyColumn());
        ASSERT_TRUE(back.LoadFromFile(path, true)) << t.file;
        // Equal counts close the other direction of the check below, which walks only the
        // original: the copy can then hold no additional rows.
        ASSERT_EQ(back.Count(), t.table->Count()) << t.file;
        EXPECT_EQ(back.ColumnNames(), t.table->ColumnNames()) << t.file;
        for (BasePreset* r = t.table->FindFirst(); r; r = t.table->FindNext()) {
            BasePreset* copy = back.FindById(r->Id());
            ASSERT_NE(copy, nullptr) << t.file << " id " << r->Id();
            EXPECT_EQ(Fields(copy), Fields(r)) << t.file << " id " << r->Id();
        }
        // A negative key column means the table has no key; otherwise it is an index into
        // ColumnNames.
        if (t.table->KeyColumn() >= 0) {
            const std::string keyName = t.table->ColumnNames()[t.table->KeyColumn()];
            for (BasePreset* r = back.FindFirst(); r; r = back.FindNext()) {
                for (const auto& field : Fields(r)) {
                    if (field.first == keyName) {
                        // Ids are compared because the records are different objects. If two
                        // records share a key, both tables must answer with the same one.
                        EXPECT_EQ(back.FindByKey(field.second)->Id(), t.table->FindByKey(field.second)->Id());
                    }
                }
            }
        }
    }

    // The downloaded copies in the per-user folder load by full path.
    const int stocks = StockPreset::Table().Count();
    const int brokers = BrokerPreset::Table().Count();
    // Emptied first, so that the counts checked afterwards can come only from the files in the
    // folder.
    StockPreset::Table().Clear();
    BrokerPreset::Table().Clear();
    EXPECT_TRUE(LoadStockPresetFile(folder / StockPreset::FileName()));
    EXPECT_TRUE(LoadBrokerPresetFile(folder / BrokerPreset::FileName()));
    EXPECT_EQ(StockPreset::Table().Count(), stocks);
    EXPECT_EQ(BrokerPreset::Table().Count(), brokers);
    EXPECT_NE(StockPreset::Table().FindByKey(static_cast<StockPreset*>(StockPreset::Table().FindFirst())->StockNo),
              nullptr);

    // What is no regular file of this user in place of a downloaded table is
    // refused and named, never waited on, however well-formed what it holds.
    const struct {
        const char* file;
        bool (*load)(const std::string& path);
    } downloaded[] = {{"stock.txt", LoadStockPresetFile}, {"broker.txt", LoadBrokerPresetFile}};
    for (const auto& d : downloaded) {
        const std::string path = folder / d.file;
        const std::string table = TempFolder::Read(path);
        for (const NotAFileCase& c : NotAFileCases()) {
            if (!CanPlace(c.kind))
                continue;
            SCOPED_TRACE(std::string(d.file) + " / " + c.name);
            ASSERT_TRUE(PlaceNotAFile(path, c.kind, table));
            // Starts as true, so a load that never returns its result fails the check below
            // instead of passing by default.
            bool loaded = true;
            testing::internal::CaptureStderr();
            EXPECT_TRUE(FinishesWithin([&] { loaded = d.load(path); }, 10000, {path}));
            std::string said = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(loaded);
            // The message must contain the full path, not just the name of the table.
            EXPECT_NE(said.find(path), std::string::npos) << said;
        }
    }
}

} // namespace

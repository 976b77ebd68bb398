// The broker search dialog's result rows drawn on a headless GL context: a
// scrolled list draws each row's line where the row stands after the scroll,
// the place a tap on the row takes it, and no row outside the list.
#include "listdrawfixture.h"

#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/userprofile.h"
#include "source/lists/brokersearchui.h"
#include "source/market/brokerpreset.h"
#include "source/market/presetdb.h"
#include "support/tempfolder.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kSearchCanvas = 128;
constexpr int kSearchRowPitch = 16;     // a row's height, set by the line template's place
constexpr int kSearchListHeight = 56;   // three and a half rows
constexpr int kSearchLineColumn = 10;   // a column of the line, clear of the scroll bar

uint32_t SearchRgb(int r, int g, int b)
{
    return 0xFF000000u | static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

class BrokerSearchDrawingTest : public ListDrawingTest {
protected:
    BrokerSearchDrawingTest() : ListDrawingTest(kSearchCanvas) {}

    void SetUp() override
    {
        ListDrawingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PresetDB& table = BrokerPreset::Table();
        table.Clear();
        table.RegisterPrototype(new BrokerPreset);
        table.SetKeyColumn(2);
        std::string text = "id\ttype\tCodeNo\tName\tKeyword\tType1\tType2\tType3\tType4\tType5\tType6\n";
        for (int i = 0; i < 8; ++i) {
            const std::string code = std::to_string(1020 + i);
            text += std::to_string(i + 1) + "\t3\t" + code + "\tB" + code + "\t" + code + "-B\t1\t0\t0\t0\t0\t0\n";
            codes.push_back(code);
        }
        table.LoadFromText(text, true);
        UserProfile::SetBrokerLookup([](const std::string& id) { return BrokerPreset::Find(id) != nullptr; });
        profile = std::make_unique<UserProfile>(folder.Path());
        profile->FavoriteBrokers = codes;

        dialog = new BrokerSearchUI;
        ASSERT_TRUE(dialog->Open(false));
        list = dialog->GetListPanel();
        line = dialog->GetProject().FindObject("LinePanel")->GetControl();
        bar = dynamic_cast<ScrollBar*>(dialog->GetProject().FindObject("ScrollBar")->GetControl());
        ASSERT_NE(list, nullptr);
        ASSERT_NE(line, nullptr);
        ASSERT_NE(bar, nullptr);
        // The list at the canvas's origin, its rows kSearchRowPitch apart: the line
        // template stands at the foot of the first row.
        list->Left = 0;
        list->Top = 0;
        list->Height = kSearchListHeight;
        line->Left = 0;
        line->Top = kSearchRowPitch;
        line->Width = 40;
        dialog->SelectTab(dialog->GetTabButton(1));
        ASSERT_EQ(dialog->GetRows().size(), codes.size());
    }
    void TearDown() override
    {
        profile.reset();
        UserProfile::SetBrokerLookup(nullptr);
        BrokerPreset::Table().Clear();
        ListDrawingTest::TearDown();
    }

    // The rows at which the line's colour reads in the line's column.
    std::set<int> LineRows()
    {
        const uint32_t colour = SearchRgb(0x3a, 0x4a, 0x5a);  // the layout's line colour
        std::set<int> rows;
        for (int y = 0; y < kSearchCanvas; ++y)
            if (Near(Pixel(kSearchLineColumn, y), colour))
                rows.insert(y);
        return rows;
    }

    TempFolder folder;
    std::unique_ptr<UserProfile> profile;
    std::vector<std::string> codes;
    BrokerSearchUI* dialog = nullptr;
    Control* list = nullptr;
    Control* line = nullptr;
    ScrollBar* bar = nullptr;
};

TEST_F(BrokerSearchDrawingTest, AScrolledListDrawsEachRowWhereItStands)
{
    ASSERT_GT(bar->Max, kSearchRowPitch);
    for (int scroll : {0, kSearchRowPitch / 2, kSearchRowPitch, 2 * kSearchRowPitch + 5, bar->Max}) {
        SCOPED_TRACE(testing::Message() << "scroll " << scroll);
        bar->Position = scroll;
        display.Clear(0xFF000000u);
        list->handlers.onPaint(list);
        // Row i's line (two pixels) at its foot, for every row that shows.
        std::set<int> expected;
        for (const BrokerSearchUI::ResultRow& row : dialog->GetRows()) {
            const int top = row.top - scroll;
            if (top >= kSearchListHeight || top + row.height <= 0)
                continue;
            for (int y = top + kSearchRowPitch; y < top + kSearchRowPitch + line->Height; ++y)
                if (y >= 0 && y < kSearchCanvas)
                    expected.insert(y);
        }
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(LineRows(), expected);
    }
}

}  // namespace

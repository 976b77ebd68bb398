// The browse page's rows drawn on a headless GL context: the price cell in
// the rise red or the fall green by the row's change, one row under the
// other at the item stamp's height, and an empty group painted with its
// no-data stamp. Checked in pixels read back.
#include "listdrawfixture.h"

#include "Vexo/ui/textstyle.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/stringids.h"
#include "source/lists/viewbrowseui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Two rows of 30 fill y 0 to 59, so a canvas of 128 leaves 68 pixel rows below them in which stray
// drawing would show.
constexpr int kCanvas = 128;
constexpr int kRowHeight = 30;

// Packs red into the lowest byte and opaque alpha into the highest, so Rgb(255, 61, 39) is
// 0xFF273DFF. Nothing masks the arguments, so each must stay within 0 to 255.
uint32_t Rgb(int r, int g, int b)
{
    return 0xFF000000u | static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

// Group 2 (calls) at the canvas's origin with only its price column 60
// pixels wide (the percent cell, of no width, may spill to its right); a
// rising warrant with the larger volume (first) and a falling one.
class BrowseRowsDrawingTest : public ListDrawingTest {
protected:
    BrowseRowsDrawingTest() : ListDrawingTest(kCanvas) {}

    void SetUp() override
    {
        ListDrawingTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // tested again here before anything is built.
        if (IsSkipped() || HasFatalFailure())
            return;
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
        page = new ViewBrowseUI;
        ASSERT_TRUE(page->Open(false));
        page->SetVisible(true);
        // All three panels share the origin, which works because each test clears the display
        // before it draws a group.
        for (int group : std::initializer_list<int>{0, static_cast<int>(ViewBrowseUI::kCalls), static_cast<int>(ViewBrowseUI::kPuts)}) {
            Control* panel = page->GetWidget(("GroupListPanel" + std::to_string(group)).c_str());
            ASSERT_NE(panel, nullptr);
            panel->Left = 0;
            panel->Top = 0;
            panel->Width = 100;
            panel->Height = 100;
            auto* box = dynamic_cast<ListBox*>(page->GetWidget(("GroupListBox" + std::to_string(group)).c_str()));
            ASSERT_NE(box, nullptr);
            box->Left = 0;
            box->ColumnWidths() = {0, 60, 0, 0, 0};
        }
        Control* item = page->GetWidget("ItemLabel");
        // The stamp's top and height set where rows fall: row n covers y from n * 30 up to, not
        // including, (n + 1) * 30.
        item->Top = 0;
        item->Height = kRowHeight;
        Control* noData = page->GetWidget("NoDataLabel");
        noData->Left = 0;
        noData->Top = 0;
        const std::string call = StringPreset::GetString(StringId::kCallMarker);
        // Against the reference price of 1.0 set below, 1.2 is a rise and 0.8 a fall. The volumes
        // 200 and 100 decide the order, W1 before W2.
        const struct {
            const char* code;
            float last;
            int volume;
        } warrants[] = {{"W1", 1.2f, 200}, {"W2", 0.8f, 100}};
        for (const auto& w : warrants) {
            auto* warrant = new GameCenter::WarrantItem;
            warrant->key = w.code;
            // Both names carry the call marker from the string table, so both warrants land in the
            // calls group and the puts group stays empty for the no-data test.
            warrant->tsenm_c = std::string("ABCDEFZZ01") + call + "01";
            center->WarrantIssueList().Append(warrant);
            auto* match = new GameCenter::StockMatch;
            match->key = w.code;
            match->lastPrice = w.last;
            match->referencePrice = 1.0f;
            match->totalVolume = w.volume;
            center->MatchList().Append(match);
        }
        bool handled = false;
        page->OnEvent(UIEvent(GameCenter::kMsgWarrantIssues, 0, 0, nullptr), &handled);
        page->OnEvent(UIEvent(GameCenter::kMsgQuoteMatch, 0, 0, nullptr), &handled);
        // The size is asserted first because the next line indexes rows[0].
        ASSERT_EQ(page->GetGroup(ViewBrowseUI::kCalls).rows.size(), 2u);
        ASSERT_EQ(page->GetGroup(ViewBrowseUI::kCalls).rows[0]->code, "W1");
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            // The manager goes while the main GameCenter is still set; the main pointer is then
            // cleared before its object is freed, so it never dangles.
            manager.reset();
            GameCenter::SetMain(nullptr);
            center.reset();
        }
        ListDrawingTest::TearDown();
    }

    // Ranges are half-open and the match is exact: a blended glyph edge does not count, so at
    // least one pixel must have the pure colour.
    bool ColourIn(uint32_t colour, int x0, int x1, int y0, int y1) const
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (Pixel(x, y) == colour)
                    return true;
        return false;
    }

    std::unique_ptr<GameCenter> center;
    ViewBrowseUI* page = nullptr;
};

TEST_F(BrowseRowsDrawingTest, PriceCellsInTheirChangeColourOneRowUnderTheOther)
{
    // The channel bytes are truncated, not rounded: 0.243 * 255 is 61.97 and gives 61, and 0.192 *
    // 255 is 48.96 and gives 48.
    const uint32_t rise = Rgb(255, 61, 39);  // (1, 0.243, 0.153)
    const uint32_t fall = Rgb(48, 169, 48);  // (0.192, 0.663, 0.192)
    display.Clear(0xFF000000u);
    page->DrawGroupRows(ViewBrowseUI::kCalls);
    EXPECT_TRUE(ColourIn(rise, 0, 60, 0, kRowHeight)) << "row 0 rises";
    // The wrong colour is sought across the full canvas width, since the percent cell may spill
    // past the price column's 60 pixels.
    EXPECT_FALSE(ColourIn(fall, 0, 128, 0, kRowHeight));
    EXPECT_TRUE(ColourIn(fall, 0, 60, kRowHeight, 2 * kRowHeight)) << "row 1 falls";
    EXPECT_FALSE(ColourIn(rise, 0, 128, kRowHeight, 2 * kRowHeight));
    EXPECT_FALSE(ColourIn(fall, 0, 128, 2 * kRowHeight, kCanvas)) << "nothing below the rows";
}

TEST_F(BrowseRowsDrawingTest, AnEmptyGroupPaintsItsNoDataStamp)
{
    ASSERT_TRUE(page->GetGroup(ViewBrowseUI::kPuts).rows.empty());
    display.Clear(0xFF000000u);
    page->DrawGroupRows(ViewBrowseUI::kPuts);
    bool painted = false;
    for (int y = 0; y < 100 && !painted; ++y)
        for (int x = 0; x < 100 && !painted; ++x)
            painted = Pixel(x, y) != 0xFF000000u;
    EXPECT_TRUE(painted);
    display.Clear(0xFF000000u);
    page->DrawGroupRows(ViewBrowseUI::kCalls);
    // Above, any pixel that is not black proves painting; here rows are drawn too, so only the
    // stamp's own grey can tell it apart.
    EXPECT_FALSE(ColourIn(Rgb(154, 154, 154), 0, 128, 0, kCanvas)) << "no stamp over a group with rows";
}

// The name cell reads from the left of its column and sits in the middle of
// its row whatever the stamp's own alignment; the stamp keeps its style.
TEST_F(BrowseRowsDrawingTest, NamesLeftAlignedAndCentredInTheirRow)
{
    auto* box = dynamic_cast<ListBox*>(page->GetWidget("GroupListBox2"));
    ASSERT_NE(box, nullptr);
    // The other cells lie right of the canvas, so only the names show.
    box->ColumnWidths() = {100, 200, 0, 0, 0};
    auto* item = dynamic_cast<Label*>(page->GetWidget("ItemLabel"));
    ASSERT_NE(item, nullptr);
    struct Case {
        int hAlign, vAlign;
    };
    // The two alignments change together, giving three pairings and not every combination.
    const Case cases[] = {{TextStyle::AlignLeft, TextStyle::VAlignTop},
                          {TextStyle::AlignRight, TextStyle::VAlignBottom},
                          {TextStyle::AlignCenter, TextStyle::VAlignNone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hAlign) + "/" + std::to_string(c.vAlign));
        item->Font.hAlign = c.hAlign;
        item->Font.vAlign = c.vAlign;
        display.Clear(0xFF000000u);
        page->DrawGroupRows(ViewBrowseUI::kCalls);
        for (int row = 0; row < 2; ++row) {
            SCOPED_TRACE(row);
            // These start values are an empty box: if the row has no ink, bottom stays -1 and the
            // assertion below ends the test before left or top is judged.
            int left = kCanvas, top = kCanvas, bottom = -1;
            for (int y = row * kRowHeight; y < (row + 1) * kRowHeight; ++y)
                for (int x = 0; x < 100; ++x)
                    if (Pixel(x, y) != 0xFF000000u) {
                        left = std::min(left, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            ASSERT_GE(bottom, 0) << "the name is drawn";
            EXPECT_LE(left, 3) << "from the left of the column";
            const int middle = row * kRowHeight + kRowHeight / 2;
            // For row 1 the middle is 45, so ink in rows 37 to 52 centres on 44 and passes. The
            // slack of 4 allows for glyphs whose ink is not symmetric about the line.
            EXPECT_LE(std::abs((top + bottom) / 2 - middle), 4) << "ink rows " << top << ".." << bottom;
        }
        // Read after drawing, so any alignment the name cell borrows must have been put back on
        // the shared label.
        EXPECT_EQ(item->Font.hAlign, c.hAlign) << "the stamp keeps its own style";
        EXPECT_EQ(item->Font.vAlign, c.vAlign);
    }
}

}  // namespace

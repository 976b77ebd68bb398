// The warrant list and its filter dialog drawn on a headless GL context: the
// filter's chosen and plain choice fills, the outline of the tab not
// chosen, and the rows stamped one under the other (nothing while the chart
// frame covers the list). Checked in pixels read back.
#include "listdrawfixture.h"

#include "Vexo/base/cslock.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/charts/warrantchartframeui.h"
#include "source/frame/stringids.h"
#include "source/lists/warrantfilterui.h"
#include "source/lists/warrantlistui.h"
#include "source/market/gamecenter.h"

#include <algorithm>

namespace {

// Serves three purposes: the canvas size given to the fixture, the off-canvas unit for moving a
// label away, and the start value for minimum searches over pixels.
constexpr int kCanvas = 128;

// Packs opaque pixels with red in the lowest byte and alpha in the highest, the layout the Pixel
// comparisons rely on: Rgb(62, 77, 97) gives 0xFF614D3E. Components must be 0 to 255, since a
// larger one would spill into its neighbour.
uint32_t Rgb(int r, int g, int b)
{
    return 0xFF000000u | static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

// With the data service's lists the pages read.
class WarrantDrawingTest : public ListDrawingTest {
protected:
    WarrantDrawingTest() : ListDrawingTest(kCanvas) {}

    void SetUp() override
    {
        ListDrawingTest::SetUp();
        // A skip or fatal failure in the base SetUp leaves only that function, so it has to be
        // checked again here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
    }
    void TearDown() override
    {
        // googletest runs TearDown even after a skipped SetUp. The order matters: the manager goes
        // while the center still exists, and the main pointer is cleared before the center it
        // points to is destroyed.
        if (!IsSkipped()) {
            manager.reset();
            GameCenter::SetMain(nullptr);
            center.reset();
        }
        ListDrawingTest::TearDown();
    }

    std::unique_ptr<GameCenter> center;
};

TEST_F(WarrantDrawingTest, FilterChoicesHaveTheChosenAndThePlainFill)
{
    auto* dialog = new WarrantFilterUI;
    ASSERT_TRUE(dialog->Open(false));
    dialog->ShowModal(false);
    ListBox* list = dialog->GetList();
    ASSERT_NE(list, nullptr);
    list->Left = 0;
    list->Top = 0;
    // With a padding of 4, pixel (2, 2) falls in the border and pixel (8, 8) inside the fill.
    list->TextPadding = 4;
    // Calls the draw handler directly on a freshly cleared canvas, so a black pixel means that the
    // item drew nothing there.
    auto draw = [&](int item) {
        display.Clear(0xFF000000u);
        list->handlers.onDrawItem(list, item, ShapeRect(0, 0, 100, 40));
    };
    const uint32_t chosen = Rgb(127, 147, 171);
    const uint32_t plain = Rgb(62, 77, 97);
    // Item 0 starts out chosen and 20 is still a valid item; 21 and -1 lie just outside the range
    // and must leave the canvas black.
    const std::pair<int, uint32_t> cases[] = {{0, chosen}, {3, plain}, {20, plain}, {21, 0xFF000000u},
                                              {-1, 0xFF000000u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        draw(c.first);
        EXPECT_EQ(Pixel(8, 8), c.second);
        EXPECT_EQ(Pixel(2, 2), 0xFF000000u);  // the padding stays clear
    }
    // Choosing 3 must also release 0, so both are drawn again to show that the choice moved rather
    // than grew.
    dialog->ChooseItem(3);
    draw(3);
    EXPECT_EQ(Pixel(8, 8), chosen);
    draw(0);
    EXPECT_EQ(Pixel(8, 8), plain);
}

// Adds an opened list page with three rows of data. Rows are 40 high, so row 0 covers y 0 to 39,
// row 1 y 40 to 79 and row 2 y 80 to 119.
class WarrantRowsDrawingTest : public WarrantDrawingTest {
protected:
    void SetUp() override
    {
        WarrantDrawingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        page = new WarrantListUI(nullptr);
        ASSERT_TRUE(page->Open(false));
        page->SetVisible(true);
        dynamic_cast<Button*>(page->GetWidget("PresidentButton"))->Down = false;
        // Only the volume column and the separator, at the canvas's origin.
        for (const std::string& name : WarrantListUI::BoundNames())
            if (auto* label = dynamic_cast<Label*>(page->GetWidget(name.c_str())))
                label->Width = 0;
        // Looked up after the loop above, which may have set its width to 0; the width is given
        // back below.
        volume = dynamic_cast<Label*>(page->GetWidget("VolumeLabel"));
        ASSERT_NE(volume, nullptr);
        volume->Left = 0;
        volume->Top = 0;
        volume->Width = 100;
        volume->Height = 40;
        Control* line = page->GetWidget("LinePanel");
        line->Left = 0;
        line->Top = 39;
        line->Width = 0;
        panel = page->GetWidget("ItemListPanel");
        panel->Left = 0;
        panel->Top = 0;
        panel->Width = 100;
        panel->Height = 70;  // the second row half in view

        for (int i = 0; i < 3; ++i) {
            auto* item = new GameCenter::WarrantItem;
            item->key = "W" + std::to_string(i);
            // The literal is split because a hex escape takes in every hex digit after it:
            // unsplit, the final 01 would become part of the last escape.
            item->tsenm_c = "ABCDEF" "ZZ01" "\xE8\xB3\xBC" "01";
            item->l_ex_prc1 = 600;
            item->share1 = 0.1f;
            item->rtime = 100;
            center->WarrantIssueList().Append(item);
            auto* match = new GameCenter::StockMatch;
            // The shared key ties each match to its warrant.
            match->key = item->key;
            match->lastPrice = 1;
            match->referencePrice = 1;
            match->totalVolume = 8888;
            center->MatchList().Append(match);
        }
        bool handled = false;
        // The lists are filled before the messages go out, issues first and then quotes, so the
        // page finds the data when it is told of it.
        page->OnEvent(UIEvent(GameCenter::kMsgWarrantIssues, 0, 0, nullptr), &handled);
        page->OnEvent(UIEvent(GameCenter::kMsgQuoteMatch, 0, 0, nullptr), &handled);
        ASSERT_EQ(page->GetRows().size(), 3u);
    }

    // Whether any pixel of rows y0..y1 (x 0..99) is yellow text.
    bool YellowIn(int y0, int y1) const
    {
        // y1 itself is excluded, so (0, 40) and (40, 70) share no line. The colour must match
        // exactly; blended glyph edges do not count.
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 100; ++x)
                if (Pixel(x, y) == Rgb(255, 255, 0))
                    return true;
        return false;
    }

    WarrantListUI* page = nullptr;
    Label* volume = nullptr;
    Control* panel = nullptr;
};

TEST_F(WarrantRowsDrawingTest, RowsAreStampedOneUnderTheOtherAndNotUnderTheChart)
{
    display.Clear(0xFF000000u);
    panel->handlers.onPaint(panel);
    EXPECT_TRUE(YellowIn(0, 40)) << "row 0";
    EXPECT_TRUE(YellowIn(40, 70)) << "row 1, partly in view";
    EXPECT_FALSE(YellowIn(80, 128)) << "row 2 lies below the panel";
    // The chart frame over the list: no rows.
    ASSERT_NE(page->GetChartFrame(), nullptr);
    page->GetChartFrame()->SetVisible(true);
    // Without this clear, the rows painted above would still be on the canvas and fail the check.
    display.Clear(0xFF000000u);
    panel->handlers.onPaint(panel);
    EXPECT_FALSE(YellowIn(0, 80));
}

// The bid word beside the first-level price, on its line: left of the
// price's pixels, not over them, and inside the row.
TEST_F(WarrantRowsDrawingTest, TheBidWordStandsLeftOfItsPriceOnItsLine)
{
    volume->Left = 4 * kCanvas;  // out of the way; its height still sets the rows'

    Label* first = dynamic_cast<Label*>(page->GetWidget("FirstLabel1"));
    ASSERT_NE(first, nullptr);
    first->Left = 0;
    first->Top = 0;
    first->Width = 120;
    first->Height = 40;
    // A first-level price above the reference: drawn in the call colour.
    {
        GCArray<GameCenter::StockMatch>& matches = center->MatchList();
        // The slots are walked under the list's lock, and empty ones are skipped. The inner block
        // ends before OnEvent, so the page handles the message with this guard released.
        CS_Lock::Guard guard(matches.Lock());
        for (const RefPtr<GameCenter::StockMatch>& match : matches.SlotsLocked())
            if (match)
                match->matchExtra2 = 2.5f;
    }
    bool handled = false;
    // The price was changed in place, so the quote message is sent again for the page to take it
    // up.
    page->OnEvent(UIEvent(GameCenter::kMsgQuoteMatch, 0, 0, nullptr), &handled);
    const Color call = WarrantListUI::StringColor(StringId::kCallColour);
    // Adding 0.5 rounds to the nearest byte instead of cutting off: a channel of 0.5 gives 128,
    // not 127.
    const uint32_t price = Rgb(static_cast<int>(call.r * 255 + 0.5f), static_cast<int>(call.g * 255 + 0.5f),
                               static_cast<int>(call.b * 255 + 0.5f));
    display.Clear(0xFF000000u);
    panel->handlers.onPaint(panel);
    // Minimums start past the canvas and maximums at -1, so the first hit replaces them and a
    // colour never found can be told apart.
    int priceLeft = kCanvas, priceTop = kCanvas, priceBottom = -1;
    int wordRight = -1, wordTop = kCanvas, wordBottom = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < kCanvas; ++x) {
            const uint32_t p = Pixel(x, y);
            if (Near(p, price, 8)) {
                priceLeft = std::min(priceLeft, x);
                priceTop = std::min(priceTop, y);
                priceBottom = std::max(priceBottom, y);
            } else if (p == Rgb(255, 255, 255)) {
                wordRight = std::max(wordRight, x);
                wordTop = std::min(wordTop, y);
                wordBottom = std::max(wordBottom, y);
            }
        }
    // These two must stop the test: with no word found, wordRight stays -1 and the comparison with
    // priceLeft would pass for nothing.
    ASSERT_GE(priceBottom, 0) << "the price is drawn";
    ASSERT_GE(wordRight, 0) << "the bid word is drawn";
    EXPECT_LT(wordRight, priceLeft) << "the word ends before the price starts";
    EXPECT_EQ(wordTop, priceTop) << "on the price's line";
    EXPECT_EQ(wordBottom, priceBottom);
}

TEST_F(WarrantRowsDrawingTest, TheTabNotChosenHasAGreyOutline)
{
    auto* buy = dynamic_cast<Button*>(page->GetWidget("BuyButton"));
    ASSERT_NE(buy, nullptr);
    // The button covers x 10 to 89 and y 20 to 59, so the probes below hit its left edge, top
    // edge, middle, and a point two pixels outside.
    buy->Left = 10;
    buy->Top = 20;
    buy->Width = 80;
    buy->Height = 40;
    const uint32_t grey = Rgb(127, 127, 127);
    for (bool down : {false, true}) {
        SCOPED_TRACE(down);
        buy->Down = down;
        display.Clear(0xFF000000u);
        buy->handlers.onPaint(buy);
        // A pressed button has no outline, so its edge pixels keep the clear colour.
        const uint32_t edge = down ? 0xFF000000u : grey;
        EXPECT_EQ(Pixel(10, 40), edge) << "left edge";
        EXPECT_EQ(Pixel(50, 20), edge) << "top edge";
        EXPECT_EQ(Pixel(50, 40), 0xFF000000u) << "inside stays unfilled";
        EXPECT_EQ(Pixel(8, 40), 0xFF000000u) << "outside";
    }
}

} // namespace

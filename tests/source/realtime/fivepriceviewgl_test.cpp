// The order book ladder as drawn: read back from a headless GL context with
// the fixed-metrics font (each glyph a filled cell), on the program's layout.
#include "realtimefixture.h"
#include "pagepixels.h"

#include "Vexo/display/glesdisplay.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "platform/headlessgl.h"
#include "source/frame/appevents.h"
#include "source/market/stockinfo.h"
#include "source/realtime/fivepriceviewui.h"
#include "support/fixedmetricsfont.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Read-back pixels: R | G << 8 | B << 16 | A << 24.
constexpr uint32_t kRed = 0xFF273EFFu;    // #ff3e27
constexpr uint32_t kGreen = 0xFF31A931u;  // #31a931
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kTotalLine = 0xFF4C4C4Cu;
constexpr uint32_t kNoDataText = 0xFF9A9A9Au;

bool Near(uint32_t a, uint32_t b) { return pagepixels::Distance(a, b) <= 2; }

class LadderPixelsTest : public GlScreenTest<RealtimeTest, 480, 960> {
protected:
    FivePriceViewUI* OpenView(const std::string& code)
    {
        auto* view = new FivePriceViewUI;
        EXPECT_TRUE(view->Open(false));
        view->ResizeTo(kW, kH);
        view->SetVisible(true);
        view->SetStock(code);
        return view;
    }

    uint32_t Pixel(int x, int y) const { return gl.ReadPixel(x, y); }

    // From the leftmost to the rightmost white pixel in the control's
    // rectangle (moved down by dy); 0 when none is white.
    int LitSpan(const Control* c, int dy) const
    {
        const std::vector<uint32_t> pixels = gl.ReadRect(c->Left, c->Top + dy, c->Width, c->Height);
        int first = c->Width;
        int last = -1;
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (!Near(pixels[i], kWhite))
                continue;
            const int x = static_cast<int>(i % static_cast<size_t>(c->Width));
            first = std::min(first, x);
            last = std::max(last, x);
        }
        return last < first ? 0 : last - first + 1;
    }

    // Whether any pixel of the control's rectangle (moved down by dy) is near colour.
    bool Shows(const Control* c, int dy, uint32_t colour) const
    {
        const std::vector<uint32_t> pixels = gl.ReadRect(c->Left, c->Top + dy, c->Width, c->Height);
        for (uint32_t p : pixels)
            if (Near(p, colour))
                return true;
        return false;
    }
};

// Each trade cell is drawn in the colour its side letter names: red for
// "r", green for "g", neither for "n"; a marked cell ("1") is filled with
// that colour under white text.
TEST_F(LadderPixelsTest, TradeCellsTakeTheColourTheirSideLetterNames)
{
    Trades(kListed, 100,
           {Match(100, 3, MatchTime(9, 0, 0), 99.5, 100, 1), Match(101, 25, MatchTime(9, 5, 10), 101, 101.5, 1000),
            Match(99, 12, MatchTime(9, 5, 20), 98.5, 99, 1001), Match(110, 5, MatchTime(9, 6, 0), 0, -1, 1002)},
           110, 90);
    FivePriceViewUI* view = OpenView(kListed);
    Draw();
    ListBox* list = view->GetDetailList();
    ASSERT_NE(list, nullptr);
    int checked[3] = {0, 0, 0};  // red, green and neither cells seen
    for (size_t i = 0; i < list->Items.size(); ++i) {
        const int column = static_cast<int>(i % FivePriceViewUI::kColumns);
        const std::string& text = list->Items[i];
        if (column == FivePriceViewUI::kColTime || column == FivePriceViewUI::kColMark || text.size() < 3)
            continue;
        ShapeRect cell;
        ASSERT_TRUE(list->ItemRect(static_cast<int>(i), cell));
        if (cell.bottom > list->Height || cell.right > list->Width)
            continue;
        SCOPED_TRACE("item " + std::to_string(i) + " " + text);
        const std::vector<uint32_t> pixels =
            gl.ReadRect(list->Left + cell.left, list->Top + cell.top, cell.right - cell.left, cell.bottom - cell.top - 1);
        int red = 0, green = 0;
        for (uint32_t p : pixels) {
            red += Near(p, kRed) ? 1 : 0;
            green += Near(p, kGreen) ? 1 : 0;
        }
        const char side = text[1];
        ++checked[side == 'r' ? 0 : side == 'g' ? 1 : 2];
        EXPECT_EQ(red > 0, side == 'r') << red;
        EXPECT_EQ(green > 0, side == 'g') << green;
        if (text[0] == '1')
            EXPECT_GT(red + green, static_cast<int>(pixels.size()) / 2) << "a marked cell is filled";
    }
    for (int n : checked)
        EXPECT_GT(n, 0);
}

TEST_F(LadderPixelsTest, TheSplitBarDividesByTheSellShare)
{
    struct Case {
        const char* what;
        float sell;
        uint32_t left;
        uint32_t right;
        const char* buyRate;
        const char* sellRate;
    };
    const Case cases[] = {
        {"no figures yet: equal halves", 50.0f, kGreen, kRed, "50.0%", "50.0%"},
        {"no sells: all red", 0.0f, kRed, kRed, "100.0%", "0.0%"},
        {"only sells: all green", 100.0f, kGreen, kGreen, "0.0%", "100.0%"},
    };
    Book(kListed, "100,5", "101,5");
    FivePriceViewUI* view = OpenView(kListed);
    ASSERT_NE(view->GetQuote(), nullptr);
    Control* bar = view->GetWidget("GreenPanel");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->GetQuote()->sellPercent = c.sell;
        Draw();
        const int y = bar->Top + 1;
        EXPECT_TRUE(Near(Pixel(bar->Left + bar->Width / 2 - 30, y), c.left)) << std::hex << Pixel(bar->Left + bar->Width / 2 - 30, y);
        EXPECT_TRUE(Near(Pixel(bar->Left + bar->Width / 2 + 30, y), c.right)) << std::hex << Pixel(bar->Left + bar->Width / 2 + 30, y);
        EXPECT_EQ(dynamic_cast<Label*>(view->GetWidget("BuyRateLabel"))->Caption, c.buyRate);
        EXPECT_EQ(dynamic_cast<Label*>(view->GetWidget("SellRateLabel"))->Caption, c.sellRate);
        EXPECT_EQ(bar->Width, view->GetWidget("GreenPanel")->Width) << "the bar gets its width back";
    }
}

TEST_F(LadderPixelsTest, RowsShowPricesVolumesBarsAndTheTotalsUnderTheDeeperSide)
{
    // Reference 100, limit-up 110: three bids (one at the limit, one of 0.4),
    // five asks (one of price 0).
    Trades(kListed, 100, {Match(100, 1, MatchTime(9, 0, 0), 99.5, 100, 1)}, 110, 90);
    Book(kListed, "110,30,100,12,99.5,0.4", "101,8,101.5,20,0,5,102.5,7,103,9");
    FivePriceViewUI* view = OpenView(kListed);
    ASSERT_NE(view->GetQuote(), nullptr);
    view->GetQuote()->Refresh();
    ASSERT_DOUBLE_EQ(view->GetQuote()->limitUpPrice, 110.0);
    Draw();

    Control* buyLabel = view->GetWidget("BuyLabel");
    Control* buyBar = view->GetWidget("BuyPanel");
    Control* sellV = view->GetWidget("SellVLabel");
    Control* panel = view->GetWidget("FivePricePanel");
    const int h = view->GetWidget("BuyVLabel")->Height;
    // The limit-up bid's price cell is filled red with white text.
    EXPECT_TRUE(Near(Pixel(buyLabel->Left + 1, buyLabel->Top + 1), kRed)) << std::hex << Pixel(buyLabel->Left + 1, buyLabel->Top + 1);
    EXPECT_TRUE(Shows(buyLabel, 0, kWhite));
    // The largest bid's bar spans its column; the 0.4 bid has none (the
    // panel's own colour shows, as beside the column).
    const uint32_t background = Pixel(panel->Left + 2, buyBar->Top + 1);
    EXPECT_FALSE(Near(Pixel(buyBar->Left + 1, buyBar->Top + 1), background));
    EXPECT_TRUE(Near(Pixel(buyBar->Left + buyBar->Width - 2, buyBar->Top + 2 * h + 1), background));
    EXPECT_FALSE(Near(Pixel(buyBar->Left + buyBar->Width - 2, buyBar->Top + h + 1), background))
        << "12 of 30 still has a bar at its right end";
    // The totals' line lies under the fifth (last) ask row, the deeper
    // side's, not under the third bid row, where the fourth ask still reads.
    EXPECT_TRUE(Near(Pixel(panel->Left + 3, sellV->Top + 5 * h), kTotalLine)) << std::hex << Pixel(panel->Left + 3, sellV->Top + 5 * h);
    EXPECT_FALSE(Near(Pixel(panel->Left + 3, sellV->Top + 3 * h), kTotalLine));
    // The last captions written were the totals.
    EXPECT_EQ(dynamic_cast<Label*>(view->GetWidget("BuyVLabel"))->Caption, "42");
    EXPECT_EQ(dynamic_cast<Label*>(view->GetWidget("SellVLabel"))->Caption, "49");
    EXPECT_FALSE(Shows(view->GetWidget("NoDataLabel1"), 0, kNoDataText));
}

// However many levels each side has (no bids at all after the close, fewer
// asks than bids, both full), every figure of the ladder stands on its own:
// the totals under the deeper side's last row, no text over another.
TEST_F(LadderPixelsTest, TheTotalsNeverLieOverALevelOfEitherSide)
{
    struct Case {
        const char* what;
        const char* bids;
        const char* asks;
        int rows;  // of the deeper side
    } const cases[] = {
        {"no bids, five asks", "", "1.31,223,1.32,188,1.33,220,1.34,196,1.35,52", 5},
        {"two bids, four asks", "1.30,7,1.29,9", "1.31,223,1.32,188,1.33,220,1.34,196", 4},
        {"five bids, one ask", "1.30,7,1.29,9,1.28,11,1.27,13,1.26,15", "1.31,223", 5},
        {"five and five", "1.30,7,1.29,9,1.28,11,1.27,13,1.26,15", "1.31,223,1.32,188,1.33,220,1.34,196,1.35,52", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book(kListed, c.bids, c.asks);
        FivePriceViewUI* view = OpenView(kListed);
        UIEvent event(kEventFivePrice, 0, 0, nullptr);
        event.text = "sub-2330";
        manager->SendEvent(event);
        std::vector<ShapeDisplay::DrawnText> texts;
        ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
        Draw();
        ShapeDisplay::SetTextObserver(nullptr);
        Control* sellV = view->GetWidget("SellVLabel");
        Control* panel = view->GetWidget("FivePricePanel");
        const int h = view->GetWidget("BuyVLabel")->Height;
        EXPECT_TRUE(Near(Pixel(panel->Left + 3, sellV->Top + c.rows * h), kTotalLine))
            << std::hex << Pixel(panel->Left + 3, sellV->Top + c.rows * h);
        for (size_t a = 0; a < texts.size(); ++a)
            for (size_t b = a + 1; b < texts.size(); ++b) {
                const ShapeRect& p = texts[a].box;
                const ShapeRect& q = texts[b].box;
                const bool over = p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;
                EXPECT_FALSE(over && !texts[a].text.empty() && !texts[b].text.empty())
                    << texts[a].text << " over " << texts[b].text;
            }
        view->Close();
        manager->Update(0.0f);
    }
}

TEST_F(LadderPixelsTest, ALevelOfLessThanHalfALotShowsDashes)
{
    Book(kListed, "100,0.4", "101,0.4");
    FivePriceViewUI* view = OpenView(kListed);
    auto* volume = dynamic_cast<Label*>(view->GetWidget("BuyVLabel"));
    Control* panel = view->GetWidget("FivePricePanel");
    Draw();
    EXPECT_EQ(view->GetLargestVolume(), 0);
    // The row's volume reads "- -" (three glyph cells), the total under it
    // "0" (one cell).
    EXPECT_GE(LitSpan(volume, 0), 3 * 8 - 2);
    EXPECT_LE(LitSpan(volume, volume->Height), 8);
    // With no largest volume no bar is drawn at all.
    Control* buyBar = view->GetWidget("BuyPanel");
    EXPECT_TRUE(Near(Pixel(buyBar->Left + buyBar->Width - 2, buyBar->Top + 1),
                     Pixel(panel->Left + 2, buyBar->Top + 1)));
    EXPECT_EQ(volume->Caption, "0") << "the bid total";
}

TEST_F(LadderPixelsTest, BothSidesEmptyPaintTheNoDataLabel)
{
    Book(kListed, "", "");
    FivePriceViewUI* view = OpenView(kListed);
    Book(kListed, "abc", "");  // a book that has content but no whole level
    UIEvent event(kEventFivePrice, 0, 0, nullptr);
    event.text = "sub-2330";
    manager->SendEvent(event);
    ASSERT_TRUE(view->GetBidLevels().empty());
    Draw();
    EXPECT_TRUE(Shows(view->GetWidget("NoDataLabel1"), 0, kNoDataText));
    // The split bar is still drawn.
    Control* bar = view->GetWidget("GreenPanel");
    EXPECT_TRUE(Near(Pixel(bar->Left + 5, bar->Top + 1), kGreen));
}

}  // namespace

// Rows of the signal list drawn on a headless GL context: the limit panel
// under a white price, the mini chart's colours at the reference crossing
// and its fading fill, flat days, the selected row's shine and the chip
// cells' grid, checked in pixels read back.
#include "listdrawfixture.h"

#include "Vexo/display/shapedisplay.h"
#include "source/frame/customuimanager.h"
#include "source/lists/viewstockui.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "support/fixedmetricsfont.h"
#include "support/screenfixture.h"
#include "support/tempfolder.h"

#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int kCanvas = 128;
constexpr uint32_t kBlack = 0xFF000000u;

uint32_t Rgb(int r, int g, int b)
{
    return 0xFF000000u | static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

const uint32_t kRed = Rgb(255, 62, 39);
const uint32_t kGreen = Rgb(49, 169, 49);

// A signal list on a layout of the test's own, fitted 1:1 into the canvas.
class DrawnList : public ViewStockUI {
public:
    explicit DrawnList(std::string layout) : ViewStockUI(nullptr), layout_(std::move(layout)) {}
    std::string GetLayoutFile() const override { return layout_; }

private:
    std::string layout_;
};

class RowDrawingTest : public ListDrawingTest {
protected:
    RowDrawingTest() : ListDrawingTest(kCanvas, kCanvas) {}

    void SetUp() override
    {
        ListDrawingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The program's synthetic stock table; one of its listed stocks.
        StockPreset::Table().Clear();
        ASSERT_TRUE(LoadStockPresetFile("stock.txt"));
        code_ = "1104";
        ASSERT_NE(StockPreset::Find(code_), nullptr);
        ViewStockUI::CurrentMode = 0;
        ViewStockUI::ShowVolumePeak = false;
        ViewStockUI::SetServices(&services_);

        const std::string layout =
            folder.Write("rows.xml", LayoutXml({
                                         {"BasePanel", 0, 0, kCanvas, kCanvas, 3, {{"Color", "00000000"}}},
                                         {"BgPanel", 0, 0, kCanvas, kCanvas, 3, {{"Color", "00000000"}}},
                                         {"StockListPanel", 0, 0, kCanvas, kCanvas, 3, {{"Color", "00000000"}}},
                                         {"ModePanel0", 0, 0, kCanvas, 100, 3, {{"Color", "ff404040"}}},
                                         {"ChartPanel0", 8, 8, 100, 40, 3, {{"Color", "00000000"}}},
                                         {"CellPanel0", 8, 52, 102, 40, 3, {{"Color", "00000000"}}},
                                         {"LimitPanel0", 40, 100, 60, 20, 2, {{"Color", "ff000000"}}},
                                         {"PriceLabel0", 40, 100, 60, 20, 10},
                                         {"BuySellPanel0", 8, 120, 100, 6, 3, {{"Color", "00000000"}}},
                                         {"StockShinePanel", 0, 0, kCanvas, 10, 3, {{"Color", "ff00ffff"}}},
                                     }));
        list = new DrawnList(layout);
        ASSERT_TRUE(list->Open(false));
        list->SetVisible(true);
        list->SetSymbols({code_}, true);
        row = static_cast<ViewStockUI::MyStockInfo*>(list->FindRow(code_));
        ASSERT_NE(row, nullptr);
        // Hidden templates are moved and painted by the row drawing alone.
        display.Clear(kBlack);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            StockPreset::Table().Clear();
            ViewStockUI::SetServices(nullptr);
            ViewStockUI::ShowVolumePeak = true;
        }
        ListDrawingTest::TearDown();
    }

    // A row with limits 90..110 around a reference of 100.
    void Limits(double last)
    {
        row->referencePrice = 100;
        row->limitUpPrice = 110;
        row->limitDownPrice = 90;
        row->lastPrice = last;
        row->priceText = "110.00";
        row->color = 0x00273EFFu;
    }
    void Bars(std::initializer_list<std::pair<int, float>> timeAndClose, float open, float average)
    {
        row->bars.clear();
        for (const auto& bar : timeAndClose) {
            KLineBar made;
            made.time = bar.first;
            made.close = bar.second;
            made.open = open;
            made.avgPrice = average;
            row->bars.push_back(made);
        }
        row->barsLoaded = true;
    }
    Control* Template(int entry) const { return list->GetTemplate(0, entry); }

    class QuietServices : public ViewStockUI::Services {
    public:
        bool SubscribeQuote(const std::string&, std::string& key) override
        {
            key = "sub";
            return false;
        }
        bool SubscribeSchool(const std::string&) override { return false; }
        void RequestStockChipData(const std::string&) override { ++chipRequests; }
        int chipRequests = 0;
    };

    TempFolder folder;
    DrawnList* list = nullptr;
    ViewStockUI::MyStockInfo* row = nullptr;
    QuietServices services_;
    std::string code_;
};

TEST_F(RowDrawingTest, ALimitUpRowHasTheRedPanelUnderAWhitePrice)
{
    Limits(110);
    list->DrawRow(list->GetListPanel(), *row, 0, 0);
    EXPECT_TRUE(row->drawn);
    // Outside the price's text the panel shows; the text cells are white.
    EXPECT_EQ(Pixel(98, 118), kRed);
    int white = 0;
    for (int x = 40; x < 100; ++x)
        for (int y = 100; y < 120; ++y)
            white += Pixel(x, y) == 0xFFFFFFFFu ? 1 : 0;
    EXPECT_GT(white, 20);

    // Below the limit the panel is not drawn and the price takes the change colour.
    display.Clear(kBlack);
    Limits(105);
    list->DrawRow(list->GetListPanel(), *row, 0, 0);
    EXPECT_EQ(Pixel(98, 118), kBlack);
    int red = 0;
    for (int x = 40; x < 100; ++x)
        for (int y = 100; y < 120; ++y)
            red += Near(Pixel(x, y), kRed) ? 1 : 0;
    EXPECT_GT(red, 20);
}

TEST_F(RowDrawingTest, TheMiniChartSwitchesColourAtTheCrossingAndItsFillFadesToTheReference)
{
    // 101 at x 0 (y 0) to 99 at x 100 (y 40): the reference 100 at y 20 is
    // crossed at x 50.
    Limits(99);
    Bars({{0, 101.0f}, {16200, 99.0f}}, 101.0f, 101.0f);
    list->DrawRow(list->GetListPanel(), *row, 0, 0);
    const int x0 = 8;
    const int y0 = 8;
    auto columnHas = [&](int x, uint32_t color, int from, int to) {
        for (int y = from; y < to; ++y)
            if (Near(Pixel(x0 + x, y0 + y), color))
                return true;
        return false;
    };
    EXPECT_TRUE(columnHas(25, kRed, 8, 13)) << "the line above the reference is red";
    EXPECT_FALSE(columnHas(25, kGreen, 1, 40));
    EXPECT_TRUE(columnHas(75, kGreen, 28, 33)) << "the line below the reference is green";
    EXPECT_FALSE(columnHas(75, kRed, 1, 40));
    // The colour changes at the crossing, not before.
    EXPECT_TRUE(columnHas(45, kRed, 15, 20));
    EXPECT_TRUE(columnHas(55, kGreen, 20, 25));
    // The fill fades out toward the reference line.
    for (int x : {15, 30, 70, 85}) {
        const uint32_t at = Pixel(x0 + x, y0 + 20);
        EXPECT_TRUE(Near(at, kBlack, 12)) << "x " << x << " " << std::hex << at;
    }
    // Between the line and the reference the fill is red and fainter nearer the reference.
    const uint32_t nearLine = Pixel(x0 + 20, y0 + 10);
    const uint32_t nearRef = Pixel(x0 + 20, y0 + 18);
    EXPECT_GT(nearLine & 0xFF, nearRef & 0xFF);
}

TEST_F(RowDrawingTest, AFlatDayAndAPanelWithoutHeightDrawAtMidHeight)
{
    Limits(100);
    Bars({{0, 100.0f}, {8100, 100.0f}, {16200, 100.0f}}, 100.0f, 100.0f);
    list->DrawRow(list->GetListPanel(), *row, 0, 0);
    // The line lies along the middle of the panel (y 20), in white.
    int lit = 0;
    for (int y = 8 + 18; y < 8 + 23; ++y)
        lit += Pixel(8 + 50, y) != kBlack ? 1 : 0;
    EXPECT_GT(lit, 0);
    EXPECT_EQ(Pixel(8 + 50, 8 + 5), kBlack);
    // A bar past the session draws nothing beyond the chart.
    display.Clear(kBlack);
    Bars({{0, 101.0f}, {16200, 101.0f}, {20000, 99.0f}}, 101.0f, 101.0f);
    list->DrawRow(list->GetListPanel(), *row, 0, 0);
    for (int x = 8 + 102; x < kCanvas; ++x)
        for (int y = 8; y < 8 + 40; ++y)
            ASSERT_EQ(Pixel(x, y), kBlack) << x << "," << y;
    Template(ViewStockUI::kChartPanel)->Height = 0;
    list->DrawRow(list->GetListPanel(), *row, 0, 0);
}

TEST_F(RowDrawingTest, TheVolumePeakFollowsTheFirstLargestVolume)
{
    ViewStockUI::ShowVolumePeak = true;
    Limits(100);
    // Closes 101 (y 0), 100.5 (y 10) and 99 (y 40) with volumes 5, 9, 9: the
    // peak line lies at the second bar's close.
    Bars({{0, 101.0f}, {8100, 100.5f}, {16200, 99.0f}}, 101.0f, 101.0f);
    row->bars[0].volume = 5;
    row->bars[1].volume = 9;
    row->bars[2].volume = 9;
    list->DrawRow(list->GetListPanel(), *row, 0, 0);
    const uint32_t peak = Rgb(0xf0, 0xc0, 0x40);
    int atPeak = 0;
    int atLast = 0;
    for (int x = 8 + 60; x < 8 + 100; ++x) {
        atPeak += Near(Pixel(x, 8 + 10), peak, 8) || Near(Pixel(x, 8 + 9), peak, 8) ? 1 : 0;
        atLast += Near(Pixel(x, 8 + 39), peak, 8) ? 1 : 0;
    }
    EXPECT_GT(atPeak, 30);
    EXPECT_EQ(atLast, 0);
}

TEST_F(RowDrawingTest, TheSelectedRowGetsItsBackgroundAndAShine)
{
    Limits(100);
    list->SelectSymbol(code_);
    list->PaintRows(list->GetListPanel());
    EXPECT_EQ(Template(ViewStockUI::kModePanel)->Height, 100);
    EXPECT_EQ(list->GetShinePanel()->Height, 120);
    EXPECT_EQ(Pixel(120, 60), Rgb(255, 255, 0)) << "the shine over the row";
    // The row's bottom line.
    list->SelectSymbol("");
    display.Clear(kBlack);
    list->PaintRows(list->GetListPanel());
    EXPECT_EQ(Pixel(120, 99), Rgb(64, 64, 64));
    EXPECT_EQ(Pixel(120, 60), kBlack);
}

TEST_F(RowDrawingTest, ChipCellsFillTheCellPanelExactly)
{
    list->DrawRow(list->GetListPanel(), *row, 0, 0);
    EXPECT_EQ(services_.chipRequests, 1);
    for (auto& cell : row->chipCells)
        cell.fillColor = Color(0.0f, 0.0f, 1.0f, 1.0f);
    display.Clear(kBlack);
    list->DrawRow(list->GetListPanel(), *row, 0, 0);
    EXPECT_EQ(services_.chipRequests, 1) << "asked once per row";
    const uint32_t blue = Rgb(0, 0, 255);
    // Panel (8, 52) 102 x 40: cells of 24 x 19 with gaps of 2.
    EXPECT_EQ(Pixel(8, 52), blue);
    EXPECT_EQ(Pixel(8 + 101, 52 + 39), blue);
    EXPECT_EQ(Pixel(8 + 23, 52 + 1), blue);
    EXPECT_EQ(Pixel(8 + 24, 52 + 1), kBlack) << "the gap";
    EXPECT_EQ(Pixel(8 + 26, 52 + 1), blue);
    EXPECT_EQ(Pixel(8 + 1, 52 + 19), kBlack) << "the gap between the lines";
    EXPECT_EQ(Pixel(8 + 1, 52 + 21), blue);
    EXPECT_EQ(Pixel(8 + 102, 52 + 10), kBlack) << "nothing past the panel";
}

// The sell/buy bar: the sells' share from the left in the fall colour, the
// buys' rest in the rise colour; a share out of range is held to the bar and
// an unknown one splits it in half. Panel (8, 120), 100 x 6: a per cent is a pixel.
TEST_F(RowDrawingTest, TheSellBuyBarIsGreenForTheSellsFromTheLeftAndRedForTheBuys)
{
    struct Case {
        const char* what;
        float sellPercent;
        int split;  // the first red column, 0..100
    };
    const Case cases[] = {
        {"a quarter sold", 25, 25}, {"three quarters sold", 75, 75}, {"all bought", 0, 0},
        {"all sold", 100, 100},     {"more than all sold", 140, 100}, {"less than none sold", -30, 0},
        {"unknown", std::nanf(""), 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        row->sellPercent = c.sellPercent;
        display.Clear(kBlack);
        list->DrawRow(list->GetListPanel(), *row, 0, 0);
        for (int x : {0, 1, c.split - 2, c.split - 1, c.split, c.split + 1, 98, 99}) {
            if (x < 0 || x > 99)
                continue;
            EXPECT_EQ(Pixel(8 + x, 123), x < c.split ? kGreen : kRed) << "column " << x;
        }
        EXPECT_EQ(Pixel(8 + 100, 123), kBlack) << "nothing past the bar";
    }
}

TEST_F(RowDrawingTest, ARowsNoteStaysInTheStripOfTheSignBadges)
{
    // The note takes the code's face; with the code's size its line would be
    // taller than the badge strip and rise into the row above.
    const std::string font = "<Name>Noto Sans CJK TC</Name><Size>18</Size><Color>ffffffff</Color><Flags>300</Flags>";
    const std::string layout = folder.Write(
        "noted.xml", LayoutXml({
                         {"BasePanel", 0, 0, kCanvas, kCanvas, 3, {{"Color", "00000000"}}},
                         {"BgPanel", 0, 0, kCanvas, kCanvas, 3, {{"Color", "00000000"}}},
                         {"StockListPanel", 0, 0, kCanvas, kCanvas, 3, {{"Color", "00000000"}}},
                         {"ModePanel0", 0, 0, kCanvas, 100, 3, {{"Color", "00000000"}}},
                         {"StatePanel0", 8, 30, 150, 14, 3, {{"Color", "00000000"}}},
                         {"StockNoLabel0", 8, 50, 56, 22, 10, {{"Font", font}}},
                     }));
    auto* noted = new DrawnList(layout);
    ASSERT_TRUE(noted->Open(false));
    noted->SetVisible(true);
    noted->SetSymbols({code_}, true);
    auto* entry = static_cast<ViewStockUI::MyStockInfo*>(noted->FindRow(code_));
    ASSERT_NE(entry, nullptr);
    entry->stateText = "進 10:01:00";
    entry->code.clear();
    entry->name.clear();
    display.Clear(kBlack);
    noted->DrawRow(noted->GetListPanel(), *entry, 0, 0);
    int inside = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 170; ++x) {
            const uint32_t p = Pixel(x, y);
            // Bright text pixels only (the row line at the bottom is grey).
            if ((p & 0xFFu) < 0xC0u || ((p >> 8) & 0xFFu) < 0xC0u || y >= 99)
                continue;
            (y >= 30 - 1 && y < 30 + 14 + 1 ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 20) << "the note is written";
    EXPECT_EQ(outside, 0) << "no part of it above or below its strip";
}

} // namespace

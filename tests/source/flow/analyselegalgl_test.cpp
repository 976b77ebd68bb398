// The institutional investors page as drawn: candles and band bars read back
// from a headless GL context with the fixed-metrics font, on the program's
// layout at its design size.
#include "analyselegalfixture.h"
#include "flowpixelsfixture.h"

#include "source/market/markethelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Read-back pixels: R | G << 8 | B << 16 | A << 24.
constexpr uint32_t kRise = 0xFF273EFFu;  // #ff3e27
constexpr uint32_t kFall = 0xFF31A931u;  // #31a931
constexpr uint32_t kWhite = 0xFFFFFFFFu;

bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

class AnalyseLegalPixelsTest : public FlowPixelsTest<AnalyseLegalTest> {
protected:
    // Screen y of a price in the chart panel.
    static int PriceY(AnalyseLegalUI* page, float v)
    {
        Control* chart = page->GetWidget("ChartPanel");
        const float range = page->GetPriceTop() - page->GetPriceBottom();
        return chart->Top + static_cast<int>((page->GetPriceTop() - v) * chart->Height / range);
    }
    static int RowScreenX(AnalyseLegalUI* page, int i)
    {
        return page->GetWidget("ChartPanel")->Left + RowX(page, i);
    }
};

TEST_F(AnalyseLegalPixelsTest, BodiesTakeTheirDirectionsColour)
{
    FillDaily(40);
    RefPtr<GameCenter::CandleChartData> flat = center->CandleList(GameCenter::kCandleDay).Get(10);
    flat->open = flat->close;
    AnalyseLegalUI* page = OpenPage();
    ASSERT_EQ(page->GetRows().size(), 40u);
    ASSERT_GT(page->GetItemWidth(), 8.0f);
    Draw();
    struct Case {
        const char* what;
        int row;
        uint32_t colour;
    } const cases[] = {{"rising", 3, kRise}, {"falling", 4, kFall}, {"rising, newest", 38, kRise}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AnalyseLegalUI::FlowRow& r = page->GetRows()[static_cast<size_t>(c.row)];
        const int y = PriceY(page, (r.open + r.close) / 2);
        const uint32_t got = Pixel(RowScreenX(page, c.row) + 4, y);
        EXPECT_TRUE(Near(got, c.colour)) << std::hex << got;
    }
    // Open equal to close: a white body one pixel high.
    const int y = PriceY(page, page->GetRows()[10].close);
    int white = 0;
    for (int dy = -2; dy <= 2; ++dy)
        white += Near(Pixel(RowScreenX(page, 10) + 4, y + dy), kWhite) ? 1 : 0;
    EXPECT_EQ(white, 1);
}

TEST_F(AnalyseLegalPixelsTest, BandBarsStandAboveOrHangBelowTheMiddle)
{
    FillDaily(40);
    AnalyseLegalUI* page = OpenPage();
    ASSERT_EQ(page->GetBandBound(0), 1000);
    Draw();
    Control* bands = page->GetWidget("BigPanel");
    Control* caption = page->GetWidget("LargeNameLabel");
    const int hc = caption->Height;
    const int d = (bands->Height - hc) / 3;
    const int half = (d - hc) / 2;
    const int middle = bands->Top + hc + half;
    // Row 37's first group is +1000 (the bound), row 36's -1000.
    const int x37 = bands->Left + RowX(page, 37) + 4;
    const int x36 = bands->Left + RowX(page, 36) + 4;
    EXPECT_TRUE(Near(Pixel(x37, middle - half / 2), kRise)) << std::hex << Pixel(x37, middle - half / 2);
    EXPECT_FALSE(Near(Pixel(x37, middle + half / 2), kRise));
    EXPECT_TRUE(Near(Pixel(x36, middle + half / 2), kFall)) << std::hex << Pixel(x36, middle + half / 2);
    EXPECT_FALSE(Near(Pixel(x36, middle - half / 2), kFall));
}

uint32_t Packed(const Color& c)
{
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::max(0.0f, std::min(1.0f, v)) * 255.0f)); };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | 0xFF000000u;
}

TEST_F(AnalyseLegalPixelsTest, AverageSpanMarkersAreTheGeneratedTriangleInTheAveragesColour)
{
    FillDaily(40);
    AnalyseLegalUI* page = OpenPage();
    ASSERT_EQ(page->GetRows().size(), 40u);
    Draw();
    Control* chart = page->GetWidget("ChartPanel");
    Control* triangle = page->GetWidget("TrianglePanel");
    const int bottom = chart->Top + chart->Height;
    // Rows count - 5 and count - 20 begin the 5- and 20-row spans (palette 0
    // and 2); count - 60 lies before the first row. Row 30 has no marker.
    struct Case {
        int row;
        int palette;  // -1: no marker
    } const cases[] = {{35, 0}, {20, 2}, {30, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const int x = chart->Left + RowX(page, c.row);
        // The base is as wide as the panel, the tip a point at its top.
        const uint32_t base = Pixel(x, bottom - 2);
        const uint32_t beside = Pixel(x - triangle->Width / 2 + 1, bottom - triangle->Height + 2);
        if (c.palette < 0) {
            EXPECT_FALSE(Near(base, Packed(GetPaletteColor(0))) || Near(base, Packed(GetPaletteColor(2))))
                << std::hex << base;
            continue;
        }
        EXPECT_TRUE(Near(base, Packed(GetPaletteColor(c.palette)))) << std::hex << base;
        EXPECT_TRUE(Near(Pixel(x - triangle->Width / 2 + 2, bottom - 1), Packed(GetPaletteColor(c.palette))));
        EXPECT_FALSE(Near(beside, Packed(GetPaletteColor(c.palette)))) << std::hex << beside;
    }
}

// Ties go to the earliest row; a row that is both the highest and the lowest
// gets the red high mark only.
TEST_F(AnalyseLegalPixelsTest, HighAndLowMarksTakeTheEarliestRowAndOneRowGetsOnlyTheHighMark)
{
    struct Case {
        const char* what;
        bool flat;
        int highest, lowest;
    } const cases[] = {{"ties", false, 10, 5}, {"one row both", true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillDaily(40);
        GCArray<GameCenter::CandleChartData>& list = center->CandleList(GameCenter::kCandleDay);
        for (int i = 0; i < list.Count(); ++i) {
            RefPtr<GameCenter::CandleChartData> item = list.Get(static_cast<uint32_t>(i));
            if (c.flat)
                item->open = item->close = item->high = item->low = 50;
            item->value1 = item->value2 = item->value3 = 0;
        }
        if (!c.flat) {
            list.Get(10)->high = list.Get(20)->high = 999;
            list.Get(5)->low = list.Get(15)->low = 1;
        }
        AnalyseLegalUI* page = OpenPage();
        ASSERT_EQ(page->GetRows().size(), 40u);
        EXPECT_EQ(page->GetHighestIndex(), c.highest);
        EXPECT_EQ(page->GetLowestIndex(), c.lowest);
        Draw();
        Control* chart = page->GetWidget("ChartPanel");
        int red = 0, green = 0;
        for (int y = chart->Top - 40; y < chart->Top + chart->Height + 40; ++y) {
            for (int x = chart->Left; x < chart->Left + chart->Width; ++x) {
                const uint32_t p = Pixel(x, y);
                red += p == 0xFF0000FFu;
                green += p == 0xFF00FF00u;
            }
        }
        EXPECT_GT(red, 0);
        EXPECT_EQ(green > 0, !c.flat);
        page->Close();
        Run(0.05f);
    }
}

}  // namespace

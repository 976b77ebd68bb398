// The margin trading page as drawn: candles, margin bars and balance lines
// read back from a headless GL context with the fixed-metrics font, on the
// program's layout at its design size.
#include "analysemarginfixture.h"
#include "flowpixelsfixture.h"

#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/flow/flowchartui.h"
#include "source/shell/mainframeui.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Read-back pixels: R | G << 8 | B << 16 | A << 24.
constexpr uint32_t kRise = 0xFF273EFFu;  // #ff3e27
constexpr uint32_t kFall = 0xFF31A931u;  // #31a931
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kLine = 0xFFD1A911u;  // (17, 169, 209)

bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

class AnalyseMarginPixelsTest : public FlowPixelsTest<AnalyseMarginTest> {
protected:
    static int PriceY(AnalyseMarginUI* page, float v)
    {
        Control* chart = page->GetWidget("ChartPanel");
        const float range = page->GetPriceTop() - page->GetPriceBottom();
        return chart->Top + static_cast<int>((page->GetPriceTop() - v) * chart->Height / range);
    }
    // Band k's top (a) and height (c) in the band panel.
    static void Band(AnalyseMarginUI* page, int k, int* a, int* c)
    {
        Control* bands = page->GetWidget("BigPanel");
        const int hc = page->GetWidget("LargeNameLabel")->Height;
        const int d = (bands->Height - page->GetWidget("DateLabel")->Height) / 3;
        *a = hc + k * d;
        *c = d - hc;
    }
};

TEST_F(AnalyseMarginPixelsTest, BodiesTakeTheirDirectionsColour)
{
    FillMargin(40);
    AnalyseMarginUI* page = OpenMargin();
    ASSERT_EQ(page->GetRows().size(), 40u);
    ASSERT_GT(page->GetItemWidth(), 8.0f);
    Draw();
    Control* chart = page->GetWidget("ChartPanel");
    struct Case {
        const char* what;
        int row;
        uint32_t colour;
    } const cases[] = {{"rising", 3, kRise}, {"falling", 4, kFall}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AnalyseMarginUI::FlowRow& r = page->GetRows()[static_cast<size_t>(c.row)];
        const uint32_t got = Pixel(chart->Left + RowX(page, c.row) + 4, PriceY(page, (r.open + r.close) / 2));
        EXPECT_TRUE(Near(got, c.colour)) << std::hex << got;
    }
}

// Every figure of the detail table takes its sign's colour: red above 0,
// green below, white at 0; the date column keeps the list's own.
TEST_F(AnalyseMarginPixelsTest, DetailFiguresTakeTheirSignsColour)
{
    FillMargin(40);
    AnalyseMarginUI* page = OpenMargin();
    ListBox* list = page->GetDetailList();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->Items.size(), static_cast<size_t>(3 * FlowChartUI::kColumns));
    Draw();
    auto count = [&](const ShapeRect& r, uint32_t colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += Near(Pixel(list->Left + x, list->Top + y), colour) ? 1 : 0;
        return n;
    };
    int seen[3] = {0, 0, 0};
    for (size_t i = 0; i < list->Items.size(); ++i) {
        if (i % FlowChartUI::kColumns == 0)
            continue;
        ShapeRect r;
        if (!list->ItemRect(static_cast<int>(i), r) || r.top < 0 || r.bottom > list->Height)
            continue;
        SCOPED_TRACE(std::to_string(i) + ": " + list->Items[i]);
        const long v = std::strtol(list->Items[i].c_str(), nullptr, 10);
        const uint32_t colour = v > 0 ? kRise : v < 0 ? kFall : kWhite;
        ++seen[v > 0 ? 0 : v < 0 ? 1 : 2];
        EXPECT_GT(count(r, colour), 0);
        for (uint32_t other : {kRise, kFall, kWhite})
            if (other != colour)
                EXPECT_EQ(count(r, other), 0) << std::hex << other;
    }
    // The table shows figures of every sign.
    for (int n : seen)
        EXPECT_GT(n, 0);
}

TEST_F(AnalyseMarginPixelsTest, SignedBarsFromTheMiddlePlainBarsFromTheBottomAndLines)
{
    FillMargin(40);
    AnalyseMarginUI* page = OpenMargin();
    ASSERT_EQ(page->GetSignedBound(0), 1000);
    Draw();
    Control* bands = page->GetWidget("BigPanel");
    int a = 0, c = 0;
    Band(page, 0, &a, &c);
    const int middle = bands->Top + a + c / 2;
    // Corporate row i is row 39 - i: row 37 (i = 2) A = +1000, row 39 A = -1000.
    const int up = bands->Left + RowX(page, 37) + 4;
    const int down = bands->Left + RowX(page, 39) + 4;
    EXPECT_TRUE(Near(Pixel(up, middle - c / 4), kRise)) << std::hex << Pixel(up, middle - c / 4);
    EXPECT_FALSE(Near(Pixel(up, middle + c / 4), kRise));
    EXPECT_TRUE(Near(Pixel(down, middle + c / 4), kFall)) << std::hex << Pixel(down, middle + c / 4);
    EXPECT_FALSE(Near(Pixel(down, middle - c / 4), kFall));

    // Band 3: H = i, white from the bottom; the oldest row is the highest.
    Band(page, 2, &a, &c);
    const int oldest = bands->Left + RowX(page, 0) + 4;
    EXPECT_TRUE(Near(Pixel(oldest, bands->Top + a + c - 3), kWhite)) << std::hex << Pixel(oldest, bands->Top + a + c - 3);
    EXPECT_TRUE(Near(Pixel(oldest, bands->Top + a + c / 2), kWhite));

    // Band 2's line F = 100 i falls from its top at the oldest row to 0.
    Band(page, 1, &a, &c);
    int lines = 0;
    const int x = bands->Left + RowX(page, 20);
    for (int y = bands->Top + a; y < bands->Top + a + c; ++y)
        lines += Near(Pixel(x, y), kLine) ? 1 : 0;
    EXPECT_GE(lines, 1);
    // G is 0 everywhere: band 3 has no line.
    Band(page, 2, &a, &c);
    int none = 0;
    for (int y = bands->Top + a; y < bands->Top + a + c; ++y)
        for (int i = 1; i < 40; i += 7)
            none += Near(Pixel(bands->Left + RowX(page, i), y), kLine) ? 1 : 0;
    EXPECT_EQ(none, 0);
}

TEST_F(AnalyseMarginPixelsTest, ExtremeBarsStayInsideTheirBand)
{
    FillMargin(40);
    GCArray<GameCenter::CorporateData>& flows = center->CorporateList();
    flows.Get(0)->value27 = INT_MAX;
    flows.Get(1)->value27 = INT_MIN;
    AnalyseMarginUI* page = OpenMargin();
    ASSERT_EQ(page->GetSignedBound(0), INT_MAX);
    Draw();
    Control* bands = page->GetWidget("BigPanel");
    int a = 0, c = 0;
    Band(page, 0, &a, &c);
    const int middle = bands->Top + a + c / 2;
    // Row 39 is +INT_MAX: a full half-band rise; row 38 the full fall.
    EXPECT_TRUE(Near(Pixel(bands->Left + RowX(page, 39) + 4, middle - c / 4), kRise));
    EXPECT_TRUE(Near(Pixel(bands->Left + RowX(page, 38) + 4, middle + c / 4), kFall));
}

// Scrolled above the main frame's content: no candles, only the cursor
// line, which runs from the chart panel down to the bottom of BgPanel.
TEST_F(AnalyseMarginPixelsTest, AChartOutsideTheContentDrawsOnlyTheCursorLine)
{
    // Hidden, so that only the page is drawn; its content area still counts.
    MainFrameUI* main = OpenFrame(false);
    ASSERT_NE(main, nullptr);
    FillMargin(40);
    AnalyseMarginUI* page = OpenMargin();
    DoubleClick(page, RowX(page, 20));
    ASSERT_TRUE(page->IsCursorMode());
    Control* chart = page->GetWidget("ChartPanel");
    Control* bg = page->GetWidget("BgPanel");
    const int oldTop = chart->Top;
    const int rowX = chart->Left + RowX(page, 3) + 4;
    const AnalyseMarginUI::FlowRow& r = page->GetRows()[3];
    const int bodyY = PriceY(page, (r.open + r.close) / 2);
    const ShapeRect content = main->GetContentRect();
    chart->Top = content.top - chart->Height - 5;
    Draw();
    const int lineX = chart->Left + page->GetCursorX();
    // The line reaches BgPanel's bottom; the scroll bars drawn later cover
    // its last stretch, so it is read down to the bands' bottom.
    Control* bands = page->GetWidget("BigPanel");
    const int bottom = std::min(bg->Top + bg->Height, bands->Top + bands->Height);
    EXPECT_FALSE(Near(Pixel(rowX, bodyY), kRise)) << std::hex << Pixel(rowX, bodyY);
    int white = 0, rows = 0;
    std::string missing;
    for (int y = std::max(0, oldTop); y < std::min(kH, bottom) - 1; y += 9, ++rows) {
        const bool hit = Near(Pixel(lineX, y), kWhite) || Near(Pixel(lineX - 1, y), kWhite) || Near(Pixel(lineX + 1, y), kWhite);
        white += hit ? 1 : 0;
        if (!hit)
            missing += " " + std::to_string(y);
    }
    EXPECT_EQ(white, rows) << "missing at y" << missing;
    chart->Top = oldTop;
}

// Every candle the chart holds is drawn, the oldest and the newest too,
// its body in its direction's colour: red for a close above the open, green
// below; on both pages that share the chart.
template <class Page>
void ExpectEveryBodyInItsColour(Page* page, const std::function<uint32_t(int, int)>& pixel)
{
    Control* chart = page->GetWidget("ChartPanel");
    ASSERT_NE(chart, nullptr);
    const float range = page->GetPriceTop() - page->GetPriceBottom();
    ASSERT_GT(range, 0.0f);
    const int count = static_cast<int>(page->GetRows().size());
    ASSERT_EQ(count, 40);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const auto& r = page->GetRows()[static_cast<size_t>(i)];
        ASSERT_NE(r.open, r.close);
        const int x = chart->Left + static_cast<int>((i + 0.5f) * page->GetItemWidth() + page->GetScrollOffset());
        ASSERT_GT(x, chart->Left);
        ASSERT_LT(x, chart->Left + chart->Width);
        const int y = chart->Top + static_cast<int>((page->GetPriceTop() - (r.open + r.close) / 2) * chart->Height / range);
        // Beside the centre, where the wick and the average lines pass.
        const uint32_t got = pixel(x + 4, y);
        EXPECT_TRUE(Near(got, r.close > r.open ? kRise : kFall)) << std::hex << got;
    }
}

TEST_F(AnalyseMarginPixelsTest, EveryCandleFromTheOldestToTheNewestIsDrawnInItsDirectionsColour)
{
    FillMargin(40);
    const auto pixel = [this](int x, int y) { return Pixel(x, y); };
    {
        SCOPED_TRACE("AnalyseLegalUI");
        AnalyseLegalUI* page = OpenPage();
        Draw();
        ExpectEveryBodyInItsColour(page, pixel);
        page->Close();
        manager->Update(0.0f);
    }
    {
        SCOPED_TRACE("AnalyseMarginUI");
        AnalyseMarginUI* page = OpenMargin();
        Draw();
        ExpectEveryBodyInItsColour(page, pixel);
    }
}

// Zoomed in to the fewest rows and scrolled to each end and between, every
// row drawn keeps its figures under its own candle in each band: the A bar
// in its sign's colour on the first band, the F balance line through the
// row's value on the second, the white H bar on the third. A band that drew
// its rows where they stand unscrolled would put another row's figure there.
TEST_F(AnalyseMarginPixelsTest, AScrolledChartDrawsEveryBandsFiguresUnderTheirRow)
{
    FillMargin(40);
    AnalyseMarginUI* page = OpenMargin();
    Control* chart = page->GetWidget("ChartPanel");
    Control* bands = page->GetWidget("BigPanel");
    ScrollBar* move = page->GetMoveBar();
    ASSERT_NE(move, nullptr);
    page->SetVisibleCount(page->GetMinVisible(), true);
    ASSERT_LT(page->GetVisibleCount(), 40);
    const std::vector<AnalyseMarginUI::FlowRow>& rows = page->GetRows();
    ASSERT_EQ(rows.size(), 40u);
    int shifted = 0;
    for (const int position : {move->Min, (move->Min + move->Max) / 2, move->Max}) {
        SCOPED_TRACE("move bar at " + std::to_string(position));
        move->Position = position;
        page->OnMoveScroll(move);
        Draw();
        // Each end of the scroll puts the rows somewhere else.
        shifted += std::fabs(page->GetScrollOffset()) >= page->GetItemWidth() ? 1 : 0;
        const int lineBound = page->GetLineBound(1);
        ASSERT_GT(lineBound, 0);
        int checked = 0;
        for (int i = 1; i < 40; ++i) {
            const float centre = (i + 0.5f) * page->GetItemWidth() + page->GetScrollOffset();
            if (centre < page->GetItemWidth() || centre > static_cast<float>(chart->Width) - page->GetItemWidth())
                continue;
            SCOPED_TRACE("row " + std::to_string(i));
            const AnalyseMarginUI::FlowRow& r = rows[static_cast<size_t>(i)];
            ASSERT_TRUE(r.figures);
            const int x = bands->Left + static_cast<int>(centre);
            int a = 0, c = 0;
            // Band 1: the A bar, up in red or down in green, none at 0.
            Band(page, 0, &a, &c);
            const int middle = bands->Top + a + c / 2;
            const uint32_t up = Pixel(x + 3, middle - 3), down = Pixel(x + 3, middle + 3);
            if (r.a > 0) {
                EXPECT_TRUE(Near(up, kRise)) << std::hex << up;
                EXPECT_FALSE(Near(down, kFall)) << std::hex << down;
            } else if (r.a < 0) {
                EXPECT_TRUE(Near(down, kFall)) << std::hex << down;
                EXPECT_FALSE(Near(up, kRise)) << std::hex << up;
            } else {
                EXPECT_FALSE(Near(up, kRise) || Near(down, kFall)) << std::hex << up << " " << down;
            }
            // Band 2: the F line passes through the row's value at its centre.
            Band(page, 1, &a, &c);
            const int y = bands->Top + a + c - static_cast<int>(static_cast<int64_t>(r.f) * c / lineBound);
            bool line = false;
            for (int dy = -2; dy <= 2 && !line; ++dy)
                for (int dx = -1; dx <= 1 && !line; ++dx)
                    line = Near(Pixel(x + dx, y + dy), kLine);
            EXPECT_TRUE(line) << "no balance line at y " << y << " for F " << r.f;
            // Band 3: the H bar stands white from the bottom when H is above 0.
            Band(page, 2, &a, &c);
            const uint32_t h = Pixel(x + 3, bands->Top + a + c - 2);
            EXPECT_EQ(Near(h, kWhite), r.h > 0) << std::hex << h << " for H " << r.h;
            ++checked;
        }
        EXPECT_GE(checked, page->GetMinVisible() - 3);
    }
    EXPECT_GE(shifted, 1);
}

}  // namespace

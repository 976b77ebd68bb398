// The valuation band page as drawn: bands, the top band line, the close, the
// grid and the cross-hair read back from a headless GL context with the
// fixed-metrics font, on the program's layout at its design size.
#include "analysefluidfixture.h"
#include "flowpixelsfixture.h"

#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Read-back pixels: R | G << 8 | B << 16 | A << 24, from "#rrggbb".
uint32_t Rgb(uint32_t hex)
{
    return 0xFF000000u | ((hex >> 16) & 0xFF) | (hex & 0xFF00) | ((hex & 0xFF) << 16);
}
// The layout's string 2386, in order.
const uint32_t kBands[5] = {Rgb(0x2b4f81), Rgb(0x3a6ea5), Rgb(0x4f8f5a), Rgb(0x9a7b2f), Rgb(0xc0392b)};
const uint32_t kPrice = Rgb(0xfffa00);
const uint32_t kGrid = Rgb(0x4c4c4c);
const uint32_t kBlack = Rgb(0x000000);
const uint32_t kWhite = Rgb(0xffffff);

bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

class AnalyseFluidPixelsTest : public FlowPixelsTest<AnalyseFluidTest> {
protected:
    void TearDown() override
    {
        if (colours) {
            colours->TextTC = savedColours;
            colours = nullptr;
        }
        FlowPixelsTest::TearDown();
    }

    // 2025-07-05 .. 2025-12-01 all take the last window (earnings 58, book
    // value 160): a close of 580 is PER 10 and PBR 3.625 every day, so every
    // band line is flat at 580 x factor.
    void FillFlat(int days, float (*close)(int) = [](int) { return 580.0f; })
    {
        FillSixteenQuarters();
        FillDays(days, 2025, 12, 1, close);
    }
    // Screen y of a value on a chart.
    static int Y(AnalyseFluidUI* page, Control* panel, float v, bool per)
    {
        const float top = per ? page->GetPerAxisTop() : page->GetPbrAxisTop();
        const float bottom = per ? page->GetPerAxisBottom() : page->GetPbrAxisBottom();
        return panel->Top + static_cast<int>((top - v) * panel->Height / (top - bottom));
    }
    static int X(AnalyseFluidUI* page, Control* panel, float rows)
    {
        return panel->Left + static_cast<int>(page->GetOriginX() + rows * page->GetRowWidth());
    }
    void SetColours(const std::string& text)
    {
        colours = static_cast<StringPreset*>(StringPreset::Table().FindById(2386));
        ASSERT_NE(colours, nullptr);
        savedColours = colours->TextTC;
        colours->TextTC = text;
    }

    StringPreset* colours = nullptr;
    std::string savedColours;
};

TEST_F(AnalyseFluidPixelsTest, BandsTopLineAndCloseInTheirColours)
{
    FillFlat(150);
    AnalyseFluidUI* page = OpenFluid();
    ASSERT_EQ(page->GetPerBandRows().size(), 91u);
    Draw();
    for (const char* name : {"PerPanel", "PbrPanel"}) {
        SCOPED_TRACE(name);
        const bool per = std::string(name) == "PerPanel";
        Control* panel = page->GetWidget(name);
        const ValuationRow& r = (per ? page->GetPerBandRows() : page->GetPbrBandRows())[40];
        ASSERT_FLOAT_EQ(r.value[2], 580.0f);
        const int x = X(page, panel, 40.5f);
        for (int k = 0; k < 4; ++k) {
            const int y = Y(page, panel, (r.value[k] + r.value[k + 1]) / 2, per);
            EXPECT_TRUE(Near(Pixel(x, y), kBands[k])) << k << " " << std::hex << Pixel(x, y);
        }
        // The top line is 3 pixels wide, the close too.
        const int top = Y(page, panel, r.value[4], per);
        int topHits = 0, priceHits = 0;
        for (int dy = -2; dy <= 2; ++dy) {
            topHits += Near(Pixel(x, top + dy), kBands[4]);
            priceHits += Near(Pixel(x, Y(page, panel, 580.0f, per) + dy), kPrice);
        }
        EXPECT_GE(topHits, 2);
        EXPECT_LE(topHits, 4);
        EXPECT_GE(priceHits, 2);
        EXPECT_LE(priceHits, 4);
        // Above the bands: the panel, and the top grid line across it.
        const int above = Y(page, panel, r.value[4] + 40, per);
        EXPECT_FALSE(Near(Pixel(x, above), kBands[4]));
        EXPECT_TRUE(Near(Pixel(x, panel->Top), kGrid)) << std::hex << Pixel(x, panel->Top);
    }
}

// The close and the top band line run through every row's figure, from the
// oldest row to the newest, on both charts: a line that stopped a row short
// would leave the newest day, the one read first, undrawn.
TEST_F(AnalyseFluidPixelsTest, TheCloseAndTheTopLinePassThroughEveryRowFromTheOldestToTheNewest)
{
    FillSixteenQuarters();
    FillDays(150, 2025, 12, 1, [](int day) { return 560.0f + static_cast<float>(day % 5) * 8.0f; });
    AnalyseFluidUI* page = OpenFluid();
    ASSERT_GT(page->GetPerBandRows().size(), 60u);
    ASSERT_GT(page->GetRowWidth(), 8.0f);
    Draw();
    struct Line {
        const char* what;
        uint32_t colour;
        float (*figure)(const ValuationRow&);
    } const lines[] = {
        {"close", kPrice, [](const ValuationRow& r) { return r.price; }},
        {"top band line", kBands[4], [](const ValuationRow& r) { return r.value[4]; }},
    };
    for (const char* name : {"PerPanel", "PbrPanel"}) {
        const bool per = std::string(name) == "PerPanel";
        Control* panel = page->GetWidget(name);
        const std::vector<ValuationRow>& rows = per ? page->GetPerBandRows() : page->GetPbrBandRows();
        for (const Line& line : lines) {
            for (size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(std::string(name) + " " + line.what + ", row " + std::to_string(i) + " of " +
                             std::to_string(rows.size()));
                ASSERT_TRUE(rows[i].valid[4]);
                const int x = X(page, panel, static_cast<float>(i));
                const int y = Y(page, panel, line.figure(rows[i]), per);
                // A 3-pixel line may end a pixel short of its last point.
                bool drawn = false;
                for (int dx = -2; dx <= 1 && !drawn; ++dx)
                    for (int dy = -2; dy <= 2 && !drawn; ++dy)
                        drawn = Near(Pixel(x + dx, y + dy), line.colour);
                EXPECT_TRUE(drawn) << "nothing at " << x << "," << y;
            }
        }
    }
}

TEST_F(AnalyseFluidPixelsTest, AnInvalidNextRowEndsTheBandAtTheRowsMiddle)
{
    // Day 100 closes at 100: its factor-1.0 line (580) reaches three times
    // the close, so that day has no bands in either chart.
    FillFlat(150, [](int i) { return i == 100 ? 100.0f : 580.0f; });
    AnalyseFluidUI* page = OpenFluid();
    ASSERT_EQ(page->GetPerBandRows().size(), 91u);
    ASSERT_EQ(page->GetPbrBandRows().size(), 91u);
    const int j = 100 - 59;
    ASSERT_FALSE(page->GetPerBandRows()[static_cast<size_t>(j)].valid[0]);
    ASSERT_TRUE(page->GetPerBandRows()[static_cast<size_t>(j - 1)].valid[0]);
    ASSERT_GT(page->GetRowWidth(), 8.0f);
    Draw();
    for (const char* name : {"PerPanel", "PbrPanel"}) {
        SCOPED_TRACE(name);
        const bool per = std::string(name) == "PerPanel";
        Control* panel = page->GetWidget(name);
        // Band 3 lies above the close, whose line falls steeply into day j.
        const ValuationRow& r = (per ? page->GetPerBandRows() : page->GetPbrBandRows())[static_cast<size_t>(j - 1)];
        const int y = Y(page, panel, (r.value[3] + r.value[4]) / 2, per);
        EXPECT_TRUE(Near(Pixel(X(page, panel, j - 1 + 0.25f), y), kBands[3]));
        EXPECT_FALSE(Near(Pixel(X(page, panel, j - 1 + 0.8f), y), kBands[3]));
        EXPECT_FALSE(Near(Pixel(X(page, panel, j + 0.5f), y), kBands[3]));
        // The next valid row starts its band again.
        const ValuationRow& n = (per ? page->GetPerBandRows() : page->GetPbrBandRows())[static_cast<size_t>(j + 1)];
        const int yn = Y(page, panel, (n.value[3] + n.value[4]) / 2, per);
        EXPECT_TRUE(Near(Pixel(X(page, panel, j + 1.25f), yn), kBands[3]));
    }
}

TEST_F(AnalyseFluidPixelsTest, PerBandsFollowTheNextRowPbrBandsStepFlat)
{
    // 2025-05-15 takes window 11 (earnings 54, book 150), the next day
    // window 12 (58, 160): the lines jump up between the two rows.
    FillSixteenQuarters();
    FillDays(140, 2025, 6, 20, [](int) { return 580.0f; });
    AnalyseFluidUI* page = OpenFluid();
    const std::vector<ValuationRow>& per = page->GetPerBandRows();
    int i = -1;
    for (size_t n = 0; n < per.size(); ++n)
        if (per[n].label == "20250515")
            i = static_cast<int>(n);
    ASSERT_GE(i, 0);
    ASSERT_GT(page->GetRowWidth(), 8.0f);
    Draw();
    for (const char* name : {"PerPanel", "PbrPanel"}) {
        SCOPED_TRACE(name);
        const bool isPer = std::string(name) == "PerPanel";
        Control* panel = page->GetWidget(name);
        const std::vector<ValuationRow>& rows = isPer ? page->GetPerBandRows() : page->GetPbrBandRows();
        const ValuationRow& a = rows[static_cast<size_t>(i)];
        const ValuationRow& b = rows[static_cast<size_t>(i + 1)];
        const int yA = Y(page, panel, a.value[0], isPer);
        const int yB = Y(page, panel, b.value[0], isPer);
        ASSERT_GT(yA - yB, 8);
        // Just above the lower edge of band 0 at row i, most of the way to
        // the next row: inside a flat step, below a rising trapezoid.
        const uint32_t got = Pixel(X(page, panel, i + 0.85f), yA - 2);
        EXPECT_EQ(Near(got, kBands[0]), !isPer) << std::hex << got;
    }
}

TEST_F(AnalyseFluidPixelsTest, OneBandRowDrawsOnlyTheGrid)
{
    FillFlat(60);
    AnalyseFluidUI* page = OpenFluid();
    ASSERT_EQ(page->GetPerBandRows().size(), 1u);
    ASSERT_FALSE(page->GetPerAxisLabels().empty());
    Draw();
    Control* panel = page->GetWidget("PerPanel");
    int coloured = 0, grid = 0;
    for (int y = panel->Top; y < panel->Top + panel->Height; ++y) {
        for (int x = panel->Left + 1; x < panel->Left + panel->Width; x += 97) {
            const uint32_t p = Pixel(x, y);
            for (uint32_t c : kBands)
                coloured += Near(p, c);
            coloured += Near(p, kPrice);
            grid += Near(p, kGrid);
        }
    }
    EXPECT_EQ(coloured, 0);
    EXPECT_GT(grid, 0);
}

TEST_F(AnalyseFluidPixelsTest, TheCrossHairIsBlackAtTheRowsCentre)
{
    FillFlat(150);
    AnalyseFluidUI* page = OpenFluid();
    DoubleClick(page, RowX(page, 30));
    ASSERT_TRUE(page->IsCursorActive());
    Draw();
    for (const char* name : {"PerPanel", "PbrPanel"}) {
        SCOPED_TRACE(name);
        Control* panel = page->GetWidget(name);
        const int cy = std::string(name) == "PerPanel" ? page->GetCursorYPer() : page->GetCursorYPbr();
        const int x = panel->Left + page->GetCursorX();
        int column = 0;
        for (int dx = -1; dx <= 1; ++dx)
            column += Near(Pixel(x + dx, panel->Top + 5), kBlack);
        EXPECT_GE(column, 1);
        int black = 0;
        for (int dy = -1; dy <= 1; ++dy)
            black += Near(Pixel(panel->Left + 3, panel->Top + cy + dy), kBlack);
        EXPECT_GE(black, 1);
        EXPECT_FALSE(Near(Pixel(panel->Left + 3, panel->Top + cy + 6), kBlack));
        // The line stands at the row's centre, not at its left edge.
        EXPECT_FALSE(Near(Pixel(X(page, panel, 30.0f) + 1, panel->Top + 5), kBlack));
    }
}

TEST_F(AnalyseFluidPixelsTest, MissingColoursFallBackToWhite)
{
    SetColours("#ff0000,#00ff00");
    FillFlat(150);
    AnalyseFluidUI* page = OpenFluid();
    ASSERT_EQ(page->GetPerColors().size(), 2u);
    ASSERT_EQ(page->GetPerBandRows().size(), 91u);
    Draw();
    Control* panel = page->GetWidget("PerPanel");
    const ValuationRow& r = page->GetPerBandRows()[40];
    const int x = X(page, panel, 40.5f);
    const uint32_t want[4] = {Rgb(0xff0000), Rgb(0x00ff00), kWhite, kWhite};
    for (int k = 0; k < 4; ++k) {
        const int y = Y(page, panel, (r.value[k] + r.value[k + 1]) / 2, true);
        EXPECT_TRUE(Near(Pixel(x, y), want[k])) << k << " " << std::hex << Pixel(x, y);
    }
    EXPECT_TRUE(Near(Pixel(x, Y(page, panel, r.value[4], true)), kWhite));
}

}  // namespace

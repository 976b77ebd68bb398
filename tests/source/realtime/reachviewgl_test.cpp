// The pool-history chart as drawn: candles, event signs, volume bars, a flat
// range and the locked cross-hair, read back from a headless GL context.
#include "pagepixels.h"
#include "reachviewfixture.h"

#include "Vexo/widgets/scrollbar.h"
#include "source/market/markethelpers.h"
#include "source/net/schoolstomp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace pagepixels;
constexpr uint32_t kRiseSign = 0xFF273EFFu;  // a rise arrow's red
constexpr uint32_t kFallSign = 0xFF31A931u;  // a fall arrow's green
constexpr uint32_t kPanel = 0xFF15161Eu;    // the panels

class ReachPixelsTest : public PagePixels<ReachViewTest> {};

TEST_F(ReachPixelsTest, SignsSitUnderTheLowForKindZeroAndOverTheHighForKindOne)
{
    SetMinuteHistory(60, 600, 0.5f);
    ReachViewUI* page = OpenReach();
    PutPool(false, {{11, 9, 20, 10, "0", 1}, {11, 9, 40, 10, "1", 1}});
    Send(page, SchoolStomp::kMsgPoolHistory);
    ASSERT_EQ(page->GetBars()[20].eventKind, 0);
    ASSERT_EQ(page->GetBars()[40].eventKind, 1);
    Draw(page);
    Control* main = page->GetMainPanel();
    const float H = static_cast<float>(main->Height);
    auto y = [&](float v) {
        return static_cast<int>((page->GetPriceTop() - v) * H / (page->GetPriceTop() - page->GetPriceBottom()));
    };
    // Kind 0 is a rise arrow in red under the low, kind 1 a fall arrow in
    // green over the high: each sign says which way it points.
    struct Case {
        int bar;
        bool below;
        uint32_t colour;
        uint32_t other;
    };
    for (const Case& c : {Case{20, true, kRiseSign, kFallSign}, Case{40, false, kFallSign, kRiseSign}}) {
        SCOPED_TRACE(c.bar);
        const ReachViewUI::ReachBar& b = page->GetBars()[static_cast<size_t>(c.bar)];
        const int x = main->Left + static_cast<int>(page->BarCentre(c.bar));
        const int low = main->Top + y(b.low);
        const int high = main->Top + y(b.high);
        const int under = RectCount(x - 2, low + 2, 5, 10, c.colour);
        const int over = RectCount(x - 2, high - 12, 5, 10, c.colour);
        EXPECT_EQ(under > 0, c.below) << under;
        EXPECT_EQ(over > 0, !c.below) << over;
        EXPECT_EQ(RectCount(x - 2, c.below ? low + 2 : high - 12, 5, 10, c.other), 0);
    }
}

TEST_F(ReachPixelsTest, VolumeBarsTakeTheBarsDirection)
{
    struct Case {
        const char* what;
        float step;
        uint32_t colour;
    };
    for (const Case& c : {Case{"rising", 0.5f, kRed}, Case{"falling", -0.5f, kGreen}, Case{"flat", 0.0f, kWhite}}) {
        SCOPED_TRACE(c.what);
        SetMinuteHistory(60, 600, c.step);
        ReachViewUI* page = OpenReach();
        Draw(page);
        Control* sub = page->GetSubPanel();
        const int x = static_cast<int>(page->BarCentre(30));
        EXPECT_TRUE(Near(gl.ReadPixel(sub->Left + x, sub->Top + sub->Height - 2), c.colour))
            << std::hex << gl.ReadPixel(sub->Left + x, sub->Top + sub->Height - 2);
        // Candles of the same direction in the main chart (a flat one is a
        // single row the average lines run over).
        if (c.step != 0.0f) {
            EXPECT_GT(ColumnCount(page->GetMainPanel(), x, c.colour), 0);
        }
        page->Close();
        frame->Close();
    }
}

TEST_F(ReachPixelsTest, AFlatRangeDrawsTheCandlesAtMidHeight)
{
    SetMinuteHistory(60, 50.0f, 0.0f);
    ReachViewUI* page = OpenReach();
    ASSERT_FLOAT_EQ(page->GetPriceTop(), page->GetPriceBottom());
    Draw(page);
    Control* main = page->GetMainPanel();
    const int x = static_cast<int>(page->BarCentre(30));
    // The candle and the average lines over it: one row in the middle.
    const std::vector<int> rows = RowsOtherThan(main, x, {kPanel, kGrid});
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(rows.front(), main->Height / 2, 1);
    EXPECT_NEAR(rows.back(), main->Height / 2, 1);
}

TEST_F(ReachPixelsTest, TheAverageLinesShowInTheirPaletteColoursAgainstThePanel)
{
    InitPalette();
    SetMinuteHistory(60, 600, 0.5f);
    ReachViewUI* page = OpenReach();
    Draw(page);
    Control* main = page->GetMainPanel();
    const int x = static_cast<int>(page->BarCentre(50));
    for (int k : {0, 1, 2}) {
        SCOPED_TRACE(k);
        const Color c = GetPaletteColor(k);
        const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(c.b * 255 + 0.5f) << 16 |
                                static_cast<uint32_t>(c.g * 255 + 0.5f) << 8 | static_cast<uint32_t>(c.r * 255 + 0.5f);
        // A line in the panel's own colour would be drawn and still unseen.
        EXPECT_GT(Distance(colour, kPanel), 64) << std::hex << colour;
        EXPECT_GT(ColumnCount(main, x, colour), 0) << std::hex << colour;
    }
}

TEST_F(ReachPixelsTest, TheCrossHairShowsOnlyWhileLocked)
{
    SetMinuteHistory(60, 600, 0.5f);
    ReachViewUI* page = OpenReach();
    Control* sub = page->GetSubPanel();
    Control* main = page->GetMainPanel();
    const int x = static_cast<int>(page->BarCentre(30));
    struct Case {
        const char* what;
        bool locked;
    };
    for (const Case& c : {Case{"unlocked", false}, Case{"locked", true}}) {
        SCOPED_TRACE(c.what);
        if (c.locked)
            main->handlers.onDoubleClick(main, 0, x, 10);
        ASSERT_EQ(page->IsLocked(), c.locked);
        Draw(page);
        // Rising bars: red volume bars; only the cross-hair is white.
        EXPECT_EQ(ColumnCount(sub, x, kWhite) > sub->Height / 2, c.locked);
        EXPECT_EQ(ColumnCount(main, x, kWhite) > main->Height / 2, c.locked);
    }
}

// The highest and the lowest bar in view carry their price in a box: a
// rise-coloured box over the highest, a fall-coloured one under the lowest,
// each standing over its own bar wherever the chart is scrolled to.
TEST_F(ReachPixelsTest, TheHighAndLowTagsStandOverTheirBarsInTheirColoursAtEveryScroll)
{
    std::vector<Day> days;
    for (int i = 0; i < 150; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "2026%02d%02d", 1 + i / 28, 1 + i % 28);
        const float c = 100.0f + 20.0f * std::sin(static_cast<float>(i) / 9.0f);
        days.push_back({key, c - 0.5f, c + 1.0f, c - 1.0f, c, 10});
    }
    SetDays(days);
    ReachViewUI* page = OpenReach();
    Press(page->GetCandleButton(1));
    ScrollBar* bar = page->GetMoveBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->Max, 0) << "more days than the chart shows at once";
    Control* main = page->GetMainPanel();
    // The longest run of the colour along a row of pixels: its start and length.
    auto longestRun = [](const std::vector<uint32_t>& row, uint32_t colour) {
        std::pair<int, int> best{0, 0};
        int start = 0;
        for (int x = 0; x <= static_cast<int>(row.size()); ++x) {
            if (x < static_cast<int>(row.size()) && Near(row[static_cast<size_t>(x)], colour))
                continue;
            if (x - start > best.second)
                best = {start, x - start};
            start = x + 1;
        }
        return best;
    };
    constexpr int kBoxEdge = 24;  // a run this long is a box's edge, not a candle
    // Today's bar, without a quote of its own, stays out of view.
    for (const int position : {0, bar->Max / 3, bar->Max * 2 / 3}) {
        SCOPED_TRACE("scrolled to " + std::to_string(position));
        bar->Position = position;
        page->OnMoveScroll(bar);
        Draw(page);
        const int highest = page->GetHighestIndex();
        const int lowest = page->GetLowestIndex();
        ASSERT_GE(highest, 0);
        ASSERT_GE(lowest, 0);
        const float H = static_cast<float>(main->Height);
        auto y = [&](float v) {
            return static_cast<int>((page->GetPriceTop() - v) * H / (page->GetPriceTop() - page->GetPriceBottom()));
        };
        struct Case {
            const char* what;
            int bar;
            int from, to;  // the rows of the main panel the box lies in
            uint32_t colour, other;
        };
        const Case cases[] = {
            {"highest", highest, 0, y(page->GetBars()[static_cast<size_t>(highest)].high) - 1, kRiseSign, kFallSign},
            {"lowest", lowest, y(page->GetBars()[static_cast<size_t>(lowest)].low) + 2, main->Height, kFallSign,
             kRiseSign},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const float centre = page->BarCentre(c.bar);
            int edges = 0;
            for (int row = std::max(0, c.from); row < std::min(c.to, main->Height); ++row) {
                const std::vector<uint32_t> pixels = gl.ReadRect(main->Left, main->Top + row, main->Width, 1);
                const std::pair<int, int> run = longestRun(pixels, c.colour);
                if (run.second >= kBoxEdge) {
                    ++edges;
                    EXPECT_LE(static_cast<float>(run.first), centre) << "row " << row;
                    EXPECT_GE(static_cast<float>(run.first + run.second), centre) << "row " << row;
                }
                EXPECT_LT(longestRun(pixels, c.other).second, kBoxEdge) << "row " << row;
            }
            EXPECT_GE(edges, 1) << "no box edge in its colour";
        }
    }
}

}  // namespace

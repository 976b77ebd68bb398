// The pool-history chart as drawn: candles, event signs, volume bars, a flat
// range and the locked cross-hair, read back from a headless GL context.
#include "pagepixels.h"
#include "reachviewfixture.h"

#include "source/market/markethelpers.h"
#include "source/net/schoolstomp.h"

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

}  // namespace

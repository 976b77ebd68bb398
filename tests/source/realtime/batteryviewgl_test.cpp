// The battery page as drawn: candles, volume bars, figure labels, the grid
// without bars and a flat day, read back from a headless GL context.
#include "batteryviewfixture.h"
#include "pagepixels.h"

#include "Vexo/widgets/label.h"

#include <cstdint>

namespace {

using namespace pagepixels;
constexpr uint32_t kBatteryBox = 0xFF00D0FFu;  // the battery figure's #ffd000
constexpr uint32_t kPanel = 0xFF15161Eu;       // the panels

class BatteryPixelsTest : public PagePixels<BatteryViewTest> {};

TEST_F(BatteryPixelsTest, CandlesAndVolumeBarsTakeTheBarsDirection)
{
    struct Case {
        const char* what;
        float step;
        uint32_t colour;
    };
    for (const Case& c : {Case{"rising", 1.0f, kRed}, Case{"falling", -1.0f, kGreen}, Case{"flat", 0.0f, kWhite}}) {
        SCOPED_TRACE(c.what);
        // The first bar opens at its close; the others move by step.
        BatteryViewUI* page = OpenBattery(Day(10, 600, c.step, 9));
        Draw(page);
        const int x = static_cast<int>(page->BarX(page->GetBars()[5]));
        EXPECT_GT(ColumnCount(page->GetCandlePanel(), x, c.colour), 0);
        Control* volume = page->GetVolumePanel();
        const float v = static_cast<float>(volume->Width) / 16200.0f;
        const int vx = static_cast<int>(page->GetBars()[5].seconds * v);
        EXPECT_TRUE(Near(gl.ReadPixel(volume->Left + vx, volume->Top + volume->Height - 2), c.colour))
            << std::hex << gl.ReadPixel(volume->Left + vx, volume->Top + volume->Height - 2);
        page->Close();
        frame->Close();
    }
}

TEST_F(BatteryPixelsTest, AFlatDayDrawsItsLineAtMidHeight)
{
    BatteryViewUI* page = OpenBattery({{905, 50, 50, 50, 50, 5}, {910, 50, 50, 50, 50, 5}, {915, 50, 50, 50, 50, 5}});
    Draw(page);
    Control* main = page->GetMainPanel();
    const int x = static_cast<int>((page->BarX(page->GetBars()[0]) + page->BarX(page->GetBars()[1])) / 2);
    const std::vector<uint32_t> column = gl.ReadRect(main->Left + x, main->Top, 1, main->Height);
    int row = -1;
    for (size_t y = 0; y < column.size(); ++y)
        if (Near(column[y], kWhite))
            row = static_cast<int>(y);
    EXPECT_NEAR(row, main->Height / 2, 1);
    // The candles sit there too (bar 2 lies clear of the extremes' marks).
    Control* candles = page->GetCandlePanel();
    const std::vector<int> rows = RowsOtherThan(candles, static_cast<int>(page->BarX(page->GetBars()[2])), {kPanel, kGrid});
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(rows.front(), candles->Height / 2, 1);
    EXPECT_NEAR(rows.back(), candles->Height / 2, 1);
}

TEST_F(BatteryPixelsTest, FigureLabelsShowOnlyWhereAFigureChanged)
{
    // Figures on bars 2 to 4, clear of the extremes' marks.
    BatteryViewUI* page = OpenBattery(Day(6, 600, 1), {{915, 3, 2}, {920, 3, 2}, {925, 4, 2}});
    Draw(page);
    Control* main = page->GetMainPanel();
    auto boxAt = [&](size_t bar) {
        const int x = main->Left + static_cast<int>(page->BarX(page->GetBars()[bar]));
        return RectCount(x - 2, main->Top - 30, 5, main->Height + 30, kBatteryBox);
    };
    EXPECT_GT(boxAt(2), 0);
    EXPECT_EQ(boxAt(3), 0);
    EXPECT_GT(boxAt(4), 0);
}

// A bar's two figures are stamped on either side of its price, each by its
// own label: the battery label writes the battery figure, the watch label the
// watch figure (3 for code table 0, 5 for code table 2), whichever differs.
TEST_F(BatteryPixelsTest, EachFigureLabelStampsItsOwnFigure)
{
    struct Case {
        Figure figure;
        const char* battery;
        const char* watch;
    };
    const Case cases[] = {
        {{915, 3, 2}, "3", "5"},
        {{915, 3, 0}, "3", "3"},
        {{915, 4, 2}, "4", "5"},
        {{915, 9, 0}, "9", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battery);
        BatteryViewUI* page = OpenBattery(Day(6, 600, 1), {c.figure});
        auto* battery = dynamic_cast<Label*>(page->GetWidget("BatteryLabel"));
        auto* watch = dynamic_cast<Label*>(page->GetWidget("WatchLabel"));
        ASSERT_NE(battery, nullptr);
        ASSERT_NE(watch, nullptr);
        battery->Caption = watch->Caption = "";
        Draw(page);
        EXPECT_EQ(battery->Caption, c.battery);
        EXPECT_EQ(watch->Caption, c.watch);
        page->Close();
        frame->Close();
        school->ClearSubscriptions();
    }
}

TEST_F(BatteryPixelsTest, WithoutBarsTheTicksAndGridStayUnderTheNoDataLabel)
{
    OpenFrame(kListed, Quote{}, {});
    auto* page = OpenChart<BatteryViewUI>();
    ASSERT_TRUE(page->GetBars().empty());
    Draw(page);
    for (Control* panel : {page->GetMainPanel(), page->GetCandlePanel(), page->GetVolumePanel()}) {
        // The 11:00 tick's line and the middle grid line.
        const int x = static_cast<int>(page->GetHourTicks()[2].position);
        EXPECT_GT(ColumnCount(panel, x, kGrid), panel->Height / 2);
        EXPECT_GT(RowCount(panel, panel->Height / 2, kGrid), panel->Width / 2);
        // Nothing else but the no-data caption, in the middle.
        EXPECT_EQ(ColumnCount(panel, panel->Width / 3, kWhite), 0);
    }
}

}  // namespace

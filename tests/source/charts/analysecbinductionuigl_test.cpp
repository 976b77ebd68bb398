// The convertible-bond page as drawn: a bond date's span over the chart in
// its colour at alpha 96, and the white rounded frames of the drop-down
// buttons.
#include "analysecbinductionfixture.h"
#include "analysekuiglfixture.h"

#include "Vexo/widgets/label.h"

namespace {

class AnalyseCBPixelsTest : public AnalyseKPixelsTest {
protected:
    AnalyseKUI* MakeScreen() override { return new AnalyseCBInductionUI(nullptr); }
    void TearDown() override
    {
        AnalyseKPixelsTest::TearDown();
        PresetRefresh::Reset();
    }
    void Load(const std::vector<std::string>& rows)
    {
        SetBonds(rows);
        Run(0.2f);
        Draw();
    }
    // The chart panel's bottom rows: no candle of the rising test row reaches
    // them after its first bars.
    int LowY() const { return chart->Top + chart->Height - 4; }
};

TEST_F(AnalyseCBPixelsTest, DateSpanTintsItsBarsOnly)
{
    const std::vector<std::string> keys = FillDaily(kListed, 60);
    Load({BondRow("1", kListed, "Bond",
                                 {"", Dated(keys[30]), "", "", "", ""})});
    ASSERT_EQ(screen->GetSpanMarkers().size(), 1u);
    ASSERT_TRUE(screen->IsBarVisible(20, static_cast<float>(chart->Width)));
    // (118, 119, 216) at 96 of 255 over the panel's dark blue-grey (16, 18, 26).
    struct Case {
        int bar;
        bool tinted;
    };
    const Case cases[] = {{20, false}, {24, false}, {26, true}, {30, true}, {34, true}, {36, false}, {40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        const uint32_t p = Pixel(BarX(c.bar), LowY());
        const int r = static_cast<int>(p & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                  b = static_cast<int>((p >> 16) & 0xFF);
        const bool tinted = std::abs(r - (16 + (118 - 16) * 96 / 255)) <= 3 &&
                            std::abs(g - (18 + (119 - 18) * 96 / 255)) <= 3 &&
                            std::abs(b - (26 + (216 - 26) * 96 / 255)) <= 3;
        EXPECT_EQ(tinted, c.tinted) << std::hex << p;
    }
}

TEST_F(AnalyseCBPixelsTest, DropDownButtonsHaveWhiteFrames)
{
    FillDaily(kListed, 30);
    Load({});
    // Without captions, only the frames are white.
    for (const char* name : {"GroupButton", "FuncSelectButton"})
        dynamic_cast<Label*>(screen->GetWidget(name))->Caption.clear();
    Draw();
    for (const char* name : {"GroupButton", "FuncSelectButton"}) {
        SCOPED_TRACE(name);
        Control* button = screen->GetWidget(name);
        ASSERT_NE(button, nullptr);
        const int y = button->Top + button->Height / 2;
        EXPECT_TRUE(Around(button->Left, y, kWhite)) << std::hex << Pixel(button->Left, y);
        EXPECT_FALSE(Near(Pixel(button->Left + 4, y), kWhite));
    }
}

}  // namespace

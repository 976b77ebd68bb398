// The disposal-notice page as drawn: a disposal period's span in its stock
// sign colour at half alpha over its bars only, the notice icons above or
// below their bars and stacked, and the no-data panel only once both
// requests went out.
#include "analysedisposalfixture.h"
#include "analysekuiglfixture.h"

#include "source/frame/stringids.h"
#include "source/market/stringpreset.h"

namespace {

class AnalyseDisposalPixelsTest : public AnalyseKPixelsTest {
protected:
    AnalyseKUI* MakeScreen() override { return new AnalyseDisposalUI(nullptr); }
    void SetUp() override
    {
        AnalyseKPixelsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        AddSpanSigns();
    }
    void TearDown() override
    {
        AnalyseKPixelsTest::TearDown();
        StockSignPreset::Table().Clear();
    }
    AnalyseDisposalUI* Page() const { return static_cast<AnalyseDisposalUI*>(screen); }
    // The lists as they stand, as after the punish reply.
    void Load()
    {
        Run(0.2f);
        UIEvent event(GameCenter::kMsgPunishData, 0, 0, nullptr);
        bool handled = false;
        screen->OnEvent(event, &handled);
        Draw();
    }
    int LowY() const { return chart->Top + chart->Height - 4; }
    static bool Blend(uint32_t p, int r, int g, int b, int alpha)
    {
        // Over the panel's (16, 18, 26).
        const int pr = static_cast<int>(p & 0xFF), pg = static_cast<int>((p >> 8) & 0xFF),
                  pb = static_cast<int>((p >> 16) & 0xFF);
        return std::abs(pr - (16 + (r - 16) * alpha / 255)) <= 3 && std::abs(pg - (18 + (g - 18) * alpha / 255)) <= 3 &&
               std::abs(pb - (26 + (b - 26) * alpha / 255)) <= 3;
    }
};

TEST_F(AnalyseDisposalPixelsTest, PeriodSpanTintsItsBarsInItsSignColour)
{
    const std::vector<std::string> keys = FillDaily(kListed, 60);
    // 20 minutes: the third sign row, (0.3, 0.2, 0.4) at alpha 0.5.
    AddPunishRow(*center, kListed, "Disposal", DashedKey(keys[29]), DashedKey(keys[34]), 20);
    Load();
    ASSERT_EQ(screen->GetSpanMarkers().size(), 1u);
    struct Case {
        int bar;
        bool tinted;
    };
    // From the bar after the start to the end's bar (whose right half the
    // span leaves open): sampled just left of each bar's centre.
    const Case cases[] = {{26, false}, {29, false}, {30, true}, {32, true}, {34, true}, {35, false}, {40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        const uint32_t p = Pixel(BarX(c.bar) - 2, LowY());
        EXPECT_EQ(Blend(p, 76, 51, 102, 127), c.tinted) << std::hex << p;
    }
}

// A period that runs out of the view at a side keeps its label whole, over
// the part of it in sight: never cut by the chart's edge.
TEST_F(AnalyseDisposalPixelsTest, ASpanRunningOutOfViewKeepsItsLabelWithinTheChart)
{
    const std::vector<std::string> keys = FillDaily(kListed, 400);
    Load();
    int first = 0;
    while (first < 400 && BarX(first) < chart->Left)
        ++first;
    ASSERT_GT(first, 80) << "the newest bars fill the view";
    const std::string label = StringPreset::GetString(StringId::kMinutesSpan, 5);
    struct Case {
        const char* what;
        int from, to;  // bars, against the first in view
    } const cases[] = {
        {"mostly out of view on the left", -70, 2},
        {"wholly in view", 10, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        center->PunishList().Clear();
        AddPunishRow(*center, kListed, "Disposal", DashedKey(keys[static_cast<size_t>(first + c.from)]),
                     DashedKey(keys[static_cast<size_t>(first + c.to)]), 5);
        std::vector<ShapeDisplay::DrawnText> texts;
        ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
        Load();
        ShapeDisplay::SetTextObserver(nullptr);
        int drawn = 0;
        for (const ShapeDisplay::DrawnText& t : texts) {
            if (t.text != label)
                continue;
            ++drawn;
            EXPECT_GE(t.box.left, chart->Left);
            EXPECT_LE(t.box.right, chart->Left + chart->Width);
            // Over the span's bars in sight.
            EXPECT_LE(t.box.left, BarX(first + c.to));
        }
        EXPECT_EQ(drawn, 1);
    }
}

// A period's label at the chart's top would cover the highest bar's price
// box there: it steps below the box, and no other text lies under it.
TEST_F(AnalyseDisposalPixelsTest, ASpanLabelLeavesTheHighAndLowPriceBoxesClear)
{
    const std::vector<std::string> keys = FillDaily(kListed, 60);
    Load();
    const int highest = screen->GetHighestBar();
    ASSERT_GE(highest, 2);
    const int last = std::min(highest + 2, 59);
    AddPunishRow(*center, kListed, "Disposal", DashedKey(keys[static_cast<size_t>(highest - 2)]),
                 DashedKey(keys[static_cast<size_t>(last)]), 5);
    std::vector<ShapeDisplay::DrawnText> texts;
    ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
    Load();
    ShapeDisplay::SetTextObserver(nullptr);
    const std::string label = StringPreset::GetString(StringId::kMinutesSpan, 5);
    auto meet = [](const ShapeRect& a, const ShapeRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    int drawn = 0;
    for (const ShapeDisplay::DrawnText& t : texts) {
        if (t.text != label)
            continue;
        ++drawn;
        EXPECT_GE(t.box.top, chart->Top) << "within the chart";
        for (const ShapeDisplay::DrawnText& other : texts)
            EXPECT_FALSE(&other != &t && !other.text.empty() && meet(t.box, other.box))
                << "the label lies over \"" << other.text << "\"";
    }
    EXPECT_EQ(drawn, 1);
}

TEST_F(AnalyseDisposalPixelsTest, NoticeIconsSitOverOrUnderTheirBarsAndStack)
{
    // A rising row: bar 5 lies in the lower half of the price range, bar 55
    // in the upper half.
    const std::vector<std::string> keys = FillDaily(kListed, 60);
    const std::string flag = StringPreset::GetString(StringId::kDisposalFlag);
    AddPunishRow(*center, kListed, flag, DashedKey(keys[35]), DashedKey(keys[35]), 0);
    AddPunishRow(*center, kListed, "Disposal", DashedKey(keys[35]), DashedKey(keys[36]), 7);
    AddPunishRow(*center, kListed, flag, DashedKey(keys[55]), DashedKey(keys[55]), 0);
    Load();
    ASSERT_EQ(Page()->GetNoticeMarkers().size(), 3u);
    const int s = screen->GetWidget("IconPanel1")->Width;
    ASSERT_GT(s, 4);
    const auto& bars = screen->GetBars();
    const float top = screen->GetPriceTop(), bottom = screen->GetPriceBottom();
    ASSERT_GT(top, bottom);
    for (int bar : {35, 55}) {
        SCOPED_TRACE(bar);
        const bool lower = (top - bars[static_cast<size_t>(bar)].close) / (top - bottom) > 0.5f;
        // Above the high when low in the range, else below the low.
        const int x = BarX(bar);
        const int edge = static_cast<int>(lower ? PriceY(bars[static_cast<size_t>(bar)].high)
                                                : PriceY(bars[static_cast<size_t>(bar)].low));
        const int first = lower ? edge - s / 2 : edge + s / 2;
        EXPECT_TRUE(Around(x, first, kWhite)) << std::hex << Pixel(x, first);
        // Two notices on bar 35: the second icon one icon further out.
        const int second = lower ? first - s : first + s;
        EXPECT_EQ(Around(x, second, kWhite), bar == 35) << std::hex << Pixel(x, second);
    }
}

TEST_F(AnalyseDisposalPixelsTest, NoDataPanelOnlyOnceBothRequestsWentOut)
{
    FillDaily(kListed, 30);
    Run(0.2f);
    Control* panel = screen->GetWidget("NoDataPanel");
    const int x = panel->Left + 2, y = panel->Top + 2;
    const uint32_t colour = 0xFF2E2220u;  // the panel's #20222e
    Draw();
    ASSERT_FALSE(Page()->BothAsked());
    EXPECT_FALSE(Near(Pixel(x, y), colour)) << std::hex << Pixel(x, y);
    Load();
    Run(0.1f);
    ASSERT_TRUE(Page()->BothAsked());
    Draw();
    EXPECT_TRUE(Near(Pixel(x, y), colour)) << std::hex << Pixel(x, y);
}

// A page frame beside another panel (the industry page) gives the page a
// narrow area away from the window's origin: the price grid's labels follow
// the page there and stand right of the chart, within the page.
TEST_F(AnalyseDisposalPixelsTest, GridLabelsFollowThePageIntoANarrowArea)
{
    const int left = 300, width = 704;
    screen->ResizeTo(width, 547);
    screen->MoveToAndRemember(left, 40);
    std::vector<KLineBar> bars;
    for (int i = 0; i < 120; ++i) {
        const float base = 80.0f + static_cast<float>(i % 7);
        bars.push_back(Bar(base, base + 2, base - 2, base + 1));
    }
    std::vector<ShapeDisplay::DrawnText> texts;
    ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
    Show(bars);
    ShapeDisplay::SetTextObserver(nullptr);
    const int chartRight = chart->Left + chart->Width;
    int rightOfChart = 0;
    for (const ShapeDisplay::DrawnText& t : texts) {
        // The grid's levels: prices with one decimal beside the chart's rows.
        if (t.text.size() != 4 || t.text[2] != '.' || t.box.top < chart->Top || t.box.bottom > chart->Top + chart->Height + 8)
            continue;
        const bool beside = t.box.left >= chartRight - 1 && t.box.right <= left + width;
        const bool mark = t.box.left >= chart->Left && t.box.right <= chartRight;
        EXPECT_TRUE(beside || mark) << t.text << " at " << t.box.left << ".." << t.box.right;
        rightOfChart += beside;
    }
    EXPECT_GE(rightOfChart, 4);
}

}  // namespace

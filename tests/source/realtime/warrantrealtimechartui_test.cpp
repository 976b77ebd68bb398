// The warrant intraday chart: the VP level of the heaviest minute up to the
// cursor, its read-out line and the order book's mode buttons.
#include "intradaychartfixture.h"
#include "support/boundwidgets.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/stringids.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/warrantrealtimechartui.h"

// With no cursor placed the whole day counts and the VP is minute 20's close. A cursor cuts the
// day off: at 25 minute 20 is still in, at 12 the heaviest left is minute 5, and at 3 it is minute
// 0.
TEST_F(IntradayChartTest, WarrantVpIsTheEarliestHeaviestMinuteUpToTheCursor)
{
    const std::vector<Minute> minutes = HeavyMinutesDay();
    OpenFrame(kListed, Quote{}, minutes);
    auto* chart = OpenChart<WarrantRealtimeChartUI>();
    EXPECT_FLOAT_EQ(chart->GetVpValue(), minutes[20].close);
    EXPECT_EQ(chart->GetVpText(), "610");  // the chart's plain-stock price format
    const Color expected = ParseHexColor(StringPreset::GetString(StringId::kVpColour));
    EXPECT_FLOAT_EQ(chart->GetVpColour().r, expected.r);

    struct Case {
        int cursor;
        float vp;
    };
    for (const Case& c : {Case{25, minutes[20].close}, Case{12, minutes[5].close}, Case{3, minutes[0].close}}) {
        SCOPED_TRACE(c.cursor);
        PointAt(chart, c.cursor);
        // A pointer that landed on another minute would make the VP check below compare the wrong
        // stretch of the day, so the test stops here.
        ASSERT_EQ(chart->GetCursorIndex(), c.cursor);
        EXPECT_FLOAT_EQ(chart->GetVpValue(), c.vp);
    }
    // The read-out's first line is the warrant's own, with the VP tag.
    auto* description = dynamic_cast<HTMLViewer*>(Named(chart, "Description"));
    ASSERT_NE(description, nullptr);
    ASSERT_GE(description->Document.Count(), 1);
    // The loop ended with the cursor on index 3, hence the time 09:03 in the read-out.
    EXPECT_NE(description->Document[0].find("09:03"), std::string::npos);
    EXPECT_NE(description->Document[0].find("VP " + chart->GetVpText()), std::string::npos);
}

TEST_F(IntradayChartTest, WarrantWithoutVolumeOrQuoteHasNoVp)
{
    // The closing 0 leaves the thirty minutes without volume, so no minute can be the heaviest:
    // the value is 0 and the text empty.
    OpenFrame(kListed, Quote{}, Walk(30, 600, 0.5f, 0));
    auto* chart = OpenChart<WarrantRealtimeChartUI>();
    EXPECT_FLOAT_EQ(chart->GetVpValue(), 0.0f);
    EXPECT_TRUE(chart->GetVpText().empty());
    // Painting without a VP has to pass as well; the handler is called directly instead of waiting
    // for a frame.
    chart->GetChartPanel()->handlers.onPaint(chart->GetChartPanel());
    chart->Close();
    frame->Close();

    // This frame is opened without OpenFrame, so the test gives it neither a quote nor minutes,
    // and the chart on it has to report no data.
    frame = new ViewPageframeUI;
    ASSERT_TRUE(frame->Open(false));
    chart = OpenChart<WarrantRealtimeChartUI>();
    EXPECT_FLOAT_EQ(chart->GetVpValue(), 0.0f);
    EXPECT_TRUE(chart->IsNoData());
}

TEST_F(IntradayChartTest, WarrantViewButtonsChooseTheBookMode)
{
    struct Case {
        const char* what;
        bool down0, down1;
        int mode;
    };
    const Case cases[] = {
        {"neither down: the list", false, false, FivePriceViewUI::kModeList},
        {"the first down: the ladder", true, false, FivePriceViewUI::kModeLadder},
        {"the second down: the list", false, true, FivePriceViewUI::kModeList},
    };
    OpenFrame(kListed, Quote{}, Walk(10, 600, 0.5f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built by hand, not through OpenChart, because the buttons have to be set between Open
        // and SetVisible.
        auto* chart = new WarrantRealtimeChartUI(frame);
        ASSERT_TRUE(chart->Open(false));
        chart->ResizeTo(1440, 900);
        ASSERT_NE(chart->GetViewButton(0), nullptr);
        ASSERT_NE(chart->GetViewButton(1), nullptr);
        chart->GetViewButton(0)->Down = c.down0;
        chart->GetViewButton(1)->Down = c.down1;
        chart->SetVisible(true);
        ASSERT_NE(chart->GetFivePrice(), nullptr);
        EXPECT_EQ(chart->GetFivePrice()->GetMode(), c.mode);
        // Once the chart is shown, exactly one button is down and it matches the mode, so the case
        // with neither down ends with the second pressed.
        EXPECT_EQ(chart->GetViewButton(0)->Down, c.mode == FivePriceViewUI::kModeLadder);
        EXPECT_EQ(chart->GetViewButton(1)->Down, c.mode == FivePriceViewUI::kModeList);
        // The book fills the five-price area.
        Control* area = Named(chart, "FivePricePanel");
        EXPECT_EQ(chart->GetFivePrice()->GetClientSize().x, area->Width);
        chart->Close();
    }
}

TEST_F(IntradayChartTest, TheWarrantLayoutHoldsEveryBoundWidget)
{
    using Kind = WidgetKind;
    const std::vector<BoundWidget> cases = {
        {"BgPanel", Kind::Any},        {"XPanel", Kind::Any},           {"YPanel", Kind::Any},
        {"RealTimePanel", Kind::Any},  {"ShinePanel", Kind::Any},       {"ShineCenterPanel", Kind::Any},
        {"NumLabel", Kind::Label},     {"DateLabel", Kind::Label},      {"MarkLabel", Kind::Label},
        {"XLabel", Kind::Label},       {"YLabel", Kind::Label},         {"RealTimeVolumePanel", Kind::Any},
        {"FivePricePanel", Kind::Any}, {"NoDataLabel", Kind::Label},    {"Description", Kind::Html},
        {"LockButton", Kind::Button},  {"ModeButton", Kind::Button},    {"ExpandButton", Kind::Button},
        {"TopPanel", Kind::Any},       {"BottomPanel", Kind::Any},      {"SignLabel", Kind::Label},
        {"MoveScrollBar", Kind::ScrollBar},  {"ZoomScrollBar", Kind::ScrollBar}, {"ZoomLabel", Kind::Label},
        {"ViewButton0", Kind::Button}, {"ViewButton1", Kind::Button},
    };
    OpenFrame(kListed, Quote{}, Walk(5, 600, 0.5f));
    auto* chart = OpenChart<WarrantRealtimeChartUI>();
    // A fatal check inside the helper would only leave the helper; this macro ends the test too,
    // before the lookups below are dereferenced.
    ASSERT_NO_FATAL_FAILURE(
        ExpectBoundWidgets(cases, [&](const std::string& name) { return Named(chart, name.c_str()); }));
    // The expand button straddles the top panel's lower edge.
    Control* expand = Named(chart, "ExpandButton");
    Control* top = Named(chart, "TopPanel");
    // Half the button hangs below the edge: a panel at 0 with height 40 and a button 20 high give
    // 0 + 40 - 10 = 30.
    EXPECT_EQ(expand->Top, top->Top + top->Height - expand->Height / 2);
}

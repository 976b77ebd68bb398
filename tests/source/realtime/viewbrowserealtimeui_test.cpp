// The browse page's intraday chart on its layout (media/viewbrowserealtimeui.xml):
// the VP marker of the heaviest minute up to the cursor (all minutes while
// unlocked), none for a day without volume, the read-out line, its time and
// its volume in the stock's own lots, and the two order-book views side by
// side.
#include "intradaychartfixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/frame/stringids.h"
#include "source/market/markethelpers.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/viewbrowserealtimeui.h"

namespace {

using BrowseChartTest = IntradayChartTest;

TEST(BrowseChartReadOutTimeTest, TakesTheCharactersPresentFromEleven)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2026/12/11 09:03:00", "09:03"}, {"2026/12/11 09:03", "09:03"}, {"2026/12/11 09", "09"},
        {"2026/12/11 0", "0"},            {"2026/12/11 ", ""},           {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(ViewBrowseRealtimeUI::ReadOutTime(c.first), c.second);
    }
}

TEST_F(BrowseChartTest, VpIsTheEarliestHeaviestMinuteUpToTheCursorOrOfTheWholeDay)
{
    const std::vector<Minute> minutes = HeavyMinutesDay();
    OpenFrame(kListed, Quote{}, minutes);
    auto* chart = OpenChart<ViewBrowseRealtimeUI>();
    // Unlocked: every minute of the day counts.
    EXPECT_FLOAT_EQ(chart->GetVpPrice(), minutes[20].close);
    EXPECT_EQ(chart->GetVpText(), chart->PriceText(minutes[20].close));
    const Color expected = ParseHexColor(StringPreset::GetString(StringId::kVpColour));
    EXPECT_FLOAT_EQ(chart->GetVpColour().r, expected.r);
    EXPECT_FLOAT_EQ(chart->GetVpColour().g, expected.g);
    EXPECT_FLOAT_EQ(chart->GetVpColour().b, expected.b);

    struct Case {
        int cursor;
        float vp;
    };
    for (const Case& c : {Case{25, minutes[20].close}, Case{12, minutes[5].close}, Case{3, minutes[0].close}}) {
        SCOPED_TRACE(c.cursor);
        PointAt(chart, c.cursor);
        ASSERT_EQ(chart->GetCursorIndex(), c.cursor);
        EXPECT_FLOAT_EQ(chart->GetVpPrice(), c.vp);
    }
    // The read-out: string 132 with the minute, price, volume, colour and VP.
    auto* description = dynamic_cast<HTMLViewer*>(Named(chart, "Description"));
    ASSERT_NE(description, nullptr);
    // It is the whole document: one line, without the day's open, high and low.
    ASSERT_EQ(description->Document.Count(), 1);
    const std::string& line = description->Document[0];
    EXPECT_NE(line.find("09:03"), std::string::npos);
    EXPECT_NE(line.find(StringPreset::GetString(StringId::kVpColour)), std::string::npos);
    EXPECT_NE(line.find("VP " + chart->GetVpText()), std::string::npos);
}

TEST_F(BrowseChartTest, ADayWithoutVolumeHasNoMarker)
{
    OpenFrame(kListed, Quote{}, Walk(30, 600, 0.5f, 0));
    auto* chart = OpenChart<ViewBrowseRealtimeUI>();
    EXPECT_FLOAT_EQ(chart->GetVpPrice(), 0.0f);
    EXPECT_TRUE(chart->GetVpText().empty());
    // Painting with no marker leaves the tag label where the layout has it.
    auto* num = dynamic_cast<Label*>(Named(chart, "NumLabel"));
    ASSERT_NE(num, nullptr);
    const int top = num->Top;
    chart->DrawReferenceLines(chart->GetChartPanel());
    EXPECT_EQ(num->Top, top);
}

// The read-out's volume is in lots of the stock's own size: a stock traded
// in shares (divisor 1000) reads its minute's shares as lots, with the
// fraction an odd lot leaves; a divisor of 1 or an unset one reads as it is.
TEST_F(BrowseChartTest, TheReadOutVolumeIsInTheStocksOwnLots)
{
    OpenFrame(kListed, Quote{}, Walk(10, 600, 0.5f, 2500));
    auto* chart = OpenChart<ViewBrowseRealtimeUI>();
    auto* description = dynamic_cast<HTMLViewer*>(Named(chart, "Description"));
    ASSERT_NE(description, nullptr);
    StockInfo* stock = frame->GetStock();
    ASSERT_NE(stock, nullptr);
    struct Case {
        int divisor;
        const char* volume;
    };
    for (const Case& c : {Case{1000, "2.5"}, Case{1, "2500"}, Case{0, "2500"}, Case{100, "25"}}) {
        SCOPED_TRACE(c.divisor);
        stock->volumeDivisor = c.divisor;
        chart->UpdateCursorInfo();
        ASSERT_EQ(description->Document.Count(), 1);
        const std::string& line = description->Document[0];
        // The volume stands just before the VP's colour tag.
        EXPECT_NE(line.find(std::string(" ") + c.volume + " <font"), std::string::npos) << line;
    }
}

TEST_F(BrowseChartTest, TheLadderAndTheTradeListShareTheFivePriceArea)
{
    OpenFrame(kListed, Quote{}, Walk(10, 600, 0.5f));
    auto* chart = OpenChart<ViewBrowseRealtimeUI>();
    chart->Relayout();
    FivePriceViewUI* ladder = chart->GetLadderView();
    FivePriceViewUI* list = chart->GetFivePrice();
    ASSERT_NE(ladder, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(ladder, list);
    EXPECT_EQ(ladder->GetMode(), FivePriceViewUI::kModeLadder);
    EXPECT_EQ(list->GetMode(), FivePriceViewUI::kModeList);
    Control* area = Named(chart, "FivePricePanel");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(ladder->GetClientSize().x, area->Width / 2);
    EXPECT_EQ(list->GetClientSize().x, area->Width / 2);
    EXPECT_EQ(ladder->GetPosition().x, area->Left);
    EXPECT_EQ(list->GetPosition().x, area->Left + area->Width / 2);
    EXPECT_TRUE(ladder->IsVisible());
    // The layout holds what the chart binds.
    for (const char* name : {"FivePricePanel", "NumLabel", "Description", "LockButton", "RealTimePanel",
                             "RealTimeVolumePanel", "BgPanel"})
        EXPECT_NE(Named(chart, name), nullptr) << name;
}

} // namespace

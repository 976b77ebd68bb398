// The chart wall's compact cells without the network: the index cell's
// minute bars from its feed rows (the closing row, rows within a minute,
// the afternoon), the price scales about the reference, the pre-open
// window of each cell, the name line from the layout's format, the event
// chain down the three classes, and the line geometry the cells draw.
#include "source/frame/appevents.h"
#include "viewchartcellfixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/label.h"
#include "source/frame/stringids.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"
#include "source/realtime/chartcellline.h"
#include "source/realtime/quotechange.h"
#include "source/realtime/viewchartui.h"
#include "source/realtime/viewexpchartui.h"
#include "source/realtime/viewtxfchartui.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each test drives a chart cell by hand: it opens the cell, fills the feed object for the topic
// the cell reports, calls RebuildChart, Build or RefreshQuote itself, and reads bars, price scale,
// labels or hour lines back. Index and futures cells get their id before Open, and stock cells
// their StockInfo. The feed client in the fixture is shared by the cells of a test, so tables that
// need a clean set of index rows replace it for each case. The scale, line and change-text helpers
// are also called directly with plain numbers.
constexpr int kMainIndex = 3001;
// The id names a string and is also the base for the topics: the futures quote topic is the string
// two further on (3009), the K-bar topic five further on (3012).
constexpr int kFutures = 3007;

// The lines are joined with nothing between them, so a search for a fragment still matches where
// the document was split into lines.
std::string Joined(const StringList& lines)
{
    std::string text;
    for (int i = 0; i < lines.Count(); ++i)
        text += lines[i];
    return text;
}

class ViewChartUITest : public ChartCellTest {
protected:
    template <class T>
    T* OpenCell()
    {
        auto* cell = new T;
        EXPECT_TRUE(cell->Open(true));
        cell->SetVisible(true);
        return cell;
    }
    // The id goes in before Open, so the cell already has its topic when it opens.
    ViewExpChartUI* OpenIndex()
    {
        auto* cell = new ViewExpChartUI;
        cell->SetIndex(kMainIndex);
        // EXPECT rather than ASSERT: a fatal assertion returns void and does not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(cell->Open(true));
        // A hidden cell handles no events, so a test that sends some needs this call first.
        cell->SetVisible(true);
        return cell;
    }
    ViewTxfChartUI* OpenFutures()
    {
        auto* cell = new ViewTxfChartUI;
        cell->SetIndex(kFutures);
        EXPECT_TRUE(cell->Open(true));
        cell->SetVisible(true);
        return cell;
    }
    // When the widget is missing or of another type the cast gives null, and the marker text then
    // shows up in the failing comparison instead of a null access.
    static std::string NameLine(CustomUI* cell)
    {
        auto* viewer = dynamic_cast<HTMLViewer*>(Named(cell, "NameViewer"));
        return viewer ? Joined(viewer->Document) : std::string("<no viewer>");
    }
};

TEST_F(ViewChartUITest, TheLayoutHoldsEveryBoundWidgetAndTheTopicsFollowTheNameId)
{
    ViewTxfChartUI* cell = OpenFutures();
    EXPECT_EQ(cell->GetLayoutFile(), "viewchartui.xml");
    // The casts check the widget's type as well as its name; for the two panels below, being there
    // is enough.
    EXPECT_NE(dynamic_cast<Label*>(Named(cell, "VolumeLabel")), nullptr);
    EXPECT_NE(dynamic_cast<Label*>(Named(cell, "DateLabel")), nullptr);
    EXPECT_NE(dynamic_cast<HTMLViewer*>(Named(cell, "NameViewer")), nullptr);
    EXPECT_NE(Named(cell, "BgPanel"), nullptr);
    EXPECT_NE(Named(cell, "ChartPanel"), nullptr);
    EXPECT_EQ(cell->GetQuoteTopic(), StringPreset::GetString(3009));
    EXPECT_EQ(cell->GetKBarTopic(), StringPreset::GetString(3012));
    ViewExpChartUI* second = OpenIndex();
    // The id changes after Open here: the quote topic must follow at once, from 3004 to string
    // 3006, without reopening the cell.
    second->SetIndex(3004);
    EXPECT_EQ(second->GetQuoteTopic(), StringPreset::GetString(3006));
}

// (hh, mm, ss, price) rows in feed order, and the (offset, close) bars.
struct IndexRowsCase {
    // Goes into SCOPED_TRACE, so a failure says which case it belongs to.
    const char* name;
    // All four columns are doubles for the sake of one table; the hour, minute and second are cast
    // back to int when the row is fed.
    std::vector<std::vector<double>> rows;
    // Offsets are seconds from 09:00, so 60 is 09:01 and 16200 is 13:30.
    std::vector<std::pair<int, float>> bars;
};

TEST_F(ViewChartUITest, IndexRowsBecomeMinuteBars)
{
    // A row with seconds rounds up to the next full minute: 10:00:10 and 10:00:50 both land on
    // 10:01, which is 61 x 60 = 3660, and the later close, 99, stays. After 13:30 the minute
    // matters too: 13:30:15 still opens a bar at 16260, while 13:31:00 only overwrites the close
    // of the bar before it.
    const IndexRowsCase cases[] = {
        {"a row with seconds belongs to the next minute",
         {{9, 0, 0, 100}, {9, 0, 30, 101}, {9, 1, 0, 102}},
         {{0, 100}, {60, 102}}},
        {"the 13:30 row with seconds becomes 13:31",
         {{13, 29, 0, 100}, {13, 30, 15, 105}},
         {{16140, 100}, {16260, 105}}},
        {"rows 13:31 to 13:59 only replace the last close",
         {{13, 30, 0, 100}, {13, 31, 0, 107}, {13, 59, 0, 108}},
         {{16200, 108}}},
        {"rows from 14:00 on are ignored",
         {{13, 30, 0, 100}, {14, 0, 0, 120}, {14, 30, 0, 130}},
         {{16200, 100}}},
        {"two rows of one minute leave the later close",
         {{10, 0, 10, 100}, {10, 0, 50, 99}},
         {{3660, 99}}},
        {"a minute of 60 rolls into the next hour",
         {{9, 59, 30, 100}},
         {{3600, 100}}},
    };
    for (const IndexRowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The old client is destroyed before the new one is built; a plain assignment would have
        // both alive for a moment. Every case uses the same index topic, so rows left from the
        // last case would mix with the new ones.
        indexes.reset();
        indexes = std::make_unique<KezExponentStompClient>();
        ViewExpChartUI* cell = OpenIndex();
        // High and low are 0 and the reference is 100; only the rows carry prices that matter
        // here.
        SubscribedExponent* index = Index(cell->GetQuoteTopic(), 0, 0, 100);
        for (const auto& r : c.rows)
            IndexRow(index, r[3], 100, int(r[0]), int(r[1]), int(r[2]));
        cell->RebuildChart();
        std::vector<std::pair<int, float>> got;
        // Only time and close are compared, but over the whole list, so an extra or missing bar
        // fails as well.
        for (const KLineBar& b : cell->GetBars())
            got.emplace_back(b.time, b.close);
        EXPECT_EQ(got, c.bars);
        // Closed before the next case replaces the client that the cell's feed came from.
        cell->Close();
    }
}

// PercentRange takes the high and low in its last two arguments and writes the scale back into
// them.
TEST_F(ViewChartUITest, TheIndexScaleIsTheDeviationRoundedUpToAWholePercent)
{
    struct Case {
        const char* name;
        double high, low, reference;
        double top, bottom;
    };
    // The larger distance from the reference decides, in percent, and an exact whole percent still
    // moves up by one. With 10130 and 9990 about 10000 the distances are 130 and 10, so 1.3 %
    // becomes 2 % and the scale 10200 to 9800; 10100 is exactly 1 % and gives the same scale.
    const Case cases[] = {
        {"1.3 % gives 2 %", 10130, 9990, 10000, 10200, 9800},
        {"0.4 % gives 1 %", 10010, 9960, 10000, 10100, 9900},
        {"exactly 1 % gives 2 %", 10100, 9950, 10000, 10200, 9800},
        {"the larger side decides", 10020, 9870, 10000, 10200, 9800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double top = c.high, bottom = c.low;
        ASSERT_TRUE(ChartCellLine::PercentRange(c.reference, top, bottom));
        EXPECT_NEAR(top, c.top, 1e-6);
        EXPECT_NEAR(bottom, c.bottom, 1e-6);
    }
    // Without a usable reference, zero or NaN, the call returns false, and the top passed in is
    // still 5 afterwards.
    double top = 5, bottom = 1;
    EXPECT_FALSE(ChartCellLine::PercentRange(0, top, bottom)) << "no previous close yet";
    EXPECT_FALSE(ChartCellLine::PercentRange(NAN, top, bottom));
    EXPECT_EQ(top, 5);

    // Through the cell: the feed's high and low, else the closes.
    ViewExpChartUI* cell = OpenIndex();
    // The only close, 10050, is 0.5 % off and would give 10100 to 9900. The expected 10200 to 9800
    // can only come from the feed's high of 10130.
    SubscribedExponent* index = Index(cell->GetQuoteTopic(), 10130, 9990, 10000);
    IndexRow(index, 10050, 10000, 9, 30, 0);
    cell->RebuildChart();
    EXPECT_FLOAT_EQ(cell->GetPriceTop(), 10200.0f);
    EXPECT_FLOAT_EQ(cell->GetPriceBottom(), 9800.0f);
    EXPECT_DOUBLE_EQ(cell->GetReference(), 10000.0);
}

// Unlike the index scale nothing is rounded: the larger distance is used as it is on both sides.
TEST_F(ViewChartUITest, TheStockScaleIsSymmetricAboutTheReference)
{
    struct Case {
        float top, bottom, reference, wantTop, wantBottom;
    };
    // For 101 and 90 about 100 the distances are 1 and 10, so the scale is 110 to 90. With a
    // reference of 0 there is nothing to centre on and the range stays 104 to 96.
    const Case cases[] = {
        {105, 98, 100, 105, 95}, {101, 90, 100, 110, 90}, {104, 96, 100, 104, 96}, {104, 96, 0, 104, 96}};
    for (const Case& c : cases) {
        float top = c.top, bottom = c.bottom;
        ChartCellLine::SymmetricRange(c.reference, top, bottom);
        EXPECT_FLOAT_EQ(top, c.wantTop);
        EXPECT_FLOAT_EQ(bottom, c.wantBottom);
    }
}

// The window opens at 08:25 for both cells but ends at 08:45 for the futures and at 09:00 for the
// index.
TEST_F(ViewChartUITest, ThePreOpenWindowShowsNoChange)
{
    struct Case {
        int hour, minute;
        bool indexFlat, futuresFlat;
    };
    // The times sit on both sides of each edge: 08:24 and 08:25 for the start, 08:44 and 08:45 for
    // the futures' end, 08:59 and 09:00 for the index's.
    const Case cases[] = {
        {8, 24, false, false}, {8, 25, true, true}, {8, 44, true, true}, {8, 45, true, false},
        {8, 59, true, false},  {9, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        // The clock is set before the cells open and refresh, since the name line depends on the
        // time at which it is built.
        SetClock(c.hour, c.minute, 0);
        ViewExpChartUI* index = OpenIndex();
        // The price is 100 away from the reference, as the futures quote below is, so a zero
        // change in the name line can only come from the window.
        IndexRow(Index(index->GetQuoteTopic(), 0, 0, 17000), 17100, 17000, 8, 20, 0);
        index->RebuildChart();
        // Comparing the search result with the flag checks both directions: the zero text must be
        // there inside the window and absent outside it.
        EXPECT_EQ(NameLine(index).find("0.00(0.00%)") != std::string::npos, c.indexFlat) << NameLine(index);
        ViewTxfChartUI* future = OpenFutures();
        Future(future->GetQuoteTopic(), 17000, 17200, 16900, 17100, 5);
        future->RefreshQuote();
        EXPECT_EQ(NameLine(future).find("0.00(0.00%)") != std::string::npos, c.futuresFlat) << NameLine(future);
        index->Close();
        future->Close();
    }
}

TEST_F(ViewChartUITest, AStockCellKeepsItsLineThroughThePreOpenWindow)
{
    StockInfo stock(kListed);
    stock.referencePrice = 100;
    stock.matchTime = "2026/12/11 10:00:00";
    // One match is enough to make the feed non-empty; minute bars are not drawn on a feed without
    // a quote.
    BrisvaneStock* feed = Trades(kListed, 100, {Match(101, 1, MatchTime(9, 0, 0), 101, 100, 1)});
    feed->SetMinuteKBarsText(
        R"({"kbars":[{"date":"20261211","hhmm":"0900","open":100,"high":101,"low":99,"close":101,"volume":3},)"
        R"({"date":"20261211","hhmm":"1000","open":101,"high":104,"low":100,"close":103,"volume":4}]})");
    auto* cell = new ViewChartUI;
    cell->SetStock(&stock);
    ASSERT_TRUE(cell->Open(true));
    cell->SetVisible(true);
    cell->RebuildChart();
    ASSERT_EQ(cell->GetBars().size(), 2u);
    // 10:00 is 3600 s after 09:00. Minutes without a bar leave a gap in the offsets and no filler
    // bars.
    EXPECT_EQ(cell->GetBars()[1].time, 3600);
    EXPECT_EQ(cell->GetBars()[0].texts[2], "12/11") << "the day's first hour shows the date";
    EXPECT_EQ(cell->GetBars()[1].texts[2], "10");
    // The scale comes from the closes, 101 and 103: the largest distance from 100 is 3, hence 103
    // to 97. The bar's high of 104 would have given 104 to 96.
    EXPECT_FLOAT_EQ(cell->GetPriceTop(), 103.0f);
    EXPECT_FLOAT_EQ(cell->GetPriceBottom(), 97.0f);

    // The feed now holds a single bar, so a count of two shows that the old line was kept and a
    // count of one that it was rebuilt.
    feed->SetMinuteKBarsText(R"({"kbars":[{"date":"20261211","hhmm":"0900","close":50}]})");
    // 08:25 and 08:59 are the first and last minute of the window; at 09:00 the same call must
    // take the new bar.
    for (int minute : {25, 59}) {
        SetClock(8, minute, 0);
        cell->RebuildChart();
        EXPECT_EQ(cell->GetBars().size(), 2u) << "08:" << minute;
    }
    SetClock(9, 0, 0);
    cell->RebuildChart();
    EXPECT_EQ(cell->GetBars().size(), 1u);
    cell->Close();
}

// A cell on the stock feed already, as the wall's cells are a few frames
// after they open.
class FedChartCell : public ViewChartUI {
public:
    // Writes the inherited feed name directly, so that it equals the text carried by the events
    // the test sends.
    void SetFeed(const std::string& name) { feedName_ = name; }
};

// A cell just added to the wall may get the day's minute bars before the
// stock's first quote: the bars have nothing to build on then, and draw as
// soon as the quote comes, not at the next request half a minute later.
TEST_F(ViewChartUITest, MinuteBarsThatCameBeforeTheFirstQuoteDrawWhenItComes)
{
    StockInfo stock(kListed);
    stock.referencePrice = 100;
    // An empty match list gives a feed that exists but has no quote, the state the test starts
    // from; the assertion below makes sure of it.
    BrisvaneStock* feed = Trades(kListed, 100, {});
    ASSERT_TRUE(feed->IsEmpty());
    feed->SetMinuteKBarsText(
        R"({"kbars":[{"date":"20261211","hhmm":"0901","open":100,"high":101,"low":99,"close":101,"volume":3},)"
        R"({"date":"20261211","hhmm":"0902","open":101,"high":102,"low":100,"close":102,"volume":4}]})");
    auto* cell = new FedChartCell;
    cell->SetStock(&stock);
    cell->SetFeed(feed->Key());
    ASSERT_TRUE(cell->Open(true));
    cell->SetVisible(true);
    // One event followed by one frame. The frame's elapsed time is zero, so whatever is drawn
    // comes from the event and not from a timer running out.
    auto deliver = [&](int id) {
        UIEvent event(id, 0, 0, nullptr);
        // The event names its feed by key, the same key the cell was given through SetFeed.
        event.text = feed->Key();
        bool handled = false;
        cell->OnEvent(event, &handled);
        cell->Update(0.0f);
    };
    deliver(kEventMinuteBars);
    EXPECT_FALSE(cell->HasBars()) << "no quote yet";
    // Fills the same stock's feed with its first match; the pointer taken earlier stays in use
    // below, and the minute bars set before must still be there.
    Trades(kListed, 100, {Match(102, 1, MatchTime(9, 2, 0), 102, 101, 1)});
    deliver(kEventStockQuote);
    EXPECT_TRUE(cell->HasBars());
    EXPECT_EQ(cell->GetBars().size(), 2u);
    // The waiting rebuild is used up by the draw, so later quotes do not start it again.
    EXPECT_FALSE(cell->IsRebuildPending());
    // With its line drawn, a quote rebuilds nothing: the bars' own event does.
    feed->SetMinuteKBarsText(R"({"kbars":[{"date":"20261211","hhmm":"0901","close":100}]})");
    // The feed has one bar by now, so two bars after the quote prove that the quote did not
    // rebuild the line.
    deliver(kEventStockQuote);
    EXPECT_EQ(cell->GetBars().size(), 2u);
    cell->Close();
}

TEST_F(ViewChartUITest, ShortOrBrokenRecordsAreSkipped)
{
    StockInfo stock(kListed);
    stock.referencePrice = 100;
    // A match time that does not parse must not keep the valid bar from being drawn.
    stock.matchTime = "garbage";
    BrisvaneStock* feed = Trades(kListed, 100, {Match(101, 1, MatchTime(9, 0, 0), 101, 100, 1)});
    // The first date has seven digits and the second time only two, so both records drop out. The
    // third stands at 09:01, offset 60, and shows that a bad record does not end the loop.
    feed->SetMinuteKBarsText(
        R"({"kbars":[{"date":"2026121","hhmm":"0900","close":1},{"date":"20261211","hhmm":"09","close":2},)"
        R"({"date":"20261211","hhmm":"0901","close":3}]})");
    auto* cell = new ViewChartUI;
    cell->SetStock(&stock);
    ASSERT_TRUE(cell->Open(true));
    cell->RebuildChart();
    ASSERT_EQ(cell->GetBars().size(), 1u);
    EXPECT_EQ(cell->GetBars()[0].time, 60);

    ViewExpChartUI* index = OpenIndex();
    SubscribedExponent* rows = Index(index->GetQuoteTopic(), 0, 0, 100);
    // The feed accepts both bodies, one with a time of only four digits and one with a letter in
    // the hour and minute part, so it is the rebuild that has to leave them out.
    EXPECT_TRUE(rows->ParseBody(R"({"data":"101,1,0,1,2026,100"})"));
    EXPECT_TRUE(rows->ParseBody(R"({"data":"102,1,0,1,2026121109x000,100"})"));
    index->RebuildChart();
    EXPECT_TRUE(index->GetBars().empty());

    ViewTxfChartUI* future = OpenFutures();
    // The K-bar topic has a record here but no list of bars; Build must end with no bars.
    Future(future->GetKBarTopic(), 100, 0, 0, 100, 1);
    future->Build();
    EXPECT_TRUE(future->GetBars().empty());
}

// The futures cell draws each K-bar at its minute of the day session (from
// 08:45) at its close; its open, high and low never stand in for the close.
TEST_F(ViewChartUITest, FuturesKBarsStandAtTheirMinuteAndClose)
{
    struct Bar {
        const char* hhmm;
        double open, high, low, close;
        int seconds;  // from 08:45
        bool hourMark;
    };
    // Within each row the close differs from the open, high and low, so a mixed-up field fails.
    // 10:17 is 92 minutes after 08:45, which gives 5520; only bars on a full hour carry a mark.
    const Bar bars[] = {
        {"0845", 17010, 17030, 16990, 17000, 0, false},
        {"0900", 17000, 17080, 16995, 17060, 900, true},
        {"1017", 17060, 17100, 17020, 17040, 5520, false},
        {"1300", 17040, 17045, 16950, 16960, 15300, true},
        {"1345", 16960, 16990, 16940, 16980, 18000, false},
    };
    ViewTxfChartUI* future = OpenFutures();
    SubscribedFuture* kbars = Future(future->GetKBarTopic(), 17000, 17100, 16940, 16980, 1);
    std::string text = "[";
    for (const Bar& b : bars) {
        // A record takes a little over 100 characters, so it fits with room to spare; snprintf
        // would cut a longer one short and leave broken JSON.
        char one[200];
        std::snprintf(one, sizeof one,
                      R"(%s{"date":"20261211","hhmm":"%s","open":"%.2f","high":"%.2f","low":"%.2f","close":"%.2f"})",
                      text.size() > 1 ? "," : "", b.hhmm, b.open, b.high, b.low, b.close);
        text += one;
    }
    ASSERT_TRUE(kbars->ParseBody(text + "]"));
    future->Build();
    const std::vector<KLineBar>& got = future->GetBars();
    // Fatal, because the loop below uses the same index for both lists.
    ASSERT_EQ(got.size(), std::size(bars));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(bars[i].hhmm);
        EXPECT_EQ(got[i].time, bars[i].seconds);
        EXPECT_FLOAT_EQ(got[i].close, static_cast<float>(bars[i].close));
        // The mark is the first two digits of the time, "09" for 0900, and an empty string for the
        // other bars.
        EXPECT_EQ(got[i].texts[1], bars[i].hourMark ? std::string(bars[i].hhmm, 2) : std::string());
    }
}

// The index cell's second line is the day's turnover in billions, whatever
// its size; the quote's volume field is no part of it.
TEST_F(ViewChartUITest, TheIndexCellShowsTheDaysTurnoverInBillions)
{
    struct Case {
        const char* amount;  // the quote's turnover field, in dollars
        double billions;
    };
    // Two decimals are shown: 312345678901 gives 312.35, 999999999 rounds up to 1.00, and 4000000
    // is 0.004 billion and shows as 0.00 instead of switching to a smaller unit.
    const Case cases[] = {
        {"2500000000", 2.5},
        {"312345678901", 312.35},
        {"999999999", 1.0},
        {"4000000", 0.0},
        {"0", 0.0},
    };
    // Ten o'clock lies outside the pre-open window, so the cell shows its normal values.
    SetClock(10, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        indexes.reset();
        indexes = std::make_unique<KezExponentStompClient>();
        ViewExpChartUI* cell = OpenIndex();
        SubscribedExponent* index = Index(cell->GetQuoteTopic(), 17200, 16900, 17000);
        // The second field, 123456, is the volume. It is the same in every case and not zero, so a
        // label that took it in would not match.
        const std::string body =
            std::string(R"({"data":"17100.00,123456,0,)") + c.amount + "," + MatchTime(10, 0, 0) + R"(,17000.00"})";
        ASSERT_TRUE(index->ParseBody(body));
        cell->RebuildChart();
        auto* volume = dynamic_cast<Label*>(Named(cell, "VolumeLabel"));
        ASSERT_NE(volume, nullptr);
        // The expected text goes through the same format string as the label, so the test pins the
        // number and not the wording around it.
        EXPECT_EQ(volume->Caption, StringPreset::GetString(StringId::kFormatBillions, c.billions));
        cell->Close();
    }
}

TEST_F(ViewChartUITest, TheNameLineUsesTheLayoutFormatOrThePlainName)
{
    struct Case {
        const char* hint;
        bool formatted;
    };
    // A format counts only with exactly five string placeholders, plain or with an index such as
    // %1:s. Too few, too many, another kind such as %d or %n, or a lone % at the end makes the
    // cell fall back to the bold name.
    const Case cases[] = {
        {"%s|%s|%s|%s|%s", true}, {"%1:s %s %s %s %s", true}, {"", false},          {"%s %s", false},
        {"%s %s %s %s %s %s", false}, {"%s %d %s %s %s", false}, {"%s %n %s %s %s", false}, {"%s %s %s %s %", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        ViewExpChartUI* cell = OpenIndex();
        // The format lives in the viewer's hint, so it is replaced after Open has loaded the
        // layout and before the rebuild reads it.
        dynamic_cast<HTMLViewer*>(Named(cell, "NameViewer"))->Hint = c.hint;
        IndexRow(Index(cell->GetQuoteTopic(), 0, 0, 100), 101, 100, 10, 0, 0);
        cell->RebuildChart();
        const std::string name = StringPreset::GetString(kMainIndex);
        EXPECT_EQ(NameLine(cell), c.formatted ? NameLine(cell) : "<b>" + name + "</b>");
        if (c.formatted) {
            // 101 against a reference of 100 is a rise, so the formatted line must contain the
            // rise colour.
            EXPECT_NE(NameLine(cell).find("#ff3e27"), std::string::npos) << NameLine(cell);
        }
        cell->Close();
    }
}

TEST_F(ViewChartUITest, AStockCellShowsItsPriceApartFromTheNameInTheColourOfItsChange)
{
    struct Case {
        const char* name;
        double reference, last;
        const char* price;
        const char* colour;
    };
    // The colour comes from the numbers while the price text is shown as given, "99.00" next to
    // "101.5". A last price of 0 means no trade: taken as a price it would be a fall of 100 % and
    // green.
    const Case cases[] = {
        {"a rise is red", 100.0, 101.5, "101.5", "#ff3e27"},
        {"a fall is green", 100.0, 99.0, "99.00", "#31a931"},
        {"unchanged is white", 100.0, 100.0, "100.0", "#ffffff"},
        {"no trade yet is white", 100.0, 0.0, "- -", "#ffffff"},
        {"no reference is white", 0.0, 101.5, "101.5", "#ffffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StockInfo stock(kListed);
        stock.referencePrice = c.reference;
        stock.lastPrice = c.last;
        stock.priceText = c.price;
        auto* cell = new ViewChartUI;
        cell->SetStock(&stock);
        ASSERT_TRUE(cell->Open(true));
        // The labels need only the StockInfo; no feed is set up for this test.
        cell->RefreshLabels();
        const std::string line = NameLine(cell);
        // The fragment spans the end of the name's font tag and the whole price tag, so it proves
        // that the colour applies to the price and not to the name.
        EXPECT_NE(line.find(stock.name + "</font><font color=\"" + c.colour + "\"> " + c.price + "</font>"),
                  std::string::npos)
            << line;
        // The cell reads the StockInfo through its pointer, and that object ends with this pass of
        // the loop, so the cell is closed first.
        cell->Close();
    }
}

TEST_F(ViewChartUITest, EventsChainDownTheCellClasses)
{
    struct Case {
        int id;
        int value;
        bool handled;
    };
    // 62 is the index cell's, 49 and 164 the stock cell's, 45 and 26 are
    // seen but passed on.
    const Case cases[] = {{62, 0, true}, {49, 0, true}, {164, 500, true}, {45, 0, false}, {26, 0, false},
                          {61, 0, false}};
    // The futures cell is used because its events pass through all three classes; 62, 49 and 164
    // are handled although they belong to the other two.
    ViewTxfChartUI* cell = OpenFutures();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        UIEvent event(c.id, c.value, 0, nullptr);
        // A name that matches no feed: whether an event counts as handled does not depend on its
        // being for this cell's feed.
        event.text = "nobody";
        bool handled = false;
        cell->OnEvent(event, &handled);
        EXPECT_EQ(handled, c.handled);
    }
    cell->SetVisible(false);
    bool handled = false;
    // The same id was handled while the cell was visible, so only the hiding can explain the
    // different result.
    cell->OnEvent(UIEvent(62, 0, 0, nullptr), &handled);
    EXPECT_FALSE(handled) << "a hidden cell handles nothing";
}

TEST_F(ViewChartUITest, TheQuoteChangeTextIsSharedWithTheStrip)
{
    struct Case {
        double change, percent;
        std::string text;
        std::string colour;
    };
    const std::string rise = StringPreset::GetString(1), fall = StringPreset::GetString(2);
    // NaN counts as no change. An infinite percent, as a division by a zero reference gives,
    // prints as 0.00 but keeps the plus sign and the colour of the change itself.
    const Case cases[] = {{12.5, 0.75, rise + "+12.50(+0.75%)", "#ff3e27"},
                          {-3, -0.2, fall + "-3.00(-0.20%)", "#31a931"},
                          {0, 0, "0.00(0.00%)", "#ffffff"},
                          {NAN, NAN, "0.00(0.00%)", "#ffffff"},
                          {1, INFINITY, rise + "+1.00(+0.00%)", "#ff3e27"}};
    for (const Case& c : cases) {
        const QuoteChange got = QuoteChange::Format(c.change, c.percent);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(std::string(got.colorText), c.colour);
    }
}

TEST_F(ViewChartUITest, HourLinesFollowTheSession)
{
    StockInfo stock(kListed);
    auto* cell = new ViewChartUI;
    cell->SetStock(&stock);
    ASSERT_TRUE(cell->Open(true));
    auto hours = [](const std::vector<std::pair<int, float>>& lines) {
        std::vector<int> out;
        for (const auto& l : lines)
            out.push_back(l.first);
        return out;
    };
    // Changed after SetStock and Open: the cell reads the session length through the pointer at
    // each call. 16200 s is 4.5 hours, so 13 is the last full hour; 21600 s ends exactly at 15:00
    // and that hour still counts.
    stock.tradingSeconds = 16200;
    EXPECT_EQ(hours(cell->HourLines(450)), (std::vector<int>{9, 10, 11, 12, 13}));
    stock.tradingSeconds = 21600;
    EXPECT_EQ(hours(cell->HourLines(450)), (std::vector<int>{9, 10, 11, 12, 13, 14, 15}));
    ViewTxfChartUI* future = OpenFutures();
    const auto lines = future->HourLines(400);
    ASSERT_EQ(lines.size(), 5u);
    // The session is 18000 s long and 09:00 comes 900 s into it: 900 / 18000 x 400 = 20. 13:00 is
    // at 15300 s, which gives 340.
    EXPECT_FLOAT_EQ(lines[0].second, 20.0f);
    EXPECT_FLOAT_EQ(lines[4].second, 340.0f);
}

// Bars as (offset, close) against reference 100 and the scale 110..90 on a
// 100 x 100 panel at the origin over 100 s.
TEST_F(ViewChartUITest, TheLineSplitsWhereItCrossesTheReference)
{
    auto bar = [](int time, float close) {
        KLineBar b;
        b.time = time;
        b.close = close;
        return b;
    };
    std::vector<ColoredVertex> lines, shade;
    ChartCellLine line(lines, shade);
    // A close of 105 lies at y = (110 - 105) / 20 x 100 = 25 and 95 at y = 75. The line between
    // them meets the reference at y = 50 halfway through its 50 s, at x = 25.
    line.AddBars({bar(0, 105), bar(50, 95), bar(100, 100)}, 0, 0, 100, 100, 100, 110, 90, 100);
    // Two halves for the crossing, then the flat end in the colour of the
    // side it came from (below: green).
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_FLOAT_EQ(lines[1].x, 25.0f);
    EXPECT_FLOAT_EQ(lines[1].y, 50.0f);
    // Thresholds rather than exact values, wide enough for the rise colour (255, 62, 39) and the
    // fall colour (49, 169, 49) without taking one for the other.
    auto red = [](const ColoredVertex& v) { return v.r > 250 && v.g < 70; };
    auto green = [](const ColoredVertex& v) { return v.r < 60 && v.g > 160; };
    EXPECT_TRUE(red(lines[0]) && red(lines[1])) << "red above";
    EXPECT_TRUE(green(lines[2]) && green(lines[3])) << "green below";
    EXPECT_TRUE(green(lines[4])) << "back at the reference from below";
    // Shade: bar 0 (2), crossing (2), bar 1 (2), bar 2 (2).
    ASSERT_EQ(shade.size(), 8u);
    // Bar 0 is 25 above the middle line at 50, so the alpha is 25 x 127 / 50 = 63.5, cut to 63. It
    // fades to 0 at the reference.
    EXPECT_EQ(shade[0].a, 63) << "(mid - y) x 127 / mid at a quarter";
    EXPECT_EQ(shade[1].a, 0);
    EXPECT_FLOAT_EQ(shade[2].x, 25.0f);
    EXPECT_EQ(shade[2].a, 0);
    EXPECT_EQ(shade[3].a, 0);
    EXPECT_EQ(shade[2].r, 255) << "the old side's colour first";
    EXPECT_EQ(shade[3].r, 49);

    // A flat range puts every point on the middle line, whatever the closes.
    ChartCellLine flat(lines, shade);
    // Top and bottom are both 100, which would be a division by zero if the height were scaled by
    // their difference.
    flat.AddBars({bar(0, 105), bar(50, 95)}, 0, 0, 100, 100, 100, 100, 100, 100);
    for (const ColoredVertex& v : shade)
        EXPECT_FLOAT_EQ(v.y, 50.0f);
}

// Each kind of cell draws one hour line for every hour its session reaches,
// the last one included, at that hour's place on its time axis: a stock's
// 09:00 to 13:30 day or a longer one, the index's 09:00 to 13:30 and the
// futures' 08:45 to 13:45 in quarter-hour steps.
TEST_F(ViewChartUITest, EveryCellDrawsAnHourLineForEachHourOfItsSessionAtItsTime)
{
    using Lines = std::vector<std::pair<int, float>>;
    StockInfo stock(kListed);
    auto* stockCell = new ViewChartUI;
    stockCell->SetStock(&stock);
    ASSERT_TRUE(stockCell->Open(true));
    ViewExpChartUI* index = OpenIndex();
    ViewTxfChartUI* future = OpenFutures();
    struct Case {
        const char* name;
        ViewChartUI* cell;
        int tradingSeconds;  // the stock's; 0 for the other cells
        float width;
        Lines lines;
    };
    // The place is the time since the session's start over its length, times the width: for the
    // stock 3600 / 16200 x 450 = 100 per hour. The futures' first hour comes after 900 of 18000 s,
    // at 20 of 400, and then every 80.
    const Case cases[] = {
        {"stock, 09:00 to 13:30", stockCell, 16200, 450, {{9, 0}, {10, 100}, {11, 200}, {12, 300}, {13, 400}}},
        {"stock, 09:00 to 15:00", stockCell, 21600, 600,
         {{9, 0}, {10, 100}, {11, 200}, {12, 300}, {13, 400}, {14, 500}, {15, 600}}},
        {"index, 09:00 to 13:30", index, 0, 450, {{9, 0}, {10, 100}, {11, 200}, {12, 300}, {13, 400}}},
        {"index, a narrow cell", index, 0, 90, {{9, 0}, {10, 20}, {11, 40}, {12, 60}, {13, 80}}},
        {"futures, 08:45 to 13:45", future, 0, 400, {{9, 20}, {10, 100}, {11, 180}, {12, 260}, {13, 340}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stock cell shares this one StockInfo between its two cases, so the length is set
        // right before its lines are asked for; the other cells have fixed sessions.
        if (c.tradingSeconds > 0)
            stock.tradingSeconds = c.tradingSeconds;
        const Lines got = c.cell->HourLines(c.width);
        ASSERT_EQ(got.size(), c.lines.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.lines[i].first) << i;
            // Compared with a small tolerance, since fractions such as 3600 / 16200 have no exact
            // float value.
            EXPECT_NEAR(got[i].second, c.lines[i].second, 0.01f) << "hour " << c.lines[i].first;
        }
    }
    stockCell->Close();
    index->Close();
    future->Close();
}

}  // namespace

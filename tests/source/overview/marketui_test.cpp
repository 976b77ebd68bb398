// The mini-chart page of the market tab on its layout: index rows turned
// into chart points, the axis centred on the reference, the headers in and
// out of the opening call, the events it answers and those it leaves.
#include "marketfixture.h"

#include "Vexo/widgets/label.h"
#include "source/frame/appevents.h"
#include "source/market/presetdb.h"
#include "source/overview/market1ui.h"
#include "support/stringtable.h"

#include <cmath>
#include <limits>

namespace {

// Checks the mini-chart page in two layers. The first tests call the static helpers
// SeriesFromRows, BuildAxis and ColourAgainstMid on tables of inputs, with no page open. The later
// ones show a page through the MarketChartsTest fixture, feed it index and futures messages, fire
// events at it and read back its headers, series, bounds and subscription ids. The ids exist only
// once Update has run on a shown page, so a test that passes an id to a refresh or an event calls
// Update first. Row builds the well-formed six-piece index rows that the series tables start from.
std::string Row(const std::string& stamp, const std::string& value) { return stamp + "," + value + ",10,1,1000,7"; }

// The hour labels come from the string table.
class MarketSeries : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no case is judged against labels
    // that were never loaded.
    void SetUp() override { ASSERT_TRUE(LoadMediaStrings()); }
    // The string table is shared by the whole process; clearing it keeps these strings from
    // reaching tests that run later.
    void TearDown() override { StringPreset::Table().Clear(); }
};

// Seconds count from 09:00 on the day of the first good row, and a stamp with seconds moves up to
// the next full minute: 12:59:30 becomes 13:00, four hours on, so 14400. Rows that land on the
// same minute merge and the later value wins. The hour labels stand on full hours and have no
// leading zero.
TEST_F(MarketSeries, RowsBecomePointsByTheEndOfTheirMinute)
{
    // Holds the expected values of one chart point. Inside this test the name hides the Point with
    // x and y that the resize test uses.
    struct Point {
        int seconds;
        float value;
        std::string label;
    };
    // The end of the day has its own rules. 13:30:00 and 13:30:20 still make points, at 16200 and
    // 16260, while the rows of 13:31:00 and 13:59:00 only overwrite the value of the last point,
    // which keeps its own time of 13:29, 16140 s. A row needs six pieces that are not empty: in
    // the case with empty pieces the first row has six left and is kept, the second has two and is
    // skipped.
    const struct {
        const char* name;
        std::vector<std::string> rows;
        std::vector<Point> points;
    } cases[] = {
        {"the opening row is 0 s", {Row("20261211090000", "100")}, {{0, 100, "9"}}},
        {"seconds past a minute end at the next", {Row("20261211090005", "101")}, {{60, 101, ""}}},
        {"12:59:30 is 13:00 with its hour label", {Row("20261211125930", "99")}, {{14400, 99, "13"}}},
        {"one minute keeps its later value",
         {Row("20261211090010", "100"), Row("20261211090050", "102")},
         {{60, 102, ""}}},
        {"13:30:20 lies past the span", {Row("20261211133000", "100"), Row("20261211133020", "101")},
         {{16200, 100, ""}, {16260, 101, ""}}},
        {"the closing auction replaces the last value",
         {Row("20261211132900", "100"), Row("20261211133100", "103"), Row("20261211135900", "104")},
         {{16140, 104, ""}}},
        {"14:00 on is dropped", {Row("20261211100000", "100"), Row("20261211140000", "90")}, {{3600, 100, "10"}}},
        {"a closing row with no point yet adds nothing", {Row("20261211133500", "100")}, {}},
        {"empty pieces are dropped before counting",
         {"20261211090000,,100,10,1,1000,7", "20261211090100,101,,,,,"},
         {{0, 100, "9"}}},
        {"short rows and short or bad stamps are skipped",
         {"20261211090000,100,1,2,3", Row("2026121109000", "5"), Row("2026x211090000", "5"),
          Row("20261311090000", "5"), Row("20261211096100", "5"), Row("20261211090100", "101")},
         {{60, 101, ""}}},
        {"the first good row fixes the day", {Row("20261210100000", "100"), Row("20261211090000", "101")},
         {{3600, 100, "10"}, {86400, 101, "9"}}},
        {"no rows", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three stale points go in, so a result added to the old content instead of replacing it
        // fails the count, even where no point is expected.
        std::vector<MarketUI::ChartPoint> series(3);
        MarketUI::SeriesFromRows(c.rows, series);
        // A wrong count must stop the test here, because the loop below indexes the expected
        // points by the size of the result.
        ASSERT_EQ(series.size(), c.points.size());
        for (size_t i = 0; i < series.size(); ++i) {
            EXPECT_EQ(series[i].seconds, c.points[i].seconds) << i;
            EXPECT_FLOAT_EQ(series[i].value, c.points[i].value) << i;
            EXPECT_EQ(series[i].label, c.points[i].label) << i;
        }
    }
}

TEST_F(MarketSeries, TenThousandMalformedRowsGiveAClearEmptyResult)
{
    std::vector<std::string> rows;
    // Three kinds of bad row take turns: commas with no piece between them, a single piece, and
    // six pieces whose stamp is a bare date of eight digits. The last passes the count and has to
    // fail on its stamp.
    for (int i = 0; i < 10000; ++i)
        rows.push_back(i % 3 == 0 ? std::string(",,,,,,,,") : i % 3 == 1 ? std::string("9999") : "20261211,1,2,3,4,5");
    std::vector<MarketUI::ChartPoint> series;
    MarketUI::SeriesFromRows(rows, series);
    EXPECT_TRUE(series.empty());
}

// The larger distance from the reference, in percent, is cut to its whole part and raised by one
// to give k, and the axis runs k percent to either side. With reference 17000 and high 17200 the
// distance is 1.18 %, so k is 2 and the ends are 17340 and 16660. Exactly 2 % gives 3, which
// leaves room between the day's high and the edge. Equal distances skip this and take high and low
// as the ends.
TEST(MarketAxis, CentresTheRangeOnTheReference)
{
    const struct {
        const char* name;
        double reference, high, low;
        float top, bottom;
        std::vector<std::string> texts;
    } cases[] = {
        {"3.5 % up gives k = 4", 100, 103.5, 99, 104, 96, {"104.00", "102.00", "100.00", "98.00", "96.00"}},
        {"exactly 2 % gives k = 3", 100, 102, 99.5, 103, 97, {"103.00", "101.50", "100.00", "98.50", "97.00"}},
        {"the larger side sets the range", 17000, 17200, 17000, 17340, 16660,
         {"17340.00", "17170.00", "17000.00", "16830.00", "16660.00"}},
        {"a fall sets it too", 100, 100.5, 94, 107, 93, {"107.00", "103.50", "100.00", "96.50", "93.00"}},
        {"equal sides keep the day's range", 100, 101, 99, 101, 99, {"101.00", "100.50", "100.00", "99.50", "99.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MarketUI::Bounds bounds;
        std::vector<MarketUI::AxisRow> rows;
        // The call takes high, low, then reference, while the table lists the reference first. The
        // 200 is the chart height that the row positions divide.
        ASSERT_TRUE(MarketUI::BuildAxis(c.high, c.low, c.reference, 200, bounds, rows));
        EXPECT_FLOAT_EQ(bounds.top, c.top);
        EXPECT_FLOAT_EQ(bounds.bottom, c.bottom);
        ASSERT_EQ(rows.size(), c.texts.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].text, c.texts[i]);
            // Five rows leave four gaps, so a height of 200 puts them 50 apart, from 0 at the top
            // edge to 200 at the bottom. Their texts step down by a quarter of the range in the
            // same order.
            EXPECT_EQ(rows[i].y, static_cast<int>(i) * 50);
        }
    }
}

TEST(MarketAxis, AReferenceThatIsNoPriceLeavesTheAxisAsItWas)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN needs its own case because every ordered comparison with it is false, so a plain test
    // for zero or less would let it through; infinity passes such a test as well.
    for (double reference : {0.0, -5.0, nan, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(reference);
        MarketUI::Bounds bounds{7, 3};
        // Recognisable values go in beforehand, so a refusal that had already written to its
        // outputs would show.
        std::vector<MarketUI::AxisRow> rows(5, MarketUI::AxisRow{"kept", 1});
        EXPECT_FALSE(MarketUI::BuildAxis(103, 99, reference, 200, bounds, rows));
        EXPECT_FLOAT_EQ(bounds.top, 7);
        EXPECT_FLOAT_EQ(bounds.bottom, 3);
        EXPECT_EQ(rows[0].text, "kept");
    }
}

TEST(MarketAxis, ColoursFollowTheMiddle)
{
    // Above the middle is red, below it green, on it white. As bytes the first two are ff3e27 and
    // 31a931, the same colours the header test looks for in its rise and fall texts.
    const struct {
        float value;
        Color colour;
    } cases[] = {
        {101, Color(1.0f, 0.24313726f, 0.15294118f, 1.0f)},
        {99, Color(0.19215687f, 0.6627451f, 0.19215687f, 1.0f)},
        {100, Color(1, 1, 1, 1)},
    };
    for (const auto& c : cases) {
        // The middle is taken from the two ends, (104 + 96) / 2 = 100; no reference is passed in.
        const Color got = MarketUI::ColourAgainstMid(104, 96, c.value);
        EXPECT_EQ(got.ToRGBA32(), c.colour.ToRGBA32()) << c.value;
    }
}

using MarketPageTest = MarketChartsTest;

TEST_F(MarketPageTest, TheLayoutHoldsEveryWidgetThePageBinds)
{
    MarketUI* page = ShowPage();
    for (const char* name : {"BgPanel", "BgBasePanel", "SubPanel", "TSEChartPanel", "TWOChartPanel",
                             "TXFChartPanel", "SeperatePanel0", "SeperatePanel1"})
        EXPECT_NE(Named(page, name), nullptr) << name;
    // The cast gives null for a missing widget and for one of another type, so either fault in the
    // layout fails here. A '%' left after formatting would mean that the hint asks for more than
    // the four texts.
    for (const char* name : {"TSEViewer", "TWOViewer", "TXFViewer"}) {
        auto* viewer = dynamic_cast<HTMLViewer*>(Named(page, name));
        ASSERT_NE(viewer, nullptr) << name;
        // The header format takes four texts.
        EXPECT_EQ(FormatText(viewer->Hint, "a", "b", "c", "d").find('%'), std::string::npos) << name;
    }
    // These labels have to start hidden in the layout itself, since no event has reached the page
    // yet.
    for (const char* name : {"MarkLabel", "TwseLabel", "TimeLabel"}) {
        auto* label = dynamic_cast<Label*>(Named(page, name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_FALSE(label->Visible) << name;
    }
}

TEST_F(MarketPageTest, PanelsShareThePageAreaAndRowsFollowTheHeight)
{
    MarketUI* page = ShowPage();
    // The rows must exist before the resize, because it is the resize that moves them; this page
    // has received no data that would have built them.
    page->EditAxisRows(MarketUI::kTXF).assign(5, MarketUI::AxisRow());
    page->ResizeTo(kWidth, kHeight);
    Control* base = Named(page, "BgBasePanel");
    Control* tse = Named(page, "TSEChartPanel");
    Control* two = Named(page, "TWOChartPanel");
    Control* txf = Named(page, "TXFChartPanel");
    Control* viewer = Named(page, "TSEViewer");
    Control* time = Named(page, "TimeLabel");
    Control* bg = Named(page, "BgPanel");
    ASSERT_TRUE(base && tse && two && txf && viewer && time && bg);
    EXPECT_EQ(base->Height, bg->Top + bg->Height - base->Top);
    // Each third of the base panel stacks a header, a chart and a time label, so the chart gets
    // what the other two leave. The division is on whole numbers and drops a remainder of one or
    // two pixels.
    const int d = base->Height / 3 - viewer->Height - time->Height;
    for (Control* panel : {tse, two, txf})
        EXPECT_EQ(panel->Height, d);
    EXPECT_EQ(tse->Top, base->Top + viewer->Height);
    EXPECT_EQ(Named(page, "SeperatePanel0")->Top, tse->Top + tse->Height + time->Height);
    EXPECT_EQ(Named(page, "TWOViewer")->Top, Named(page, "SeperatePanel0")->Top);
    EXPECT_EQ(Named(page, "TXFViewer")->Top, Named(page, "SeperatePanel1")->Top);
    const auto& rows = page->GetAxisRows(MarketUI::kTXF);
    // The height is divided as a float and cut only at the end. For a height of 101, row 2 lies at
    // 50.5, cut to 50, and row 4 at the full 101; whole-number division would put row 4 at 100.
    EXPECT_EQ(rows[4].y, static_cast<int>(static_cast<float>(txf->Height) / 4.0f * 4.0f));
    EXPECT_EQ(rows[2].y, static_cast<int>(static_cast<float>(txf->Height) / 4.0f * 2.0f));
}

TEST_F(MarketPageTest, HeadersShowZerosInTheOpeningCallOnATradingDay)
{
    const std::string tse = StringPreset::GetString(3003);
    const std::string two = StringPreset::GetString(3006);
    // The futures header goes live before the index headers do: at 08:50 it already shows its
    // change while they still show zeros. On a holiday the hour makes no difference and all three
    // are live.
    const struct {
        const char* name;
        bool tradingDay;
        int hour, minute;
        bool indexLive, futuresLive;
    } cases[] = {
        {"08:40 on a trading day", true, 8, 40, false, false},
        {"08:50 on a trading day", true, 8, 50, false, true},
        {"09:00 on a trading day", true, 9, 0, true, true},
        {"08:40 on a holiday", false, 8, 40, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetTradingDay(c.tradingDay);
        SetTaiwanTime(c.hour, c.minute);
        // The second figure is the index value and the last its reference: 17100 against 17000 is
        // +100.00, or 0.59 %, and 190 against 200 is -10.00, or -5.00 %. For the futures, 17050
        // against 17000 gives +50.00 and 0.29 %.
        IndexMessage(tse, 17100, "20261211090000", 17000);
        IndexMessage(two, 190, "20261211090000", 200);
        FutureQuote(17000, 17050, 17100, 16990);
        MarketUI* page = ShowPage();
        page->Update(0.0f);
        ASSERT_FALSE(page->GetSubscriptionId(0).empty());
        EXPECT_TRUE(page->RefreshIndex(page->GetSubscriptionId(0)));
        EXPECT_TRUE(page->RefreshIndex(page->GetSubscriptionId(1)));
        page->RefreshFutureQuote();
        // In the opening call only the change is blanked, in white; the index value 17100.00 is
        // expected in every case.
        const std::string zero = "#ffffff\"> 0.00(0.00%)";
        const std::string tseText = Header(dynamic_cast<HTMLViewer*>(Named(page, "TSEViewer")));
        const std::string twoText = Header(dynamic_cast<HTMLViewer*>(Named(page, "TWOViewer")));
        const std::string txfText = Header(dynamic_cast<HTMLViewer*>(Named(page, "TXFViewer")));
        EXPECT_EQ(tseText.rfind("<b>", 0), 0u) << tseText;
        EXPECT_NE(tseText.find("17100.00"), std::string::npos) << tseText;
        if (c.indexLive) {
            EXPECT_NE(tseText.find("#ff3e27\">" + StringPreset::GetString(1) + "+100.00(+0.59%)"), std::string::npos)
                << tseText;
            EXPECT_NE(twoText.find("#31a931\">" + StringPreset::GetString(2) + "-10.00(-5.00%)"), std::string::npos)
                << twoText;
        } else {
            EXPECT_NE(tseText.find(zero), std::string::npos) << tseText;
            EXPECT_NE(twoText.find(zero), std::string::npos) << twoText;
        }
        if (c.futuresLive)
            EXPECT_NE(txfText.find("+50.00(+0.29%)"), std::string::npos) << txfText;
        else
            EXPECT_NE(txfText.find(zero), std::string::npos) << txfText;
        // Each case opens its own page, so this one is closed and the manager run once before the
        // next begins.
        page->Close();
        manager->Update(0.0f);
    }
}

TEST_F(MarketPageTest, EventsReachOnlyTheirOwnChartsWhileShown)
{
    const std::string tse = StringPreset::GetString(3003);
    const std::string quote = StringPreset::GetString(3009);
    MarketUI* page = ShowPage();
    page->Update(0.0f);
    const std::string tseId = page->GetSubscriptionId(0);
    ASSERT_FALSE(tseId.empty());
    auto* txf = dynamic_cast<HTMLViewer*>(Named(page, "TXFViewer"));
    auto* tseViewer = dynamic_cast<HTMLViewer*>(Named(page, "TSEViewer"));

    // Another futures destination leaves the TXF header.
    FutureQuote(17000, 17050, 17100, 16990);
    // The other contract gets a message object of its own, so the event names a destination that
    // exists and is ignored for not being the page's.
    Future("/topic/futures.current.MXF")->SetKey("/topic/futures.current.MXF");
    Fire(page, kEventFuturesQuote, "/topic/futures.current.MXF");
    EXPECT_EQ(Header(txf), "");
    Fire(page, kEventFuturesQuote, quote);
    EXPECT_NE(Header(txf).find("17050.00"), std::string::npos);

    // A hidden page ignores index data; shown it refreshes.
    IndexMessage(tse, 17100, "20261211090000", 17000, 17100, 17000);
    page->SetVisible(false);
    EXPECT_FALSE(Fire(page, kEventIndexData, tseId));
    EXPECT_EQ(Header(tseViewer), "");
    EXPECT_TRUE(page->GetSeries(MarketUI::kTSE).empty());
    page->SetVisible(true);
    page->Update(0.0f);
    // The id is read again after Update rather than reused from tseId, so the check does not
    // depend on the id outliving the hidden spell.
    Fire(page, kEventIndexData, page->GetSubscriptionId(0));
    EXPECT_NE(Header(tseViewer).find("17100.00"), std::string::npos);
    EXPECT_EQ(page->GetSeries(MarketUI::kTSE).size(), 1u);
    // The high of 17100 lies 0.59 % above 17000, so k is 1 and the top is 17000 * 1.01 = 17170.
    EXPECT_FLOAT_EQ(page->GetBounds(MarketUI::kTSE).top, 17170);

    // An index error clears the index ids only; a reset clears all four.
    EXPECT_TRUE(Fire(page, kEventIndexError));
    EXPECT_TRUE(page->GetSubscriptionId(0).empty());
    EXPECT_TRUE(page->GetSubscriptionId(1).empty());
    EXPECT_FALSE(page->GetSubscriptionId(2).empty());
    Fire(page, kEventFuturesError);
    EXPECT_TRUE(page->GetSubscriptionId(2).empty());
    EXPECT_TRUE(page->GetSubscriptionId(3).empty());
    // Update subscribes again where an id was cleared. Without it the reset below would find ids
    // that were empty already and prove nothing.
    page->Update(0.0f);
    EXPECT_FALSE(page->GetSubscriptionId(3).empty());
    Fire(page, kEventDailyReset);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(page->GetSubscriptionId(i).empty()) << i;
}

TEST_F(MarketPageTest, FuturesBarsFormTheSeriesFromTheMorningSession)
{
    const std::string destination = StringPreset::GetString(3012);
    FutureQuote(17000, 17050, 17200, 16990);
    // The three bars with a close of 1 are each broken in one way: a date of seven digits, a day
    // 99, a letter in the time. The body as a whole must still parse, and the bars around them
    // must survive.
    ASSERT_TRUE(Future(destination)->ParseBody(
        "[{\"date\":\"20261211\",\"hhmm\":\"0845\",\"close\":17010},"
        "{\"date\":\"20261211\",\"hhmm\":\"0900\",\"close\":17020},"
        "{\"date\":\"2026121\",\"hhmm\":\"0901\",\"close\":1},"
        "{\"date\":\"20261299\",\"hhmm\":\"0902\",\"close\":1},"
        "{\"date\":\"20261211\",\"hhmm\":\"09x3\",\"close\":1},"
        "{\"date\":\"20261211\",\"hhmm\":\"1000\",\"close\":17030}]"));
    MarketUI* page = ShowPage();
    page->Update(0.0f);
    Fire(page, kEventFuturesMainQuote, page->GetSubscriptionId(3));
    const auto& series = page->GetSeries(MarketUI::kTXF);
    ASSERT_EQ(series.size(), 3u);
    // Futures seconds count from 08:45, not from 09:00 as the index does: 09:00 is 900 and 10:00
    // is 4500. The hour label keeps its leading zero here.
    EXPECT_EQ(series[0].seconds, 0);
    EXPECT_EQ(series[1].seconds, 900);
    EXPECT_EQ(series[1].label, "09");
    EXPECT_EQ(series[2].seconds, 4500);
    // The range comes from the quote, not from the bars. Its high of 17200 is 1.18 % up, so k is 2
    // and the top 17340; the highest bar close, 17030, would give only 17170.
    EXPECT_FLOAT_EQ(page->GetBounds(MarketUI::kTXF).top, 17340);
    EXPECT_FLOAT_EQ(page->GetBounds(MarketUI::kTXF).bottom, 16660);
    // The shared destination's messages refresh the header as well.
    EXPECT_NE(Header(dynamic_cast<HTMLViewer*>(Named(page, "TXFViewer"))).find("17050.00"), std::string::npos);
}

TEST_F(MarketPageTest, ShowingClearsTheSeriesAndHostsTheSubPageOfItsMode)
{
    MarketUI* page = ShowPage(0);
    ASSERT_NE(page->GetMarket1(), nullptr);
    Control* sub = Named(page, "SubPanel");
    EXPECT_EQ(page->GetMarket1()->GetPosition().x, sub->Left);
    EXPECT_TRUE(page->GetMarket1()->IsVisible());
    // A point is planted by hand so that hiding and showing can be told apart: hiding must keep
    // it, showing must drop it.
    page->EditSeries(MarketUI::kTSE).push_back(MarketUI::ChartPoint());
    page->SetVisible(false);
    EXPECT_EQ(page->GetSeries(MarketUI::kTSE).size(), 1u);
    page->SetVisible(true);
    EXPECT_TRUE(page->GetSeries(MarketUI::kTSE).empty());
    // Mode 5 has no sub page, so code that uses GetMarket1 has to allow for null.
    MarketUI* none = ShowPage(5);
    EXPECT_EQ(none->GetMarket1(), nullptr);
}

// Whatever size the page area takes, each reached from another, the base and
// sub panels reach down to the page's bottom and the hosted page fills the
// sub panel, laid out again as the main frame lays out a resized page.
TEST_F(MarketPageTest, AtEverySizeThePanelsAndTheHostedPageReachThePagesBottom)
{
    MarketUI* page = ShowPage(0);
    // This pointer is used for every size below, so a relayout has to move and resize the hosted
    // page, not replace it.
    Market1UI* hosted = page->GetMarket1();
    ASSERT_NE(hosted, nullptr);
    Control* bg = Named(page, "BgPanel");
    Control* base = Named(page, "BgBasePanel");
    Control* sub = Named(page, "SubPanel");
    ASSERT_TRUE(bg && base && sub);
    // Taller and lower than the design's shape, growing and shrinking.
    const Point sizes[] = {{1480, 914}, {1480, 600}, {900, 1000}, {1280, 1100}, {1000, 520}, {kWidth, kHeight}};
    for (const Point size : sizes) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        page->ResizeTo(size.x, size.y);
        page->Relayout();
        // Worked out anew for each size, because the background changes with the page.
        const int bottom = bg->Top + bg->Height;
        EXPECT_EQ(base->Top + base->Height, bottom);
        EXPECT_EQ(sub->Top + sub->Height, bottom);
        EXPECT_EQ(hosted->GetPosition().x, sub->Left);
        EXPECT_EQ(hosted->GetPosition().y, sub->Top);
        EXPECT_EQ(hosted->GetClientSize().x, sub->Width);
        EXPECT_EQ(hosted->GetClientSize().y, sub->Height);
    }
}

} // namespace

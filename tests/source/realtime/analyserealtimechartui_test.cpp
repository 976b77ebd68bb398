// The stock's analysis intraday page: its layout, the VP and five-day lines
// with their legend, the large-trade bands' scales and titles, the School
// panel above the order book, the expand button by market, the data events
// and bad input, over a page frame filled by hand.
#include "intradaychartfixture.h"
#include "source/frame/appevents.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "support/boundwidgets.h"

#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/widgets/bitbutton.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/lists/viewstockui.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"
#include "source/realtime/analyserealtimechartui.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/schoolrealtimepanelui.h"

#include <climits>
#include <functional>

namespace {

using Analysis = AnalyseRealtimeChartUI;

// Calls OnEvent on the given page directly, without going through the UIManager, so only that page
// sees the event. The handled flag is dropped here; tests that care who consumed an event call
// OnEvent themselves and keep the flag.
void Send(UI* ui, int id, int value = 0)
{
    bool handled = false;
    ui->OnEvent(UIEvent(id, value, 0, nullptr), &handled);
}

}  // namespace

TEST_F(IntradayChartTest, TheAnalysisLayoutHoldsEveryBoundWidget)
{
    using Kind = WidgetKind;
    // Kind::Any only asks that the name resolves. The stricter kinds are for widgets that must be
    // of one particular class, such as the two Html ones, whose text carries markup.
    const std::vector<BoundWidget> cases = {
        {"BgPanel", Kind::Any},         {"XPanel", Kind::Any},           {"YPanel", Kind::Any},
        {"RealTimePanel", Kind::Any},   {"ShinePanel", Kind::Any},       {"ShineCenterPanel", Kind::Any},
        {"NumLabel", Kind::Label},      {"DateLabel", Kind::Label},      {"MarkLabel", Kind::Label},
        {"XLabel", Kind::Label},        {"YLabel", Kind::Label},         {"RealTimeVolumePanel", Kind::Any},
        {"FivePricePanel", Kind::Any},  {"NoDataLabel", Kind::Label},    {"Description", Kind::Html},
        {"LockButton", Kind::Button},   {"ModeButton", Kind::Button},    {"ExpandButton", Kind::Button},
        {"TopPanel", Kind::Any},        {"BottomPanel", Kind::Any},      {"SignLabel", Kind::Label},
        {"MoveScrollBar", Kind::ScrollBar},   {"ZoomScrollBar", Kind::ScrollBar}, {"ZoomLabel", Kind::Label},
        {"InfoListBox", Kind::ListBox}, {"CheckButton", Kind::BitButton}, {"BigPanel", Kind::Any},
        {"LargeNameLabel", Kind::Html},
    };
    OpenFrame(kListed, Quote{}, Walk(5, 600, 0.5f));
    auto* chart = OpenChart<Analysis>();
    ASSERT_NO_FATAL_FAILURE(
        ExpectBoundWidgets(cases, [&](const std::string& name) { return Named(chart, name.c_str()); }));
    // The legend holds exactly six items in two columns; the borrowed
    // widgets stay hidden; the check glyphs have their pictures.
    ASSERT_NE(chart->GetLegend(), nullptr);
    // Six items in two columns make three rows, one for each reference line. Row k holds the check
    // mark at item 2k and the text at item 2k + 1, which is the numbering the toggle test relies
    // on: 0 for VP, 2 for the live line, 4 for the five-day line.
    EXPECT_EQ(chart->GetLegend()->Items.size(), 6u);
    EXPECT_EQ(chart->GetLegend()->GetColumnCount(), 2);
    EXPECT_FALSE(Named(chart, "CheckButton")->Visible);
    EXPECT_FALSE(Named(chart, "LargeNameLabel")->Visible);
    EXPECT_EQ(chart->GetClassName(), std::string("AnalyseRealtimeChartUI"));
    EXPECT_EQ(chart->GetLayoutFile(), "analyserealtimechartui.xml");
}

TEST_F(IntradayChartTest, TheFrameMakesTheAnalysisPageOnceRegistered)
{
    ExpectTheFrameMakesThePageOnceRegistered<Analysis>("AnalyseRealtimeChartUI");
}

// The search covers the minutes from the first one up to and including the cursor, and without a
// cursor the whole day. With the cursor on 19 the heavy minute 20 is out of range and minute 5
// wins; on 3 minute 5 is out too and minute 0 wins.
TEST_F(IntradayChartTest, VpIsTheEarliestHeaviestMinuteUpToTheCursorAndFollowsItBack)
{
    const std::vector<Minute> minutes = HeavyMinutesDay();
    OpenFrame(kListed, Quote{}, minutes);
    auto* chart = OpenChart<Analysis>();
    EXPECT_EQ(chart->GetLine(0).name, "VP");
    EXPECT_FLOAT_EQ(chart->GetLine(0).value, minutes[20].close);
    EXPECT_EQ(chart->GetLine(0).tag, chart->PriceText(minutes[20].close));
    // The preset holds the colour as hex text, so it is parsed and packed here to be comparable
    // with the packed value the line stores.
    const Color expected = ParseHexColor(StringPreset::GetString(StringId::kVpColour));
    EXPECT_EQ(chart->GetLine(0).colour, Color::Pack(expected));

    struct Case {
        int cursor;
        float vp;
    };
    // The cursor goes back to 3 and then forward to 29. A maximum merely carried along from the
    // previous position would fail one of these moves, so the value has to follow from the cursor
    // alone.
    for (const Case& c : {Case{25, minutes[20].close}, Case{19, minutes[5].close}, Case{7, minutes[5].close},
                          Case{3, minutes[0].close}, Case{29, minutes[20].close}}) {
        SCOPED_TRACE(c.cursor);
        PointAt(chart, c.cursor);
        ASSERT_EQ(chart->GetCursorIndex(), c.cursor);
        EXPECT_FLOAT_EQ(chart->GetLine(0).value, c.vp);
    }
}

// The past line averages the last five closes. The live line drops the oldest of those five and
// adds the last price, so it needs both the candles and a quote, and its absence must not take the
// past line with it.
TEST_F(IntradayChartTest, FiveDayLinesNeedFiveCandlesAndTheLiveOneAQuote)
{
    struct Case {
        const char* what;
        std::vector<float> closes;
        bool quote;
        float live, past;  // 0: the line is not named
    };
    // Worked out, 600 + 602 + 604 + 606 + 608 = 3020, which gives 604 for the past line, and 602 +
    // 604 + 606 + 608 + 610 = 3030, which gives 606 for the live one. In the seven-candle case the
    // leading 1 and 2 would pull both averages far down if they were counted.
    const Case cases[] = {
        {"no candles", {}, true, 0, 0},
        {"four candles", {600, 602, 604, 606}, true, 0, 0},
        // The live line swaps the oldest close for the last price, 610.
        {"five candles", {600, 602, 604, 606, 608}, true, (602 + 604 + 606 + 608 + 610) / 5.0f, 604},
        {"the last five of seven", {1, 2, 600, 602, 604, 606, 608}, true, 606, 604},
        {"five candles without a quote", {600, 602, 604, 606, 608}, false, 0, 604},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDailyCloses(c.closes);
        if (c.quote) {
            OpenFrame(kListed, Quote{}, Walk(30, 600, 0.5f));
            // Set before the chart opens and before the candle event below, so that the lines are
            // worked out with 610 and not with whatever price the fixture's quote left.
            frame->GetStock()->lastPrice = 610;
        } else {
            // A frame opened directly, without OpenFrame, has no stock chosen and therefore no
            // last price. The candles come from SetDailyCloses and are still there, which is why
            // the past line is expected all the same.
            frame = new ViewPageframeUI;
            ASSERT_TRUE(frame->Open(false));
        }
        auto* chart = OpenChart<Analysis>();
        Send(chart, GameCenter::kMsgCandles);
        const Analysis::ReferenceLine& live = chart->GetLine(1);
        const Analysis::ReferenceLine& past = chart->GetLine(2);
        // A line that can't be worked out is marked by an empty name, so the name is checked in
        // every case, and the value, tag and colour only where a line is expected.
        EXPECT_EQ(live.name.empty(), c.live == 0);
        EXPECT_EQ(past.name.empty(), c.past == 0);
        if (c.live != 0) {
            EXPECT_EQ(live.name, StringPreset::GetString(StringId::kLiveFiveDay));
            EXPECT_NEAR(live.value, c.live, 1e-3);
            EXPECT_EQ(live.tag, chart->PriceText(live.value));
            EXPECT_EQ(live.colour, Color::Pack(Color(1, 1, 0, 1)));
        }
        if (c.past != 0) {
            EXPECT_EQ(past.name, StringPreset::GetString(StringId::kFiveDay));
            EXPECT_NEAR(past.value, c.past, 1e-3);
        }
        // Whatever is known, the chart paints without reading past its data.
        chart->GetChartPanel()->handlers.onPaint(chart->GetChartPanel());
        // Each case opens its own frame and chart. Both are closed here, the chart first, before
        // the next case replaces the pointers.
        chart->Close();
        frame->Close();
    }
}

// Right after a stock change the day candles may still be the previous
// stock's: the five-day lines then show nothing, and come back once the
// shown stock's own candles are in.
TEST_F(IntradayChartTest, FiveDayLinesOnlyFromTheShownStocksCandles)
{
    // The closes sum to 403.9, so their average is 80.78. The shown stock trades near 230, so
    // lines drawn from another stock's candles would lie far from its prices.
    SetDailyCloses({80, 80.5f, 81, 81.2f, 81.2f});
    OpenFrame(kListed, Quote{}, Walk(30, 230, 0.5f));
    frame->GetStock()->lastPrice = 230;
    auto* chart = OpenChart<Analysis>();
    const struct {
        const char* owner;
        float past;  // 0: no line
    } cases[] = {{"2317", 0}, {kListed, 80.78f}, {"1101", 0}};
    // The shown stock stands between two others on purpose: the first step proves the lines stay
    // away, the second that they appear, and the third that lines already set are taken down
    // again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        // Only the owner of the day candles changes. The closes stay the same throughout, so the
        // owner alone decides whether the lines show.
        center->SetCandleSymbol(GameCenter::kCandleDay, c.owner);
        Send(chart, GameCenter::kMsgCandles);
        const Analysis::ReferenceLine& live = chart->GetLine(1);
        const Analysis::ReferenceLine& past = chart->GetLine(2);
        EXPECT_EQ(past.name.empty(), c.past == 0);
        EXPECT_EQ(live.name.empty(), c.past == 0);
        if (c.past != 0) {
            EXPECT_NEAR(past.value, c.past, 1e-3);
        } else {
            // Clearing the name isn't enough: after the second case the values are non-zero, and
            // they must go back to 0 as well.
            EXPECT_EQ(past.value, 0.0f);
            EXPECT_EQ(live.value, 0.0f);
        }
    }
    chart->Close();
    frame->Close();
}

// The cases build on one another, since each press flips the state the previous one left. A press
// on the text or below the rows must therefore repeat the previous row's three flags, and the
// second press on the VP check mark brings that line back.
TEST_F(IntradayChartTest, TheLegendTogglesALineByItsCheckMarkOnly)
{
    SetDailyCloses({600, 602, 604, 606, 608});
    OpenFrame(kListed, Quote{}, Walk(30, 600, 0.5f));
    auto* chart = OpenChart<Analysis>();
    ListBox* legend = chart->GetLegend();
    ASSERT_NE(legend, nullptr);
    struct Case {
        const char* what;
        int item;  // -1: below the rows
        bool shown[3];
    };
    const Case cases[] = {
        {"the VP check mark", 0, {false, true, true}},
        {"the VP text", 1, {false, true, true}},
        {"the five-day check mark", 4, {false, true, false}},
        {"below the rows", -1, {false, true, false}},
        {"the VP check mark again", 0, {true, true, false}},
        {"the live line's check mark", 2, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The default point lies 5 pixels under the legend's bottom edge, so it hits no item; a
        // case with an item replaces it by the centre of that item's rectangle.
        int x = 2, y = legend->Height + 5;
        ShapeRect rect;
        if (c.item >= 0) {
            ASSERT_TRUE(legend->ItemRect(c.item, rect));
            x = (rect.left + rect.right) / 2;
            y = (rect.top + rect.bottom) / 2;
            // Makes sure the hit test maps the centre back to the same item, so that a failure
            // below points at the toggling and not at the coordinates.
            ASSERT_EQ(legend->ItemAtPoint(x, y), c.item);
        }
        legend->handlers.onMouseUp(legend, 1, x, y);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(chart->GetLine(k).shown, c.shown[k]) << "line " << k;
    }
    // The legend sits under the read-out text.
    auto* description = dynamic_cast<HTMLViewer*>(Named(chart, "Description"));
    // The legend's place depends on the height of the text's content, not on the height of the
    // widget that holds it, so it has to move when the read-out gets longer or shorter.
    EXPECT_EQ(legend->Top, description->Top + description->GetContentHeight());
}

TEST_F(IntradayChartTest, BandScalesAndTitlesFollowTheLargeTradeCursor)
{
    OpenFrame(kListed, Quote{}, Walk(30, 600, 0.5f));
    // Running totals: first 5, -5, -5; second -3, 1, 1; all four 4, -8, -8;
    // the fourth of each minute 2, -7, 0.
    SetLargeTrades({{0, {5, -3, 0, 2}}, {1, {-10, 4, 1, -7}}, {2, {0, 0, 0, 0}}});
    auto* chart = OpenChart<Analysis>();
    ASSERT_EQ(chart->GetLargeTrades().size(), 3u);
    // Each scale is the largest magnitude in its series. Even entries belong to running totals: 5
    // for the first, 3 for the second (from -3), 8 for all four together (4, then 4 - 12 = -8,
    // then -8). Odd entries all use the fourth value of each minute, which isn't summed up, so
    // each is 7, from -7.
    const int scales[6] = {5, 7, 3, 7, 8, 7};
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(chart->GetBandScale(n), scales[n]) << n;

    // Title rows come in pairs that share a group name: rows 0 and 1 use string 161, rows 2 and 3
    // use 162, rows 4 and 5 use 163. Within a pair the even row shows the running total and the
    // odd one the minute's own fourth value.
    auto group = [](int r) { return StringPreset::GetString(161 + r / 2); };
    struct Row {
        int r;
        const char* colour;
        int magnitude;
    };
    struct Case {
        const char* what;
        int cursor;  // -1: not locked (the last minute)
        std::vector<Row> rows;
    };
    // The sign shows only in the colour, and the number is the magnitude: red above 0, green below
    // 0, white at 0. On the second minute, rows 1 and 5 both give a green 7 for -7. The case
    // without a lock has to come first, because nothing in the loop releases the cursor once
    // PointAt has set it.
    const Case cases[] = {
        {"the last minute",
         -1,
         {{0, "#31a931", 5}, {1, "#ffffff", 0}, {2, "#ff3e27", 1}, {3, "#ffffff", 0}, {4, "#31a931", 8}}},
        {"locked on the first minute", 0, {{0, "#ff3e27", 5}, {1, "#ff3e27", 2}, {2, "#31a931", 3}, {4, "#ff3e27", 4}}},
        {"locked on the second minute", 1, {{1, "#31a931", 7}, {5, "#31a931", 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.cursor >= 0)
            PointAt(chart, c.cursor);
        if (c.cursor >= 0) {
            ASSERT_EQ(chart->GetLargeTradeIndex(), c.cursor);
        }
        for (const Row& row : c.rows) {
            SCOPED_TRACE(row.r);
            const std::string expected =
                "<b>" + StringPreset::GetString(row.r % 2 == 0 ? 164 : 165) + group(row.r) +
                StringPreset::GetString(166) + "<font color=\"" + row.colour + "\"> " +
                StringPreset::GetString(16, row.magnitude) + "</font></b>";
            EXPECT_EQ(chart->BandTitleText(row.r), expected);
            ASSERT_NE(chart->GetBandTitle(row.r), nullptr);
            EXPECT_FALSE(chart->GetBandTitle(row.r)->GetLines().empty());
        }
    }
    // The keys move the bands' cursor with the chart's, never past the last minute.
    Send(chart, RTContext::kEventKeyDown, 39);
    EXPECT_EQ(chart->GetCursorIndex(), 2);
    EXPECT_EQ(chart->GetLargeTradeIndex(), 2);
    Send(chart, RTContext::kEventKeyDown, 39);
    EXPECT_EQ(chart->GetCursorIndex(), 3);
    EXPECT_EQ(chart->GetLargeTradeIndex(), 2);
    // Two steps left from chart minute 3 land on minute 1, and the bands land there too. A band
    // index that stepped on its own from 2 would now be 0, so it must be worked out from the
    // chart's cursor and held to the last large-trade minute.
    Send(chart, RTContext::kEventKeyDown, 37);
    Send(chart, RTContext::kEventKeyDown, 37);
    EXPECT_EQ(chart->GetLargeTradeIndex(), 1);
}

TEST_F(IntradayChartTest, ListModeTwoShowsTheSchoolPanelsSecondSectionAboveTheBook)
{
    OpenFrame(kListed, Quote{}, Walk(30, 600, 0.5f));
    auto* chart = OpenChart<Analysis>();
    SchoolRealtimePanelUI* school = chart->GetSchoolPanel();
    FivePriceViewUI* book = chart->GetFivePrice();
    ASSERT_NE(school, nullptr);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(school->GetStock(), kListed);
    Control* area = Named(chart, "FivePricePanel");
    Control* bg = Named(chart, "BgPanel");
    struct Case {
        int mode;
        bool first;
    };
    // Only mode 2 selects the second section; 0, 1 and 3 all show the first. Mode 2 comes twice,
    // so the switch is tested in both directions.
    for (const Case& c : {Case{2, false}, Case{0, true}, Case{3, true}, Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.mode);
        bool handled = false;
        chart->OnEvent(UIEvent(kEventListMode, c.mode, 0, nullptr), &handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(school->IsFirstSectionShown(), c.first);
        // The order book fills the area below the School panel.
        const int b = school->GetClientSize().y;
        // The book's top moves with the School panel's height while its bottom edge stays at the
        // bottom of the area. With a panel height of 100, a background top of 20 and an area from
        // 20 to 420, the book starts at 120 and is 300 high.
        EXPECT_EQ(book->GetPosition().y, b + bg->Top);
        EXPECT_EQ(book->GetClientSize().y, area->Top + area->Height - b - bg->Top);
        EXPECT_EQ(book->GetClientSize().x, area->Width);
    }
    // A relayout keeps to the list's own mode.
    ViewStockUI::CurrentMode = 2;
    chart->Relayout();
    EXPECT_FALSE(school->IsFirstSectionShown());
    ViewStockUI::CurrentMode = 0;
    chart->Relayout();
    EXPECT_TRUE(school->IsFirstSectionShown());
}

TEST_F(IntradayChartTest, AHiddenAnalysisPageLeavesTheListModeAndLargeTradesToTheShownOne)
{
    // The frame holds two intraday pages; the one not shown must neither
    // take the broadcast events from the one shown nor act on them.
    OpenFrame(kListed, Quote{}, Walk(30, 600, 0.5f));
    auto* hidden = OpenChart<Analysis>();
    auto* shown = OpenChart<Analysis>();
    hidden->SetVisible(false);
    SchoolRealtimePanelUI* hiddenSchool = hidden->GetSchoolPanel();
    SchoolRealtimePanelUI* shownSchool = shown->GetSchoolPanel();
    ASSERT_NE(hiddenSchool, nullptr);
    ASSERT_NE(shownSchool, nullptr);
    ASSERT_TRUE(hiddenSchool->IsFirstSectionShown());
    ASSERT_TRUE(shownSchool->IsFirstSectionShown());

    bool handled = false;
    hidden->OnEvent(UIEvent(kEventListMode, 2, 0, nullptr), &handled);
    // The flag must stay false: an event marked as handled by the hidden page would not be left
    // for the shown one.
    EXPECT_FALSE(handled);
    EXPECT_TRUE(hiddenSchool->IsFirstSectionShown());
    // Through the manager, as the stock list posts it to every screen.
    ViewStockUI::CurrentMode = 2;
    UIManager::GetCurrent()->SendEvent(UIEvent(kEventListMode, 2, 0, nullptr));
    EXPECT_FALSE(shownSchool->IsFirstSectionShown());

    // This already brings the new series to the shown page, as the data events test shows, so the
    // direct call below only has to prove that the hidden page leaves the event alone.
    SetLargeTrades({{0, {5, 0, 0, 0}}, {1, {1, 0, 0, 0}}});
    handled = false;
    hidden->OnEvent(UIEvent(kEventLargeTrades, 0, 0, nullptr), &handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(shown->GetLargeTrades().size(), 2u);

    // Shown again, the hidden page takes up the list's mode and the trades.
    hidden->SetVisible(true);
    // Becoming visible isn't checked on its own; the catching up is expected by the end of the
    // next Update, whatever events were missed in the meantime.
    hidden->Update(0.02f);
    EXPECT_FALSE(hiddenSchool->IsFirstSectionShown());
    EXPECT_EQ(hidden->GetLargeTrades().size(), 2u);
    // Put back because the mode is shared by every page in the process; a later test's layout
    // would otherwise start from the second section.
    ViewStockUI::CurrentMode = 0;
}

TEST_F(IntradayChartTest, TheExpandButtonShowsOnlyForListedMarkets)
{
    struct Case {
        const char* code;
        bool shown;
        int items;
    };
    // The market decides three things together: whether there is a five-price area, whether the
    // button that folds it is visible, and how many minute slots the time axis has.
    const Case cases[] = {
        {kListed, true, 270},
        {kEtf, true, 270},
        {kEmerging, false, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        OpenFrame(c.code, Quote{}, Walk(30, 600, 0.5f));
        auto* chart = OpenChart<Analysis>();
        auto* expand = dynamic_cast<Button*>(Named(chart, "ExpandButton"));
        ASSERT_NE(expand, nullptr);
        EXPECT_EQ(chart->HasFivePrice(), c.shown);
        EXPECT_EQ(expand->Visible, c.shown);
        EXPECT_EQ(chart->GetItemCount(), c.items);
        if (!c.shown) {
            // Collapsed: the band panel is off the page.
            EXPECT_TRUE(expand->Down);
        }
        // The button straddles the top panel's lower edge either way.
        Control* top = Named(chart, "TopPanel");
        // Half the button's height lies above the edge. For a button 20 high and an edge at 300,
        // its top is at 290.
        EXPECT_EQ(expand->Top, top->Top + top->Height - expand->Height / 2);
        chart->Close();
        frame->Close();
    }
}

TEST_F(IntradayChartTest, AnalysisDataEventsScheduleTheirWork)
{
    OpenFrame(kListed, Quote{}, Walk(30, 600, 0.5f));
    auto* chart = OpenChart<Analysis>();
    EXPECT_TRUE(chart->GetLargeTrades().empty());
    // The frame announces its large-trade series (event 41): copied at once.
    SetLargeTrades({{0, {5, 0, 0, 0}}, {1, {1, 0, 0, 0}}});
    EXPECT_EQ(chart->GetLargeTrades().size(), 2u);
    Send(chart, kEventLargeTrades);
    EXPECT_EQ(chart->GetLargeTrades().size(), 2u);
    // A quote or bars refresh reloads next frame and the bands 0.1 s later.
    for (int id : std::initializer_list<int>{kEventQuoteRefreshed, kEventBarsLoaded}) {
        SCOPED_TRACE(id);
        Send(chart, id);
        EXPECT_TRUE(chart->IsReloadPending());
        // The event only arms the countdown and the reload flag; the work itself happens in
        // Update. That is why both are checked before the first Update and again after it.
        EXPECT_FLOAT_EQ(chart->GetLargeTradeCountdown(), Analysis::kLargeTradeDelay);
        // The first step does the reload and leaves about 0.05 s of the 0.1 s delay. The second
        // takes the total to 0.11 s, past the end, and the countdown must stop at exactly 0 rather
        // than go negative, which also leaves a clean start for the next event in the loop.
        chart->Update(0.05f);
        EXPECT_FALSE(chart->IsReloadPending());
        EXPECT_GT(chart->GetLargeTradeCountdown(), 0.0f);
        chart->Update(0.06f);
        EXPECT_FLOAT_EQ(chart->GetLargeTradeCountdown(), 0.0f);
        EXPECT_EQ(chart->GetLargeTrades().size(), 2u);
    }
    // No data: the lines and the bands are cleared.
    Send(chart, kEventNoData);
    // The frame still has its series at this point; it is the page's own copy that has to be
    // emptied, together with the line names and the band scales worked out from it.
    EXPECT_TRUE(chart->GetLargeTrades().empty());
    EXPECT_TRUE(chart->GetLine(0).name.empty());
    EXPECT_EQ(chart->GetBandScale(0), 0);
    chart->Close();
    frame->Close();

    // Without the five-price area (no expand button) the bands wait for event 41.
    OpenFrame(kEmerging, Quote{}, Walk(30, 600, 0.5f));
    chart = OpenChart<Analysis>();
    Send(chart, kEventQuoteRefreshed);
    EXPECT_TRUE(chart->IsReloadPending());
    // A countdown of 0 right after the event means it was not armed at all, while the reload is
    // still scheduled as for a listed stock.
    EXPECT_FLOAT_EQ(chart->GetLargeTradeCountdown(), 0.0f);
}

// Every case runs through the same steps: lock, step right, paint, shrink the series, paint again,
// update. The paints have no expected picture; they have to get through without reading outside
// the data, and the cursor must stay within the series.
TEST_F(IntradayChartTest, AnalysisPageSurvivesBadInput)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    std::vector<Minute> shuffled = Walk(30, 600, 0.5f);
    // Swapping two minutes breaks the ascending order of the bars while keeping their number and
    // contents. The case below captures this vector by reference, so it must stay unchanged until
    // the loop is done.
    std::swap(shuffled[3], shuffled[12]);
    const Case cases[] = {
        {"more large-trade minutes than minutes",
         [this] {
             // Ten chart minutes against 200 large-trade minutes, so an index that is valid for
             // one series can be far outside the other. The formulas give small values of both
             // signs, the first for example from -3 to 3.
             OpenFrame(kListed, Quote{}, Walk(10, 600, 0.5f));
             std::vector<LargeTrade> many;
             for (int m = 0; m < 200; ++m)
                 many.push_back({m, {m % 7 - 3, 2 - m % 5, m % 3, 1 - m % 4}});
             SetLargeTrades(many);
         }},
        {"large-trade values at the int limits",
         [this] {
             OpenFrame(kListed, Quote{}, Walk(10, 600, 0.5f));
             // INT_MIN has no positive counterpart in an int, so taking its magnitude for a band
             // scale, or adding two of them, would overflow in plain int arithmetic.
             SetLargeTrades({{0, {INT_MIN, INT_MAX, INT_MIN, INT_MIN}}, {1, {INT_MIN, INT_MIN, 0, INT_MAX}}});
         }},
        {"all large trades 0 (every band scale 0)",
         [this] {
             OpenFrame(kListed, Quote{}, Walk(10, 600, 0.5f));
             // With every scale 0, a bar height found by dividing by the scale would divide by
             // zero.
             SetLargeTrades({{0, {0, 0, 0, 0}}, {1, {0, 0, 0, 0}}});
         }},
        {"minute bars out of order", [this, &shuffled] { OpenFrame(kListed, Quote{}, shuffled); }},
        {"no stock selected",
         [this] {
             frame = new ViewPageframeUI;
             ASSERT_TRUE(frame->Open(false));
         }},
        {"an empty day with empty pool lists", [this] { OpenFrame(kListed, Quote{}, {}); }},
        {"pool items of other stocks and short times",
         [this] {
             OpenFrame(kListed, Quote{}, Walk(10, 600, 0.5f));
             PoolItem(false, "9999", 9, 3, 0, "1");
             PoolItem(true, kListed, 9, 4, 0, "");
             PoolItem(true, kListed, 25, 99, 99, "0");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        auto* chart = OpenChart<Analysis>();
        // Lock far right, step past everything, then a reload with nothing.
        chart->OnChartDoubleClick(chart->GetChartPanel(), 1, 830, 50);
        for (int i = 0; i < 3; ++i)
            Send(chart, RTContext::kEventKeyDown, 39);
        // The size is cast to int before 1 is taken off, since an unsigned 0 - 1 would wrap to a
        // huge number. For an empty series the bound is 0, so index 0 is allowed although it names
        // no element.
        EXPECT_LE(chart->GetLargeTradeIndex(), std::max(0, static_cast<int>(chart->GetLargeTrades().size()) - 1));
        Control* bands = chart->GetBandPanel();
        ASSERT_NE(bands, nullptr);
        bands->handlers.onPaint(bands);
        chart->GetChartPanel()->handlers.onPaint(chart->GetChartPanel());
        // The series shrinks under a locked cursor.
        largeTradeRows.rows.resize(std::min<size_t>(largeTradeRows.rows.size(), 1));
        // The rows are only the source. The frame has to rebuild its series from them before the
        // event tells the page to copy it; in the other order the page would take the old, longer
        // series.
        frame->BuildLargeTradingSeries();
        Send(chart, kEventLargeTrades);
        EXPECT_LE(chart->GetLargeTradeIndex(), std::max(0, static_cast<int>(chart->GetLargeTrades().size()) - 1));
        bands->handlers.onPaint(bands);
        chart->Update(0.02f);
        if (!frame->GetStock()) {
            EXPECT_TRUE(chart->IsNoData());
            auto* noData = dynamic_cast<Label*>(Named(chart, "NoDataLabel"));
            EXPECT_EQ(noData->Caption, StringPreset::GetString(88));
        }
        chart->Close();
        frame->Close();
        // The rows and the pool lists belong to the fixture and not to the frame, so closing the
        // frame doesn't empty them. Left in place, they would leak into the next case, and the one
        // with empty pool lists would not be empty.
        largeTradeRows.rows.clear();
        school->poolHistoryLists[0].Clear();
        school->poolHistoryLists[1].Clear();
    }
}

TEST_F(IntradayChartTest, LargeTradeTotalsStopAtTheIntLimits)
{
    OpenFrame(kListed, Quote{}, Walk(10, 600, 0.5f));
    // The values are picked so that the sums leave the int range on both sides. In the first
    // minute all four add up to INT_MAX + 4, which must be held at INT_MAX.
    SetLargeTrades({{0, {INT_MAX, INT_MIN, 5, INT_MAX}},
                    {1, {INT_MAX, INT_MIN, INT_MIN, INT_MIN}},
                    {2, {INT_MIN, 0, 0, 1}}});
    struct Case {
        int32_t net1, net2, total, net4;
    };
    // The limit applies minute by minute: net1 stays at INT_MAX in the second minute, then INT_MAX
    // + INT_MIN gives -1. For the total, the second minute's four values must not be limited
    // before they are added: held at INT_MIN first, they would give -1 with the earlier INT_MAX,
    // not the expected INT_MIN. net4 is just each minute's own value.
    const Case expected[] = {
        {INT_MAX, INT_MIN, INT_MAX, INT_MAX},
        {INT_MAX, INT_MIN, INT_MIN, INT_MIN},
        {-1, INT_MIN, INT_MIN, 1},
    };
    const auto& series = frame->GetLargeTrades();
    ASSERT_EQ(series.size(), 3u);
    for (size_t i = 0; i < series.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(series[i].net1, expected[i].net1);
        EXPECT_EQ(series[i].net2, expected[i].net2);
        EXPECT_EQ(series[i].total, expected[i].total);
        EXPECT_EQ(series[i].net4, expected[i].net4);
    }
    auto* chart = OpenChart<Analysis>();
    // The magnitudes of net1 are INT_MAX, INT_MAX and 1, so the scale sits at the top of the
    // range, and the paint below has to work out its bar heights with it.
    EXPECT_EQ(chart->GetBandScale(0), INT_MAX);
    chart->GetBandPanel()->handlers.onPaint(chart->GetBandPanel());
}

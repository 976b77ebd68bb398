// The main-force page on the program's layout, inside a page frame that
// shows 2330: rows and table from the candles and the indicator rows, the
// scales, the cursor and its keys, the check boxes and the completions.
#include "analysemainforcefixture.h"
#include "scrolledpicks.h"

#include "Vexo/widgets/scrollbar.h"
#include "source/flow/analysemarginui.h"
#include "source/frame/appevents.h"
#include "source/frame/rtcontext.h"
#include "source/market/gamecenter.h"
#include "source/market/stringpreset.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {

// BoundNames supplies the names, and the name alone decides which widget class is expected. Two
// patterns must stand at the start of the name, while "Label" may stand anywhere, as in LNumLabel.
// A name that fits none of them is checked for presence alone.
TEST_F(AnalyseMainforceTest, TheLayoutHoldsEveryBoundWidget)
{
    AnalyseMainforceUI* page = OpenMainforce();
    for (const std::string& name : AnalyseMainforceUI::BoundNames()) {
        SCOPED_TRACE(name);
        Control* control = page->GetWidget(name.c_str());
        ASSERT_NE(control, nullptr);
        if (name.find("HTMLViewer") == 0) {
            EXPECT_NE(dynamic_cast<HTMLViewer*>(control), nullptr);
        } else if (name.find("BitCheckBox") == 0) {
            EXPECT_NE(dynamic_cast<BitCheckBox*>(control), nullptr);
        } else if (name.find("Label") != std::string::npos) {
            EXPECT_NE(dynamic_cast<Label*>(control), nullptr);
        }
    }
    for (const char* name : {"MoveScrollBar", "ZoomScrollBar", "ZoomLabel"})
        EXPECT_NE(page->GetWidget(name), nullptr) << name;
    // Hidden at the start, yet still part of the geometry: the sizing test below takes its strip
    // heights from ForienerBasePanel and DayLabel.
    for (const char* name : {"ForienerBasePanel", "NumLabel", "LNumLabel", "DayLabel", "HTMLViewer0", "HTMLViewer1",
                             "HTMLViewer2", "XPanel", "XLabel"})
        EXPECT_FALSE(page->GetWidget(name)->Visible) << name;
    ASSERT_NE(page->GetDataList(), nullptr);
    const std::vector<std::string>& headers = page->GetDataList()->Headers;
    ASSERT_EQ(headers.size(), 5u);
    // The header holds a backslash followed by the letter n, two characters, not a line break
    // character.
    EXPECT_NE(headers[1].find("\\n"), std::string::npos);
    // The zoom limits, in rows. Tests that need something to scroll use 40 rows, since zooming in
    // to 30 leaves 10 of them out of view.
    EXPECT_EQ(page->GetMinVisible(), 30);
    EXPECT_EQ(page->GetMaxVisible(), 540);
    EXPECT_STREQ(page->GetClassName(), "AnalyseMainforceUI");
}

// The title and the zoom bar take their heights once, a date strip and a header strip go with each
// chart, and the three charts share the rest equally. The division drops up to two pixels, so the
// zoom bar is measured from the bottom of BgPanel and not from the last chart.
TEST_F(AnalyseMainforceTest, SizingStacksThreeChartsWithTheirStrips)
{
    AnalyseMainforceUI* page = OpenMainforce();
    Control* title = page->GetWidget("TitleLabel");
    Control* strip = page->GetWidget("ForienerBasePanel");
    Control* day = page->GetWidget("DayLabel");
    Control* bg = page->GetWidget("BgPanel");
    Control* zoom = page->GetWidget("ZoomScrollBar");
    Control* panels[3] = {page->GetWidget("ForienerPanel"), page->GetWidget("CreditPanel"),
                          page->GetWidget("SelfPanel")};
    const int h = (bg->Height - 3 * (day->Height + strip->Height) - title->Height - zoom->Height) / 3;
    EXPECT_EQ(panels[0]->Top, title->Top + title->Height + strip->Height);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(panels[k]->Height, h) << k;
        if (k > 0) {
            EXPECT_EQ(panels[k]->Top, panels[k - 1]->Top + h + day->Height + strip->Height) << k;
        }
        // A read-out stands on the bottom edge of its own chart.
        Control* viewer = page->GetViewer(k);
        EXPECT_EQ(viewer->Top, panels[k]->Top + h - viewer->Height) << k;
    }
    EXPECT_EQ(zoom->Top, bg->Top + bg->Height - zoom->Height);
    // Boxes 3 and 6 sit in the header strips of the second and third charts, one strip height
    // above the panel.
    EXPECT_EQ(page->GetCheckBox(3)->Top, panels[1]->Top - strip->Height);
    EXPECT_EQ(page->GetCheckBox(6)->Top, panels[2]->Top - strip->Height);
}

// The gap between the boxes depends on which ran last, the sizing or the showing, so the order of
// the calls below is what is tested. The margin itself is read from the layout as the distance of
// box 0 from the left edge of BgPanel.
TEST_F(AnalyseMainforceTest, CheckBoxesAreSpacedByTheMarginAfterAResizeAndHalfOfItAfterAShowing)
{
    AnalyseMainforceUI* page = OpenMainforce();
    BitCheckBox* box0 = page->GetCheckBox(0);
    BitCheckBox* box1 = page->GetCheckBox(1);
    const int margin = box0->Left - page->GetWidget("BgPanel")->Left;
    ASSERT_GT(margin, 0);
    // Shown last: half the margin.
    EXPECT_EQ(box1->Left, box0->Left + box0->GetTotalWidth() + margin / 2);
    page->ResizeTo(1480, 914);
    page->OnSize(1480, 914);
    EXPECT_EQ(box1->Left, box0->Left + box0->GetTotalWidth() + margin);
    // The boxes do not run from left to right by index: box 3 follows box 5.
    BitCheckBox* box5 = page->GetCheckBox(5);
    EXPECT_EQ(page->GetCheckBox(3)->Left, box5->Left + box5->GetTotalWidth() + margin);
    // Hiding and showing without a new size brings the half margin back.
    page->SetVisible(false);
    page->SetVisible(true);
    EXPECT_EQ(box1->Left, box0->Left + box0->GetTotalWidth() + margin / 2);
}

// Rows run from the oldest day to the newest and the table the other way round, so rows[2] and the
// first table line are both 12/10.
TEST_F(AnalyseMainforceTest, OneHeldCandleBuildsTheRowsAndTheTableNewestFirst)
{
    SetCloses({100.0f, 101.5f, 99.0f});
    SetIndicators({{0, {7, -3, 12.5f, -1.25f}}, {2, {0, 5, 0, 0}}});
    auto* page = new AnalyseMainforceUI(frame);
    ASSERT_TRUE(page->Open(false));
    page->ResizeTo(1480, 914);
    page->SetVisible(true);
    // The lists are filled before the page opens, so 0.05 seconds of updates must be enough for
    // the rows to be built.
    Run(3.0f / 60.0f);
    const std::vector<AnalyseMainforceUI::MainforceRow>& rows = page->GetRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].dateLabel, "12/10");
    // The axis carries the month, written at the first row and left blank for the next day of the
    // same month.
    EXPECT_EQ(rows[0].axisLabel, "12");
    EXPECT_EQ(rows[1].axisLabel, "");
    struct Case {
        const char* what;
        // Held as double so that whole numbers and prices share one table. The fractions used,
        // such as 101.5 and -1.25, are exact in binary, so they can be compared for equality.
        double got, want;
    } const cases[] = {
        {"newest credit", static_cast<double>(rows[2].creditValue), 7},
        {"newest self", static_cast<double>(rows[2].selfValue), -3},
        {"newest line 1", rows[2].forienerValue1, 12.5},
        {"newest line 2", rows[2].forienerValue2, -1.25},
        {"a day without a row", static_cast<double>(rows[1].creditValue), 0},
        {"oldest self", static_cast<double>(rows[0].selfValue), 5},
        {"close", rows[1].close, 101.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.got, c.want) << c.what;
    const std::vector<std::string>& items = page->GetDataList()->Items;
    // Three days of five columns in one flat list. A zero is stored as "0" or "0.00" here; the
    // dash appears when CellDisplay turns the stored text into what is shown.
    ASSERT_EQ(items.size(), 15u);
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 10),
              (std::vector<std::string>{"12/10", "7", "-3", "12.50", "-1.25", "12/09", "0", "0", "0.00", "0.00"}));
}

// A trading day's figures come out after its close: until then the newest
// candle's day has no indicator row, and the table starts at the newest day
// that has one. A day without a row between days with rows stays listed.
TEST_F(AnalyseMainforceTest, TheTableStartsAtTheNewestDayWithFigures)
{
    struct Case {
        const char* what;
        // Keyed by days back from the newest candle, so a missing key 0 means that the newest day
        // has no figures yet.
        std::vector<std::pair<int, Figures>> indicators;
        std::vector<std::string> dates;  // the table's first column, newest first
    } const cases[] = {
        {"figures of every day", {{0, {1, 1, 1, 1}}, {1, {2, 2, 2, 2}}, {2, {3, 3, 3, 3}}}, {"12/10", "12/09", "12/08"}},
        {"the newest day's not out", {{1, {2, 2, 2, 2}}, {2, {3, 3, 3, 3}}}, {"12/09", "12/08"}},
        {"figures of 0 are figures", {{0, {0, 0, 0, 0}}, {2, {3, 3, 3, 3}}}, {"12/10", "12/09", "12/08"}},
        {"a gap between days with figures", {{0, {1, 1, 1, 1}}, {2, {3, 3, 3, 3}}}, {"12/10", "12/09", "12/08"}},
        {"only the oldest day's", {{2, {3, 3, 3, 3}}}, {"12/08"}},
        {"an empty reply: every day, as none", {}, {"12/10", "12/09", "12/08"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetCloses({100.0f, 101.5f, 99.0f});
        SetIndicators(c.indicators);
        AnalyseMainforceUI* page = OpenMainforce();
        // The completion rebuilds at once from the list as it stands, so no time has to pass
        // before the checks.
        Send(page, GameCenter::kMsgIndicatorData);
        // The charts keep every candle's day.
        EXPECT_EQ(page->GetRows().size(), 3u);
        const std::vector<std::string>& items = page->GetDataList()->Items;
        // Cells lie day after day, so a line's date is at a multiple of kColumns. With the newest
        // day not out there are two days, ten cells, and dates at items 0 and 5.
        ASSERT_EQ(items.size(), c.dates.size() * AnalyseMainforceUI::kColumns);
        for (size_t i = 0; i < c.dates.size(); ++i)
            EXPECT_EQ(items[i * AnalyseMainforceUI::kColumns], c.dates[i]) << i;
        page->Close();
    }
}

// The item's index modulo the five columns tells the column. Items 0 and 5 are dates and pass
// unchanged with sign 0, even when the text is "0". Elsewhere a zero, an empty text, a text that
// is no number and "nan" become a dash with sign 0, while other figures keep their text and report
// their sign.
TEST_F(AnalyseMainforceTest, TableCellsShowADashForZeroAndTheirSign)
{
    struct Case {
        int item;
        const char* text;
        const char* shown;
        int sign;
    } const cases[] = {
        {0, "12/10", "12/10", 0}, {1, "7", "7", 1},      {2, "-3", "-3", -1},   {3, "0.00", "-", 0},
        {4, "0", "-", 0},         {6, "abc", "-", 0},    {7, "", "-", 0},       {8, "-0.25", "-0.25", -1},
        {9, "nan", "-", 0},       {5, "0", "0", 0},
    };
    for (const Case& c : cases) {
        // A value that is no sign, so a call that leaves the output unwritten fails.
        int sign = 99;
        EXPECT_EQ(AnalyseMainforceUI::CellDisplay(c.item, c.text, &sign), c.shown) << c.item << " " << c.text;
        EXPECT_EQ(sign, c.sign) << c.item << " " << c.text;
    }
}

// The top is the larger magnitude of the two values, rounded up to a multiple of four: -9 and -13
// give 13, then 16, while 8 stays 8 and two zeros give 0. The magnitude of INT_MIN does not fit in
// 32 bits, so the result stops at 0x7ffffffc, the largest multiple of four that does.
TEST_F(AnalyseMainforceTest, BarScalesGrowToMultiplesOfFour)
{
    struct Case {
        int64_t hi, lo;
        int32_t top;
    } const cases[] = {{7, -3, 8}, {8, 0, 8}, {0, 0, 0}, {1, -1, 4}, {-9, -13, 16}, {INT_MAX, INT_MIN, 0x7ffffffc}};
    for (const Case& c : cases)
        EXPECT_EQ(AnalyseMainforceUI::BarScale(c.hi, c.lo), c.top) << c.hi << " " << c.lo;
}

// The bottom is the low value rounded down, and the top lies a multiple of four above it, at least
// four. For 12.3 to 17.2 the bottom is 12 and a span of 4 would end at 16, so the span becomes 8
// and the top 20. A multiple of four lets the scale's five figures stand a whole number apart. NaN
// counts as 0, and huge values are held near one billion.
TEST_F(AnalyseMainforceTest, LineScalesStartAtTheFloorAndSpanMultiplesOfFour)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float lo, hi;
        int32_t bottom, top;
    } const cases[] = {
        {12.3f, 15.9f, 12, 16}, {12.3f, 17.2f, 12, 20}, {-2.5f, 3.0f, -3, 5},
        {-0.5f, -0.2f, -1, 3},  {0, 0, 0, 4},           {nan, nan, 0, 4},
        {-1e30f, 1e30f, -1000000000, 1000000004 - 4 * 0},
    };
    for (const Case& c : cases) {
        int32_t bottom = 99, top = 99;
        AnalyseMainforceUI::LineScale(c.lo, c.hi, bottom, top);
        EXPECT_EQ(bottom, c.bottom) << c.lo << " " << c.hi;
        EXPECT_EQ((static_cast<int64_t>(top) - bottom) % 4, 0) << c.lo << " " << c.hi;
        // For the huge range the exact top is left open; it must still pass the span check above
        // and the lower bound below.
        if (c.lo > -1e29f) {
            EXPECT_EQ(top, c.top) << c.lo << " " << c.hi;
        }
        // The top must reach at least the whole part of the high value, with NaN taken as 0 and
        // the value capped at one billion as in the scale itself.
        EXPECT_GE(static_cast<double>(top), std::trunc(std::isnan(c.hi) ? 0.0 : std::min(1e9, static_cast<double>(c.hi))));
    }
}

// The closes in view run from 98.5 to 101, a spread of 2.5, and the price scale reaches half of
// that, 1.25, beyond each end: 97.25 to 102.25.
TEST_F(AnalyseMainforceTest, RedrawScalesTheRowsInView)
{
    std::vector<float> closes(40, 100.0f);
    closes[35] = 98.5f;
    closes[36] = 101.0f;
    SetCloses(closes);
    SetIndicators({{1, {7, 0, 12.3f, 15.9f}}, {2, {-3, 0, 13, 14}}});
    AnalyseMainforceUI* page = OpenMainforce();
    ASSERT_EQ(page->GetRows().size(), 40u);
    EXPECT_FLOAT_EQ(page->GetPriceTop(), 102.25f);
    EXPECT_FLOAT_EQ(page->GetPriceBottom(), 97.25f);
    char text[32];
    std::snprintf(text, sizeof text, page->GetPriceFormat().c_str(), 101.0);
    EXPECT_STREQ(text, "101.0");
    // Credit values of 7 and -3 give 8 by the bar rule. The self values are zero throughout, so
    // that scale stays at 0.
    EXPECT_EQ(page->GetCreditTop(), 8);
    EXPECT_EQ(page->GetSelfTop(), 0);
    EXPECT_EQ(page->GetForienerBottom(), 0);  // days without a row read 0
    // The days without figures pull the low end down to 0, so the highest line value, 15.9, needs
    // a span of 16.
    EXPECT_EQ(page->GetForienerTop(), 16);
}

TEST_F(AnalyseMainforceTest, TheCursorStartsUnsetAndPicksBandsGapsAndTheLastRow)
{
    AnalyseMainforceUI* page = OpenOnFortyFlatDays();
    Control* chart = page->GetWidget("ForienerPanel");
    ASSERT_EQ(page->GetRows().size(), 40u);
    EXPECT_FALSE(page->IsCursorShown());
    EXPECT_EQ(page->GetCursorIndex(), -1);
    EXPECT_EQ(page->GetCursorX(), -1);
    const float w = page->GetItemWidth();
    // Bands must be wide enough for a point 0.45 of a width from the centre to differ clearly from
    // the centre itself. That point lies in the gap beside the candle but still inside the band,
    // which ends at 0.5, so it belongs to row 12.
    ASSERT_GT(w, 8.0f);
    struct Case {
        const char* what;
        int x;
        int index;
    } const cases[] = {
        {"a band's centre", RowX(page, 12), 12},
        {"the gap after row 12", static_cast<int>(RowX(page, 12) + 0.45f * w), 12},
        {"beyond the panel", chart->Width + 40, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The double click is a toggle: the first shows the cursor and its read-out, the second
        // hides both, which leaves the next case a hidden cursor to start from. A point beyond the
        // right edge picks the last row.
        page->OnPanelDoubleClick(chart, 1, c.x, 10);
        ASSERT_TRUE(page->IsCursorShown());
        EXPECT_EQ(page->GetCursorIndex(), c.index);
        EXPECT_TRUE(page->GetViewer(0)->Visible);
        page->OnPanelDoubleClick(chart, 1, c.x, 10);
        EXPECT_FALSE(page->IsCursorShown());
        EXPECT_FALSE(page->GetViewer(0)->Visible);
    }
    // A pointer above the panel is no hit.
    page->OnPanelDoubleClick(chart, 1, RowX(page, 3), -1);
    EXPECT_FALSE(page->IsCursorShown());
}

TEST_F(AnalyseMainforceTest, ReadOutsStandOppositeTheCursorAndKeysAreTakenWhileItShows)
{
    AnalyseMainforceUI* page = OpenOnFortyFlatDays();
    Control* chart = page->GetWidget("ForienerPanel");
    HTMLViewer* viewer = page->GetViewer(1);

    // Starts as true, so the false expected below has to come from the page declining the key. Key
    // codes 37 and 39 are the left and right arrows.
    bool handled = true;
    Send(page, RTContext::kEventKeyDown, 37, 0, &handled);
    EXPECT_FALSE(handled);

    // With the cursor on the last row the read-out stands at the left edge, out of its way; at row
    // 0 it moves to the right edge.
    page->OnPanelDoubleClick(chart, 1, RowX(page, 39), 10);
    ASSERT_TRUE(page->IsCursorShown());
    EXPECT_EQ(viewer->Left, chart->Left);
    EXPECT_EQ(dynamic_cast<Label*>(page->GetWidget("XLabel"))->Caption, "12/10");
    ASSERT_EQ(viewer->Document.Count(), 1);
    // The text carries the close, the colour for the figure's sign and the figure: red for 7 here,
    // white for 0 at the oldest row further down.
    EXPECT_EQ(viewer->Document[0], StringPreset::GetString(292, 100.0, "#ff3e27", 7));

    // At the last row the right arrow moves nothing but is still taken, and so is a key that is no
    // arrow.
    Send(page, RTContext::kEventKeyDown, 39, 0, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(page->GetCursorIndex(), 39);
    Send(page, RTContext::kEventKeyDown, 65, 0, &handled);
    EXPECT_TRUE(handled);
    // Row 0 is reached after 39 presses; the other six must leave the cursor there.
    for (int i = 0; i < 45; ++i)
        Send(page, RTContext::kEventKeyDown, 37);
    EXPECT_EQ(page->GetCursorIndex(), 0);
    EXPECT_EQ(viewer->Left, chart->Left + chart->Width - page->GetViewer(0)->Width);
    EXPECT_EQ(viewer->Document[0], StringPreset::GetString(292, 100.0, "#FFFFFF", 0));
}

// Loading runs in steps: daily candles arrive and arm the indicator countdown, then the indicator
// list arrives and the rows are built. A value of 500 stands for a failed request, and data 1
// marks the daily candle list. Failures and other candle lists are taken by the page without
// arming anything, and a token is not taken.
TEST_F(AnalyseMainforceTest, CompletionsMoveTheChainOnlyAsTheyShould)
{
    AnalyseMainforceUI* page = OpenOnFortyFlatDays();
    ASSERT_EQ(page->GetRows().size(), 40u);
    struct Case {
        const char* what;
        int id, value;
        intptr_t data;
        bool handled;
        bool arms;
    } const cases[] = {
        {"daily candles", GameCenter::kMsgCandles, 0, 1, true, true},
        {"another candle list", GameCenter::kMsgCandles, 0, 0, true, false},
        {"a failed candle list", GameCenter::kMsgCandles, 500, 1, true, false},
        {"a failed indicator list", GameCenter::kMsgIndicatorData, 500, 0, true, false},
        {"a token", GameCenter::kMsgToken, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lets a countdown armed by the case before run out; otherwise the next case would find it
        // still above zero.
        Run(0.05f);
        bool handled = false;
        Send(page, c.id, c.value, c.data, &handled);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(page->GetIndicatorCountdown() > 0, c.arms);
        // Failed or unrelated completions must not cost the page the rows it already shows.
        EXPECT_EQ(page->GetRows().size(), 40u);
    }
    // The indicator list arriving builds at once.
    SetCloses(std::vector<float>(35, 100.0f));
    Send(page, GameCenter::kMsgIndicatorData, 0);
    EXPECT_EQ(page->GetRows().size(), 35u);
}

// A new stock starts from nothing: the previous stock's rows and table go at
// once, not when (or if) the new stock's lists arrive. A reset keeps them
// until the rebuild replaces them.
TEST_F(AnalyseMainforceTest, AStockChangeEmptiesTheRowsAndTheTable)
{
    for (int id : std::initializer_list<int>{kEventDailyReset, kEventStockSelected}) {
        SCOPED_TRACE(id);
        AnalyseMainforceUI* page = OpenOnFortyFlatDays();
        ASSERT_EQ(page->GetRows().size(), 40u);
        auto* table = dynamic_cast<ListBox*>(page->GetWidget("DataListBox"));
        ASSERT_NE(table, nullptr);
        // Without contents at the start, the check for an emptied table would prove nothing.
        ASSERT_FALSE(table->Items.empty());
        // The frame empties the data service's lists before it tells its pages.
        center->CandleList(GameCenter::kCandleDay).Clear();
        center->IndicatorList().Clear();
        // No time passes between this event and the checks, and the lists are already empty. Rows
        // that remain are therefore the page's own, not the result of a rebuild.
        Send(page, id);
        const bool kept = id == kEventDailyReset;
        EXPECT_EQ(page->GetRows().size(), kept ? 40u : 0u);
        EXPECT_EQ(table->Items.empty(), !kept);
        page->Close();
        // Gives the manager a pass with no time elapsed before the next case opens its page.
        manager->Update(0.0f);
    }
}

// Hidden, the page hears no stock change: shown again on another stock, it
// drops the rows of the stock before at once; on the same stock it keeps
// them until the rebuild.
TEST_F(AnalyseMainforceTest, RowsOfAnotherStockGoWhenThePageShowsAgain)
{
    const struct {
        const char* what;
        const char* shownOn;
        bool kept;
    } cases[] = {{"another stock", kEtf, false}, {"the same stock", kListed, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left the frame on another stock, so each one starts again from
        // the same.
        frame->SelectStock(kListed);
        AnalyseMainforceUI* page = OpenOnFortyFlatDays();
        ASSERT_EQ(page->GetRows().size(), 40u);
        auto* table = dynamic_cast<ListBox*>(page->GetWidget("DataListBox"));
        ASSERT_NE(table, nullptr);
        // The order matters: the stock changes while the page is hidden, so the page can notice it
        // only on being shown. The checks follow at once, before a rebuild could refill the rows.
        page->SetVisible(false);
        frame->SelectStock(c.shownOn);
        page->SetVisible(true);
        EXPECT_EQ(page->GetRows().size(), c.kept ? 40u : 0u);
        EXPECT_EQ(table->Items.empty(), !c.kept);
        page->Close();
        manager->Update(0.0f);
    }
}

TEST_F(AnalyseMainforceTest, AResetRestartsTheChainAndHidesTheCursor)
{
    AnalyseMainforceUI* page = OpenOnFortyFlatDays();
    ASSERT_EQ(page->GetRows().size(), 40u);
    // The cursor can be set from the credit chart as well as from the foreign one.
    page->OnPanelDoubleClick(page->GetWidget("CreditPanel"), 1, RowX(page, 20), 10);
    ASSERT_TRUE(page->IsCursorShown());
    Send(page, kEventDailyReset);
    EXPECT_FALSE(page->IsCursorShown());
    // A reset goes back to the first step, the candle request, and not just to the indicator list.
    EXPECT_GT(page->GetCandleCountdown(), 0.0f);
    // A shorter rebuild keeps the cursor on a row.
    page->OnPanelDoubleClick(page->GetWidget("CreditPanel"), 1, RowX(page, 39), 10);
    // The cursor stands on row 39 when the rows shrink to 31, so BuildRows must pull it back to
    // 30, the new last row. The right arrow then has to respect the new end too.
    SetCloses(std::vector<float>(31, 100.0f));
    page->BuildRows();
    EXPECT_EQ(page->GetCursorIndex(), 30);
    Send(page, RTContext::kEventKeyDown, 39);
    EXPECT_EQ(page->GetCursorIndex(), 30);
    // Hidden: nothing is taken.
    page->SetVisible(false);
    bool handled = false;
    // The same message is taken while the page shows, so the refusal comes from its being hidden.
    Send(page, GameCenter::kMsgIndicatorData, 0, 0, &handled);
    EXPECT_FALSE(handled);
}

// Zoomed in to the fewest rows and scrolled to each end and between, a
// double click on any row drawn in the chart puts the cursor on that row:
// the pick follows the scroll, on the main-force page and on the two pages
// that share the flow chart.
TEST_F(AnalyseMainforceTest, ADoubleClickOnAScrolledChartPicksTheRowDrawnThere)
{
    SetCloses(std::vector<float>(40, 100.0f));
    SetIndicators({{0, {7, -3, 1.5f, -2.5f}}});
    {
        SCOPED_TRACE("AnalyseMainforceUI");
        AnalyseMainforceUI* page = OpenMainforce();
        Control* chart = page->GetWidget("ForienerPanel");
        // The helper knows no page's own calls: it is given the row count and three functions, one
        // that double clicks at an x, one that reads the cursor's row and one that tells whether
        // the cursor shows. That way it also serves the flow chart pages, whose methods have other
        // names.
        ExpectPicksFollowTheScroll(
            page, 40, chart, [&](int x) { page->OnPanelDoubleClick(chart, 1, x, 10); },
            [&] { return page->GetCursorIndex(); }, [&] { return page->IsCursorShown(); });
        page->Close();
        manager->Update(0.0f);
    }
    // Filled after the main-force part is done, because the flow chart pages take their rows from
    // the daily lists.
    FillDaily(40);
    for (const bool margin : {false, true}) {
        SCOPED_TRACE(margin ? "AnalyseMarginUI" : "AnalyseLegalUI");
        // Both branches are cast to the shared base because a conditional expression needs one
        // common type, which pointers to two sibling classes do not have.
        FlowChartUI* page = margin ? static_cast<FlowChartUI*>(new AnalyseMarginUI(frame))
                                   : static_cast<FlowChartUI*>(new AnalyseLegalUI(frame));
        ASSERT_TRUE(page->Open(false));
        page->ResizeTo(1480, 914);
        page->SetVisible(true);
        Run(0.2f);
        Control* chart = page->GetWidget("ChartPanel");
        ExpectPicksFollowTheScroll(
            page, static_cast<int>(page->GetItemCount()), chart, [&](int x) { page->OnChartDoubleClick(chart, 1, x, 100); },
            [&] { return page->GetCursorIndex(); }, [&] { return page->IsCursorMode(); });
        page->Close();
        manager->Update(0.0f);
    }
}

}  // namespace

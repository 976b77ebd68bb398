// The candlestick analysis screen: its layout, instruments and periods, the
// bars of each period, the live quote and the cursor.
#include "analysekuifixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/charts/chartpages.h"
#include "source/frame/pagefactory.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/market/markethelpers.h"

#include <algorithm>

namespace {

// Writes the rows as the JSON array text that SetKLineHistory is given. Each row needs eight
// strings, since b[0] to b[7] are read without a check. Date and hhmm go in quoted; the other six
// go in bare, so they must read as JSON numbers. Nothing is escaped.
std::string MinuteBarsText(const std::vector<std::vector<std::string>>& bars)
{
    // date, hhmm, open, high, low, close, volume, price
    std::string text = "[";
    for (const auto& b : bars) {
        // Text longer than the opening bracket already holds an object, so the comma goes before
        // every object but the first. An empty list gives "[]".
        if (text.size() > 1)
            text += ",";
        text += "{\"date\":\"" + b[0] + "\",\"hhmm\":\"" + b[1] + "\",\"open\":" + b[2] + ",\"high\":" + b[3] +
                ",\"low\":" + b[4] + ",\"close\":" + b[5] + ",\"volume\":" + b[6] + ",\"price\":" + b[7] + "}";
    }
    return text + "]";
}

}  // namespace

// The expected class of a control is read from its name: a part such as "Button" or "CheckBox"
// decides which cast must succeed. A bound name without such a part only has to exist in the
// layout.
TEST_F(AnalyseKTest, LayoutBindsEveryName)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    for (const std::string& name : AnalyseKUI::BoundNames()) {
        SCOPED_TRACE(name);
        Control* control = screen->GetWidget(name.c_str());
        ASSERT_NE(control, nullptr);
        // These checks are separate ifs, so a name that matches two of them must satisfy both
        // casts.
        if (name.find("Button") != std::string::npos) {
            EXPECT_NE(dynamic_cast<Button*>(control), nullptr);
        }
        if (name.find("CheckBox") != std::string::npos) {
            EXPECT_NE(dynamic_cast<CheckBox*>(control), nullptr);
        }
        if (name == "TrianglePanel" || name == "DotPanel") {
            EXPECT_NE(dynamic_cast<BitPanel*>(control), nullptr);
        }
        // "Viewer" is looked for before "Label": a name holding both words is held to HTMLViewer
        // and not also to Label.
        if (name.find("Viewer") != std::string::npos) {
            EXPECT_NE(dynamic_cast<HTMLViewer*>(control), nullptr);
        } else if (name.find("Label") != std::string::npos) {
            EXPECT_NE(dynamic_cast<Label*>(control), nullptr);
        }
    }
    // Looked up by literal name, apart from the BoundNames list, and tested for presence alone.
    for (const char* name : {"MoveScrollBar", "ZoomScrollBar", "ZoomLabel"})
        EXPECT_NE(screen->GetWidget(name), nullptr) << name;
    EXPECT_FALSE(screen->GetWidget("FivePricePanel")->Visible);
}

// The factory knows the page only after RegisterChartPages has run, so that call comes first.
// Create hands back a CustomUI, and the cast shows that the name leads to this very screen class.
TEST_F(AnalyseKTest, RegisteredWithThePageFactory)
{
    RegisterChartPages();
    EXPECT_TRUE(PageFactory::IsRegistered("AnalyseKUI"));
    std::unique_ptr<CustomUI> page(PageFactory::Create("AnalyseKUI", {nullptr, 1}));
    ASSERT_NE(dynamic_cast<AnalyseKUI*>(page.get()), nullptr);
}

// One screen is switched through every kind of instrument with SetStock, so a flag or session left
// over from the row before would show as a mismatch in the next.
TEST_F(AnalyseKTest, InstrumentKindsAndSessions)
{
    struct Case {
        std::string code;
        bool index, futures, dailyOnly;
        // Divisor is what a quote's volume is divided by: 1000 turns 7000 into 7. Start and end
        // are hours and minutes as one number, and a session running past midnight counts its
        // hours on past 24, so 2900 stands for five in the morning.
        int divisor, start, end;
        // The code as the screen shows it. It equals the stock's own code for the two stocks and
        // differs for the indices and futures.
        std::string display;
    };
    const Case cases[] = {
        {kListed, false, false, false, 1, 900, 1330, kListed},
        {kEmerging, false, false, true, 1000, 900, 1500, kEmerging},
        {StringPreset::GetString(3002), true, false, false, 1, 900, 1330, StringPreset::GetString(3003)},
        {StringPreset::GetString(3005), true, false, false, 1, 900, 1330, StringPreset::GetString(3006)},
        {"TXF", false, true, false, 1, 845, 1345, StringPreset::GetString(3009)},
        {"TXFF", false, true, false, 1, 1500, 2900, StringPreset::GetString(3015)},
    };
    AnalyseKUI* screen = OpenScreen(kListed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        screen->SetStock(c.code);
        EXPECT_EQ(screen->IsIndex(), c.index);
        EXPECT_EQ(screen->IsFutures(), c.futures);
        EXPECT_EQ(screen->IsDailyOnly(), c.dailyOnly);
        EXPECT_EQ(screen->GetVolumeDivisor(), c.divisor);
        EXPECT_EQ(screen->GetSessionStart(), c.start);
        EXPECT_EQ(screen->GetSessionEnd(), c.end);
        EXPECT_EQ(screen->GetDisplayCode(), c.display);
    }
}

// A stock with daily data only forces the day period and hides the other period buttons. The day
// button then moves into the first button's place, and has to go back to its own when an ordinary
// stock returns.
TEST_F(AnalyseKTest, DailyOnlyStockShowsTheDayButtonInTheFirstPlace)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    // Starts from a minute period, so that the change to the day period below can only come from
    // SetStock.
    SelectPeriod(screen, 2);
    // Both places are noted while the ordinary layout still stands; after the switch the day
    // button's Left no longer tells its home.
    const int firstLeft = screen->GetPeriodButton(0)->Left;
    const int dayHome = screen->GetPeriodButton(6)->Left;
    screen->SetStock(kEmerging);
    EXPECT_EQ(screen->GetPeriod(), AnalyseKUI::kPeriodDay);
    for (int i = 0; i < AnalyseKUI::kPeriods; ++i)
        EXPECT_EQ(screen->GetPeriodButton(i)->Visible, i == 6) << i;
    EXPECT_EQ(screen->GetPeriodButton(6)->Left, firstLeft);
    screen->SetStock(kListed);
    EXPECT_EQ(screen->GetPeriodButton(6)->Left, dayHome);
    EXPECT_TRUE(screen->GetPeriodButton(0)->Visible);
}

// What the screen offers depends on the kind of instrument and on the period together. Each row
// checks the overlays, the indicator buttons and the data timer that a change of period leaves
// behind.
TEST_F(AnalyseKTest, OfferedOverlaysAndButtonsPerPeriod)
{
    struct Case {
        std::string code;
        int period;
        int overlays;  // offered 0 .. overlays - 1
        std::vector<int> buttons;
        int timer;  // the data timer started, -1 for the minute timers
    };
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // On the day period a stock has every button, an index lacks 8 and 12, and futures lack 5 to 8
    // and 12. Week and month also drop 9 and 10. The minute periods keep 0 to 4 and 11 for a stock
    // and an index alike. Overlays 8 to 12 belong to a stock's day period alone.
    const Case cases[] = {
        {kListed, 6, 13, all, AnalyseKUI::kTimerCandles},
        {"TAIEX", 6, 8, {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11}, AnalyseKUI::kTimerCandles},
        {"TXF", 6, 8, {0, 1, 2, 3, 4, 9, 10, 11}, AnalyseKUI::kTimerCandles},
        {kListed, 7, 8, {0, 1, 2, 3, 4, 5, 6, 7, 11}, AnalyseKUI::kTimerWeekly},
        {"TXF", 7, 8, {0, 1, 2, 3, 4, 11}, AnalyseKUI::kTimerWeekly},
        {kListed, 8, 8, {0, 1, 2, 3, 4, 5, 6, 7, 11}, AnalyseKUI::kTimerMonthly},
        {"TXFF", 8, 8, {0, 1, 2, 3, 4, 11}, AnalyseKUI::kTimerMonthly},
        {kListed, 0, 8, {0, 1, 2, 3, 4, 11}, -1},
        {"TAIEX", 5, 8, {0, 1, 2, 3, 4, 11}, -1},
    };
    AnalyseKUI* screen = OpenScreen(kListed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + " period " + std::to_string(c.period));
        screen->SetStock(c.code);
        // The stock is set before the period, because the offer is worked out from both. No Run
        // follows before the timers are read, so they still hold the full kSoon.
        SelectPeriod(screen, c.period);
        std::vector<int> overlays;
        for (int i = 0; i < c.overlays; ++i)
            overlays.push_back(i);
        EXPECT_EQ(screen->GetOfferedOverlays(), overlays);
        // The check panel paints the offered boxes; none draws itself.
        for (int i = 0; i < AnalyseKUI::kOverlays; ++i)
            EXPECT_FALSE(screen->GetOverlayBox(i)->Visible) << "box " << i;
        // Buttons are checked both ways: one that should be hidden but shows fails just as a
        // missing one does.
        for (int i = 0; i < AnalyseKUI::kIndicators; ++i) {
            const bool offered = std::find(c.buttons.begin(), c.buttons.end(), i) != c.buttons.end();
            EXPECT_EQ(screen->GetFunctionButton(i)->Visible, offered) << "button " << i;
        }
        // Day, week and month have named data timers. A minute period has a timer of its own,
        // found by the period's number, so -1 in the table leads to GetMinuteTimer.
        if (c.timer >= 0) {
            EXPECT_FLOAT_EQ(screen->GetDataTimer(c.timer), AnalyseKUI::kSoon);
        } else {
            EXPECT_FLOAT_EQ(screen->GetMinuteTimer(c.period), AnalyseKUI::kSoon);
        }
        EXPECT_TRUE(screen->GetPeriodButton(c.period)->Down);
    }
}

// The chosen indicator has to be one the period offers. Button 8 is not offered on a minute
// period, so the choice drops to 0, and going back to the day period does not bring 8 back.
TEST_F(AnalyseKTest, IndicatorOutsideThePeriodFallsBackToTheFirst)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    screen->HighlightButton(screen->GetFunctionButton(8));
    EXPECT_EQ(AnalyseKUI::GetSelectedIndicator(), 8);
    // Choosing an indicator also arms the timer for the data it needs: button 8 arms the corporate
    // timer, and button 12 further down arms the indicator timer.
    EXPECT_FLOAT_EQ(screen->GetDataTimer(AnalyseKUI::kTimerCorporate), AnalyseKUI::kSoon);
    SelectPeriod(screen, 2);
    EXPECT_EQ(AnalyseKUI::GetSelectedIndicator(), 0);
    EXPECT_TRUE(screen->GetFunctionButton(0)->Down);
    SelectPeriod(screen, 6);
    EXPECT_EQ(AnalyseKUI::GetSelectedIndicator(), 0);
    // The state is the process's: a second screen starts on it.
    screen->HighlightButton(screen->GetFunctionButton(12));
    EXPECT_FLOAT_EQ(screen->GetDataTimer(AnalyseKUI::kTimerIndicator), AnalyseKUI::kSoon);
    // Opened after the choice of 12 on the first screen; its button is down although nothing was
    // pressed on it, since the selection is static.
    AnalyseKUI* other = OpenScreen(kListed);
    EXPECT_TRUE(other->GetFunctionButton(12)->Down);
}

// The calendar timer is held above 0 while box 12 is unticked and runs down to 0 once it is
// ticked, which is how the test tells a waiting request from one let through.
TEST_F(AnalyseKTest, CalendarRequestedOnlyWhileItsOverlayIsChecked)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    Run(0.5f);
    EXPECT_GT(screen->GetDataTimer(AnalyseKUI::kTimerCalendar), 0.0f);  // waits for the box
    // Setting Checked changes the box alone. IsOverlayChecked sees that at once, while the static
    // state read by GetOverlayState is compared only after SaveOverlays has stored the boxes.
    screen->GetOverlayBox(12)->Checked = true;
    EXPECT_TRUE(screen->IsOverlayChecked(12));
    screen->SaveOverlays(true);
    EXPECT_TRUE(AnalyseKUI::GetOverlayState(12));
    Run(0.5f);
    EXPECT_FLOAT_EQ(screen->GetDataTimer(AnalyseKUI::kTimerCalendar), 0.0f);
    // An index never offers it, checked or not.
    screen->SetStock("TAIEX");
    // The box is still ticked from before; the answer turns false because an index does not offer
    // overlay 12.
    EXPECT_FALSE(screen->IsOverlayChecked(12));
}

// The overlay row wider than its panel: a drag on the panel scrolls it under
// the screen's drag scroller, a tap toggles the box under the scrolled
// point, and drags elsewhere on the screen leave the row alone.
TEST_F(AnalyseKTest, OverlayRowScrollsByDragAndTogglesOnTap)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    Control* panel = screen->GetWidget("CheckPanel");
    ASSERT_NE(panel, nullptr);
    // Narrowing the panel makes the row overflow. LayoutIndicatorButtons has to follow, as the
    // scroll bar's Max comes from the row's width against the panel's.
    panel->Width = 300;
    screen->LayoutIndicatorButtons();
    ScrollBar* bar = screen->GetDragScroller()->GetBar();
    ASSERT_NE(bar, nullptr);
    // The table scrolls to 100 and drags by 90. With a smaller Max those rows would stop at the
    // end and prove nothing about distance.
    ASSERT_GT(bar->Max, 100);
    const int y = panel->Height / 2;
    // A point on the offered box, in panel coordinates at a scroll position.
    auto pointOn = [&](int box, int scroll) {
        // Left is in screen coordinates. Taking off the panel's Left and then the scroll gives the
        // place as drawn in the panel, and half of GetTotalWidth aims at the middle of box and
        // caption together.
        CheckBox* b = screen->GetOverlayBox(box);
        return b->Left - panel->Left - scroll + b->GetTotalWidth() / 2;
    };

    // In `from`, -1 and -2 are marks for "on box 0" and "on box 12", worked out once the row is
    // scrolled. In `position`, -1 means the bar's Max, which is not known when the table is
    // written. For a row that toggles a box, `position` is not used.
    struct Case {
        const char* name;
        int startScroll;  // the row scrolled there first
        int from;         // press x; the drag moves by `by` in twenty steps
        int by;
        int position;     // the bar's Position after the release settles
        int toggled;      // the box that changed state, -1 none
    };
    // Dragging left raises Position: by -90 from 0 ends at 90, and by +60 from 100 ends at 40. A
    // drag beyond either end has to settle on that end, 0 or Max.
    const Case cases[] = {
        {"drag left scrolls", 0, 250, -90, 90, -1},
        {"drag past the end gives back at Max", 0, 290, -2000, -1, -1},
        {"drag right from the start stays at 0", 0, 20, 120, 0, -1},
        {"drag right from the middle scrolls back", 100, 200, 60, 40, -1},
        {"tap at the start toggles the first box", 0, -1, 0, 0, 0},
        {"tap on the scrolled row toggles the box under it", 1000000, -2, 0, -1, 12},
        {"a wobble under the tap distance still taps", 0, -1, 6, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes are cleared and saved before each gesture, so the state checked at the end can
        // only come from this row's own press and release.
        for (int i = 0; i < AnalyseKUI::kOverlays; ++i)
            screen->GetOverlayBox(i)->Checked = false;
        screen->SaveOverlays(true);
        // The 1000000 in the table simply means the far end: it is cut to Max here, and the real
        // start is read back for the later sums.
        bar->Position = std::min(c.startScroll, bar->Max);
        const int start = bar->Position;
        // The marks are resolved after the scroll, because the same box lies at another panel x
        // for each scroll position.
        int from = c.from;
        if (from == -1)
            from = pointOn(0, start);
        if (from == -2)
            from = pointOn(12, start);
        screen->OnCheckPress(panel, 0, from, y);
        // The whole distance is reached in the twentieth step. With by = 6 the integer division
        // gives steps of 0 or 1 pixel, a small tremble rather than a jump.
        for (int step = 1; step <= 20; ++step)
            screen->OnCheckMove(panel, from + c.by * step / 20, y);
        screen->OnCheckRelease(panel, 0, from + c.by, y);
        // Time for the row to come to rest: a drag past the end overshoots first and only then
        // gives back to Max.
        Run(3.0f);
        const int expected = c.position == -1 ? bar->Max : c.position;
        // A tap must not move the row at all, so the bar is compared with where the gesture began.
        EXPECT_EQ(bar->Position, c.toggled >= 0 ? start : expected);
        for (int i = 0; i < AnalyseKUI::kOverlays; ++i)
            EXPECT_EQ(AnalyseKUI::GetOverlayState(i), i == c.toggled) << "box " << i;
    }

    // A drag over the chart, away from the row, does not move it.
    bar->Position = 0;
    // This part goes through OnEvent, as the screen's own pointer events do, and not through the
    // OnCheck handlers. The drag is 120 pixels long, more than the 90 that scrolled the row above,
    // so a row at rest means the place decided and not the length.
    Control* chart = screen->GetWidget("ChartPanel");
    ASSERT_NE(chart, nullptr);
    const int cx = chart->Left + chart->Width / 2;
    const int cy = chart->Top + chart->Height / 2;
    const int moves[][2] = {{cx, cy}, {cx - 60, cy}, {cx - 120, cy}};
    const int ids[] = {RTContext::kEventPointerDown, RTContext::kEventPointerMove, RTContext::kEventPointerUp};
    for (int i = 0; i < 3; ++i) {
        UIEvent event(ids[i], 0, RTContext::PackPoint(moves[i][0], moves[i][1]), nullptr);
        bool handled = false;
        screen->OnEvent(event, &handled);
    }
    Run(1.0f);
    EXPECT_EQ(bar->Position, 0);

    // The box cut by the row's right end at the start is neither painted
    // nor tapped there: its caption would not read whole.
    int cut = -1;
    // Looks for the offered box that starts inside the panel but ends past its right edge while
    // the row stands at 0. If none straddles the edge, cut stays -1 and the assert below stops the
    // test.
    for (int index : screen->GetOfferedOverlays()) {
        const CheckBox* b = screen->GetOverlayBox(index);
        if (b->Left < panel->Left + panel->Width && b->Left + b->GetTotalWidth() > panel->Left + panel->Width) {
            cut = index;
            break;
        }
    }
    ASSERT_GE(cut, 0);
    for (int i = 0; i < AnalyseKUI::kOverlays; ++i)
        screen->GetOverlayBox(i)->Checked = false;
    screen->SaveOverlays(true);
    // Midway along its part inside the row.
    const int x = (screen->GetOverlayBox(cut)->Left - panel->Left + panel->Width) / 2;
    ASSERT_LT(x, panel->Width);
    screen->OnCheckPress(panel, 0, x, y);
    screen->OnCheckRelease(panel, 0, x, y);
    Run(1.0f);
    for (int i = 0; i < AnalyseKUI::kOverlays; ++i)
        EXPECT_FALSE(AnalyseKUI::GetOverlayState(i)) << "box " << i;
}

// Builds daily bars from a candle list and joins other lists to them by date key. Of five candles
// one has a six-digit key and is dropped, so four bars are expected and the later indexes count
// without it.
TEST_F(AnalyseKTest, DailyBarsTextsMarksAndJoins)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    // The list has to carry the shown stock's code, or BuildDailyBars makes no bars from it.
    center->SetCandleSymbol(GameCenter::kCandleDay, kListed);
    AddCandle(GameCenter::kCandleDay, "20261230", 10, 11, 9, 10, 100, 250000000.0);
    AddCandle(GameCenter::kCandleDay, "20261231", 10, 12, 9, 11, 200, 0);
    AddCandle(GameCenter::kCandleDay, "202701", 10, 12, 9, 11, 200, 0);  // too short to read: left out
    AddCandle(GameCenter::kCandleDay, "20270104", 11, 13, 10, 12, 300, 0);
    AddCandle(GameCenter::kCandleDay, "20270201", 12, 13, 11, 12, 400, 0);
    // Joined to the bar with the same key: value5 lands in instCounts[0] and value28 in instValue
    // of the 20261231 bar. The bar before it keeps 0, which shows the row does not spill over.
    auto* flows = new GameCenter::CorporateData;
    flows->key = "20261231";
    flows->value5 = 77;
    flows->value28 = 55.5f;
    center->CorporateList().Append(flows);
    // The same join for the day value, on 20270104: value5 becomes that bar's dayValue.
    auto* value = new GameCenter::IndicatorData;
    value->key = "20270104";
    value->value5 = 9;
    center->IndicatorList().Append(value);
    auto* notice = new GameCenter::PunishData;
    notice->key = "20270201";
    // Column 3 names the tag; column 1 is the stock's code.
    notice->text1 = "注意";
    notice->text3 = "除權";
    center->PunishList().Append(notice);

    ASSERT_TRUE(screen->BuildDailyBars());
    const auto& bars = screen->GetBars();
    ASSERT_EQ(bars.size(), 4u);
    struct Row {
        const char* key;
        const char* label;
        const char* mark;
        const char* date;
    };
    // The third column is the mark on the time axis. The first bar shows its month, a bar in the
    // same month as the one before shows nothing, a new year shows the year, and a new month
    // within the year shows the month.
    const Row rows[] = {{"20261230", "12/30", "12", "2026/12/30"},
                        {"20261231", "12/31", "", "2026/12/31"},
                        {"20270104", "01/04", "2027", "2027/01/04"},
                        {"20270201", "02/01", "02", "2027/02/01"}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].key);
        EXPECT_EQ(bars[i].texts[0], rows[i].key);
        EXPECT_EQ(bars[i].texts[1], rows[i].label);
        EXPECT_EQ(bars[i].texts[2], rows[i].mark);
        EXPECT_EQ(bars[i].texts[3], rows[i].date);
        EXPECT_EQ(bars[i].texts[4], rows[i].date);
    }
    // The candle's 250000000 arrives divided by 100. On a daily bar the running volume is simply
    // the day's own volume.
    EXPECT_DOUBLE_EQ(bars[0].amount, 2500000.0);
    EXPECT_EQ(bars[0].volume, 100);
    EXPECT_EQ(bars[0].totalVolume, 100);
    EXPECT_EQ(bars[1].instCounts[0], 77);
    EXPECT_FLOAT_EQ(bars[1].instValue, 55.5f);
    EXPECT_EQ(bars[0].instCounts[0], 0);
    EXPECT_EQ(bars[2].dayValue, 9);
    // The tag's text is the notice's text3; text1 was filled with a different word, so reading the
    // wrong column would show here.
    ASSERT_EQ(bars[3].eventTags.size(), 1u);
    EXPECT_EQ(bars[3].eventTags[0]->Text, "除權");
}

// Week bars are marked as day bars are, by month and at a new year by the year. Month bars are
// marked by year alone, so 20261201 and 20270201 stay blank.
TEST_F(AnalyseKTest, WeeklyAndMonthlyMarks)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    center->SetCandleSymbol(GameCenter::kCandleWeek, kListed);
    center->SetCandleSymbol(GameCenter::kCandleMonth, kListed);
    for (const char* key : {"20261123", "20261130", "20261207", "20270104"})
        AddCandle(GameCenter::kCandleWeek, key, 1, 2, 1, 2);
    for (const char* key : {"20261101", "20261201", "20270101", "20270201"})
        AddCandle(GameCenter::kCandleMonth, key, 1, 2, 1, 2);
    // The period is selected before each build, and GetBars then holds that period's bars, so the
    // marks are collected again from an emptied list.
    SelectPeriod(screen, 7);
    ASSERT_TRUE(screen->BuildWeeklyBars());
    std::vector<std::string> marks;
    for (const KLineBar& bar : screen->GetBars())
        marks.push_back(bar.texts[2]);
    EXPECT_EQ(marks, (std::vector<std::string>{"11", "", "12", "2027"}));
    SelectPeriod(screen, 8);
    ASSERT_TRUE(screen->BuildMonthlyBars());
    marks.clear();
    for (const KLineBar& bar : screen->GetBars())
        marks.push_back(bar.texts[2]);
    EXPECT_EQ(marks, (std::vector<std::string>{"2026", "", "2027", ""}));
}

// The code stored with a list is compared with the stock on show before any bar is built. The
// daily build answers true with no bars, while the minute build answers false; callers see a
// difference although both leave the chart empty.
TEST_F(AnalyseKTest, ListOfAnotherStockIsNeverBuilt)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    FillDaily(kEtf, 10);  // a late reply for the stock shown before
    EXPECT_TRUE(screen->BuildDailyBars());
    EXPECT_TRUE(screen->GetBars().empty());
    screen->Rebuild();
    EXPECT_TRUE(screen->GetBars().empty());
    // The history is stored under the interval in minutes, here 1, which is the one that period 0
    // reads.
    center->SetKLineHistory(1, kEtf, MinuteBarsText({{"20261210", "0901", "1", "1", "1", "1", "5", "0"}}));
    SelectPeriod(screen, 0);
    EXPECT_FALSE(screen->BuildMinuteBars());
    EXPECT_TRUE(screen->GetBars().empty());
}

// A calendar entry puts an opening tag on the bar of its first day and a closing tag, named with
// the ending 止, on the bar of its last day. Both days have to match a bar's date.
TEST_F(AnalyseKTest, CalendarTagsOpenAndCloseOnBars)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    const std::vector<std::string> keys = FillDaily(kListed, 10);
    auto add = [this](const std::string& type, const std::string& day, const std::string& end) {
        auto* event = new GameCenter::CalendarData;
        event->text1 = type;
        event->text2 = day;
        event->text4 = end;
        center->StockCalendarList().Append(event);
    };
    // Turns 20261210 into 2026-12-10. The first day is given without dashes and the last day with
    // them, once also with a time behind it, so both spellings must find their bar.
    auto dashed = [](const std::string& key) { return key.substr(0, 4) + "-" + key.substr(4, 2) + "-" + key.substr(6); };
    // The entries cover a full span, an end without a bar, a start without a bar, and an unknown
    // name. The third ends on bar 8, yet that bar stays empty: without an opening the closing is
    // not drawn either.
    add("除息", keys[2], dashed(keys[5]) + " 00:00");
    add("除權", keys[7], "2026-12-31");   // ends past the newest bar
    add("除息", "20261129", dashed(keys[8]));  // a Sunday: no bar, nothing
    add("no such tag", keys[1], dashed(keys[1]));
    ASSERT_TRUE(screen->BuildDailyBars());
    const auto& bars = screen->GetBars();
    ASSERT_EQ(bars.size(), 10u);
    // Collects the tag texts of one bar in order, so an extra tag fails the comparison just as a
    // wrong one does.
    auto texts = [&bars](size_t i) {
        std::vector<std::string> out;
        for (EventTagPreset* tag : bars[i].eventTags)
            out.push_back(tag->Text);
        return out;
    };
    EXPECT_EQ(texts(2), std::vector<std::string>{"除息"});
    EXPECT_EQ(texts(5), std::vector<std::string>{"除息止"});
    EXPECT_EQ(texts(7), std::vector<std::string>{"除權"});
    for (size_t i : {0u, 1u, 3u, 4u, 6u, 8u, 9u})
        EXPECT_TRUE(bars[i].eventTags.empty()) << i;
}

// Seven rows go in and the two with a short date or time are left out, so five bars are expected
// for every period. The table differs only in the marks.
TEST_F(AnalyseKTest, MinuteBarsMarksAmountsAndRunningVolume)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    const std::string text = MinuteBarsText({
        {"20261209", "1329", "10", "11", "9", "10", "100", "150000000"},
        {"20261209", "1330", "10", "11", "9", "10", "50", "0"},
        {"2026121", "0901", "10", "11", "9", "10", "7", "0"},  // short date: skipped
        {"20261210", "0901", "10", "11", "9", "10", "30", "0"},
        {"20261210", "0959", "10", "11", "9", "10", "20", "0"},
        {"20261210", "1000", "10", "11", "9", "10", "5", "0"},
        {"20261210", "10", "10", "11", "9", "10", "5", "0"},  // short time: skipped
    });
    struct Case {
        int period;
        std::vector<std::string> marks;
    };
    // 13:29 and 13:30 share an hour, as do 09:01 and 09:59, so where marks go by hour only 10:00
    // gains one within the day. Where they go by day it stays blank.
    const Case cases[] = {
        {0, {"12/09 13:29", "", "12/10 09:01", "", "12/10 10:00"}},    // 1 minute: by hour
        {2, {"12/09 13:29", "", "12/10 09:01", "", "12/10 10:00"}},    // 5 minutes: by hour
        {1, {"12/09 13:29", "", "12/10 09:01", "", ""}},               // 3 minutes: by day
        {5, {"12/09 13:29", "", "12/10 09:01", "", ""}},               // 60 minutes: by day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        SelectPeriod(screen, c.period);
        // The period's number is not its length: kMinuteIntervals turns it into the minutes under
        // which the history is stored. The text has to be set again for each period for that
        // reason.
        center->SetKLineHistory(AnalyseKUI::kMinuteIntervals[c.period], kListed, text);
        ASSERT_TRUE(screen->BuildMinuteBars());
        const auto& bars = screen->GetBars();
        ASSERT_EQ(bars.size(), 5u);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(bars[i].texts[2], c.marks[i]) << i;
        EXPECT_EQ(bars[0].texts[0], "202612091329");
        EXPECT_EQ(bars[0].texts[1], "13:29");
        EXPECT_EQ(bars[0].texts[3], "12/09 13:29");
        EXPECT_EQ(bars[0].texts[4], "2026/12/09 13:29");
        // The last JSON field becomes the amount in units of a hundred million: 150000000 gives
        // 1.5.
        EXPECT_DOUBLE_EQ(bars[0].amount, 1.5);
        // The running volume adds up within a day and starts again at the next: 100 and 150 on the
        // first day, then 30, 50 and 55.
        const int running[] = {100, 150, 30, 50, 55};
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(bars[i].totalVolume, running[i]) << i;
    }
}

// A build that finds nothing newer, or text it cannot use, must leave the bars alone. Only the
// return value tells the two apart: true for nothing new, false for bad text.
TEST_F(AnalyseKTest, MinuteBarsKeptWhenTheNewestIsKnownAndOnBadText)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    SelectPeriod(screen, 0);
    const std::string text = MinuteBarsText({{"20261210", "0901", "10", "11", "9", "10", "30", "0"},
                                             {"20261210", "0902", "10", "11", "9", "10", "30", "0"}});
    center->SetKLineHistory(1, kListed, text);
    ASSERT_TRUE(screen->BuildMinuteBars());
    // A marker value: the text says 10, so a build that made the bars afresh would bring 10 back.
    screen->GetBars()[0].close = 42;  // kept when the text brings nothing new
    EXPECT_TRUE(screen->BuildMinuteBars());
    EXPECT_FLOAT_EQ(screen->GetBars()[0].close, 42);
    // Nothing at all, text that is no JSON, JSON of the wrong shape, and a row without the needed
    // fields. In every case the two bars from before stay on show.
    for (const char* bad : {"", "not json", "{\"kbars\":7}", "[{\"date\":\"2026\"}]"}) {
        SCOPED_TRACE(bad);
        center->SetKLineHistory(1, kListed, bad);
        EXPECT_FALSE(screen->BuildMinuteBars());
        EXPECT_EQ(screen->GetBars().size(), 2u);
    }
}

// The answer depends on the session of the stock on show. 15:01 and 02:00 the next morning are one
// trading day for TXFF, whose session crosses midnight, and two for TXF. For a day session the
// dates alone decide, so a text without a time can still match, and an unreadable text matches
// nothing.
TEST_F(AnalyseKTest, SameTradingDay)
{
    struct Case {
        std::string code;
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {kListed, "2026/12/10 09:01", "2026/12/10 13:30", true},
        {kListed, "2026/12/09 13:30", "2026/12/10 09:01", false},
        {kListed, "2026/12/10", "2026/12/10 09:00", true},
        {"TXFF", "2026/12/10 15:01", "2026/12/11 02:00", true},   // after midnight: the evening's day
        {"TXFF", "2026/12/10 02:00", "2026/12/10 15:01", false},  // the small hours close the day before
        {"TXFF", "2026/12/31 23:59", "2027/01/01 04:59", true},
        {"TXF", "2026/12/10 15:01", "2026/12/11 02:00", false},
        {kListed, "garbage", "2026/12/10 09:00", false},
    };
    AnalyseKUI* screen = OpenScreen(kListed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + " " + c.a + " / " + c.b);
        screen->SetStock(c.code);
        EXPECT_EQ(screen->SameTradingDay(c.a, c.b), c.same);
    }
}

// A trade belongs to the bar that ends at the next full interval: with 5 minutes, 09:00 goes to
// 09:05 and 09:05 already to 09:10. The volume passed in is the day's total, so a new bar's own
// volume is that total less the running volume so far, 130 - 100 = 30.
TEST_F(AnalyseKTest, AddLiveBarRoundsToTheBarEnd)
{
    struct Case {
        int interval;
        int hour, minute;
        int volume;
        size_t bars;
        const char* key;
        int barVolume;  // the newest bar's volume
        int total;      // the newest bar's running volume of the day
    };
    // The history ends with the 09:05 bar (running volume 100) of 2026/12/11,
    // after the close of the day before; `bars` counts the bars of 12/11.
    const Case cases[] = {
        {1, 9, 0, 120, 1, "2026/12/11 09:05", 100, 100},  // older than the newest: nothing new
        {5, 9, 0, 120, 1, "2026/12/11 09:05", 120, 120},  // same bar: widened
        {5, 9, 5, 130, 2, "2026/12/11 09:10", 30, 130},
        {1, 9, 5, 130, 2, "2026/12/11 09:06", 30, 130},
        {5, 13, 31, 130, 1, "2026/12/11 09:05", 100, 100},  // past the session end
        // The history asked for at 09:05 ends with the 09:00-09:15 bar so far:
        // the period's trades widen it, they open no second bar of it.
        {15, 9, 7, 130, 1, "2026/12/11 09:15", 130, 130},
        {30, 9, 20, 130, 1, "2026/12/11 09:30", 130, 130},
        {60, 9, 59, 130, 1, "2026/12/11 10:00", 130, 130},
        {15, 9, 15, 130, 2, "2026/12/11 09:30", 30, 130},
        // The session's last bar ends at the close, not past it.
        {60, 13, 10, 130, 2, "2026/12/11 13:30", 30, 130},
        {30, 13, 30, 130, 2, "2026/12/11 13:30", 30, 130},
        // A quote that lags the history (below the day's volume the bars
        // hold) changes nothing: no bar of a negative volume.
        {15, 9, 20, 90, 1, "2026/12/11 09:05", 100, 100},
        {5, 9, 5, 90, 1, "2026/12/11 09:05", 100, 100},
        {1, 9, 5, 99, 1, "2026/12/11 09:05", 100, 100},
    };
    AnalyseKUI* screen = OpenScreen(kListed);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.interval) + " " + std::to_string(c.hour) + ":" + std::to_string(c.minute) + " " +
                     std::to_string(c.volume));
        auto& bars = screen->GetBars();
        bars.clear();
        // Yesterday's bar carries a running volume of 5000, far above today's figures. If it were
        // taken as the base, the volumes expected below could not come out.
        KLineBar before;
        before.texts[4] = "2026/12/10 13:30";
        before.totalVolume = 5000;
        before.volume = 300;
        before.high = before.low = before.close = 9;
        bars.push_back(before);
        // The bar every row starts from: its running volume of 100 is what the incoming total is
        // measured against, and its prices of 10 make the trade at 11 visible.
        KLineBar first;
        first.texts[4] = "2026/12/11 09:05";
        first.totalVolume = 100;
        first.volume = 100;
        first.high = first.low = first.close = 10;
        bars.push_back(first);
        screen->AddLiveBar(c.interval, "2026/12/11", c.hour, c.minute, 0, 11.0f, c.volume);
        // One more than the table says, because yesterday's bar is in the list too.
        EXPECT_EQ(bars.size(), c.bars + 1);
        // Leaves this row after a wrong count, so the checks below do not speak about the wrong
        // bar and the remaining rows still run.
        if (bars.size() != c.bars + 1)
            continue;
        EXPECT_EQ(bars.back().texts[4], c.key);
        EXPECT_EQ(bars.back().volume, c.barVolume);
        EXPECT_EQ(bars.back().totalVolume, c.total);
        EXPECT_GE(bars.back().volume, 0);
        // A row has changed something if it opened a second bar of the day or moved the total off
        // 100. Otherwise the close must still be the old 10.
        const bool changed = c.bars == 2 || c.total != 100;
        EXPECT_FLOAT_EQ(bars.back().close, changed ? 11.0f : 10.0f);
        if (c.bars == 2) {
            // The full key is ten characters of date, a space and the time, so cutting eleven
            // characters from "2026/12/11 09:10" leaves the short label "09:10".
            EXPECT_EQ(bars.back().texts[1], std::string(c.key).substr(11));
            EXPECT_FLOAT_EQ(bars.back().open, 11.0f);
        } else if (changed) {
            // When the bar is widened its high rises from 10 to the trade's 11.
            EXPECT_FLOAT_EQ(bars.back().high, 11.0f);
        }
    }
    screen->SetStock("TAIEX");  // an index never extends minute bars
    screen->GetBars().assign(1, KLineBar());
    screen->GetBars()[0].texts[4] = "2026/12/11 09:05";
    // 09:07 rounds up to 09:10, later than the bar in the list, so the time alone would call for a
    // new bar. The count stays 1 because the stock on show is an index.
    screen->AddLiveBar(5, "2026/12/11", 9, 7, 0, 11.0f, 10);
    EXPECT_EQ(screen->GetBars().size(), 1u);
}

// The live quote is merged into the newest bar if it falls into that bar's day, week or month, and
// otherwise opens a new bar. The steps build on each other: the quote set for the daily part is
// used again for the week and the month.
TEST_F(AnalyseKTest, LiveQuoteMergesByPeriod)
{
    SetClock(2026, 12, 11, 10, 0);
    AnalyseKUI* screen = OpenScreen(kListed);
    FillDaily(kListed, 30);
    // A quote older than the newest bar changes nothing.
    Quote(kListed, 200.0, 5000, 205, 190, "20261209095900");
    // FillDaily's newest bar is 20261210, a day after this quote, so the quote has nothing to add.
    ASSERT_TRUE(screen->BuildDailyBars());
    EXPECT_EQ(screen->GetBars().back().texts[0], "20261210");
    // A trade of today opens a new daily bar.
    Quote(kListed, 200.0, 5000, 205, 190, "20261211095900");
    ASSERT_TRUE(screen->BuildDailyBars());
    // A reference into the screen's bars. It is good only until the next build replaces them, so
    // it is not used past the daily checks.
    const KLineBar& today = screen->GetBars().back();
    EXPECT_EQ(today.texts[0], "20261211");
    EXPECT_EQ(today.texts[1], "12/11");
    EXPECT_EQ(today.texts[4], "2026/12/11");
    EXPECT_FLOAT_EQ(today.close, 200.0f);
    EXPECT_FLOAT_EQ(today.high, 205.0f);
    EXPECT_EQ(today.volume, 5000);

    // Weekly: Friday's trade widens the week of Monday 12/07.
    center->SetCandleSymbol(GameCenter::kCandleWeek, kListed);
    AddCandle(GameCenter::kCandleWeek, "20261130", 100, 150, 90, 120, 7000);
    AddCandle(GameCenter::kCandleWeek, "20261207", 120, 180, 110, 170, 9000);
    // For the week the day's volume is added, 9000 + 5000 = 14000. High and low take the outer
    // value of candle and quote: 205 against 180, and 110 against 190.
    SelectPeriod(screen, 7);
    ASSERT_TRUE(screen->BuildWeeklyBars());
    ASSERT_EQ(screen->GetBars().size(), 2u);
    EXPECT_FLOAT_EQ(screen->GetBars().back().close, 200.0f);
    EXPECT_FLOAT_EQ(screen->GetBars().back().high, 205.0f);
    EXPECT_FLOAT_EQ(screen->GetBars().back().low, 110.0f);
    EXPECT_EQ(screen->GetBars().back().volume, 14000);

    // Monthly compares year and month only.
    center->SetCandleSymbol(GameCenter::kCandleMonth, kListed);
    AddCandle(GameCenter::kCandleMonth, "20261101", 100, 150, 90, 120, 7000);
    // The only candle is November's, so the December quote opens a bar of its own, dated with the
    // trade's day.
    SelectPeriod(screen, 8);
    ASSERT_TRUE(screen->BuildMonthlyBars());
    ASSERT_EQ(screen->GetBars().size(), 2u);  // November, then December opened live
    EXPECT_EQ(screen->GetBars().back().texts[4], "2026/12/11");
    // With a December candle present the same quote widens it instead: still two bars, and 100 +
    // 5000 = 5100 in volume.
    AddCandle(GameCenter::kCandleMonth, "20261201", 120, 150, 110, 130, 100);
    ASSERT_TRUE(screen->BuildMonthlyBars());
    ASSERT_EQ(screen->GetBars().size(), 2u);
    EXPECT_EQ(screen->GetBars().back().volume, 5100);
}

// A week's or a month's candle carries each institutional series in a column
// of its own: a stock's three counts, an index's three amounts (shown in
// thousands), then the other three counts, the cost weights and the extras.
TEST_F(AnalyseKTest, PeriodBarsReadEachSeriesFromItsOwnColumn)
{
    struct Case {
        int period;
        int button;
        bool index;
    };
    // Week and month, for a stock and for an index: the first number picks the candle list and the
    // second the period button.
    const Case cases[] = {{GameCenter::kCandleWeek, 7, false},
                          {GameCenter::kCandleMonth, 8, false},
                          {GameCenter::kCandleWeek, 7, true},
                          {GameCenter::kCandleMonth, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "period " << c.period << (c.index ? " index" : " stock"));
        const std::string code = c.index ? StringPreset::GetString(StringId::kMainIndexName) : std::string(kListed);
        AnalyseKUI* screen = OpenScreen(code);
        // The index rows use the same two lists as the stock rows. Without clearing, the older
        // candle would stay in front and be the one checked.
        center->CandleList(c.period).Clear();
        center->SetCandleSymbol(c.period, code);
        GameCenter::CandleChartData* candle = AddCandle(c.period, "20261201", 100, 110, 90, 105, 5000);
        // Every column gets a number of its own, and both the counts and the amounts are filled in
        // all rows, so a series read from the wrong column yields a figure that belongs to
        // another.
        candle->count1 = 11, candle->count2 = 22, candle->count3 = 33;
        candle->count4 = 44, candle->count5 = 55, candle->count6 = 66;
        candle->value4 = 4000, candle->value5 = 5000, candle->value6 = 6000;
        candle->value7 = 7, candle->value8 = 8;
        candle->value13 = 13, candle->value14 = 14, candle->value15 = 15;
        SelectPeriod(screen, c.button);
        ASSERT_TRUE(c.period == GameCenter::kCandleWeek ? screen->BuildWeeklyBars() : screen->BuildMonthlyBars());
        ASSERT_FALSE(screen->GetBars().empty());
        const KLineBar& bar = screen->GetBars().front();
        // A stock takes the first three series from count1 to count3. An index takes them from
        // value4 to value6 divided by 1000, so 4000 is expected as 4.
        const int32_t first[3] = {c.index ? 4 : 11, c.index ? 5 : 22, c.index ? 6 : 33};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(bar.instCounts[k], first[k]) << "series " << k;
        EXPECT_EQ(bar.instCounts[3], 44);
        EXPECT_EQ(bar.instCounts[4], 55);
        EXPECT_EQ(bar.instCounts[5], 66);
        EXPECT_EQ(bar.costWeight1, 7);
        EXPECT_EQ(bar.costWeight2, 8);
        EXPECT_EQ(bar.extra1, 13);
        EXPECT_EQ(bar.extra2, 14);
        EXPECT_EQ(bar.spare, 15);
    }
}

// The other side of the weekly merge: the candle is for the week of 12/07 and the quote for the
// Monday after, so it must not be added to that week. The new bar bears the date of the trade.
TEST_F(AnalyseKTest, WeeklyBarOpensOnTheFirstTradingDayOfAWeek)
{
    SetClock(2026, 12, 14, 10, 0);  // Monday
    AnalyseKUI* screen = OpenScreen(kListed);
    center->SetCandleSymbol(GameCenter::kCandleWeek, kListed);
    AddCandle(GameCenter::kCandleWeek, "20261207", 120, 180, 110, 170, 9000);
    Quote(kListed, 200.0, 5000, 205, 190, "20261214095900");
    SelectPeriod(screen, 7);
    ASSERT_TRUE(screen->BuildWeeklyBars());
    ASSERT_EQ(screen->GetBars().size(), 2u);
    EXPECT_EQ(screen->GetBars().back().texts[4], "2026/12/14");
}

// The candle's volume is already in thousands while the quote's is not, so 7000 becomes 7. The
// quote is for the candle's own day and its volume replaces the 3; adding would give 10.
TEST_F(AnalyseKTest, EmergingStockVolumeInThousands)
{
    SetClock(2026, 12, 11, 10, 0);
    AnalyseKUI* screen = OpenScreen(kEmerging);
    center->SetCandleSymbol(GameCenter::kCandleDay, kEmerging);
    AddCandle(GameCenter::kCandleDay, "20261211", 10, 11, 9, 10, 3);
    Quote(kEmerging, 20.0, 7000, 21, 19, "20261211095900");
    ASSERT_TRUE(screen->BuildDailyBars());
    ASSERT_EQ(screen->GetBars().size(), 1u);
    EXPECT_EQ(screen->GetBars().back().volume, 7);
    EXPECT_FLOAT_EQ(screen->GetBars().back().close, 20.0f);
}

// Period 0 asks again every 30 seconds at either hour. Period 2 asks every 60 seconds, but only
// during the session on a trading day; otherwise its timer stays at 0 and no further request is
// armed.
TEST_F(AnalyseKTest, MinuteTimersReArm)
{
    struct Case {
        int period;
        int hour;  // the clock on a trading day
        float rearmed;
    };
    const Case cases[] = {{0, 10, 30.0f}, {0, 20, 30.0f}, {2, 10, 60.0f}, {2, 20, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.period) + " at " + std::to_string(c.hour));
        SetClock(2026, 12, 11, c.hour, 0);
        AnalyseKUI* screen = OpenScreen(kListed);
        SelectPeriod(screen, c.period);
        // The trading-day flag is the data service's; 10:00 counts only on one.
        const bool tradingDay = GameCenter::IsTradingDay();
        // A single short step has to use up the time armed by SelectPeriod, so what is read
        // afterwards is the new waiting time.
        screen->Update(0.02f);
        float expected = c.rearmed;
        // The expected value follows the flag as it stands, so the 10:00 row of period 2 holds on
        // a trading day and on any other.
        if (c.period != 0 && !tradingDay)
            expected = 0.0f;
        EXPECT_FLOAT_EQ(screen->GetMinuteTimer(c.period), expected);
    }
}

TEST_F(AnalyseKTest, CursorHitsBarsAndConsumesKeysOnlyWhileShown)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    FillDaily(kListed, 40);
    screen->Rebuild();
    ASSERT_EQ(screen->GetBars().size(), 40u);
    Control* mouse = screen->GetWidget("MousePanel");
    ASSERT_NE(mouse, nullptr);
    const float w = screen->GetItemWidth();
    const float offset = screen->GetScrollOffset();
    // The middle of bar i in the panel: i and a half bar widths from the start of the chart, moved
    // by the scroll offset.
    auto centre = [&](int i) { return static_cast<int>((i + 0.5f) * w + offset); };

    bool handled = false;
    // Key 37 steps the cursor one bar back and key 39 one bar forward. While no cursor shows, the
    // key must stay unhandled so that others can use it.
    Send(screen, RTContext::kEventKeyDown, 37, &handled);
    EXPECT_FALSE(handled);  // hidden: passed on

    // Pointer moves do nothing while the cursor is hidden.
    screen->OnMouseMove(mouse, centre(35), 10);
    EXPECT_FALSE(screen->IsCursorShown());

    // A double click shows the cursor on the bar under it, and the next double click hides it
    // again. Moves only carry along a cursor that is already shown.
    screen->OnMouseDoubleClick(mouse, 0, centre(35), 10);
    EXPECT_TRUE(screen->IsCursorShown());
    EXPECT_EQ(screen->GetCursorBar(), 35);
    Send(screen, RTContext::kEventKeyDown, 37, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(screen->GetCursorBar(), 34);
    Send(screen, RTContext::kEventKeyDown, 65, &handled);
    EXPECT_TRUE(handled);  // every key while shown
    // Ten steps from bar 34 would lead to 44; the cursor has to stop at 39, the last of the 40
    // bars.
    for (int i = 0; i < 10; ++i)
        Send(screen, RTContext::kEventKeyDown, 39);
    EXPECT_EQ(screen->GetCursorBar(), 39);  // not past the newest

    // Right of the newest bar: nothing changes.
    screen->OnMouseMove(mouse, centre(20), 10);
    EXPECT_EQ(screen->GetCursorBar(), 20);
    // This x lies beyond the chart, where there is no bar to point at, so the cursor stays on bar
    // 20.
    screen->OnMouseMove(mouse, screen->GetViewportWidth() + 50, 10);
    EXPECT_EQ(screen->GetCursorBar(), 20);

    screen->OnMouseDoubleClick(mouse, 0, centre(3), 10);
    EXPECT_FALSE(screen->IsCursorShown());
}

// A stock change leaves nothing of the last stock's chart: its bars, its
// cursor and the bar it stood on, its price grid; a key then moves no cursor
// over the new stock's bars.
TEST_F(AnalyseKTest, AStockChangeForgetsTheLastStocksCursorAndFigures)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    Control* mouse = screen->GetWidget("MousePanel");
    ASSERT_NE(mouse, nullptr);
    // Once to a stock with the usual periods and once to one with daily data only, as the latter
    // also changes the period on the way.
    for (const char* next : {kEtf, kEmerging}) {
        SCOPED_TRACE(next);
        // Back to the first stock with fresh data, so each round begins with a full chart and a
        // cursor standing on bar 35.
        screen->SetStock(kListed);
        FillDaily(kListed, 40);
        screen->Rebuild();
        ASSERT_EQ(screen->GetBars().size(), 40u);
        // The middle of bar 35, worked out from the current bar width and scroll offset.
        const int x = static_cast<int>(35.5f * screen->GetItemWidth() + screen->GetScrollOffset());
        screen->OnMouseDoubleClick(mouse, 0, x, 10);
        ASSERT_TRUE(screen->IsCursorShown());
        ASSERT_EQ(screen->GetCursorBar(), 35);

        screen->SetStock(next);
        EXPECT_TRUE(screen->GetBars().empty());
        EXPECT_FALSE(screen->IsCursorShown());
        EXPECT_EQ(screen->GetCursorBar(), -1);
        EXPECT_TRUE(screen->GetPriceLevels().empty());
        // The new stock's bars arrive only now. The cursor must not come back with them, so the
        // key is passed on and the bar stays -1.
        FillDaily(next, 40);
        screen->Rebuild();
        ASSERT_EQ(screen->GetBars().size(), 40u);
        bool handled = false;
        Send(screen, RTContext::kEventKeyDown, 37, &handled);
        EXPECT_FALSE(handled) << "no cursor to move";
        EXPECT_EQ(screen->GetCursorBar(), -1);
    }
}

TEST_F(AnalyseKTest, FeedEventsMarkOnlyIndexAndFuturesDirty)
{
    struct Case {
        std::string code;
        int event;
        bool dirty;
    };
    // Event 43 counts for the futures and 61 for the index, and neither for a stock. Event 37
    // marks a stock too. Event 165 does nothing on the day period, but marks the screen on a
    // minute period, as the last lines show.
    const Case cases[] = {{kListed, 43, false}, {kListed, 61, false}, {"TXF", 43, true},
                          {"TAIEX", 61, true},  {kListed, 37, true},  {kListed, 165, false}};
    AnalyseKUI* screen = OpenScreen(kListed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + " " + std::to_string(c.event));
        screen->SetStock(c.code);
        // The last row follows one that left the screen dirty on the same stock, so SetStock has
        // to clear the mark even when the code does not change.
        EXPECT_FALSE(screen->IsDirty());
        Send(screen, c.event, 0);
        EXPECT_EQ(screen->IsDirty(), c.dirty);
    }
    SelectPeriod(screen, 0);
    Send(screen, 165, 0);
    EXPECT_TRUE(screen->IsDirty());
}

TEST_F(AnalyseKTest, EmptyCodeSendsNothingAndDrawsNothing)
{
    AnalyseKUI* screen = OpenScreen("");
    // Lets a second of updates pass with no stock set; neither bars nor a cursor may come of it.
    Run(1.0f);
    EXPECT_TRUE(screen->GetBars().empty());
    EXPECT_EQ(screen->GetCursorBar(), -1);
}

namespace {

// Sets the four prices and leaves every other field as KLineBar makes it, so a test has to fill in
// the averages, counts or volumes it is about.
KLineBar Bar(float open, float high, float low, float close)
{
    KLineBar bar;
    bar.open = open;
    bar.high = high;
    bar.low = low;
    bar.close = close;
    return bar;
}

}  // namespace

// The range is that of highs and lows, plus the values of the ticked overlays, with 3 percent of
// its height added at both ends. For "spread", 90 to 110 is 20 high, so 0.6 is added: 110.6 and
// 89.4.
TEST_F(AnalyseKTest, PriceRangeOfTheBarsInView)
{
    struct Case {
        const char* name;
        std::vector<KLineBar> bars;
        int overlay;  // checked, or -1
        float top, bottom;
        int highest, lowest;
    };
    KLineBar averaged = Bar(100, 110, 90, 105);
    // The first average reaches above the bar's high and the fourth below its low, so each overlay
    // pulls a different edge: 90 to 130 with overlay 0, and 20 to 110 with overlay 1.
    averaged.ma[0] = 130;
    averaged.ma[3] = 20;  // overlay 1 only
    KLineBar costed = Bar(100, 110, 90, 105);
    // Below the bar's low of 90: with overlay 8 ticked the range starts from 60 instead.
    costed.instValue = 60;
    // Flat 50 has a pad of 3, which gives 51.5 and 49.25; flat 200 would have 12 and is held to 5.
    // In "spread" two bars share the high of 110, and the earlier one is named as highest.
    const Case cases[] = {
        // A flat price p: p - pad / 4 .. p + pad / 2, pad = min(5, 0.06 p).
        {"flat 50", {Bar(50, 50, 50, 50), Bar(50, 50, 50, 50)}, -1, 51.5f, 49.25f, 0, 0},
        {"flat 200", {Bar(200, 200, 200, 200)}, -1, 202.5f, 198.75f, 0, 0},
        {"spread", {Bar(100, 110, 95, 105), Bar(100, 108, 90, 95), Bar(96, 110, 92, 100)}, -1, 110.6f, 89.4f, 0, 1},
        {"average widens", {averaged}, 0, 131.2f, 88.8f, 0, 0},
        {"unchecked average", {averaged}, 2, 110.6f, 89.4f, 0, 0},
        {"long averages", {averaged}, 1, 110.0f + 0.03f * 90, 20.0f - 0.03f * 90, 0, 0},
        {"cost line 0", {costed}, 8, 110.0f + 0.03f * 50, 60.0f - 0.03f * 50, 0, 0},
    };
    AnalyseKUI* screen = OpenScreen(kListed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ticks the one overlay of the row and unticks the rest; with -1 no box matches, so all
        // are off.
        for (int k = 0; k < AnalyseKUI::kOverlays; ++k)
            screen->GetOverlayBox(k)->Checked = k == c.overlay;
        screen->GetBars() = c.bars;
        screen->Redraw();
        EXPECT_NEAR(screen->GetPriceTop(), c.top, 1e-3);
        EXPECT_NEAR(screen->GetPriceBottom(), c.bottom, 1e-3);
        EXPECT_EQ(screen->GetHighestBar(), c.highest);
        EXPECT_EQ(screen->GetLowestBar(), c.lowest);
        for (const auto& level : screen->GetPriceLevels()) {
            EXPECT_GE(level.position, 0.0f);
            EXPECT_LE(level.position, 1.0f);
        }
    }
}

// Levels run down in steps of 0.5 from the top edge, which is itself a level, to the last one
// above the bottom. From 102.5 to 99.0 that makes eight, as 98.5 would lie below 98.75. A position
// is the distance from the top as a share of the range: 3.5 of 3.75 for 99.0.
TEST_F(AnalyseKTest, PriceGridLevelsKeepTheTopEdge)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    screen->GetBars() = {Bar(100, 100, 100, 100)};  // 98.75 .. 102.5, step 0.5
    screen->Redraw();
    const auto& levels = screen->GetPriceLevels();
    ASSERT_EQ(levels.size(), 8u);
    EXPECT_EQ(levels[0].text, "102.5");
    EXPECT_NEAR(levels[0].position, 0.0f, 1e-5);
    EXPECT_EQ(levels[7].text, "99.0");
    EXPECT_NEAR(levels[7].position, 3.5f / 3.75f, 1e-5);
}

TEST_F(AnalyseKTest, AStockOrPeriodChangeEmptiesThePriceGrid)
{
    // The grid is drawn even without bars: the last stock's price labels
    // must not stand over a stock or period that has none yet.
    AnalyseKUI* screen = OpenScreen(kListed);
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step == 0 ? "another stock" : "another period");
        // Bars are put in by hand and drawn so that a grid exists first; the assert makes sure
        // there is something for the change to empty.
        screen->GetBars() = {Bar(100, 100, 100, 100)};
        screen->Redraw();
        ASSERT_FALSE(screen->GetPriceLevels().empty());
        if (step == 0)
            screen->SetStock(kEtf);
        else
            SelectPeriod(screen, 7);
        EXPECT_TRUE(screen->GetBars().empty());
        EXPECT_TRUE(screen->GetPriceLevels().empty());
    }
}

TEST_F(AnalyseKTest, RangeStaysUnsetWithoutABarInView)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    // Lows above highs (bad rows) give no range: top and bottom stay unset.
    screen->GetBars() = {Bar(10, 0, 50, 10)};
    screen->Redraw();
    // Asks only that top is not above bottom, the condition for having no range, without fixing
    // which values the two hold when unset.
    EXPECT_FALSE(screen->GetPriceTop() > screen->GetPriceBottom());
    EXPECT_TRUE(screen->GetPriceLevels().empty());
}

// Each caption is a line between "<b>" and "</b>" that sets the bar's figures against the bar
// before. String 1 is the mark for a rise and string 3 for no change, so the table can say exactly
// which mark each figure gets.
TEST_F(AnalyseKTest, CaptionsLineByLine)
{
    InitPalette();
    KLineBar before = Bar(10, 11, 9, 10);
    KLineBar bar = Bar(10, 12, 9, 11);
    bar.texts[1] = "12/10";
    // Both bars get equal averages, so they read as unchanged. The second one is then raised from
    // 11 to 12 on the newer bar alone, which makes it the one average with a rise.
    for (int k = 0; k < 6; ++k)
        bar.ma[k] = 10.0f + k, before.ma[k] = 10.0f + k;
    bar.ma[1] = 12;  // above the reference's 11
    // A cost of 0 counts as not available and is written as " - ", while the next cost line has
    // 9.5 and shows a figure.
    bar.instValue = 0;
    bar.costLine1 = 9.5f;
    bar.atr14 = 1.5f;
    bar.dayValue = -3;
    bar.instCounts[4] = 77;
    bar.amount = 12.5;
    // All four prices are measured against the previous close of 10, so the high of 12 reads as a
    // rise and the low of 9 as a fall although both belong to the same bar.
    const std::string price = StringPreset::GetString(
        121, std::string("12/10"), FormatPriceChange(10, 10, false, false, true, true),
        FormatPriceChange(10, 12, false, false, true, true), FormatPriceChange(10, 9, false, false, true, true),
        FormatPriceChange(10, 11, true, true, true, true));
    const std::string flat = StringPreset::GetString(3);
    struct Case {
        const char* name;
        std::string code;
        std::vector<int> overlays;
        int indicator;
        bool first;  // no previous bar
        std::string chartLine;  // exact, or "" to skip
        std::vector<std::string> chartHas;
        std::string indicatorLine;
    };
    // The rows single out one rule each: a box that adds no text, a figure with and without a bar
    // to compare, missing values, and indicator lines with and without a number. Where the exact
    // line is left empty, only the listed parts are looked for.
    const Case cases[] = {
        {"event tags only", kListed, {12}, 11, false, price, {}, StringPreset::GetString(298)},
        {"averages against the bar before", kListed, {0}, 11, false, "",
         {StringPreset::GetString(7201, GetPaletteColorText(1), 10, 12.0, StringPreset::GetString(1)),
          StringPreset::GetString(7201, GetPaletteColorText(0), 5, 10.0, flat)},
         StringPreset::GetString(298)},
        {"first bar: every arrow flat", kListed, {0}, 11, true, "",
         {StringPreset::GetString(7201, GetPaletteColorText(1), 10, 12.0, flat)}, StringPreset::GetString(298)},
        {"23EMA unavailable", kListed, {2}, 9, false, price + StringPreset::GetString(115, GetPaletteColorText(16),
                                                                                      std::string("23EMA - ")),
         {}, "ATR <font color=\"#e8f589\">1.50</font>"},
        {"cost line 0 unavailable", kListed, {8, 9}, 12, false,
         price + StringPreset::GetString(134, GetPaletteColorText(7), std::string(" - ")) +
             StringPreset::GetString(135, GetPaletteColorText(9), StringPreset::GetString(9, 9.5) + StringPreset::GetString(1)),
         {}, StringPreset::GetString(297) + "<font color=\"#31a931\">3</font>"},
        {"series 0 names its group alone", kListed, {}, 5, false, price, {},
         StringPreset::GetString(StringId::kForeignInvestors)},
        {"line value follows series 3", kListed, {}, 7, false, price, {},
         StringPreset::GetString(StringId::kDealers) + StringPreset::GetString(51, 77)},
        {"index amount", "TAIEX", {}, 0, false, "", {}, StringPreset::GetString(138, 12.5)},
    };
    AnalyseKUI* screen = OpenScreen(kListed);
    auto* chartViewer = dynamic_cast<HTMLViewer*>(screen->GetWidget("SubDescriptionViewer0"));
    auto* indicatorViewer = dynamic_cast<HTMLViewer*>(screen->GetWidget("SubDescriptionViewer1"));
    ASSERT_NE(chartViewer, nullptr);
    ASSERT_NE(indicatorViewer, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stock comes first in each round: a change of stock empties the bars, so they are put
        // in only after it.
        screen->SetStock(c.code);
        for (int k = 0; k < AnalyseKUI::kOverlays; ++k)
            screen->GetOverlayBox(k)->Checked =
                std::find(c.overlays.begin(), c.overlays.end(), k) != c.overlays.end();
        AnalyseKUI::SetSelectedIndicator(c.indicator);
        screen->GetBars() = {before, bar};
        // The second argument is the bar to compare with; -1 says there is none, and every mark
        // must then be the flat one.
        screen->UpdateIndicatorCaptions(1, c.first ? -1 : 0);
        ASSERT_EQ(chartViewer->Document.Count(), 3);
        EXPECT_EQ(chartViewer->Document[0], "<b>");
        EXPECT_EQ(chartViewer->Document[2], "</b>");
        const std::string& line = chartViewer->Document[1];
        if (!c.chartLine.empty() && c.code == kListed) {
            EXPECT_EQ(line, c.chartLine);
        }
        for (const std::string& part : c.chartHas)
            EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
        // Without an earlier bar neither string 1 nor string 2 may appear anywhere in the line,
        // whatever the figures are.
        if (c.first) {
            EXPECT_EQ(line.find(StringPreset::GetString(1)), std::string::npos);
            EXPECT_EQ(line.find(StringPreset::GetString(2)), std::string::npos);
        }
        ASSERT_EQ(indicatorViewer->Document.Count(), 3);
        EXPECT_EQ(indicatorViewer->Document[1], c.indicatorLine);
    }
}

// The institutional series' captions name their group, then net buying
// above 0 and net selling below, in lots for a stock and in hundred millions
// for an index; 0 adds nothing to the group. Each of the four series reads
// its own count.
TEST_F(AnalyseKTest, SeriesCaptionsNameNetBuyingAndSellingByTheSign)
{
    const std::string buy = StringPreset::GetString(StringId::kNetBuyWord);
    const std::string sell = StringPreset::GetString(StringId::kNetSellWord);
    const std::string lots = StringPreset::GetString(StringId::kVolumeUnit);
    const std::string hundredMillion = StringPreset::GetString(StringId::kUnitHundredMillion);
    struct Case {
        std::string code;
        int indicator;
        int series;  // the count the caption reads
        int value;
        std::string line;
    };
    const std::string foreign = StringPreset::GetString(StringId::kForeignInvestors);
    const std::string trusts = StringPreset::GetString(StringId::kInvestmentTrusts);
    const std::string dealers = StringPreset::GetString(StringId::kDealers);
    const std::string mainForce = StringPreset::GetString(StringId::kMainForce);
    // Indicators 5, 6 and 7 read counts 1, 2 and 3, and indicator 8 reads count 0. Figures are
    // written without their sign, since the word already tells buying from selling. For an index
    // the count is divided by 100: 250 gives 2.50 and -75 gives 0.75.
    const Case cases[] = {
        {kListed, 5, 1, 1234, foreign + buy + "1234 " + lots},
        {kListed, 6, 2, -567, trusts + sell + "567 " + lots},
        {kListed, 7, 3, 89, dealers + buy + "89 " + lots + StringPreset::GetString(StringId::kLineNumber, 0)},
        {kListed, 8, 0, 0, mainForce},
        {kListed, 8, 0, -1, mainForce + sell + "1 " + lots},
        {"TAIEX", 5, 1, 250, foreign + buy + "2.50" + hundredMillion},
        {"TAIEX", 6, 2, -75, trusts + sell + "0.75" + hundredMillion},
    };
    AnalyseKUI* screen = OpenScreen(kListed);
    auto* viewer = dynamic_cast<HTMLViewer*>(screen->GetWidget("SubDescriptionViewer1"));
    ASSERT_NE(viewer, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + " " + std::to_string(c.indicator) + " " + std::to_string(c.value));
        screen->SetStock(c.code);
        AnalyseKUI::SetSelectedIndicator(c.indicator);
        KLineBar bar = Bar(10, 11, 9, 10);
        // The counts not asked for are set to 999, so a caption that reads its neighbour's series
        // shows that number.
        for (int k = 0; k < 4; ++k)
            bar.instCounts[k] = k == c.series ? c.value : 999;
        screen->GetBars() = {bar, bar};
        screen->UpdateIndicatorCaptions(1, 0);
        ASSERT_EQ(viewer->Document.Count(), 3);
        EXPECT_EQ(viewer->Document[1], c.line);
    }
}

// The day-value indicator's caption writes a value above 0 in the rise
// colour and one below 0, without its sign, in the fall colour; 0 adds no
// figure to the caption's title.
TEST_F(AnalyseKTest, TheDayValueCaptionTakesItsSignsColour)
{
    const std::string title = StringPreset::GetString(StringId::kIndicatorPrefix);
    struct Case {
        float value;
        std::string line;
    };
    // Besides larger figures the table takes 1 and -1, the whole numbers next to 0, where the
    // colour changes and the figure disappears.
    const Case cases[] = {
        {1234, title + "<font color=\"#ff3e27\">1234</font>"},
        {1, title + "<font color=\"#ff3e27\">1</font>"},
        {-1, title + "<font color=\"#31a931\">1</font>"},
        {-567, title + "<font color=\"#31a931\">567</font>"},
        {0, title},
    };
    AnalyseKUI* screen = OpenScreen(kListed);
    auto* viewer = dynamic_cast<HTMLViewer*>(screen->GetWidget("SubDescriptionViewer1"));
    ASSERT_NE(viewer, nullptr);
    // Set once before the loop: the selection is static and nothing in the rounds changes the
    // stock or the period.
    AnalyseKUI::SetSelectedIndicator(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        KLineBar bar = Bar(10, 11, 9, 10);
        bar.dayValue = c.value;
        screen->GetBars() = {bar, bar};
        screen->UpdateIndicatorCaptions(1, 0);
        ASSERT_EQ(viewer->Document.Count(), 3);
        EXPECT_EQ(viewer->Document[1], c.line);
    }
}

// Each overlay box and indicator button is named after what it turns on: the
// chart's own caption line, with only that box ticked or that button chosen,
// shows every series the box or button names.
TEST_F(AnalyseKTest, EachOverlayAndIndicatorNamesWhatItDraws)
{
    InitPalette();
    KLineBar bar = Bar(10, 12, 9, 11);
    // Every average gets a value other than 0, and so does smoothClose for the 23EMA. The cost
    // lines stay unset, as only their names are looked for.
    for (int k = 0; k < KLineBar::kMaCount; ++k)
        bar.ma[k] = 10.0f + k;
    bar.smoothClose = 10.5f;
    AnalyseKUI* screen = OpenScreen(kListed);
    auto* chartViewer = dynamic_cast<HTMLViewer*>(screen->GetWidget("SubDescriptionViewer0"));
    auto* indicatorViewer = dynamic_cast<HTMLViewer*>(screen->GetWidget("SubDescriptionViewer1"));
    ASSERT_NE(chartViewer, nullptr);
    ASSERT_NE(indicatorViewer, nullptr);
    screen->GetBars() = {bar};
    // The caption text of the box, and what the chart's caption line then names.
    struct Overlay {
        int index;
        std::string caption;
        std::vector<std::string> shown;
    };
    // Box 12 is missing from the table because it adds nothing to the caption line; only its own
    // caption is checked afterwards.
    const Overlay overlays[] = {
        {0, "MA5-20", {"MA5 ", "MA10 ", "MA20 "}},
        {1, "MA60-240", {"MA60 ", "MA120 ", "MA240 "}},
        {2, "23EMA", {"23EMA"}},
        {3, "布林1", {"布林1 "}},
        {4, "布林2", {"布林2 "}},
        {5, "通道1", {"通道1 "}},
        {6, "通道2", {"通道2 "}},
        {7, "SAR", {"SAR "}},
        {8, "主力成本", {"主力成本 "}},
        {9, "外資成本", {"外資成本 "}},
        {10, "投信成本", {"投信成本 "}},
        {11, "自營成本", {"自營成本 "}},
    };
    for (const Overlay& o : overlays) {
        SCOPED_TRACE(o.caption);
        // Only one box is ticked at a time, so a name found in the line must come from that box
        // and not from one ticked earlier.
        for (int k = 0; k < AnalyseKUI::kOverlays; ++k)
            screen->GetOverlayBox(k)->Checked = k == o.index;
        screen->UpdateIndicatorCaptions(0, -1);
        ASSERT_EQ(chartViewer->Document.Count(), 3);
        EXPECT_EQ(screen->GetOverlayBox(o.index)->Caption, o.caption);
        for (const std::string& name : o.shown)
            EXPECT_NE(chartViewer->Document[1].find(name), std::string::npos) << name << " in " << chartViewer->Document[1];
    }
    // The event tags draw on the bars and add nothing to the caption line.
    EXPECT_EQ(screen->GetOverlayBox(12)->Caption, "事件");

    struct Indicator {
        int index;
        std::string caption;
        std::string shown;
    };
    // The caption is what the button says and `shown` is how the indicator's line names it, which
    // can differ: the RSI button leads to a line with "RSI5 ".
    const Indicator indicators[] = {
        {0, "成交量", "量 "},   {1, "KD", "K "},      {2, "MACD", "MACD "}, {3, "RSI", "RSI5 "},
        {4, "DMI", "DMI +DI "}, {5, "外資", "外資"},  {6, "投信", "投信"},  {7, "自營", "自營"},
        {8, "主力", "主力"},    {9, "ATR", "ATR "},   {10, "乖離", "乖離"},  {11, "趨勢", "趨勢"},
        {12, "指標", "指標"},
    };
    for (const Indicator& i : indicators) {
        SCOPED_TRACE(i.caption);
        AnalyseKUI::SetSelectedIndicator(i.index);
        screen->UpdateIndicatorCaptions(0, -1);
        ASSERT_EQ(indicatorViewer->Document.Count(), 3);
        EXPECT_EQ(screen->GetFunctionButton(i.index)->Caption, i.caption);
        EXPECT_NE(indicatorViewer->Document[1].find(i.shown), std::string::npos) << indicatorViewer->Document[1];
    }
}

// Each indicator's scale is taken from the bars in view. Series that can be negative use the
// largest size regardless of sign, so -40 and 30 give 40, and 7 and -9 give 9.
TEST_F(AnalyseKTest, IndicatorRangesOfTheBarsInView)
{
    KLineBar a = Bar(10, 11, 9, 10);
    a.volume = 2000000000;  // volume x panel height needs 64 bits
    // Larger than any single volume, but it counts only when the short averages are ticked. The
    // float holds 2100000000 exactly, so the whole-number comparison below is sound.
    a.volumeMa[0] = 2100000000.0f;
    a.instCounts[0] = -40;
    a.instCounts[1] = 25;
    a.dayValue = 7;
    // DIF is the sum of the two, 1 - 3 = -2. The limit of 2 comes from the larger of DIF and DEA;
    // the histogram's 3 does not widen it.
    a.dea = 1.0f;
    a.macdHist = -3.0f;  // DIF -2
    // KD normally tops out at 100, as the all-zero row shows; a value above that lifts the top to
    // 120.
    a.k = 120;
    a.bias = -2.5f;
    KLineBar b = Bar(10, 11, 9, 10);
    b.instCounts[0] = 30;
    b.dayValue = -9;
    // The top is the largest of the three lines, here the 45 of adx.
    b.plusDi = 30, b.minusDi = 20, b.adx = 45;
    struct Case {
        const char* name;
        std::vector<KLineBar> bars;
        int overlay;
        int64_t volumeMax;
        int series0, series1, value;
        float macd, kdTop, dmiTop, bias;
    };
    // The bias limit is a whole number of at least 1: 2.5 gives 3 and 0 gives 1. With nothing but
    // zeros the DMI top keeps its starting value of -999999, so a zero does not count as a
    // reading.
    const Case cases[] = {
        {"values", {a, b}, -1, 2000000000, 40, 25, 9, 2.0f, 120.0f, 45.0f, 3.0f},
        {"short averages widen the volume", {a, b}, 0, 2100000000, 40, 25, 9, 2.0f, 120.0f, 45.0f, 3.0f},
        {"all zero", {Bar(10, 11, 9, 10), Bar(10, 11, 9, 10)}, -1, 0, 0, 0, 0, 0.0f, 100.0f, -999999.0f, 1.0f},
    };
    AnalyseKUI* screen = OpenScreen(kListed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < AnalyseKUI::kOverlays; ++k)
            screen->GetOverlayBox(k)->Checked = k == c.overlay;
        screen->GetBars() = c.bars;
        screen->Redraw();
        const auto& r = screen->GetIndicatorRanges();
        EXPECT_EQ(r.volumeMax, c.volumeMax);
        EXPECT_EQ(r.seriesLimit[0], c.series0);
        EXPECT_EQ(r.seriesLimit[1], c.series1);
        EXPECT_EQ(r.indicatorLimit, c.value);
        EXPECT_FLOAT_EQ(r.macdLimit, c.macd);
        EXPECT_FLOAT_EQ(r.kdTop, c.kdTop);
        EXPECT_FLOAT_EQ(r.dmiTop, c.dmiTop);
        EXPECT_FLOAT_EQ(r.biasLimit, c.bias);
    }
}

TEST_F(AnalyseKTest, ThePriceCaptionStaysOverTheChartAtEverySize)
{
    // The caption is painted within the chart panel's clip: wider, its last
    // figures would be cut where the price scale begins.
    AnalyseKUI* screen = OpenScreen(kListed);
    // The sizes go down to a small window and then up to the largest, so the caption has to follow
    // the chart panel when it grows again as well as when it shrinks.
    const struct {
        int width;
        int height;
    } sizes[] = {{1480, 914}, {1200, 560}, {600, 540}, {470, 440}, {1800, 1000}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        screen->ResizeTo(size.width, size.height);
        Control* caption = screen->GetWidget("SubDescriptionViewer0");
        Control* chart = screen->GetWidget("ChartPanel");
        ASSERT_NE(caption, nullptr);
        ASSERT_NE(chart, nullptr);
        EXPECT_GE(caption->Left, chart->Left);
        EXPECT_LE(caption->Left + caption->Width, chart->Left + chart->Width);
    }
}

// The cursor's date box stands under the bar the cursor is on, wherever the
// chart is scrolled to: the left end, the middle, the newest bars.
TEST_F(AnalyseKTest, TheCursorsDateBoxStandsUnderItsBarAtEveryScroll)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    FillDaily(kListed, 150);
    screen->Rebuild();
    ASSERT_EQ(screen->GetBars().size(), 150u);
    Control* mouse = screen->GetWidget("MousePanel");
    ScrollBar* bar = screen->GetMoveBar();
    ASSERT_NE(mouse, nullptr);
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->Max, 0) << "more bars than the chart shows at once";
    const int width = screen->GetViewportWidth();
    for (const int position : {0, bar->Max / 2, bar->Max}) {
        SCOPED_TRACE("scrolled to " + std::to_string(position));
        // Setting Position alone is not relied on to move the chart, so the scroll handler is
        // called by hand after it.
        bar->Position = position;
        screen->OnMoveScroll(bar);
        int checked = 0;
        for (int i = 0; i < 150; ++i) {
            const float x = screen->BarX(i);
            // Leaves out bars whose middle is off the chart or within two pixels of its edge,
            // where the pointer, cut to a whole pixel, might miss them.
            if (x < 2 || x > static_cast<float>(width - 2))
                continue;
            // Only the first visit double-clicks, since a second one would hide the cursor again.
            // It stays shown through the later scroll positions, which then use moves alone.
            if (!screen->IsCursorShown())
                screen->OnMouseDoubleClick(mouse, 0, static_cast<int>(x), 10);
            else
                screen->OnMouseMove(mouse, static_cast<int>(x), 10);
            ASSERT_TRUE(screen->IsCursorShown());
            ASSERT_EQ(screen->GetCursorBar(), i);
            // The pointer went to a whole pixel while BarX is a fraction, hence the tolerance of
            // one pixel.
            EXPECT_NEAR(screen->GetCursorBarX(), x, 1.0f) << "bar " << i;
            ++checked;
        }
        // Guards against a round in which every bar was skipped and nothing was compared.
        EXPECT_GT(checked, 0);
    }
}

// The bar under the cursor is told against the bar before it, as the newest
// bar is when no cursor shows: a rise, a fall and an unchanged close each
// read as such in the price caption, on every bar the pointer goes over.
TEST_F(AnalyseKTest, TheCursorsBarReadsItsChangeAgainstTheBarBeforeIt)
{
    AnalyseKUI* screen = OpenScreen(kListed);
    FillDaily(kListed, 30);
    screen->Rebuild();
    // A reference to the screen's own bars: the closes are written into them after Rebuild, and a
    // later rebuild would replace them.
    std::vector<KLineBar>& bars = screen->GetBars();
    ASSERT_EQ(bars.size(), 30u);
    // Closes up, down and level in turn.
    const float closes[] = {10.0f, 11.0f, 10.5f, 10.5f, 12.0f, 9.0f};
    for (size_t i = 0; i < bars.size(); ++i) {
        const float close = closes[i % 6] + static_cast<float>(i / 6) * 0.25f;
        bars[i].open = bars[i].low = close - 0.5f;
        bars[i].high = close + 0.5f;
        bars[i].close = close;
    }
    auto* viewer = dynamic_cast<HTMLViewer*>(screen->GetWidget("SubDescriptionViewer0"));
    Control* mouse = screen->GetWidget("MousePanel");
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(mouse, nullptr);
    // The two boxes of averages are switched off to keep their figures and marks out of the line
    // that is searched.
    for (const int overlay : {0, 1})
        screen->GetOverlayBox(overlay)->Checked = false;
    const int width = screen->GetViewportWidth();
    int rises = 0, falls = 0, level = 0;
    // Starts at 1, as bar 0 has no bar before it to be measured against.
    for (int i = 1; i < static_cast<int>(bars.size()); ++i) {
        const float x = screen->BarX(i);
        if (x < 2 || x > static_cast<float>(width - 2))
            continue;
        SCOPED_TRACE("bar " + std::to_string(i));
        if (!screen->IsCursorShown())
            screen->OnMouseDoubleClick(mouse, 0, static_cast<int>(x), 10);
        else
            screen->OnMouseMove(mouse, static_cast<int>(x), 10);
        ASSERT_EQ(screen->GetCursorBar(), i);
        const float before = bars[static_cast<size_t>(i - 1)].close;
        const float close = bars[static_cast<size_t>(i)].close;
        rises += close > before;
        falls += close < before;
        level += close == before;
        ASSERT_EQ(viewer->Document.Count(), 3);
        // The previous close goes first and the bar's own close second. The result is looked for
        // inside the caption, so the other prices on the line are not fixed here.
        const std::string shown = FormatPriceChange(before, close, true, true, true, true);
        EXPECT_NE(viewer->Document[1].find(shown), std::string::npos) << shown << " in " << viewer->Document[1];
    }
    // Which bars are in view depends on the layout, so the test insists that all three directions
    // really came up among those visited.
    EXPECT_GT(rises, 0);
    EXPECT_GT(falls, 0);
    EXPECT_GT(level, 0);
}

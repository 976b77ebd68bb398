// The pool-history page on the program's layout: the event list of the two
// robots and sides, the button groups, the bars with their event marks,
// the axes and the cursor.
#include "reachviewfixture.h"
#include "source/frame/rtcontext.h"
#include "source/market/gamecenter.h"
#include "source/net/schoolstomp.h"
#include "support/boundwidgets.h"

#include "source/frame/pagefactory.h"
#include "source/frame/palette.h"
#include "source/frame/stringids.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"
#include "source/realtime/realtimepages.h"

#include <algorithm>
#include <cmath>

namespace {

// The widgets are looked up by name with Named, so a renamed or retyped widget in the layout file
// shows up here by its name. The page is switched to the daily chart before the look-up, which
// means the visibility checks further down hold for that mode as well.
TEST_F(ReachViewTest, TheLayoutHoldsEveryBoundWidget)
{
    using Kind = WidgetKind;
    // Kind::Any asks for no particular kind, while the other entries also tie a name to the kind
    // of widget the page works with.
    const std::vector<BoundWidget> cases = {
        {"BgPanel", Kind::Any},           {"XPanel", Kind::Any},           {"YPanel", Kind::Any},
        {"MainPanel", Kind::Any},         {"SubPanel", Kind::Any},         {"NumLabel", Kind::Label},
        {"DateLabel", Kind::Label},       {"MarkLabel", Kind::Label},      {"XLabel", Kind::Label},
        {"YLabel", Kind::Label},          {"NoDataLabel", Kind::Label},    {"SignLabel", Kind::Label},
        {"ItemListBox", Kind::ListBox},   {"MainDescHTML", Kind::Html},    {"SubDescHTML", Kind::Html},
        {"LockButton", Kind::Button},     {"RobotButton1", Kind::Button},  {"RobotButton2", Kind::Button},
        {"LongShortButton1", Kind::Button}, {"LongShortButton2", Kind::Button}, {"LongShortButton3", Kind::Button},
        {"CandleButton1", Kind::Button},  {"CandleButton2", Kind::Button}, {"SubChartButton1", Kind::Button},
        {"SubChartButton2", Kind::Button}, {"SubChartButton3", Kind::Button}, {"SubChartButton4", Kind::Button},
        {"SeperatorPanel2", Kind::Any},   {"MoveScrollBar", Kind::Any},    {"ZoomScrollBar", Kind::Any},
        {"ZoomLabel", Kind::Label},
    };
    ReachViewUI* page = OpenReach();
    EXPECT_EQ(page->GetLayoutFile(), "reachviewui.xml");
    // The sub-chart buttons are in the layout while the daily chart shows them.
    Press(page->GetCandleButton(1));
    ASSERT_NO_FATAL_FAILURE(
        ExpectBoundWidgets(cases, [&](const std::string& name) { return Named(page, name.c_str()); }));
    // Four headers match the four cells a list row takes up in Items, which is how the fixture's
    // Rows() cuts the flat cell list into rows.
    EXPECT_EQ(page->GetItemList()->Headers.size(), 4u);
    for (const char* name : {"XPanel", "YPanel", "NumLabel", "DateLabel", "XLabel", "YLabel", "MarkLabel",
                             "SignLabel", "NoDataLabel", "LockButton"})
        EXPECT_FALSE(Named(page, name)->Visible) << name;
    // The sign's label is square, so one number is enough for its size.
    EXPECT_EQ(Named(page, "SignLabel")->Width, Named(page, "SignLabel")->Height);
    EXPECT_GT(page->GetSignSize(), 0);
}

// Six events go in over four messages, and 10:15:20 on the 11th is in three of them. Four items
// must come out, listed under two day headings, with the short side's 12:00:05 sorted in among the
// long side's events of the same day.
TEST_F(ReachViewTest, BothSidesOfADayShareOneGroupNewestFirstAndASharedEventIsListedOnce)
{
    ReachViewUI* page = OpenReach();
    Press(page->GetRobotButton(1));
    ASSERT_EQ(page->GetRobot(), 1);
    // The side has not been touched yet: the page opens on both sides, and pressing a robot button
    // leaves that choice alone.
    ASSERT_EQ(page->GetSide(), ReachViewUI::kBoth);
    // 10:15:20 is in the stock's daily history and the pool-wide one.
    SendDaily(false, {{11, 10, 15, 20, "1", 2.0f}});
    SendPool(false, {{11, 10, 15, 20, "1", 2.0f}, {11, 9, 30, 0, "1", 1.0f}});
    SendDaily(true, {{11, 12, 0, 5, "0", -0.5f}});
    // A second message on the first topic repeats the 10:15:20 event beside one of the day before,
    // so a repeat within one source is covered as well as one across two sources.
    SendDaily(false, {{10, 13, 0, 0, "1", 3.0f}, {11, 10, 15, 20, "1", 2.0f}});
    // The messages fill the School's data; this event makes the page read it, so it has to come
    // after all four of them.
    Send(page, SchoolStomp::kDataEvent);
    // A day heading takes a whole row of four cells with the text in the second. The first letter
    // of a coloured cell is its colour: y for the heading, w, r or g for prices and changes.
    const std::string dec11 = "y" + StringPreset::GetString(10060, 2026, 12, 11);
    const std::string dec10 = "y" + StringPreset::GetString(10060, 2026, 12, 10);
    // The time cell carries no colour letter. The price is the 600 that Event uses when a test
    // names none.
    auto row = [](int h, int m, int s, const std::string& kind, const std::string& change) {
        return StringPreset::GetString(10061, h, m, s) + "|w600|" + kind + "|" + change;
    };
    auto rate = [](double v, int arrow) { return StringPreset::GetString(70, v) + StringPreset::GetString(arrow); };
    // The number in the third cell counts the events of a day from the oldest, over both sides
    // together: on the 11th 09:30:00 is 1, 10:15:20 is 2 and the short side's 12:00:05 is 3. It
    // starts again at 1 on the 10th. The short event uses string 10063, the long ones 10062.
    const std::vector<std::string> expected = {
        "|" + dec11 + "||",
        // -0.5 % prints as 0 %: no change, so no fall arrow and no colour.
        row(12, 0, 5, StringPreset::GetString(10063, 3), "w" + rate(0.0, 3)),
        row(10, 15, 20, StringPreset::GetString(10062, 2), "r" + rate(2.0, 1)),
        row(9, 30, 0, StringPreset::GetString(10062, 1), "r" + rate(1.0, 1)),
        "|" + dec10 + "||",
        row(13, 0, 0, StringPreset::GetString(10062, 1), "r" + rate(3.0, 1)),
    };
    EXPECT_EQ(Rows(page), expected);
    // Headings are rows of the list but no items: six rows stand for four events.
    EXPECT_EQ(page->GetItems().size(), 4u);
}

// Robot 1 reads the lists filled by PutPool, robot 2 the feed messages. The counts differ between
// the sources (2 long and 1 short against 1 long), so reading the wrong one changes the result.
TEST_F(ReachViewTest, SidesAndRobotsChooseTheirSources)
{
    struct Case {
        const char* what;
        int robot;
        int side;
        size_t items;
    };
    // Both sides of robot 1 give 2 + 1 = 3. Robot 2 has no short event here, so its long side and
    // both sides together give the same 1.
    const Case cases[] = {
        {"robot 1 long", 0, ReachViewUI::kLong, 2},
        {"robot 1 short", 0, ReachViewUI::kShort, 1},
        {"robot 1 both", 0, ReachViewUI::kBoth, 3},
        {"robot 2 long", 1, ReachViewUI::kLong, 1},
        {"robot 2 both", 1, ReachViewUI::kBoth, 1},
    };
    ReachViewUI* page = OpenReach();
    // No event is sent to the page after the lists are filled, so the button presses alone must
    // make it reload.
    PutPool(false, {{11, 9, 10, 0, "1", 1.0f}, {11, 9, 20, 0, "1", 1.0f}});
    PutPool(true, {{11, 9, 30, 0, "0", 1.0f}});
    SendPool(false, {{11, 11, 0, 0, "1", 1.0f}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Press(page->GetRobotButton(c.robot));
        Press(page->GetSideButton(c.side));
        EXPECT_EQ(page->GetItems().size(), c.items);
        // The side value doubles as the button's index. The chosen button is held down and cannot
        // be picked again, while the other two stay open to a press.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(page->GetSideButton(i)->Down, i == c.side) << i;
            EXPECT_EQ(page->GetSideButton(i)->Pickable, i != c.side) << i;
        }
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(page->GetRobotButton(i)->Down, i == c.robot) << i;
    }
}

// For robot 2 a spread type of "0" marks a drop, and the rate is made negative in the item itself,
// not just in the printed cell. Robot 1's rates stay as they came, whatever the type.
TEST_F(ReachViewTest, RobotTwoShowsADropAsAFallAndKeepsItInTheRecord)
{
    // shown is the rate left in the item after loading; letter and arrow are the colour and the
    // arrow string expected in the change cell. Arrow 1 is a rise, 2 a fall and 3 no change.
    struct Case {
        const char* what;
        int robot;
        const char* spreadType;
        float rate;
        float shown;
        char letter;
        int arrow;
    };
    // The second case shows that a drop is forced to be negative and not just negated: -1.5 has to
    // stay -1.5. Plain negation would also turn the value back at the second reload below.
    const Case cases[] = {
        {"robot 2 drop", 1, "0", 1.5f, -1.5f, 'g', 2},
        {"robot 2 drop already negative", 1, "0", -1.5f, -1.5f, 'g', 2},
        {"robot 2 pick", 1, "1", 1.5f, 1.5f, 'r', 1},
        {"robot 1 drop", 0, "0", 1.5f, 1.5f, 'r', 1},
        {"no change", 1, "1", 0.0f, 0.0f, 'w', 3},
        // A change that rounds to 0 % reads as no change: no arrow, no
        // colour and no minus sign.
        {"a rise that rounds to 0", 0, "1", 0.4f, 0.4f, 'w', 3},
        {"a rise of half a percent rounds to 0", 0, "1", 0.5f, 0.5f, 'w', 3},
        {"a fall that rounds to 0", 0, "0", -0.3f, -0.3f, 'w', 3},
        {"robot 2 drop that rounds to 0", 1, "0", 0.2f, -0.2f, 'w', 3},
        {"a rise that rounds to 1", 0, "1", 0.6f, 0.6f, 'r', 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReachViewUI* page = OpenReach();
        Press(page->GetRobotButton(c.robot));
        // Each robot gets its event by its own route, since the other robot's source is not read
        // for the list.
        if (c.robot == 1)
            SendDaily(false, {{11, 10, 0, 0, c.spreadType, c.rate}});
        else
            PutPool(false, {{11, 10, 0, 0, c.spreadType, c.rate}});
        Send(page, SchoolStomp::kMsgPoolHistory);
        // Reloading again writes the same value: the change is idempotent.
        Send(page, SchoolStomp::kDataEvent);
        // Stops the case here if the event was lost or doubled, because the lines below take the
        // first item and the last cell.
        ASSERT_EQ(page->GetItems().size(), 1u);
        EXPECT_FLOAT_EQ(page->GetItems()[0]->pxSpreadRate, c.shown);
        // The single event is the last row of the list, and its change is that row's last cell.
        const std::string cell = page->GetItemList()->Items.back();
        ASSERT_FALSE(cell.empty());
        EXPECT_EQ(cell[0], c.letter);
        // A white cell is expected to print a plain 0. Passing -0.3 on to the format could leave a
        // minus sign in front of the zero.
        const double printed = c.letter == 'w' ? 0.0 : static_cast<double>(c.shown);
        EXPECT_EQ(cell.substr(1), StringPreset::GetString(70, printed) + StringPreset::GetString(c.arrow));
        // The School object lives on through all the cases. Without emptying its subscriptions and
        // its long list, the next case would start with this one's event. The page, which holds
        // pointers to items, is closed before that.
        page->Close();
        frame->Close();
        school->ClearSubscriptions();
        school->poolHistoryLists[0].Clear();
    }
}

// Goes from the minute chart to the daily one and back, to show that what the daily chart changes
// (the sub-chart choice, the visible count, the separator) is undone on return.
TEST_F(ReachViewTest, DailyModeShowsTheSubChartButtonsAndMinuteModeResetsToVolume)
{
    // A hundred days are more than the 60 the daily chart shows at first, so the count checked
    // below is a window on the data and not its whole length.
    SetDays(Days(100));
    SetMinuteHistory(270, 600, 0.1f);
    ReachViewUI* page = OpenReach();
    Control* separator = Named(page, "SeperatorPanel2");
    // Taken before any switch: showing or hiding the row of sub-chart buttons must not change the
    // height of the sub panel.
    const int subHeight = page->GetSubPanel()->Height;
    ASSERT_EQ(page->GetChartMode(), ReachViewUI::kMinute);
    EXPECT_FALSE(separator->Visible);
    EXPECT_EQ(page->GetVisibleCount(), 270);

    Press(page->GetCandleButton(1));
    EXPECT_EQ(page->GetChartMode(), ReachViewUI::kDaily);
    EXPECT_TRUE(separator->Visible);
    EXPECT_TRUE(page->GetSubChartButton(0)->Visible);
    EXPECT_EQ(page->GetVisibleCount(), 60);
    EXPECT_EQ(page->GetSubPanel()->Height, subHeight);
    // Leaves volume for another sub chart, so that the return to the minute chart has something to
    // reset.
    Press(page->GetSubChartButton(2));
    EXPECT_EQ(page->GetSubChartKind(), 2);
    EXPECT_TRUE(page->GetSubChartButton(2)->Down);
    EXPECT_FALSE(page->GetSubChartButton(2)->Pickable);

    Press(page->GetCandleButton(0));
    EXPECT_EQ(page->GetChartMode(), ReachViewUI::kMinute);
    EXPECT_EQ(page->GetSubChartKind(), 0);
    EXPECT_FALSE(separator->Visible);
    EXPECT_EQ(page->GetVisibleCount(), 270);
    EXPECT_EQ(page->GetSubPanel()->Height, subHeight);
    // The minute history is asked for in the next frame, then every minute.
    EXPECT_FLOAT_EQ(page->GetRefreshCountdown(), 0.01f);
    // A step of 0.02 s runs past the 0.01 s that is left. The countdown then starts again from a
    // full 60, and the overshoot is not taken off.
    page->Update(0.02f);
    EXPECT_FLOAT_EQ(page->GetRefreshCountdown(), 60.0f);
}

// A press counts as a tap while the pointer stays within 10 px of where it went down, 10 included.
// Each axis is judged by itself: -10 in both is about 14 px away and still a tap.
TEST_F(ReachViewTest, AGroupButtonActsOnlyOnATapWithinTheDragThreshold)
{
    struct Case {
        const char* what;
        // dx and dy say where the button is let go. wanderX is a move sent between press and
        // release, so a drag that comes back to its start can be told from a press that stayed
        // still.
        int dx, dy;      // where the release lands from the press
        int wanderX;     // a move on the way (0: none)
        bool pressHere;  // the press went down on the released button
        bool tap;
    };
    // Going out 11 px and back ends where it began and still must not count, so leaving the
    // threshold once spoils the press for good. Going out 10 px and back does no harm.
    const Case cases[] = {
        {"still", 0, 0, 0, true, true},
        {"10 px in x", 10, 0, 0, true, true},
        {"10 px in y", 0, 10, 0, true, true},
        {"-10 px in x and y", -10, -10, 0, true, true},
        {"11 px in x", 11, 0, 0, true, false},
        {"11 px in y", 0, 11, 0, true, false},
        {"-11 px in y", 0, -11, 0, true, false},
        {"out 11 px and back", 0, 0, 11, true, false},
        {"out 10 px and back", 0, 0, 10, true, true},
        {"pressed on another button", 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReachViewUI* page = OpenReach();
        Button* minute = page->GetCandleButton(0);
        Button* daily = page->GetCandleButton(1);
        // The page opens on the minute chart, so a tap that gets through on the daily button is
        // visible as a change of both buttons and of the mode.
        ASSERT_TRUE(minute->Down);
        const int x = 20, y = 8;
        // In the last case the minute button gets the press and the daily button the release. A
        // release without a press of its own must do nothing.
        Button* pressed = c.pressHere ? daily : minute;
        pressed->handlers.onMouseDown(pressed, 0, x, y);
        if (c.wanderX)
            daily->handlers.onMouseMove(daily, x + c.wanderX, y);
        daily->handlers.onMouseUp(daily, 0, x + c.dx, y + c.dy);
        EXPECT_EQ(daily->Down, c.tap);
        EXPECT_EQ(minute->Down, !c.tap);
        EXPECT_EQ(page->GetChartMode(), c.tap ? ReachViewUI::kDaily : ReachViewUI::kMinute);
        // The next press starts afresh.
        Press(minute);
        EXPECT_TRUE(minute->Down);
        page->Close();
        frame->Close();
    }
}

// A bar's eventKind is the spread type of its event read as a number, and -1 when it has none or
// the type is not a number.
TEST_F(ReachViewTest, EventsMarkTheirMinuteOrTheirDayAndTheOldestWins)
{
    struct Case {
        const char* what;
        int mode;
        std::vector<Event> events;
        size_t bar;
        int kind;
    };
    // Bar 15 of the minute history is named 09:16, as the first one is named 09:01, and covers the
    // minute from 09:15. An event at 09:15:40 belongs there. With 09:15:50 of type 1 and 09:15:10
    // of type 0, the earlier one gives the bar its 0.
    const Case cases[] = {
        // The history names 09:16 for the minute from 09:15; the shift puts it back.
        {"minute", ReachViewUI::kMinute, {{11, 9, 15, 40, "1", 1}}, 15, 1},
        {"minute, oldest of two", ReachViewUI::kMinute, {{11, 9, 15, 50, "1", 1}, {11, 9, 15, 10, "0", 1}}, 15, 0},
        {"daily", ReachViewUI::kDaily, {{11, 13, 20, 0, "0", 1}}, 2, 0},
        {"a spread type that is no number", ReachViewUI::kMinute, {{11, 9, 15, 40, "x", 1}}, 15, -1},
        {"another number", ReachViewUI::kMinute, {{11, 9, 15, 40, "2", 1}}, 15, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetMinuteHistory(30, 600, 0.1f);
        // The last of these days is the test day, so today's live bar joins it and the event of
        // the 11th falls on index 2.
        SetDays({{"20261209", 1, 2, 0.5f, 1.5f, 5}, {"20261210", 1, 2, 0.5f, 1.5f, 5}, {"20261211", 1, 2, 0.5f, 1.5f, 5}});
        ReachViewUI* page = OpenReach();
        // The chart mode doubles as the index of its candle button.
        Press(page->GetCandleButton(c.mode));
        PutPool(false, c.events);
        Send(page, SchoolStomp::kMsgPoolHistory);
        ASSERT_GT(page->GetBars().size(), c.bar);
        // Every other bar is checked for -1 too, so a mark that lands one bar off fails twice: at
        // the bar it missed and at the one it hit.
        for (size_t i = 0; i < page->GetBars().size(); ++i)
            EXPECT_EQ(page->GetBars()[i].eventKind, i == c.bar ? c.kind : -1) << i;
        page->Close();
        frame->Close();
        // The list outlives the page, and an event left in it would mark a bar in the next case.
        school->poolHistoryLists[0].Clear();
    }
}

// Corporate rows are matched to daily bars by their date key. A day without a row of its own gets
// zeros.
TEST_F(ReachViewTest, DailyBarsCarryTheCorporateValuesOfTheirDay)
{
    // The third key is no date, so it is not today's, and the live bar is added as a fourth bar
    // and not merged into it.
    SetDays({{"20261209", 1, 2, 0.5f, 1.5f, 5}, {"20261210", 1, 2, 0.5f, 1.5f, 5}, {"short", 1, 2, 0.5f, 1.5f, 5}});
    AddCorporate("20261210", 7, -8, 9);
    ReachViewUI* page = OpenReach();
    Press(page->GetCandleButton(1));
    ASSERT_EQ(page->GetBars().size(), 4u);  // with today's live bar
    EXPECT_EQ(page->GetBars()[0].time, "2026/12/09");
    EXPECT_EQ(page->GetBars()[0].corporate, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(page->GetBars()[1].corporate, (std::array<int, 3>{7, -8, 9}));
    // A short date key stays as it is.
    EXPECT_EQ(page->GetBars()[2].time, "short");
    EXPECT_EQ(page->GetBars()[3].time, StringPreset::GetString(107, 2026, 12, 11));
    // Sub chart 2 plots the second corporate value: -8 on one day and 0 on the others. The range
    // takes the largest size, 8, on both sides of zero, so that 0 sits in the middle even when
    // every value is negative or zero.
    Press(page->GetSubChartButton(2));
    EXPECT_EQ(page->GetSubTop(), 8);
    EXPECT_EQ(page->GetSubBottom(), -8);
    const std::vector<std::string> ticks = {"8", "0", "-8"};
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(page->GetSubTicks()[k].text, ticks[k]);
}

// The last daily candle is either the day before or the test day itself. A candle of the day
// before stays and a new bar follows it; one of the same day is updated in place, keeping its own
// open of 1 and taking the quote's 600 as its close.
TEST_F(ReachViewTest, TodaysLiveBarJoinsOrReplacesTheLastDay)
{
    struct Case {
        const char* what;
        const char* lastKey;
        size_t bars;
        float open;
    };
    const Case cases[] = {
        {"a new day", "20261210", 2, 600.0f},
        {"the same day", "20261211", 1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDays({{c.lastKey, 1, 2, 0.5f, 1.5f, 5}});
        ReachViewUI* page = OpenReach();
        Press(page->GetCandleButton(1));
        ASSERT_EQ(page->GetBars().size(), c.bars);
        const ReachViewUI::ReachBar& live = page->GetBars().back();
        EXPECT_FLOAT_EQ(live.close, 600.0f);
        EXPECT_FLOAT_EQ(live.open, c.open);
        page->Close();
        frame->Close();
    }
}

// Before the day's first trade the feed's quote holds no price (0) and
// often no day high and low yet (a quote carries only the members it has).
// Such zeros are no prices: the live bar takes only what was traded, so the
// chart's price range stays on the real prices.
TEST_F(ReachViewTest, TodaysLiveBarTakesNoPriceTheFeedHasNotGot)
{
    // The message pieces are put together per case. A price of 0 in the match stands for no trade;
    // the pair in dayHighLow is the high, then the low. The range pieces end in a comma because a
    // match follows them.
    const std::string noTrade = "\"match\":\"" + Match(0, 0, MatchTime(9, 0, 1), 0, 0, 1) + "\"";
    const std::string trade = "\"match\":\"" + Match(603, 5, MatchTime(9, 0, 5), 602, 603, 2) + "\"";
    const std::string noRange = "\"dayHighLow\":\"0,0\",";
    const std::string range = "\"dayHighLow\":\"605,598\",";
    // The last four numbers are what the newest bar must hold, whether that is today's bar or,
    // when today has none, the last day's.
    struct Case {
        const char* what;
        const char* lastKey;
        std::string quote;  // members of a quote message after the frame's own
        size_t bars;
        float open, high, low, close;
    };
    const Case cases[] = {
        // A trade before the feed has sent the day's range (these two come
        // first: the feed object keeps the last range it got): the new bar's
        // range is its open and the trade; the day's own bar keeps its range
        // and takes in the trade.
        {"a trade, no high and low yet, a new day", "20261210", trade, 2, 603, 603, 603, 603},
        {"a trade, no high and low yet, the same day", "20261211", trade, 1, 1, 603, 0.5f, 603},
        // No trade yet: no bar for today, and the last day's bar as it was.
        {"no trade, a new day", "20261210", noRange + noTrade, 1, 1, 2, 0.5f, 1.5f},
        {"no trade, the same day", "20261211", noRange + noTrade, 1, 1, 2, 0.5f, 1.5f},
        {"a trade, high and low 0", "20261210", noRange + trade, 2, 603, 603, 603, 603},
        {"a trade and the range, a new day", "20261210", range + trade, 2, 603, 605, 598, 603},
        {"a trade and the range, the same day", "20261211", range + trade, 1, 1, 605, 598, 603},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDays({{c.lastKey, 1, 2, 0.5f, 1.5f, 5}});
        ReachViewUI* page = OpenReach();
        // Opening the page has subscribed to the stock, so its feed object can be found now; it is
        // cast to the type whose ParseBody takes a quote message directly.
        BrisvaneStock* feed = dynamic_cast<BrisvaneStock*>(stocks->FindSubscription(kListed));
        ASSERT_NE(feed, nullptr);
        ASSERT_TRUE(feed->ParseBody("{" + c.quote + "}"));
        // The daily bars are built on this press, so the quote must have been parsed before it.
        Press(page->GetCandleButton(1));
        ASSERT_EQ(page->GetBars().size(), c.bars);
        // On the day's own bar, a trade alone widens what is there: high 2 becomes 603 and low
        // stays 0.5. A range from the feed takes the place of both, which is why the low becomes
        // 598 although 0.5 is lower.
        const ReachViewUI::ReachBar& live = page->GetBars().back();
        EXPECT_FLOAT_EQ(live.open, c.open);
        EXPECT_FLOAT_EQ(live.high, c.high);
        EXPECT_FLOAT_EQ(live.low, c.low);
        EXPECT_FLOAT_EQ(live.close, c.close);
        for (const ReachViewUI::ReachBar& bar : page->GetBars())
            EXPECT_GT(bar.low, 0.0f) << bar.time;
        page->Close();
        frame->Close();
    }
}

// The price range gets a fifth of its height as a margin above and below. The volume top is the
// largest volume rounded up to a multiple of three.
TEST_F(ReachViewTest, RedrawPadsThePricesAndRoundsTheVolumeUpToThrees)
{
    struct Case {
        const char* what;
        int volume;
        int top;
        std::vector<std::string> ticks;
    };
    // 7 goes up to 9 and 10 to 12. The middle tick is half the top in whole numbers, so 9 gives 4.
    // With no volume at all the top is 0 and there are no ticks.
    const Case cases[] = {
        {"seven", 7, 9, {"9", "4", "0"}},
        {"ten", 10, 12, {"12", "6", "0"}},
        {"none", 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetMinuteHistory(100, 600, 0.1f, c.volume);
        ReachViewUI* page = OpenReach();
        EXPECT_EQ(page->GetVolumeTop(), c.top);
        std::vector<std::string> ticks;
        for (const auto& t : page->GetVolumeTicks())
            ticks.push_back(t.text);
        EXPECT_EQ(ticks, c.ticks);
        page->Close();
        frame->Close();
    }
    SetMinuteHistory(10, 1.0f, 0.1f);
    ReachViewUI* page = OpenReach();
    // Lows 1.0, highs 1.9: a fifth of 0.9 either side, the bottom held at 0.
    EXPECT_NEAR(page->GetPriceTop(), 1.9f + 0.18f, 1e-4);
    EXPECT_NEAR(page->GetPriceBottom(), 1.0f - 0.18f, 1e-4);
    ASSERT_EQ(page->GetPriceTicks().size(), 5u);
    page->Close();
    frame->Close();
    // Low prices: the bottom stops at 0.
    SetMinuteHistory(10, 0.05f, 0.1f);
    // The closes run from 0.05 to 0.95, so the margin is again 0.18 and would put the bottom at
    // -0.13. The bottom is held at 0 while the top keeps its full margin.
    page = OpenReach();
    EXPECT_FLOAT_EQ(page->GetPriceBottom(), 0.0f);
    EXPECT_NEAR(page->GetPriceTop(), 0.95f + 0.18f, 1e-4);
    page->Close();
    frame->Close();
    // A flat range has no height: top and bottom meet.
    SetMinuteHistory(10, 50.0f, 0.0f);
    // Ten closes of 50 leave a range of 0, and a fifth of that adds nothing. Code that scales by
    // top minus bottom has to expect this zero.
    page = OpenReach();
    EXPECT_FLOAT_EQ(page->GetPriceBottom(), 50.0f);
    EXPECT_FLOAT_EQ(page->GetPriceTop(), 50.0f);
}

// With no corporate rows every bar carries zeros, so the symmetric range closes up to 0 and 0 and
// any tick on it has to read "0".
TEST_F(ReachViewTest, CorporateValuesAllZeroGiveAFlatSubRange)
{
    SetDays(Days(40));
    ReachViewUI* page = OpenReach();
    Press(page->GetCandleButton(1));
    Press(page->GetSubChartButton(1));
    EXPECT_EQ(page->GetSubTop(), 0);
    EXPECT_EQ(page->GetSubBottom(), 0);
    for (const auto& tick : page->GetSubTicks())
        EXPECT_EQ(tick.text, "0");
}

TEST_F(ReachViewTest, HoursTooCloseToTheLastLabelWaitForALaterBarOrGetNone)
{
    // A whole session in view: every hour has room for its label.
    SetMinuteHistory(270, 600, 0.01f);
    ReachViewUI* page = OpenReach();
    const auto& labels = page->GetTimeLabels();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().text, "09");
    // Label positions are fractions of the content width, so they are multiplied by it to compare
    // with a label's width in pixels.
    const float width = page->GetContentWidth();
    const int labelWidth = Named(page, "DateLabel")->Width;
    for (size_t i = 1; i < labels.size(); ++i) {
        SCOPED_TRACE(labels[i].text);
        // Neighbouring labels must name different hours and lie further apart than one label is
        // wide; a gap of just that width is not enough.
        EXPECT_NE(labels[i].text, labels[i - 1].text);
        EXPECT_GT((labels[i].position - labels[i - 1].position) * width, static_cast<float>(labelWidth));
    }
    // Hours 09 to 13 on 270 minutes.
    EXPECT_EQ(labels.size(), 5u);

    // A label as wide as 125 bars: no bar of 10:00 or 12:00 lies far enough
    // from the label before, while 11:00 and 13:00 find a later bar that does.
    Named(page, "DateLabel")->Width = static_cast<int>(width * 125.0f / 270.0f);
    // The labels are placed again on a redraw, with the width DateLabel has by then, so the new
    // width has no effect until this call.
    page->Redraw();
    std::vector<std::string> texts;
    for (const auto& l : page->GetTimeLabels())
        texts.push_back(l.text);
    // Label 09 stands at bar 0. Hour 10 ends near bar 119, less than 125 away, so it gets none; 11
    // finds room near bar 126. Hour 12 ends near bar 239, about 113 further on, and is left out;
    // 13 fits from about bar 251.
    EXPECT_EQ(texts, (std::vector<std::string>{"09", "11", "13"}));
}

// Key 37 steps the cursor left and 39 right. While the cursor is locked the page reports every key
// as handled, even one it has no use for; unlocked, it lets the key pass.
TEST_F(ReachViewTest, KeysStepTheLockedCursorAndAreAllTaken)
{
    SetMinuteHistory(100, 600, 0.1f);
    ReachViewUI* page = OpenReach();
    EXPECT_FALSE(Send(page, RTContext::kEventKeyDown, 39));
    Control* main = page->GetMainPanel();
    main->handlers.onDoubleClick(main, 0, 1, 10);
    ASSERT_TRUE(page->IsLocked());
    const int first = page->GetCursorIndex();
    const int last = static_cast<int>(page->GetBars().size()) - 1;
    EXPECT_TRUE(Send(page, RTContext::kEventKeyDown, 65));
    EXPECT_EQ(page->GetCursorIndex(), first);
    EXPECT_TRUE(Send(page, RTContext::kEventKeyDown, 37));
    // The double-click near the left edge may already have picked bar 0, where a step left stays
    // put.
    EXPECT_EQ(page->GetCursorIndex(), std::max(0, first - 1));
    while (page->GetCursorIndex() > 0)
        Send(page, RTContext::kEventKeyDown, 37);
    EXPECT_TRUE(Send(page, RTContext::kEventKeyDown, 37));
    EXPECT_EQ(page->GetCursorIndex(), 0);
    // This sends last + 3 steps from bar 0 where last would do, so the final ones push against the
    // right end and must leave the cursor on the last bar.
    for (int i = 0; i <= last + 2; ++i)
        Send(page, RTContext::kEventKeyDown, 39);
    EXPECT_EQ(page->GetCursorIndex(), last);
    // The read-out follows the cursor; unlocking goes back to the last bar.
    const std::string locked = page->GetMainDescription()->Document.GetText(false);
    Send(page, RTContext::kEventKeyDown, 37);
    EXPECT_NE(page->GetMainDescription()->Document.GetText(false), locked);
    // The lock button works through onClick, unlike the group buttons, which the fixture presses
    // with a mouse down and up. The text saved at the last bar must come back although the cursor
    // had moved one to the left.
    page->GetLockButton()->handlers.onClick(page->GetLockButton());
    EXPECT_FALSE(page->IsLocked());
    EXPECT_EQ(page->GetMainDescription()->Document.GetText(false), locked);
}

// The read-out of a bar prices it against the close of the bar before, and
// colours its corporate value red from 1 up, green below 0, white at 0.
TEST_F(ReachViewTest, TheReadOutPricesAgainstTheCloseBeforeAndColoursTheValueBySign)
{
    // The closes are 10, 11 and 10.5, and the open of the middle day is 10. The third day is
    // therefore a fall against the close before it but a rise against the open, which tells the
    // two references apart.
    SetDays({{"20261208", 10, 11, 9, 10, 5}, {"20261209", 10, 12, 9, 11, 5}, {"20261210", 12, 13, 8, 10.5f, 5}});
    AddCorporate("20261209", 1, -3, 0);
    ReachViewUI* page = OpenReach();
    Press(page->GetCandleButton(1));
    ASSERT_GE(page->GetBars().size(), 3u);
    Control* main = page->GetMainPanel();
    main->handlers.onDoubleClick(main, 0, 1, 10);
    ASSERT_TRUE(page->IsLocked());
    // Which bar the double-click picks depends on the bar width, so the cursor is first run to bar
    // 0 and then stepped to the one wanted.
    while (page->GetCursorIndex() > 0)
        Send(page, RTContext::kEventKeyDown, 37);
    for (int i = 0; i < 2; ++i)
        Send(page, RTContext::kEventKeyDown, 39);
    ASSERT_EQ(page->GetCursorIndex(), 2);
    // The day of 12/10 closes at 10.5: below the close of 11 before it,
    // above the open of 10 before it.
    const std::string prices = page->GetMainDescription()->Document.GetText(false);
    // The reference price comes first: 11 is the close of the day before, 10.5 the price shown.
    const std::string close = FormatPriceChange(11, 10.5, false, true, true, true);
    EXPECT_NE(prices.find(close), std::string::npos) << close << " in " << prices;
    EXPECT_EQ(prices.find(FormatPriceChange(10, 10.5, false, true, true, true)), std::string::npos) << prices;

    Send(page, RTContext::kEventKeyDown, 37);
    ASSERT_EQ(page->GetCursorIndex(), 1);
    struct Case {
        int kind;
        int value;
        Color colour;
    };
    // Bar 1 carries 1, -3 and 0 in its three corporate values, and sub charts 1 to 3 show them in
    // that order. The value 1 is the smallest that must be red, and 0 the one that must stay
    // white.
    const Case cases[] = {{1, 1, kRiseDec3}, {2, -3, kFallDec3}, {3, 0, kWhite}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Press(page->GetSubChartButton(c.kind));
        ASSERT_EQ(page->GetSubChartKind(), c.kind);
        // Changing the sub chart must leave the locked cursor on its bar, or the read-out would
        // show another day's value.
        ASSERT_EQ(page->GetCursorIndex(), 1);
        // The colour is part of the expected text as a hex string, so the right number in the
        // wrong colour fails too. The string ids of the three values follow one another from
        // kFirstCorporate.
        const std::string expected = StringPreset::GetString(StringId::kFirstCorporate + c.kind - 1,
                                                             ColorToHex(c.colour.ToRGBA32()), c.value);
        const std::string text = page->GetSubDescription()->Document.GetText(false);
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;
    }
}

// A mouse position is turned into the bar whose band it lies in, and one past the right edge gives
// the last bar.
TEST_F(ReachViewTest, TheCursorIsPickedByTheBarBands)
{
    SetMinuteHistory(270, 600, 0.1f);
    ReachViewUI* page = OpenReach();
    const float w = page->GetItemWidth();
    const int width = page->GetMainPanel()->Width;
    struct Case {
        const char* what;
        float x;
        int index;
    };
    // A point 0.3 of an item's width right of the centre is still nearer to bar 40 than to bar 41.
    // Five pixels beyond the panel there is no band, and the cursor stops at 269, the last of the
    // 270 bars.
    const Case cases[] = {
        {"on a centre", page->BarCentre(40), 40},
        {"inside the band", page->BarCentre(40) + 0.3f * w, 40},
        {"beyond the panel", static_cast<float>(width + 5), 269},
    };
    Control* main = page->GetMainPanel();
    // Locks the cursor first, so that the moves below steer a cursor that is in use.
    main->handlers.onDoubleClick(main, 0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main->handlers.onMouseMove(main, static_cast<int>(std::lround(c.x)), 10);
        EXPECT_EQ(page->GetCursorIndex(), c.index);
    }
}

// Candle, corporate and K-line events rebuild the bars and leave the event list alone. The two
// School events do both, since the bars carry the marks of the listed events.
TEST_F(ReachViewTest, EventsRebuildOrReloadAndNothingHappensWhileHidden)
{
    SetMinuteHistory(30, 600, 0.1f);
    ReachViewUI* page = OpenReach();
    ASSERT_EQ(page->GetBars().size(), 30u);
    struct Case {
        const char* what;
        int event;
        bool bars;
        bool items;
    };
    const Case cases[] = {
        {"candles", GameCenter::kMsgCandles, true, false},
        {"corporate rows", GameCenter::kMsgCorporateData, true, false},
        {"K-line history", GameCenter::kMsgKLineHistory, true, false},
        {"pool history reply", SchoolStomp::kMsgPoolHistory, true, true},
        {"School data", SchoolStomp::kDataEvent, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from 30 bars and an empty list, then puts 40 bars and one event in the
        // sources without telling the page. Whatever changes after that is the work of the event
        // sent.
        SetMinuteHistory(30, 600, 0.1f);
        page->RebuildBars();
        page->ClearItems();
        SetMinuteHistory(40, 600, 0.1f);
        PutPool(false, {{11, 9, 5, 0, "1", 1.0f}});
        Send(page, c.event);
        EXPECT_EQ(page->GetBars().size(), c.bars ? 40u : 30u);
        EXPECT_EQ(page->GetItems().size(), c.items ? 1u : 0u);
        school->poolHistoryLists[0].Clear();
    }
    // The last case left 40 bars. With 50 waiting in the source, a hidden page that still acted on
    // an event would show 50.
    page->SetVisible(false);
    SetMinuteHistory(50, 600, 0.1f);
    for (int event : std::initializer_list<int>{static_cast<int>(GameCenter::kMsgKLineHistory), static_cast<int>(SchoolStomp::kDataEvent), 35, 26})
        Send(page, event);
    EXPECT_EQ(page->GetBars().size(), 40u);
}

// Broken replies, missing times and odd spread types must leave every bar unmarked and the list
// made of whole rows.
TEST_F(ReachViewTest, BadInputGivesNoMarksAndNoCrash)
{
    struct Case {
        const char* what;
        std::string body;
    };
    const Case cases[] = {
        {"empty history", "{\"result\":1,\"stocks\":[]}"},
        {"not JSON", "{\"stocks\":[{"},
        {"a time without a time",
         "{\"stocks\":[{\"stockNo\":\"2330\",\"spreadType\":\"1\",\"time\":\"2026/12/11\",\"price\":\"1\"}]}"},
        {"no time at all", "{\"stocks\":[{\"stockNo\":\"2330\",\"spreadType\":\"9\"}]}"},
        {"an odd spread type", "{\"stocks\":[{\"stockNo\":\"2330\",\"spreadType\":\"-7x\",\"time\":\"x\"}]}"},
    };
    SetMinuteHistory(30, 600, 0.1f);
    ReachViewUI* page = OpenReach();
    // The bodies come in as feed messages, which robot 2 reads.
    Press(page->GetRobotButton(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string topic = std::string("/topic/poolHistoryDaily.") + kListed;
        school->OnMessage(topic, topic, c.body);
        Send(page, SchoolStomp::kDataEvent);
        for (const auto& bar : page->GetBars())
            EXPECT_EQ(bar.eventKind, -1);
        // A row takes four cells, so a count that does not divide by four would mean a row was
        // left half written.
        EXPECT_EQ(page->GetItemList()->Items.size() % 4, 0u);
    }
    // Short bar times give empty labels, nothing read past them.
    center->SetKLineHistory(1, kListed, "[{\"date\":\"2\",\"hhmm\":\"9\",\"close\":1}]");
    // The bar's date and time are one character each and it has a close but no other price. It
    // must still be kept as a bar.
    Send(page, GameCenter::kMsgKLineHistory);
    EXPECT_EQ(page->GetBars().size(), 1u);
}

// The pool-wide list mixes all stocks, and the page picks out its own: every 50th of 5000 items,
// which makes 100.
TEST_F(ReachViewTest, FiveThousandPoolItemsListOnlyTheStocks)
{
    ReachViewUI* page = OpenReach();
    for (int i = 0; i < 5000; ++i) {
        auto* item = new SchoolStomp::PoolItem;
        item->stockNo = i % 50 == 0 ? kListed : "9999";
        item->time.tm_year = kYear - 1900;
        item->time.tm_mon = kMonth - 1;
        item->time.tm_mday = 1 + i % 28;
        // The day, hour, minute and second together repeat only after 24780 items (the least
        // common multiple of 28, 4, 60 and 59). No two of the 5000 share a time, so none of the
        // 100 may be merged away as a duplicate.
        item->time.tm_hour = 9 + i % 4;
        item->time.tm_min = i % 60;
        item->time.tm_sec = i % 59;
        item->spreadType = i % 2 ? "1" : "0";
        school->poolHistoryLists[0].Append(item);
    }
    Send(page, SchoolStomp::kMsgPoolHistory);
    EXPECT_EQ(page->GetItems().size(), 100u);
    // Compares each item with the next by its time text: an earlier item in the list may not be
    // older than the one after it.
    for (size_t i = 1; i < page->GetItems().size(); ++i)
        EXPECT_FALSE(ReachViewUI::EventTimeText(page->GetItems()[i - 1]->time) <
                     ReachViewUI::EventTimeText(page->GetItems()[i]->time));
}

TEST_F(ReachViewTest, TimesOutsideTheCalendarAreNeitherMergedNorMisordered)
{
    // Field by field these are distinct times; packed into one number with
    // a fixed width per field, a month past 12 would meet the next year's.
    struct Case {
        int year, month, day;
    };
    // Packed with 16 months to a year, 126 with month 16 equals 127 with month 0. Packed with 32
    // days to a month, month 11 with day 40 and month 12 with day 8 both come to 392. Each pair
    // would then count as one event.
    const Case cases[] = {{126, 16, 0}, {127, 0, 0}, {126, 11, 40}, {126, 12, 8}};
    ReachViewUI* page = OpenReach();
    for (const Case& c : cases) {
        auto* item = new SchoolStomp::PoolItem;
        item->stockNo = kListed;
        item->time.tm_year = c.year;
        item->time.tm_mon = c.month;
        item->time.tm_mday = c.day;
        item->spreadType = "1";
        school->poolHistoryLists[0].Append(item);
    }
    Send(page, SchoolStomp::kMsgPoolHistory);
    ASSERT_EQ(page->GetItems().size(), 4u);
    // Newest first, judged by year, then month, then day: month 12 with day 8 comes before month
    // 11 with day 40, although its day is smaller.
    const int expected[][3] = {{127, 0, 0}, {126, 16, 0}, {126, 12, 8}, {126, 11, 40}};
    for (size_t i = 0; i < 4; ++i) {
        const tm& t = page->GetItems()[i]->time;
        EXPECT_EQ(t.tm_year, expected[i][0]) << i;
        EXPECT_EQ(t.tm_mon, expected[i][1]) << i;
        EXPECT_EQ(t.tm_mday, expected[i][2]) << i;
    }
}

// The page can be made by name once the realtime pages are registered.
TEST_F(ReachViewTest, TheFactoryKnowsThePage)
{
    RegisterRealtimePages();
    EXPECT_TRUE(PageFactory::IsRegistered("ReachViewUI"));
    // PageFactory is reached through static calls, so a registration is not tied to this test's
    // objects. The names are set to a null creator at the end.
    for (const char* name : {"AnalyseRealtimeChartUI", "BatteryViewUI", "ReachViewUI"})
        PageFactory::Register(name, nullptr);
}

}  // namespace

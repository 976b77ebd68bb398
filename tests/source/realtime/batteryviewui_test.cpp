// The battery page on the program's layout: bars from the stock feed's
// 5-minute text, the School's figures, the scales, the cursor and events.
#include "batteryviewfixture.h"
#include "source/frame/appevents.h"
#include "source/frame/rtcontext.h"
#include "source/market/gamecenter.h"
#include "source/net/schoolstomp.h"
#include "support/boundwidgets.h"

#include "Vexo/ui/uievent.h"
#include "source/frame/pagefactory.h"
#include "source/frame/stringids.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"
#include "source/realtime/realtimepages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Checks the layout file against the widgets the page looks up by name, then the state they are
// left in once a page with three bars has been built and shown.
TEST_F(BatteryViewTest, TheLayoutHoldsEveryBoundWidget)
{
    using Kind = WidgetKind;
    const std::vector<BoundWidget> cases = {
        {"BgPanel", Kind::Any},       {"XPanel", Kind::Any},        {"YPanel", Kind::Any},
        {"MainPanel", Kind::Any},     {"CandlePanel", Kind::Any},   {"VolumePanel", Kind::Any},
        {"NumLabel", Kind::Label},    {"DateLabel", Kind::Label},   {"MarkLabel", Kind::Label},
        {"XLabel", Kind::Label},      {"YLabel", Kind::Label},      {"WatchLabel", Kind::Label},
        {"BatteryLabel", Kind::Label}, {"NoDataLabel", Kind::Label}, {"Description", Kind::Html},
        {"CandleInfo", Kind::Html},   {"LockButton", Kind::Button},
    };
    BatteryViewUI* page = OpenBattery(Day(3, 600, 1));
    EXPECT_EQ(page->GetLayoutFile(), "batteryviewui.xml");
    // A fatal failure inside the helper returns only from the helper. This wrapper ends the test
    // as well, so the Named(...)-> lines below don't dereference a widget that was not found.
    ASSERT_NO_FATAL_FAILURE(
        ExpectBoundWidgets(cases, [&](const std::string& name) { return Named(page, name.c_str()); }));
    // Templates stay hidden; the figure labels are squares; the page keeps
    // its own proportions instead of the design's.
    for (const char* name : {"XPanel", "YPanel", "NumLabel", "DateLabel", "MarkLabel", "XLabel", "YLabel",
                             "WatchLabel", "BatteryLabel", "NoDataLabel", "LockButton"})
        EXPECT_FALSE(Named(page, name)->Visible) << name;
    for (const char* name : {"WatchLabel", "BatteryLabel"})
        EXPECT_EQ(Named(page, name)->Width, Named(page, name)->Height) << name;
    EXPECT_FALSE(page->GetScaleLayout());
}

// Bars are placed by seconds since 09:00 over a width of 16260 seconds, while the session to 13:30
// is only 16200 seconds long. The spare 60 seconds keep the last bar off the right edge: on a
// panel 900 pixels wide it lies at 16200 * 900 / 16260, about 896.7.
TEST_F(BatteryViewTest, BarsAndTicksLieOnTheSixteenThousandTwoHundredSixtySecondScale)
{
    // Bar i ends 5 * (i + 1) minutes after 09:00, so 54 bars end 270 minutes later, at 13:30. The
    // assertion on the last hhmm guards that count, on which the bar indexes below depend.
    std::vector<FiveMinutes> bars = Day(54, 600, 0.5f);
    ASSERT_EQ(bars.back().hhmm, 1330);
    BatteryViewUI* page = OpenBattery(bars);
    const float W = static_cast<float>(page->GetMainPanel()->Width);
    ASSERT_EQ(page->GetBars().size(), 54u);
    struct Case {
        size_t bar;
        int seconds;
        const char* minute;
    };
    for (const Case& c : {Case{0, 300, "09:05"}, Case{53, 16200, "13:30"}}) {
        SCOPED_TRACE(c.minute);
        const BatteryViewUI::BatteryBar& b = page->GetBars()[c.bar];
        EXPECT_EQ(b.seconds, c.seconds);
        // The key is the date followed by hhmm with its leading zero, the same form as the time in
        // the School's figure items.
        EXPECT_EQ(b.key, std::string("20261211") + (c.bar ? "1330" : "0905"));
        // The clock part of the time text begins after eleven characters and is five long.
        EXPECT_EQ(b.time.substr(11, 5), c.minute);
        EXPECT_FLOAT_EQ(page->BarX(b), c.seconds * W / 16260.0f);
        EXPECT_LT(page->BarX(b), W);
    }
    const auto& ticks = page->GetHourTicks();
    ASSERT_EQ(ticks.size(), 6u);
    const char* texts[] = {"09:00", "10:00", "11:00", "12:00", "13:00", ""};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ticks[static_cast<size_t>(i)].text, texts[i]);
        // The hour ticks use another scale than the bars: 4.5 hours over the full width, cut to
        // whole pixels, with the unlabelled sixth tick exactly on the edge. With W = 900 the 13:00
        // tick is at 4 * 900 / 4.5 = 800, while the 13:00 bar is at 14400 * 900 / 16260, about
        // 797.
        const float expected = i < 5 ? std::trunc(i * W / 4.5f) : W;
        EXPECT_FLOAT_EQ(ticks[static_cast<size_t>(i)].position, expected);
    }
    // The 13:00 tick lies a little right of the 13:00 bar.
    EXPECT_GT(ticks[4].position, page->BarX(page->GetBars()[47]));
    // Cumulative volumes run on.
    EXPECT_EQ(page->GetBars().back().cumulativeVolume, 540);
}

// The page laid out again at another size, as its frame does when the window
// changes: the bars and the hour ticks share the main panel's new width, the
// first bar at 09:05, the last at 13:30 just short of the right edge, and
// the pointer over a bar puts the cursor on it.
TEST_F(BatteryViewTest, AtEveryNewSizeBarsAndTicksShareThePanelsWidth)
{
    BatteryViewUI* page = OpenBattery(Day(54, 600, 0.5f));
    ASSERT_EQ(page->GetBars().size(), 54u);
    Control* main = page->GetMainPanel();
    // The page has to be locked first, because the pointer moves below are expected to carry the
    // locked cursor. The lock is then kept through all the resizes.
    main->handlers.onDoubleClick(main, 0, 0, 0);
    ASSERT_TRUE(page->IsLocked());
    const Point sizes[] = {{1280, 720}, {800, 560}, {1920, 1040}, {1024, 700}};
    int widths = 0;
    for (const Point size : sizes) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        const int before = main->Width;
        // The new size is set first and the layout run after it; the panel's width is read only
        // once both are done, so W is the width the bars and ticks must now agree on.
        page->ResizeTo(size.x, size.y);
        page->Relayout();
        const float W = static_cast<float>(main->Width);
        // Adds one when the panel's width really changed. The total is checked after the loop,
        // since the position checks would also pass on a panel that never resized.
        widths += main->Width != before;
        const auto& bars = page->GetBars();
        EXPECT_FLOAT_EQ(page->BarX(bars.front()), 300 * W / 16260.0f);
        EXPECT_FLOAT_EQ(page->BarX(bars.back()), 16200 * W / 16260.0f);
        const auto& ticks = page->GetHourTicks();
        ASSERT_EQ(ticks.size(), 6u);
        EXPECT_FLOAT_EQ(ticks.back().position, W);
        // 13:00 is the 48th bar: its tick a little right of it, 13:30 left of the edge.
        EXPECT_GT(ticks[4].position, page->BarX(bars[47]));
        // Bar 48 is 13:05, at 14700 seconds. The 13:00 tick therefore has to fall between two
        // neighbouring bars, which bounds the difference between the two scales to less than one
        // bar's step.
        EXPECT_LT(ticks[4].position, page->BarX(bars[48]));
        for (const size_t i : {size_t(0), size_t(20), size_t(53)}) {
            // The handler takes whole pixels, so the bar's place is rounded to the nearest one.
            // The x is worked out from the new width and not from BarX, so a cursor lookup still
            // using the old width would miss the bar.
            main->handlers.onMouseMove(main, static_cast<int>(std::lround(bars[i].seconds * W / 16260.0f)), 20);
            EXPECT_EQ(page->GetCursorIndex(), static_cast<int>(i)) << "pointer over bar " << i;
        }
    }
    EXPECT_GE(widths, 3) << "each size is a new panel width";
}

// A bar carries its figures only if at least one of the two differs from those before it;
// otherwise both are -1. When one changes, both are stored, so a label pair can be drawn. The
// watch figure is the code table plus 3, as in 0 to 3, 1 to 4 and 2 to 5.
TEST_F(BatteryViewTest, FiguresMarkOnlyTheBarsWhereTheyChange)
{
    struct Case {
        const char* what;
        std::vector<Figure> figures;
        std::vector<int> battery;  // per bar
        std::vector<int> watch;
    };
    // In the repeated-time case 09:05 arrives as 7/1 and then 9/9. Keeping the first gives 7 and 4
    // at bar 0, and the 7/1 at 09:10 is then no change, hence -1. Had the second won, bar 0 would
    // read 9 and bar 1 would show a change.
    const Case cases[] = {
        {"battery 3, 3, 4 with one code table", {{905, 3, 2}, {910, 3, 2}, {915, 4, 2}}, {3, -1, 4}, {5, -1, 5}},
        {"the code table alone changes", {{905, 3, 2}, {910, 3, 0}, {915, 3, 0}}, {3, 3, -1}, {5, 3, -1}},
        {"a repeated time: the first item wins", {{905, 7, 1}, {905, 9, 9}, {910, 7, 1}}, {7, -1, -1}, {4, -1, -1}},
        {"no item for a bar", {{915, 1, 1}}, {-1, -1, 1}, {-1, -1, 4}},
        {"no figures at all", {}, {-1, -1, -1}, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatteryViewUI* page = OpenBattery(Day(3, 600, 1), c.figures);
        ASSERT_EQ(page->GetBars().size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(page->GetBars()[i].battery, c.battery[i]) << i;
            EXPECT_EQ(page->GetBars()[i].watch, c.watch[i]) << i;
        }
        page->Close();
        frame->Close();
        // The School outlives the page and the frame within this test, so its delivered figures
        // are dropped here. Without this the last case, which sends none, would still find those
        // of the case before.
        school->ClearSubscriptions();
    }
}

// An average exists only once its full count of bars is there: five bars first at index 4, twenty
// first at index 19. Before that the field is not above zero and the read-out shows a dash in its
// place.
TEST_F(BatteryViewTest, AveragesStartAtTheFifthAndTwentiethBarAndReadAsDashesBefore)
{
    BatteryViewUI* page = OpenBattery(Day(25, 600, 1));
    const auto& bars = page->GetBars();
    ASSERT_EQ(bars.size(), 25u);
    for (size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bars[i].average5 > 0, i >= 4);
        EXPECT_EQ(bars[i].average20 > 0, i >= 19);
    }
    // Closes run 600, 601, 602 and so on. The first five, 600 to 604, average 602, and the first
    // twenty, 600 to 619, average 609.5; both windows include the bar itself.
    EXPECT_FLOAT_EQ(bars[4].average5, 602.0f);
    EXPECT_FLOAT_EQ(bars[19].average20, 609.5f);

    struct Case {
        int cursor;
        bool dash5, dash20;
    };
    Send(page, RTContext::kEventKeyDown, 0);
    // No double click is made here: showing the lock button is enough to lock the page, and the
    // arrow keys below step the cursor only while it is locked.
    page->GetLockButton()->Show();
    for (const Case& c : {Case{3, true, true}, Case{4, false, true}, Case{18, false, true}, Case{19, false, false}}) {
        // Each case starts again from bar 0, so its count of right steps equals its cursor index
        // whatever the case before left behind.
        SCOPED_TRACE(c.cursor);
        // Step the locked cursor from the first bar.
        while (page->GetCursorIndex() > 0)
            Send(page, RTContext::kEventKeyDown, 37);
        for (int i = 0; i < c.cursor; ++i)
            Send(page, RTContext::kEventKeyDown, 39);
        ASSERT_EQ(page->GetCursorIndex(), c.cursor);
        const std::string info = Text(page->GetCandleInfo());
        // Every dash in the whole read-out is counted, not just those of the averages. The check
        // holds only as long as the rest of the text has none, so a date written with dashes there
        // would break it.
        const size_t dashes = static_cast<size_t>(std::count(info.begin(), info.end(), '-'));
        EXPECT_EQ(dashes, (c.dash5 ? 1u : 0u) + (c.dash20 ? 1u : 0u)) << info;
        // Both colour codes must be in the text at every cursor position, also where an average
        // reads as a dash.
        EXPECT_NE(info.find("#e0e000"), std::string::npos) << info;
        EXPECT_NE(info.find("#ffffff"), std::string::npos) << info;
    }
}

// The volume scale is the largest volume rounded up to a multiple of three, and its labels show
// the top, the half and zero. The half is cut to a whole number: 9 gives 4 and 3 gives 1. A day
// without volume keeps a scale of 0.
TEST_F(BatteryViewTest, ScalesRoundTheVolumeUpToThreesAndPadThePrices)
{
    struct Case {
        const char* what;
        int volume;
        int scale;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"ten", 10, 12, {"12", "6", "0"}},
        {"nine", 9, 9, {"9", "4", "0"}},
        {"one", 1, 3, {"3", "1", "0"}},
        {"none", 0, 0, {"0", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatteryViewUI* page = OpenBattery(Day(3, 600, 1, c.volume));
        EXPECT_EQ(page->GetVolumeScale(), c.scale);
        ASSERT_EQ(page->GetVolumeLabels().size(), 3u);
        for (size_t v = 0; v < 3; ++v) {
            EXPECT_EQ(page->GetVolumeLabels()[v].text, c.labels[v]) << v;
            // Label positions are fractions of the panel's height counted from the top: 0, 0.5 and
            // 1, in the order of the texts.
            EXPECT_FLOAT_EQ(page->GetVolumeLabels()[v].position, v * 0.5f);
        }
        page->Close();
        frame->Close();
    }
    // Highs up to 602.5, lows down to 599.5: a fifth of the range either side.
    BatteryViewUI* page = OpenBattery(Day(3, 600, 1));
    // The range is 602.5 - 599.5 = 3, and a fifth of it, 0.6, is added above and taken off below,
    // giving 603.1 and 598.9.
    EXPECT_FLOAT_EQ(page->GetTopPrice(), 602.5f + 0.6f);
    EXPECT_FLOAT_EQ(page->GetBottomPrice(), 599.5f - 0.6f);
    EXPECT_EQ(page->GetHighestIndex(), 2);
    // Bars 0 and 1 share the low of 599.5, since bar 1 opens at bar 0's close. On such a tie the
    // earlier bar is the lowest.
    EXPECT_EQ(page->GetLowestIndex(), 0);
    ASSERT_EQ(page->GetPriceLabels().size(), 5u);
    EXPECT_FLOAT_EQ(page->GetPriceLabels()[4].position, 1.0f);
    // Emptied (a new stock, a reset) the grids read zero, as without bars,
    // until the rebuild finds the new stock's: never the old stock's scale.
    page->Clear();
    EXPECT_EQ(page->GetVolumeScale(), 0);
    for (const auto& label : page->GetPriceLabels())
        EXPECT_EQ(label.text, "0.00");
    for (const auto& label : page->GetVolumeLabels())
        EXPECT_EQ(label.text, "0");
}

TEST_F(BatteryViewTest, PricesNearZeroStopAtZeroAndAFlatDaySitsAtMidHeight)
{
    // The range is 1.0 - 0.1 = 0.9 and its fifth 0.18, which would put the bottom at -0.08. It is
    // held at zero instead.
    BatteryViewUI* page = OpenBattery({{905, 0.5f, 1.0f, 0.1f, 0.6f, 5}, {910, 0.6f, 0.7f, 0.5f, 0.6f, 5}});
    EXPECT_FLOAT_EQ(page->GetBottomPrice(), 0.0f);
    page->Close();
    frame->Close();

    // With all prices equal the range is zero, so there is no padding, and top and bottom are both
    // 50. Code that turns a price into a height has to allow for this zero span.
    page = OpenBattery({{905, 50, 50, 50, 50, 5}, {910, 50, 50, 50, 50, 5}});
    EXPECT_FLOAT_EQ(page->GetTopPrice(), 50.0f);
    EXPECT_FLOAT_EQ(page->GetBottomPrice(), 50.0f);
    for (const auto& label : page->GetPriceLabels())
        EXPECT_EQ(std::atof(label.text.c_str()), 50.0) << label.text;
}

// Empty, barless and broken text, and text with bars of the wrong day only, must all end alike: no
// bars, grids of zeros, the no-data caption and an empty description.
TEST_F(BatteryViewTest, WithoutBarsTheGridStillReadsZero)
{
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"no text", ""},
        {"no bars in it", "{\"kbars\":[]}"},
        {"not JSON", "{\"kbars\":[{\"date\""},
        {"bars of another day only", "{\"kbars\":[{\"date\":\"20261210\",\"hhmm\":\"0905\",\"close\":5}]}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFrame(kListed, Quote{}, {});
        frame->GetSubscription()->SetKBarsText(5, c.text);
        // The page is opened without the explicit Rebuild that OpenBattery makes, so the zero
        // grids have to come from the page's own opening.
        auto* page = OpenChart<BatteryViewUI>();
        EXPECT_TRUE(page->GetBars().empty());
        ASSERT_EQ(page->GetPriceLabels().size(), 5u);
        for (const auto& label : page->GetPriceLabels())
            EXPECT_EQ(label.text, "0.00");
        for (const auto& label : page->GetVolumeLabels())
            EXPECT_EQ(label.text, "0");
        EXPECT_EQ(page->GetNoDataLabel()->Caption, StringPreset::GetString(87));
        EXPECT_EQ(Text(page->GetDescription()), "");
        page->Close();
        frame->Close();
    }
}

TEST_F(BatteryViewTest, ReadOutsDescribeTheLastBarOrTheLockedCursor)
{
    BatteryViewUI* page = OpenBattery(Day(4, 600, 1, 7));
    // Nothing is locked yet, so the read-out is for the last of the four bars: 09:20, close 600 +
    // 3 = 603, volume 7. The expected lines are built from the same preset strings, so rewording a
    // preset does not break the test.
    const std::string last = Text(page->GetDescription());
    EXPECT_NE(last.find("09:20"), std::string::npos) << last;
    EXPECT_NE(last.find(StringPreset::GetString(110, 603.0)), std::string::npos) << last;
    EXPECT_NE(last.find(StringPreset::GetString(122, 7)), std::string::npos) << last;

    // A double click on the candle panel locks on the bar under the pointer.
    Control* candles = page->GetCandlePanel();
    // BarX is handed to the handler as it is, so both count pixels from the panel's left edge. Bar
    // 1 ends at 09:10, the time looked for afterwards.
    const int x = static_cast<int>(page->BarX(page->GetBars()[1]));
    candles->handlers.onDoubleClick(candles, 0, x, 10);
    ASSERT_TRUE(page->IsLocked());
    EXPECT_EQ(page->GetCursorIndex(), 1);
    EXPECT_NE(Text(page->GetDescription()).find("09:10"), std::string::npos);
}

// The read-out names the figures the chart writes at its bars, in their
// colours, as they stand at the read-out bar: a bar where neither changed
// takes the last ones before it.
TEST_F(BatteryViewTest, TheReadOutNamesTheBatteryAndWatchFiguresOfItsBar)
{
    struct Case {
        const char* what;
        std::vector<Figure> figures;
        int lockedBar;  // -1: the last bar
        const char* battery;
        const char* watch;
    };
    // The stored -1 of an unchanged bar must never reach the read-out: it looks back to the last
    // bar with figures. In the third case bar 2 has no item and takes 3 and 3 from bar 1. In the
    // fourth, bar 1 comes before the only figure at bar 2, so there is nothing to look back to and
    // dashes appear.
    const Case cases[] = {
        {"the last bar's own change", {{905, 3, 2}, {910, 3, 2}, {915, 4, 2}}, -1, "4", "5"},
        {"a bar without a change keeps the one before", {{905, 3, 2}, {910, 3, 2}, {915, 4, 2}}, 1, "3", "5"},
        {"the code table alone changed", {{905, 3, 2}, {910, 3, 0}}, -1, "3", "3"},
        {"before the School's first figure", {{915, 1, 1}}, 1, "-", "-"},
        {"no figures at all", {}, -1, "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatteryViewUI* page = OpenBattery(Day(3, 600, 1), c.figures);
        ASSERT_EQ(page->GetBars().size(), 3u);
        if (c.lockedBar >= 0) {
            Control* candles = page->GetCandlePanel();
            const int x = static_cast<int>(page->BarX(page->GetBars()[static_cast<size_t>(c.lockedBar)]));
            candles->handlers.onDoubleClick(candles, 0, x, 10);
            ASSERT_EQ(page->GetCursorIndex(), c.lockedBar);
        }
        // The colours are read from the labels themselves, so the read-out must follow whatever
        // the layout gives them. A missing label yields a text that makes the search below fail
        // instead of a null access.
        auto colour = [page](const char* name) {
            const auto* label = dynamic_cast<const Label*>(page->GetWidget(name));
            return label ? ColorToHex(label->Font.textColor.ToRGBA32()) : std::string("(no label)");
        };
        const std::string expected = StringPreset::GetString(StringId::kBatteryWatchLine, colour("BatteryLabel"),
                                                             std::string(c.battery), colour("WatchLabel"),
                                                             std::string(c.watch));
        const std::string text = Text(page->GetDescription());
        EXPECT_NE(text.find(expected), std::string::npos) << text;
        page->Close();
        frame->Close();
        school->ClearSubscriptions();
    }
}

// Each bar owns a band around its centre, and the gap after a band belongs to the bar on its left.
// Pointers beyond either end take the first or last bar.
TEST_F(BatteryViewTest, TheCursorFollowsThePointerByTheBarBands)
{
    BatteryViewUI* page = OpenBattery(Day(10, 600, 1));
    const float u = page->GetContentWidth() / 16260.0f;
    // Bars are 300 seconds apart and a band is three quarters of that, so it reaches 112.5 seconds
    // to each side. Bar 3, at 1200 seconds, covers 1087.5 to 1312.5, and bar 4 starts at 1387.5;
    // the 75 seconds between them go to bar 3.
    const float half = u * 300 * 0.75f * 0.5f;
    auto x = [&](int bar) { return page->BarX(page->GetBars()[static_cast<size_t>(bar)]); };
    struct Case {
        const char* what;
        float pointer;
        int index;
    };
    const Case cases[] = {
        {"on a bar", x(3), 3},
        {"inside its band", x(3) + half - 0.5f, 3},
        {"between bands: the earlier bar", x(4) - half - 1.0f, 3},
        {"left of the first", 1.0f, 0},
        {"right of the last", x(9) + 40.0f, 9},
    };
    Control* main = page->GetMainPanel();
    main->handlers.onDoubleClick(main, 0, 0, 0);
    ASSERT_TRUE(page->IsLocked());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cast cuts the pointer to a whole pixel, moving it left by less than one. The offsets
        // of 0.5 and 1 in the cases keep it on the intended side of the band's edge all the same.
        main->handlers.onMouseMove(main, static_cast<int>(c.pointer), 20);
        EXPECT_EQ(page->GetCursorIndex(), c.index);
    }
}

// Key 37 steps left and 39 right, each stopping at the end of the bars. While locked the page
// reports every key tried here as handled, even one that moves nothing; unlocked, it leaves the
// arrow keys to others.
TEST_F(BatteryViewTest, KeysStepTheLockedCursorAndAreAllTakenWhileLocked)
{
    BatteryViewUI* page = OpenBattery(Day(5, 600, 1));
    // Unlocked, keys pass.
    EXPECT_FALSE(Send(page, RTContext::kEventKeyDown, 37));
    Control* volume = page->GetVolumePanel();
    // The double click is at x 0, left of the first bar, so the cursor starts on bar 0. The key
    // table below runs on from there, each index depending on the keys before it, so its order
    // matters.
    volume->handlers.onDoubleClick(volume, 0, 0, 0);
    ASSERT_TRUE(page->IsLocked());
    ASSERT_EQ(page->GetCursorIndex(), 0);
    struct Case {
        int key;
        int index;
    };
    // Left at the first bar stays; right to the end stays at the last; any
    // other key is taken too.
    for (const Case& c : {Case{37, 0}, Case{39, 1}, Case{39, 2}, Case{39, 3}, Case{39, 4}, Case{39, 4}, Case{38, 4},
                          Case{65, 4}, Case{37, 3}}) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(Send(page, RTContext::kEventKeyDown, c.key));
        EXPECT_EQ(page->GetCursorIndex(), c.index);
    }
    // A second double click, on any panel, unlocks.
    Control* main = page->GetMainPanel();
    main->handlers.onDoubleClick(main, 0, 0, 0);
    EXPECT_FALSE(page->IsLocked());
    EXPECT_FALSE(Send(page, RTContext::kEventKeyDown, 39));
    // The lock button unlocks as well.
    main->handlers.onDoubleClick(main, 0, 0, 0);
    ASSERT_TRUE(page->IsLocked());
    // Calls the button's handler directly, as a click would; the page has to be locked again
    // first, or the check would prove nothing.
    page->GetLockButton()->handlers.onClick(page->GetLockButton());
    EXPECT_FALSE(page->IsLocked());
}

TEST_F(BatteryViewTest, EventsRebuildOnlyWhileShown)
{
    BatteryViewUI* page = OpenBattery(Day(3, 600, 1));
    struct Case {
        const char* what;
        int event;
        bool figures;
    };
    const Case cases[] = {
        {"School data", SchoolStomp::kDataEvent, true},
        {"K-bars arrived", GameCenter::kMsgKLineHistory, true},
        {"bars rebuilt", kEventBarsLoaded, true},
        {"stock changed", kEventStockSelected, true},
        {"unrelated", 37, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes the page back to a state without figures, so a 6 left by the case before cannot
        // pass for a rebuild by this one.
        school->ClearSubscriptions();
        page->Rebuild();
        ASSERT_EQ(page->GetBars()[0].battery, -1);
        // Delivering the figures does not by itself change the bars, as the unrelated event shows:
        // they stay at -1 until one of the listed events makes the page rebuild.
        SendFigures({{905, 6, 1}});
        Send(page, c.event);
        EXPECT_EQ(page->GetBars()[0].battery, c.figures ? 6 : -1);
    }
    // Hidden, nothing: not even the no-data caption.
    school->ClearSubscriptions();
    page->Rebuild();
    page->SetVisible(false);
    SendFigures({{905, 6, 1}});
    Send(page, SchoolStomp::kDataEvent);
    Send(page, kEventNoData);
    // The figures have reached the School, but the hidden page ignored both events, so its bars
    // and caption are as they were.
    EXPECT_EQ(page->GetBars()[0].battery, -1);
    EXPECT_EQ(page->GetNoDataLabel()->Caption, StringPreset::GetString(87));
    // Showing the page makes it catch up at once, with no further event: the figures sent while it
    // was hidden are on the bars directly afterwards.
    page->SetVisible(true);
    EXPECT_EQ(page->GetBars()[0].battery, 6);
    Send(page, kEventNoData);
    EXPECT_EQ(page->GetNoDataLabel()->Caption, StringPreset::GetString(88));
}

TEST_F(BatteryViewTest, TheRequestTimerStartsOnShowingAndRunsEverySixtySeconds)
{
    BatteryViewUI* page = OpenBattery(Day(3, 600, 1));
    // OpenChart ran one frame after showing: the request went and the
    // countdown restarted.
    EXPECT_FLOAT_EQ(page->GetRequestTimer(), 60.0f);
    page->Update(59.0f);
    EXPECT_FLOAT_EQ(page->GetRequestTimer(), 1.0f);
    // One second was left and 1.5 pass, so the timer runs out. It restarts at the full 60, not at
    // 59.5: the overshoot is dropped.
    page->Update(1.5f);
    EXPECT_FLOAT_EQ(page->GetRequestTimer(), 60.0f);
    // The reset sets the countdown to 0.01 and not to a full minute, so that it runs out on the
    // next ordinary frame.
    Send(page, kEventDailyReset);
    EXPECT_FLOAT_EQ(page->GetRequestTimer(), 0.01f);
    EXPECT_FALSE(page->IsLocked());
}

TEST_F(BatteryViewTest, AFrameWithoutAQuoteShowsTheStockCaption)
{
    BatteryViewUI* page = OpenBattery(Day(3, 600, 1));
    ASSERT_EQ(page->GetBars().size(), 3u);
    // A code outside the stock table leaves the frame without a quote; its
    // stock-changed event clears the page.
    frame->SelectStock("ZZZZ");
    ASSERT_EQ(frame->GetStock(), nullptr);
    EXPECT_EQ(page->GetNoDataLabel()->Caption, StringPreset::GetString(88));
    EXPECT_TRUE(page->GetBars().empty());
    EXPECT_FLOAT_EQ(page->GetRequestTimer(), 0.01f);
    // A step of 0.02 is longer than the 0.01 left, so the timer runs out and starts again at 60
    // even though the frame has no quote.
    page->Update(0.02f);
    EXPECT_FLOAT_EQ(page->GetRequestTimer(), 60.0f);
}

TEST_F(BatteryViewTest, TheFactoryKnowsThePage)
{
    // The factory is reached through static calls, so its entries would outlast this test. The
    // loop at the end therefore registers both names again with a null creator.
    RegisterRealtimePages();
    EXPECT_TRUE(PageFactory::IsRegistered("BatteryViewUI"));
    for (const char* name : {"AnalyseRealtimeChartUI", "BatteryViewUI"})
        PageFactory::Register(name, nullptr);
}

}  // namespace

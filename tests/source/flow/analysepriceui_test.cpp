// The price-volume page on the program's layout, inside a page frame that
// shows 2330: the 1-day levels from the frame's per-tick volumes, the price
// lines of every period, the longer periods' levels and bands, the scales
// and labels, the cross-hair, its keys and events, the five-price child and
// the texts that a broken reply or quote can bring.
#include "analysepricefixture.h"

#include "source/flow/flowpages.h"
#include "source/frame/pagefactory.h"
#include "source/market/markethelpers.h"

#include <cmath>

namespace {

// Copies the prices out in list order, without sorting, so that one comparison with an expected
// vector checks the values, their count and their order together.
std::vector<float> Prices(const std::vector<std::unique_ptr<AnalysePriceUI::PriceLevel>>& levels)
{
    std::vector<float> out;
    for (const auto& level : levels)
        out.push_back(level->price);
    return out;
}

// Keeps the order of the list, so entry i belongs to the same level as entry i of Prices.
// Comparing both vectors therefore ties a volume to its price.
std::vector<int> Volumes(const std::vector<std::unique_ptr<AnalysePriceUI::PriceLevel>>& levels)
{
    std::vector<int> out;
    for (const auto& level : levels)
        out.push_back(level->volume);
    return out;
}

// Works in three stages on purpose. The page is looked at as it opens, then in a longer view where
// the detail column exists, then after hiding and showing it. Only after that is a second frame
// built through the page factory, to see that the page made there belongs to that frame.
TEST_F(AnalysePriceTest, TheLayoutHoldsEveryBoundWidgetAndTheFactoryMakesThePage)
{
    Page* page = OpenPrice();
    // The 1-day view closes the detail column and takes its widgets away.
    EXPECT_EQ(page->GetWidget("GroupItemPanel"), nullptr);
    // Leaving the 1-day view opens the detail column again. The loop below demands a widget for
    // every bound name, so a name that lives in that column would fail while the column is closed.
    ChoosePeriod(page, 1);
    for (const std::string& name : Page::BoundNames()) {
        SCOPED_TRACE(name);
        Control* control = page->GetWidget(name.c_str());
        ASSERT_NE(control, nullptr);
        // The two viewers are matched by their full names before the tests on parts of names. A
        // name with neither Button nor Label in it, such as a panel, is only checked for being
        // there.
        if (name == "Description" || name == "GroupHTML") {
            EXPECT_NE(dynamic_cast<HTMLViewer*>(control), nullptr);
        } else if (name.find("Button") != std::string::npos) {
            EXPECT_NE(dynamic_cast<Button*>(control), nullptr);
        } else if (name.find("Label") != std::string::npos) {
            EXPECT_NE(dynamic_cast<Label*>(control), nullptr);
        }
    }
    for (const char* name : {"XPanel", "XLabel", "YPanel", "YLabel", "TimeLabel", "NumLabel"})
        EXPECT_FALSE(page->GetWidget(name)->Visible) << name;
    // The position in this array is the period index that ChoosePeriod takes: 0 is the 1-day view,
    // 3 the 10-day one and 7 the 240-day one. A new period needs a caption here too, or the loop
    // reads past the end of the array.
    const char* captions[] = {"1", "3", "5", "10", "20", "60", "120", "240"};
    for (int i = 0; i < Page::kPeriods; ++i)
        EXPECT_EQ(dynamic_cast<Button*>(page->GetWidget(("DateTimeButton" + std::to_string(i)).c_str()))->Caption,
                  captions[i]);
    // Every showing starts in the 1-day view with only its button down.
    page->SetVisible(false);
    // The page was left in period 1 above, so finding period 0 after this showing proves a real
    // reset and not just the state the page opened with.
    page->SetVisible(true);
    EXPECT_EQ(page->GetPeriodIndex(), 0);
    for (int i = 0; i < Page::kPeriods; ++i)
        EXPECT_EQ(dynamic_cast<Button*>(page->GetWidget(("DateTimeButton" + std::to_string(i)).c_str()))->Down, i == 0);
    EXPECT_NE(page->GetDetailExpander(), nullptr);

    RegisterFlowPages();
    auto* second = new ViewPageframeUI;
    // The result is kept and asserted only after the three factory entries are set to nullptr.
    // ASSERT_TRUE leaves the test at once when it fails, so asserting here would leave the entries
    // in place for the tests that run later in the same process.
    const bool opened = second->Open(false);
    PageFactory::Register("AnalyseLegalUI", nullptr);
    PageFactory::Register("AnalyseMarginUI", nullptr);
    PageFactory::Register("AnalysePriceUI", nullptr);
    ASSERT_TRUE(opened);
    auto* made = dynamic_cast<AnalysePriceUI*>(second->GetPage(1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetHost(), second);
}

// The levels come from the day's high and low, and the trades only fill them. With 605 and 600 the
// list is 605, 604, 603, 602, 601, 600, so the trades of 9 and 1 at 603 add up to 10 at index 2,
// and the 5 at 601 lands at index 4.
TEST_F(AnalysePriceTest, DayLevelsRunOneTickApartFromTheHighDownAndTakeTheTicksVolumes)
{
    struct Case {
        const char* what;
        double high, low;
        size_t levels;
        float top, bottom;
        std::vector<std::pair<double, int>> trades;
        std::vector<int> volumes;  // of the first levels, highest first
    } const cases[] = {
        {"six yuan ticks", 605, 600, 6, 605, 600, {{601, 5}, {603, 9}, {603, 1}}, {0, 0, 10, 0, 5, 0}},
        {"one tick", 50, 50, 1, 50, 50, {{50, 7}}, {7}},
        {"cent ticks", 9.6, 9.5, 11, 9.6f, 9.5f, {{9.5, 3}, {9.6, 4}}, {4}},
        {"five-cent ticks", 25.1, 25.0, 3, 25.1f, 25.0f, {{25.05, 2}}, {0, 2, 0}},
        {"dear stock, ten-yuan ticks", 5050, 5000, 6, 5050, 5000, {{5040, 8}}, {0, 8, 0}},
        // A corrupt high would make a million levels: the frame counts 1000.
        {"corrupt high", 2000, 1, 1000, 10.99f, 1, {{1, 5}}, {}},
        {"high below low", 99, 100, 0, 0, 0, {}, {}},
        {"price 0", 0, 0, 1, 0, 0, {}, {0}},
    };
    // The corrupt high shows which end is cut: 1000 levels of 0.01 counted up from the low of 1
    // end at 1 + 999 * 0.01 = 10.99, so the low end is kept and the high end dropped. A high below
    // the low gives no level, while equal prices give one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->Refresh();
        DayQuote(c.high, c.low, c.low, c.low);
        Page* page = OpenPrice();
        for (const auto& t : c.trades)
            frame->AddMatchToHistogram(t.first, t.second);
        // The trades were added to the frame after the page had opened. The rebuild makes the page
        // read them now, so the checks below do not depend on when a later frame would do it.
        page->RebuildDistribution();
        const auto& levels = page->GetDayLevels();
        ASSERT_EQ(levels.size(), c.levels);
        // front() and back() may not be called on an empty list, so this case ends here. As the
        // continue skips the end of the loop body, the page has to be closed in this branch as
        // well before the next case opens its own.
        if (levels.empty()) {
            page->Close();
            Run(0.02f);
            continue;
        }
        EXPECT_NEAR(levels.front()->price, c.top, 0.001);
        EXPECT_NEAR(levels.back()->price, c.bottom, 0.001);
        // The loop runs over the expected volumes, not the levels, so a case may list just the
        // first few. The eleven cent levels give only the 4 at 9.6, and the corrupt high gives
        // none.
        for (size_t i = 0; i < c.volumes.size(); ++i)
            EXPECT_EQ(levels[i]->volume, c.volumes[i]) << i;
        EXPECT_FLOAT_EQ(page->GetAxisTop(), levels.front()->price);
        EXPECT_FLOAT_EQ(page->GetAxisBottom(), levels.back()->price);
        // The largest level spans the chart; the others by their share.
        const AnalysePriceUI::PriceLevel* top = page->GetTopLevel();
        ASSERT_NE(top, nullptr);
        // A top level exists even when nothing was traded, as in the price 0 case. Its volume is
        // then 0 and the shares below would divide by it. With volumes of 10 and 5 the lengths are
        // the whole chart width and half of it.
        if (top->volume > 0) {
            EXPECT_FLOAT_EQ(top->length, page->GetChartWidth());
            for (const auto& level : levels)
                EXPECT_NEAR(level->length, page->GetChartWidth() * level->volume / top->volume, 0.01f);
        }
        // Every row lies inside the chart, also for a thousand levels.
        const float height = static_cast<float>(page->GetWidget("ChartPanel")->Height);
        // The range is half open: a row may start at 0 but not at the chart's height, where it
        // would lie just below the last pixel. A thousand levels put this to the test, because
        // their rows can be thinner than a pixel.
        for (const auto& level : levels) {
            EXPECT_GE(level->y, 0.0f);
            EXPECT_LT(level->y, height);
        }
        EXPECT_EQ(page->GetPriceFormat().empty(), false);
        page->Close();
        Run(0.02f);
    }
}

// Colour follows the rank of the volume and not the price. The largest level takes rank 0, the
// second rank 1 and the rest share rank 2, with or without trades: 601 with 50 is rank 0, 604 with
// 40 is rank 1, and 602 with 30 looks the same as 605 with nothing.
TEST_F(AnalysePriceTest, LevelsAreColouredByVolumeRank)
{
    DayQuote(605, 600, 602, 602);
    Page* page = OpenPrice();
    for (const auto& t : std::vector<std::pair<double, int>>{{600, 1}, {601, 50}, {602, 30}, {603, 2}, {604, 40}})
        frame->AddMatchToHistogram(t.first, t.second);
    page->RebuildDistribution();
    const auto& levels = page->GetDayLevels();
    ASSERT_EQ(levels.size(), 6u);
    // Highest first: 605 604 603 602 601 600.
    const uint32_t want[] = {RankColour(2), RankColour(1), RankColour(2), RankColour(2), RankColour(0), RankColour(2)};
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_EQ(levels[i]->colour, want[i]) << i;
    // Were two of the rank colours equal, the comparisons above could pass with the ranks mixed
    // up. These two checks give them their meaning.
    EXPECT_NE(RankColour(0), RankColour(1));
    EXPECT_NE(RankColour(1), RankColour(2));
    EXPECT_EQ(page->GetTopLevel(), levels[4].get());
    EXPECT_FLOAT_EQ(page->GetReferencePrice(), 602.0f);
    // Shares are percents of the list's volume.
    EXPECT_NEAR(levels[4]->share, 50.0f * 100 / 123, 0.001f);
    // The pointer over a level highlights it; a level without volume does not.
    Control* chart = page->GetWidget("ChartPanel");
    // The middle of the bar is used so that rounding to a whole pixel stays on the level. The
    // second move goes to 605, which has no volume, and the highlight must then stay on 604 and
    // not be cleared.
    const int y = static_cast<int>(levels[1]->y + levels[1]->thickness / 2);
    page->OnChartMouseMove(chart, 10, y);
    EXPECT_EQ(page->GetHighlightedLevel(), levels[1].get());
    page->OnChartMouseMove(chart, 10, static_cast<int>(levels[0]->y + levels[0]->thickness / 2));
    EXPECT_EQ(page->GetHighlightedLevel(), levels[1].get());
}

// Checks the row arithmetic against the chart's real height. If the height were 300, six levels
// would give rows of 50, bars of min(60, 37.5) = 37.5 and a margin of 6.25 cut to 6. A single
// level would give a row of 300, a bar of min(60, 225) = 60 and a margin of 120.
TEST_F(AnalysePriceTest, RowsShareTheChartHeightAndOneLevelCentresThePriceLine)
{
    struct Case {
        const char* what;
        double high, low;
        int levels;
    } const cases[] = {
        {"six levels", 605, 600, 6},
        {"one level", 600, 600, 1},
        {"a thousand levels", 14.99, 5.0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->Refresh();
        DayQuote(c.high, c.low, c.low, c.low);
        Page* page = OpenPrice();
        frame->AddMatchToHistogram(c.low, 5);
        page->RebuildDistribution();
        ASSERT_EQ(static_cast<int>(page->GetDayLevels().size()), c.levels);
        const int H = page->GetWidget("ChartPanel")->Height;
        // The integer division gives rows of whole pixels as long as there is at least one pixel
        // per level. With more levels than pixels it yields 0, and the row becomes a fraction
        // instead: 300 pixels for 1000 levels make 0.3. Without that switch every row would lie at
        // the same height.
        const float row = H / c.levels > 0 ? static_cast<float>(H / c.levels) : static_cast<float>(H) / c.levels;
        EXPECT_FLOAT_EQ(page->GetBarThickness(), std::min(H * 0.2f, row * 0.75f));
        EXPECT_EQ(page->GetAxisMargin(), static_cast<int>((row - page->GetBarThickness()) * 0.5f));
        const auto& levels = page->GetDayLevels();
        // Samples about ten rows of a long list. The max keeps the step at 1 for fewer than ten
        // levels, where the division gives 0 and the loop would not end.
        for (int i = 0; i < c.levels; i += std::max(1, c.levels / 10))
            EXPECT_NEAR(levels[static_cast<size_t>(i)]->y, page->GetAxisMargin() + i * row, 0.01f) << i;
        // Prices map into the rows' span; a flat axis gives the middle.
        const float y = page->PriceToY(static_cast<float>(c.low), static_cast<float>(H));
        // With one level the top and the bottom of the axis are the same price, so a plain
        // proportion would divide by zero. The result must be a finite number, the middle of the
        // chart, while with more levels the lowest price lands one margin above the bottom edge.
        EXPECT_TRUE(std::isfinite(y));
        if (c.levels == 1) {
            EXPECT_FLOAT_EQ(y, H * 0.5f);
        } else {
            EXPECT_NEAR(y, H - page->GetAxisMargin(), 0.5f);
        }
        page->Close();
        Run(0.02f);
    }
}

// The 1-day axis is a clock of 4.5 hours, 16200 seconds from 09:00 to 13:30. An hour label k
// therefore stands at k / 4.5, which puts 10:00 at about 0.222, and the empty sixth label marks
// the right edge at 1.
TEST_F(AnalysePriceTest, TheOneDayViewLabelsHoursPricesAndVolumes)
{
    DayQuote(604, 600, 602, 601);
    MinuteBars({{901, 601, 40, 601}, {906, 603, 101, 602}, {1031, 600, 7, 601.5f}});
    Page* page = OpenPrice();
    frame->AddMatchToHistogram(601, 5);
    page->RebuildDistribution();
    const auto& time = page->GetTimeLabels();
    ASSERT_EQ(time.size(), 6u);
    const char* hours[] = {"09:00", "10:00", "11:00", "12:00", "13:00", ""};
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(time[k].text, hours[k]);
        EXPECT_FLOAT_EQ(time[k].position, k < 5 ? k / 4.5f : 1.0f);
    }
    const auto& prices = page->GetPriceLabels();
    ASSERT_EQ(prices.size(), 5u);
    EXPECT_EQ(prices[0].text, "604");
    EXPECT_EQ(prices[4].text, "600");
    EXPECT_EQ(prices[2].text, "602");
    // Volume axis: 101 rounds up to 102, labels at the top, the middle and 0.
    EXPECT_EQ(page->GetVolumeAxisMax(), 102);
    const auto& volumes = page->GetVolumeLabels();
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].text, "102");
    EXPECT_EQ(volumes[1].text, "51");
    EXPECT_EQ(volumes[2].text, "0");
    EXPECT_FLOAT_EQ(volumes[1].position, 0.5f);

    // Minute points keep their clock places in a 4.5-hour session.
    const auto& series = page->GetSeries();
    // A bar is placed at the start of its minute, one minute before its stamp. The bar of 901 lies
    // at 09:00 and so at 0, the one of 906 at 09:05, which is 300 / 16200, and the one of 1031 at
    // 10:30, which is 5400 / 16200. The gaps between the bars stay visible as distance.
    ASSERT_EQ(series.size(), 3u);
    EXPECT_FLOAT_EQ(series[0].x, 0.0f);
    EXPECT_FLOAT_EQ(series[1].x, 300.0f / 16200.0f);
    EXPECT_FLOAT_EQ(series[2].x, 5400.0f / 16200.0f);
    EXPECT_FLOAT_EQ(series[1].width, 60.0f / 16200.0f);
    EXPECT_FLOAT_EQ(series[1].averagePrice, 602.0f);
    EXPECT_EQ(series[2].label, "2026/12/11 10:30:00");
    // The read-out stamps show the last point: time from character 11.
    EXPECT_EQ(dynamic_cast<Label*>(page->GetWidget("XLabel"))->Caption, "10:30");
    EXPECT_EQ(dynamic_cast<Label*>(page->GetWidget("YLabel"))->Caption, "600");
}

// Periods 1 to 3 read the 5-minute history, period 4 the 15-minute and period 5 the 30-minute one.
// The points are spread by their index and not by the clock as in the 1-day view, so a night
// between two days takes no room.
TEST_F(AnalysePriceTest, LongerPeriodsDrawTheStoredHistoryEvenlyWithARunningAverage)
{
    struct Case {
        int period;
        int interval;
    } const cases[] = {{1, 5}, {2, 5}, {3, 5}, {4, 15}, {5, 30}};
    DayQuote(105, 100, 102, 102);
    Page* page = OpenPrice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        // Only the interval that the period should read gets bars, the other two get an empty
        // array. A page that read the wrong interval would show 0 points and fail the count of 60.
        for (int interval : {5, 15, 30})
            center->SetKLineHistory(interval, kListed, interval == c.interval ? History(60, 20, 100, 0.5f, 10) : "[]");
        ChoosePeriod(page, c.period);
        const auto& series = page->GetSeries();
        ASSERT_EQ(series.size(), 60u);
        // The closes rise by 0.5 a bar with equal volumes, so the average up to bar i is halfway
        // between the first close and this one. At i = 7 the close is 103.5 and the average
        // 101.75.
        for (size_t i = 0; i < series.size(); i += 7) {
            EXPECT_FLOAT_EQ(series[i].x, i / 60.0f);
            EXPECT_FLOAT_EQ(series[i].width, 1 / 60.0f);
            // Equal volumes: the average of the closes so far.
            EXPECT_NEAR(series[i].averagePrice, 100 + 0.25f * i, 0.001f);
        }
        // A label for each new day, never closer than two fifteenths.
        const auto& labels = page->GetTimeLabels();
        // There are 20 bars to a day, so the 60 points hold three days, whose labels stand at 0,
        // 20 / 60 and 40 / 60. The distance of 0.333 is well over the least one of 2 / 15, about
        // 0.133, so none is left out.
        ASSERT_EQ(labels.size(), 3u);
        EXPECT_EQ(labels[0].text, "12/01");
        EXPECT_EQ(labels[1].text, "12/02");
        EXPECT_FLOAT_EQ(labels[1].position, 20 / 60.0f);
        for (size_t k = 1; k < labels.size(); ++k)
            EXPECT_GT(labels[k].position - labels[k - 1].position, 2.0f / 15);
        EXPECT_EQ(dynamic_cast<Label*>(page->GetWidget("XLabel"))->Caption, "10:40");
        // The down view button shows the trade details.
        EXPECT_EQ(page->GetFivePrice()->GetMode(), Page::kModeDetails);
    }
    // A history kept for another stock is not drawn as this one's.
    center->SetKLineHistory(30, "2317", History(10, 5, 1, 1, 1));
    // The loop ended in period 5, which reads the 30-minute history, so it is that interval that
    // must be replaced here. The page has to drop the 60 points it was showing, not just refuse
    // the new ones.
    Send(page, GameCenter::kMsgKLineHistory);
    EXPECT_TRUE(page->GetSeries().empty());
}

// Odd input must still give a usable series. Text that is no array of bars gives no points, a bar
// without a close counts as price 0, and a negative volume is not passed on. While the volumes so
// far add up to nothing, the average is the close itself, 12 here, which avoids a division by
// zero.
TEST_F(AnalysePriceTest, BrokenHistoriesGiveEmptyOrPlainSeries)
{
    struct Case {
        const char* what;
        std::string text;
        size_t points;
        float average;  // of the first point
    } const cases[] = {
        {"not JSON", "{[", 0, 0},
        {"empty array", "[]", 0, 0},
        {"an object", "{\"a\":1}", 0, 0},
        {"bars without close", R"([{"date":"20261211","hhmm":"0905","volume":5}])", 1, 0},
        {"negative volume", R"([{"date":"20261211","hhmm":"0905","close":12,"volume":-5}])", 1, 12},
        {"zero volume first", R"([{"close":12,"volume":0},{"close":14,"volume":1}])", 2, 12},
        {"short labels", R"([{"date":"1","hhmm":"2","close":3,"volume":4}])", 1, 3},
    };
    DayQuote(105, 100, 102, 102);
    Page* page = OpenPrice();
    ChoosePeriod(page, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        center->SetKLineHistory(5, kListed, c.text);
        Send(page, GameCenter::kMsgKLineHistory);
        const auto& series = page->GetSeries();
        ASSERT_EQ(series.size(), c.points);
        if (!series.empty()) {
            EXPECT_FLOAT_EQ(series[0].averagePrice, c.average);
            EXPECT_GE(series[0].volume, 0);
        }
        // No result is compared here: the calls take the cross-hair, the right key and the drawing
        // through series of 0, 1 and 2 points. Labels as short as those made of "1" and "2" matter
        // too, because the time stamp is cut from a fixed place in the text.
        page->OnChartDoubleClick(page->GetWidget("ChartPanel"), 1, 5, 5);
        Send(page, RTContext::kEventKeyDown, 39);
        page->OnChartDoubleClick(page->GetWidget("ChartPanel"), 1, 5, 5);
        manager->Draw();
    }
}

// The 120 and 240-day views give a day a fixed share of the width. With 130 candles in the 240-day
// view the points fill 130 / 240 of the chart and the rest stays empty, while the 120-day view
// takes 120 of them and is full.
TEST_F(AnalysePriceTest, TheLongestPeriodsTakeTheLastCandlesAndLeaveMissingDaysEmpty)
{
    struct Case {
        int period;
        int candles;
        size_t points;
        float right;  // right edge of the last point
    } const cases[] = {
        {7, 130, 130, 130 / 240.0f},
        {6, 130, 120, 1.0f},
        {7, 300, 240, 1.0f},
        {6, 0, 0, 0},
    };
    DayQuote(105, 100, 102, 102);
    Page* page = OpenPrice();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.period) + "/" + std::to_string(c.candles));
        Candles(c.candles);
        // Going through the 1-day view makes the choice below a real change of period for each
        // case, so the series is built from the candles that were just set.
        ChoosePeriod(page, 0);
        ChoosePeriod(page, c.period);
        const auto& series = page->GetSeries();
        ASSERT_EQ(series.size(), c.points);
        if (series.empty())
            continue;
        // The closes rise by 1 a day from 100, so the last price tells which end of the list was
        // kept. Of 130 candles the newest is 229; had the 120-day view taken the oldest ones, its
        // last point would be 219. The labels have 10 characters, a date without a time.
        EXPECT_NEAR(series.back().x + series.back().width, c.right, 1e-4f);
        EXPECT_EQ(series.back().label.size(), 10u);
        EXPECT_EQ(series.back().label.substr(0, 8), "2026/12/");
        // The newest close at the newest day; the month/day stamp.
        EXPECT_FLOAT_EQ(series.back().price, 100.0f + c.candles - 1);
        EXPECT_EQ(dynamic_cast<Label*>(page->GetWidget("XLabel"))->Caption, "12/10");
    }
}

// The stored sums of the period and today's trades are joined by price. In the first case 101 gets
// 20 from the sums, 5 from a trade and 1 from the trade at 101.00004, which counts as the same
// price, so 26 in total. The price 103 is only in the trades and becomes a level of its own.
TEST_F(AnalysePriceTest, PeriodLevelsJoinTheSumsWithTodaysTradesIntoTenRankedBands)
{
    using PV = GameCenter::PriceVolume;
    struct Case {
        const char* what;
        std::vector<PV> sums;
        std::vector<std::pair<double, int>> trades;
        std::vector<float> prices;
        std::vector<int> volumes;
        int largest;
    } const cases[] = {
        {"a new price joins and the list is sorted",
         {{100, 10}, {101, 20}, {102, 30}},
         {{101, 5}, {103, 7}, {101.00004, 1}},
         {103, 102, 101, 100},
         {7, 30, 26, 10},
         -1},
        {"one price: band 0 takes it all", {{50, 10}}, {{50, 5}}, {50}, {15}, 0},
        {"negative volumes count nothing", {{20, -5}, {21, 3}}, {{20, -7}}, {21, 20}, {3, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DayQuote(110, 10, 100, c.trades.front().first);
        MatchRows(c.trades);
        // The index given here is the period index, so it has to match the period chosen below.
        // Sums stored under another index would leave only today's trades in the list.
        center->SetPriceVolumes(3, c.sums);
        Page* page = OpenPrice();
        ChoosePeriod(page, 3);
        ASSERT_EQ(Prices(page->GetPeriodLevels()), c.prices);
        EXPECT_EQ(Volumes(page->GetPeriodLevels()), c.volumes);
        // Every level sits in one band whose bounds hold its price; the
        // bands' totals are their levels' sums and band 0 is the highest.
        int inBands = 0;
        // Three checks together show that a level is in exactly one band: its price lies within
        // the band's bounds, a band with levels ends below the one before it, and the number of
        // levels found equals the length of the list. Empty bands are left out of the order check,
        // as it says nothing about their bounds.
        for (int b = 0; b < Page::kBands; ++b) {
            const Page::PriceBand& band = page->GetBand(b);
            int64_t total = 0;
            for (const Page::PriceLevel* level : band.levels) {
                EXPECT_LE(band.low, level->price);
                EXPECT_LE(level->price, band.high);
                total += level->volume;
                ++inBands;
            }
            EXPECT_EQ(band.totalVolume, total) << b;
            if (b > 0 && !band.levels.empty()) {
                EXPECT_LT(band.high, page->GetBand(b - 1).low) << b;
            }
        }
        EXPECT_EQ(inBands, static_cast<int>(c.prices.size()));
        // The largest band is selected and wears the rank-0 colour.
        const int largest = page->GetLargestBand();
        ASSERT_GE(largest, 0);
        // A largest of -1 in the table means the case does not fix the band's index. What must
        // hold in any case is checked after this: that band is selected, has the rank 0 colour and
        // no other band has a greater total.
        if (c.largest >= 0) {
            EXPECT_EQ(largest, c.largest);
        }
        EXPECT_EQ(page->GetSelectedBand(), largest);
        EXPECT_EQ(page->GetBand(largest).colour, RankColour(0));
        for (int b = 0; b < Page::kBands; ++b)
            EXPECT_LE(page->GetBand(b).totalVolume, page->GetBand(largest).totalVolume);
        // The next frame sets the axis from the highest and lowest level.
        EXPECT_FLOAT_EQ(page->GetAxisTop(), c.prices.front());
        EXPECT_FLOAT_EQ(page->GetAxisBottom(), c.prices.back());
        manager->Draw();
        page->Close();
        Run(0.02f);
    }
}

// The sums are first stored and then announced by a message whose argument is 0 or an error code.
// The store alone changes nothing on the page, so the count of levels shows which message made it
// rebuild.
TEST_F(AnalysePriceTest, SumsArrivingRebuildTheBandsOnlyWithoutAnError)
{
    DayQuote(110, 90, 100, 100);
    MatchRows({{100, 1}});
    Page* page = OpenPrice();
    ChoosePeriod(page, 2);
    ASSERT_EQ(page->GetPeriodLevels().size(), 1u);
    center->SetPriceVolumes(2, {{95, 4}, {105, 6}});
    bool handled = false;
    // The failed reply is still reported as handled, but the list stays at its one level from the
    // trade at 100, although the sums for 95 and 105 are already stored. The same message with 0
    // then brings the three levels.
    Send(page, GameCenter::kMsgPriceVolumeSum, 401, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(page->GetPeriodLevels().size(), 1u);
    Send(page, GameCenter::kMsgPriceVolumeSum, 0, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(page->GetPeriodLevels().size(), 3u);
    EXPECT_TRUE(page->IsRebuildPending());

    // A hundred thousand trades at fifty prices merge into fifty levels.
    std::vector<std::pair<double, int>> trades;
    int64_t total = 0;
    for (int i = 0; i < 100000; ++i) {
        trades.push_back({90 + (i % 50) * 0.5, 1 + i % 7});
        total += 1 + i % 7;
    }
    // The stored sums are emptied after this, so the fifty levels come from the trades alone. The
    // prices run from 90 to 114.5 in steps of 0.5 with 2000 trades at each, and comparing the two
    // totals shows that merging them loses no volume.
    MatchRows(trades);
    center->SetPriceVolumes(2, {});
    Send(page, GameCenter::kMsgPriceVolumeSum, 0);
    ASSERT_EQ(page->GetPeriodLevels().size(), 50u);
    int64_t sum = 0;
    for (const auto& level : page->GetPeriodLevels())
        sum += level->volume;
    EXPECT_EQ(sum, total);
}

// The price 93 holds 500 while no other holds more than 30, so its band is clearly the largest.
// That makes a release outside the rows, which falls back to the largest band, easy to tell from
// one that picks a row.
TEST_F(AnalysePriceTest, ReleasesOnTheBandColumnSelectABandOrTheLargest)
{
    DayQuote(110, 90, 100, 100);
    MatchRows({{100, 1}});
    std::vector<GameCenter::PriceVolume> sums;
    for (int i = 0; i <= 20; ++i)
        sums.push_back({90.0f + i, i == 3 ? 500 : 10 + i});
    center->SetPriceVolumes(4, sums);
    Page* page = OpenPrice();
    ChoosePeriod(page, 4);
    Control* column = page->GetWidget("GroupPanel");
    ASSERT_NE(column, nullptr);
    const int largest = page->GetLargestBand();
    ASSERT_GE(largest, 0);
    // The ten rows share the column's height less a margin at both ends, and the loop aims at the
    // middle of a row. With a height of 420 and a margin of 10 a row is 40 high, and band 3 is hit
    // at 10 + 3 * 40 + 20 = 150.
    const float row = static_cast<float>(column->Height - 2 * page->GetAxisMargin()) / 10;
    for (int i = 0; i < Page::kBands; ++i) {
        const int y = static_cast<int>(page->GetAxisMargin() + i * row + row / 2);
        page->OnBandColumnMouseUp(column, 1, 5, y);
        EXPECT_EQ(page->GetSelectedBand(), i) << i;
    }
    // Above the first row and below the last: the largest band.
    for (int y : {-5, column->Height + 5}) {
        page->OnBandColumnMouseUp(column, 1, 5, 0);
        page->OnBandColumnMouseUp(column, 1, 5, y);
        EXPECT_EQ(page->GetSelectedBand(), largest) << y;
    }
    // Over the band detail chart the pointer picks a level of the band; a
    // miss keeps the last one.
    Control* items = page->GetWidget("GroupItemPanel");
    const Page::PriceBand& band = page->GetBand(largest);
    ASSERT_FALSE(band.levels.empty());
    const Page::PriceLevel* first = band.levels.front();
    const int W = items->Width;
    // Works out the bar as a share of the panel: three quarters of the width per level, but at
    // most a fifth of the panel. At a width of 200 and two levels that is min(75, 40) = 40. The
    // left edge then runs from 0 at the band's low to 160 at its high, and a band of one price
    // stays at 0, where the proportion would divide by zero.
    const float bar = std::max(0.0f, std::min(static_cast<float>(W / static_cast<int>(band.levels.size())) * 0.75f, W * 0.2f));
    const float left = band.high > band.low ? (first->price - band.low) * (W - bar) / (band.high - band.low) : 0;
    page->OnBandItemsMouseMove(items, static_cast<int>(left + bar / 2), items->Height / 2);
    EXPECT_EQ(page->GetHoveredBandLevel(), first);
    page->OnBandItemsMouseMove(items, static_cast<int>(left + bar / 2), -3);
    EXPECT_EQ(page->GetHoveredBandLevel(), first);
    manager->Draw();
}

// Goes through the life of the cross-hair in order: hidden, shown and moved by keys, left with a
// shorter series, and put away by a change of stock or day. The stages build on one another, as
// each starts from the index and the period that the one before left.
TEST_F(AnalysePriceTest, TheCrossHairFollowsKeysAndOtherKeysAreSwallowed)
{
    DayQuote(604, 600, 602, 601);
    MinuteBars({{901, 601, 40, 601}, {902, 603, 10, 602}, {903, 600, 7, 601.5f}});
    Page* page = OpenPrice();
    frame->AddMatchToHistogram(601, 5);
    page->RebuildDistribution();
    Page* shown = page;
    bool handled = false;
    // Hidden cross-hair: keys go on to the base.
    Send(shown, RTContext::kEventKeyDown, 37, &handled);
    EXPECT_FALSE(page->IsCursorShown());

    Control* chart = page->GetWidget("ChartPanel");
    // The click at the left edge puts the cross-hair on point 0, which the steps below rely on:
    // the first of them checks that the left key stays there.
    page->OnChartDoubleClick(chart, 1, 0, 10);
    ASSERT_TRUE(page->IsCursorShown());
    EXPECT_EQ(page->GetCursorIndex(), 0);
    struct Step {
        int key;
        int index;
        int dy;
    } const steps[] = {
        {37, 0, 0},   // left on the first point stays
        {39, 1, 0}, {39, 2, 0},
        {39, 2, 0},   // right on the last point stays
        {38, 2, -1},  // up moves the horizontal line only
        {40, 2, 1},
        {40, 2, 1},
        {65, 2, 0},   // any other key: swallowed, nothing moves
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        const int before = page->GetCursorY();
        Send(page, RTContext::kEventKeyDown, s.key, &handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(page->GetCursorIndex(), s.index);
        // Up and down move the horizontal line by one pixel, with y growing downwards, so up is
        // -1. The vertical position is not compared after the left and right keys, and for those
        // the index alone counts.
        if (s.key != 37 && s.key != 39) {
            EXPECT_EQ(page->GetCursorY(), before + s.dy);
        }
    }
    // A shorter series does not leave the cross-hair past its end.
    MinuteBars({{901, 601, 40, 601}});
    // The cross-hair was on index 2 and the series now has one point. The key press and the
    // drawing that follow would read past the end of the series if the old index were kept.
    Send(page, kEventBarsLoaded);
    Send(page, RTContext::kEventKeyDown, 37);
    EXPECT_LE(page->GetCursorIndex(), 0);
    manager->Draw();

    // A stock change returns to the 1-day view with the cross-hair hidden.
    ChoosePeriod(page, 5);
    page->OnChartDoubleClick(chart, 1, 0, 10);
    for (int event : std::initializer_list<int>{kEventStockSelected, kEventDailyReset}) {
        // Period 4 is chosen again before each event. Otherwise the second event would find the
        // page already in the 1-day view and the check would pass without it doing anything.
        ChoosePeriod(page, 4);
        Send(page, event);
        EXPECT_EQ(page->GetPeriodIndex(), 0) << event;
        EXPECT_FALSE(page->IsCursorShown()) << event;
    }
    // A hidden page ignores every event, also the base's handling.
    ChoosePeriod(page, 4);
    page->SetVisible(false);
    // The stock event comes first because it would put a visible page back to period 0. The period
    // still being 4 shows that nothing was done, not only that the event was reported as
    // unhandled.
    for (int event : std::initializer_list<int>{kEventStockSelected, RTContext::kEventKeyDown, GameCenter::kMsgPriceVolumeSum}) {
        Send(page, event, 0, &handled);
        EXPECT_FALSE(handled) << event;
        EXPECT_EQ(page->GetPeriodIndex(), 4) << event;
    }
}

TEST_F(AnalysePriceTest, ThePointerPicksTheNearestPointAndLeftOfTheFirstPointThatPoint)
{
    // A point counts within half a column (chart width / points) of its left
    // edge; a pointer left of that margin takes the point before, the first
    // point itself at the left edge; a pointer right of every point the last.
    // Points past the session's end lie outside the chart and are passed over.
    struct Case {
        const char* what;
        std::vector<int> minutes;  // minute bars, as hhmm
        float pointer;             // fraction of the chart's width
        int index;
        const char* time;          // the time stamp that follows the point
    } const cases[] = {
        {"late start, left edge", {1201, 1431}, 0.0f, 0, "12:00"},
        {"late start, just left of the margin", {1201, 1431}, 0.4f, 0, "12:00"},
        {"late start, on the point", {1201, 1431}, 0.67f, 0, "12:00"},
        {"late start, right edge: the last", {1201, 1431}, 0.995f, 1, "14:30"},
        {"one point, left edge", {1201}, 0.0f, 0, "12:00"},
        {"spread, left edge", {901, 1016, 1131, 1246}, 0.0f, 0, "09:00"},
        {"spread, left of the second's margin", {901, 1016, 1131, 1246}, 0.14f, 0, "09:00"},
        {"spread, within the second's margin", {901, 1016, 1131, 1246}, 0.2f, 1, "10:15"},
        {"spread, on the last", {901, 1016, 1131, 1246}, 0.84f, 3, "12:45"},
        {"spread, right edge", {901, 1016, 1131, 1246}, 0.995f, 3, "12:45"},
    };
    DayQuote(604, 600, 602, 601);
    Page* page = OpenPrice();
    Control* chart = page->GetWidget("ChartPanel");
    ASSERT_NE(chart, nullptr);
    // The closest case needs this width: the pointer at 0.4 has to stay left of a margin at about
    // 0.417, and at 100 pixels that is 40 against 41.7. On a much narrower chart, rounding to
    // whole pixels could make the two fall together.
    ASSERT_GT(chart->Width, 100);
    // With bars at 901, 1016, 1131 and 1246 the second point lies at 10:15, 1.25 / 4.5 = 0.278 of
    // the width, and half a column is 1 / 8. Its margin starts at 0.153, so a pointer at 0.14
    // still takes point 0 and one at 0.2 takes point 1. In the late start the second point is at
    // 14:30, 5.5 / 4.5 = 1.22, outside the chart, and only the right edge reaches it as the last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Minute> bars;
        for (int hhmm : c.minutes)
            bars.push_back({hhmm, 601, 10, 601});
        MinuteBars(bars);
        Send(page, kEventBarsLoaded);
        ASSERT_EQ(page->GetSeries().size(), c.minutes.size());
        // One page serves all the cases, so the cross-hair may still be up from the one before.
        // The double click is only sent while it is hidden, and the assertion below makes sure of
        // it before the pointer moves.
        if (!page->IsCursorShown())
            page->OnChartDoubleClick(chart, 1, 0, 10);
        ASSERT_TRUE(page->IsCursorShown());
        const int x = static_cast<int>(c.pointer * static_cast<float>(chart->Width));
        page->OnChartMouseMove(chart, x, 10);
        EXPECT_EQ(page->GetCursorIndex(), c.index);
        EXPECT_EQ(dynamic_cast<Label*>(page->GetWidget("XLabel"))->Caption, c.time);
    }
}

// The 1-day view forces the mode that shows both parts, whatever view was chosen, and the longer
// views follow the two view buttons. A choice made in one longer period is kept in the next: the
// ladder chosen in period 1 is still there in period 2.
TEST_F(AnalysePriceTest, TheFivePriceChildShowsBothInOneDayAndTheChosenViewLater)
{
    DayQuote(604, 600, 602, 601);
    Page* page = OpenPrice();
    FivePriceViewUI* child = page->GetFivePrice();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetMode(), Page::kModeBoth);
    EXPECT_EQ(child->GetStock(), kListed);
    Control* panel = page->GetWidget("FivePricePanel");
    Control* bg = page->GetWidget("BgPanel");
    // The detail column is closed in the 1-day view: the child reaches the top.
    const int closedTop = panel->Top;
    EXPECT_EQ(panel->Top + panel->Height, bg->Top + bg->Height);

    ChoosePeriod(page, 1);
    auto* view0 = dynamic_cast<Button*>(page->GetWidget("ViewButton0"));
    auto* view1 = dynamic_cast<Button*>(page->GetWidget("ViewButton1"));
    ASSERT_TRUE(view0 && view1);
    // Both were up in the 1-day view, so the trade details come first.
    EXPECT_FALSE(view0->Down);
    EXPECT_TRUE(view1->Down);
    EXPECT_EQ(child->GetMode(), Page::kModeDetails);
    // Opening the detail column pushes the panel's top down while its bottom stays on that of the
    // background, so the panel gets shorter and does not slide out of the page. Going back to the
    // 1-day view must restore the very same top.
    EXPECT_GT(panel->Top, closedTop);
    EXPECT_EQ(panel->Top + panel->Height, bg->Top + bg->Height);
    page->SelectView(view0);
    EXPECT_EQ(child->GetMode(), Page::kModeLadder);
    ChoosePeriod(page, 2);
    EXPECT_TRUE(view0->Down);
    EXPECT_FALSE(view1->Down);
    EXPECT_EQ(child->GetMode(), Page::kModeLadder);
    ChoosePeriod(page, 0);
    EXPECT_EQ(child->GetMode(), Page::kModeBoth);
    EXPECT_EQ(panel->Top, closedTop);
}

}  // namespace

namespace {

// Builds the expected texts from the same string presets and price format as the page, so it
// checks which numbers go in and not the wording. The arguments must keep the order of the
// preset's places.
TEST_F(AnalysePriceTest, TheReadOutsDescribeThePointAndTheLevelOrTheBand)
{
    DayQuote(604, 600, 602, 601);
    MinuteBars({{901, 601, 40, 601}, {1031, 603, 101, 602}});
    Page* page = OpenPrice();
    frame->AddMatchToHistogram(603, 30);
    frame->AddMatchToHistogram(601, 10);
    page->RebuildDistribution();
    const auto& levels = page->GetDayLevels();
    ASSERT_EQ(levels.size(), 5u);
    Control* chart = page->GetWidget("ChartPanel");
    // Points at 601, which has 10 of the 40 traded and so the share of 25.0, and not at 603 with
    // its 30. The text thus has to follow the pointer and cannot pass by describing the largest
    // level.
    page->OnChartMouseMove(chart, 5, static_cast<int>(levels[3]->y + levels[3]->thickness / 2));
    ASSERT_EQ(page->GetHighlightedLevel(), levels[3].get());
    const bool plain = frame->IsSelectedPlainStock();
    auto* description = dynamic_cast<HTMLViewer*>(page->GetWidget("Description"));
    ASSERT_NE(description, nullptr);
    // The last point (no cross-hair) and the highlighted level: 601, a quarter.
    const std::string point = StringPreset::GetString(10050, std::string("10:30"),
                                                      FormatPriceChange(602, 603, true, true, true, plain), 101,
                                                      FormatPriceChange(602, 602, false, true, true, plain));
    EXPECT_EQ(description->Document.GetText(false),
              point + StringPreset::GetString(10051, FormatPriceChange(602, 601, false, false, true, plain), 10, 25.0));

    // A longer view describes the selected band, and the band's own viewer
    // its peak level until the pointer picks another.
    MatchRows({{601, 5}});
    // Joined with the trade, the prices hold 50 at 600, 5 at 601 and 20 at 602. The band with 600
    // is therefore the largest, is selected without a click, and has its peak at 600.
    center->SetPriceVolumes(1, {{600, 50}, {602, 20}});
    center->SetKLineHistory(5, kListed, History(3, 3, 600, 1, 10));
    ChoosePeriod(page, 1);
    const int b = page->GetSelectedBand();
    ASSERT_GE(b, 0);
    const Page::PriceBand& band = page->GetBand(b);
    auto* group = dynamic_cast<HTMLViewer*>(page->GetWidget("GroupHTML"));
    ASSERT_NE(group, nullptr);
    const std::string colour = ColorToHex(band.colour);
    // Only part of the description is looked for, because the text about the point stands in the
    // same viewer. The band's own viewer holds a single text and is compared as a whole.
    EXPECT_NE(description->Document.GetText(false).find(
                  StringPreset::GetString(10052, colour, page->FormatPrice(band.low), page->FormatPrice(band.high))),
              std::string::npos);
    EXPECT_EQ(group->Document.GetText(false),
              StringPreset::GetString(10053, colour, band.totalVolume,
                                      FormatPriceChange(602, band.peakPrice, true, true, true, plain), band.peakVolume));
    EXPECT_FLOAT_EQ(band.peakPrice, 600.0f);
}

}  // namespace

namespace {

// The list under index 0 is today's pre-open one and takes part only in the pre-open window. There
// the 10 of the sums at 100 and the 5 of the list make 15, and 101 joins with 7. In the regular
// session the list is left out, even without any trade, and only the 10 remain.
TEST_F(AnalysePriceTest, BeforeTheOpenTheSumsTakeTodaysPreOpenListInsteadOfTrades)
{
    struct Case {
        const char* what;
        int hour, minute, session;
        std::vector<float> prices;
        std::vector<int> volumes;
    } const cases[] = {
        {"pre-open window", 8, 30, 1, {101, 100}, {7, 15}},
        {"regular session without trades", 10, 0, 0, {100}, {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock is set before the quote and the page are made, so both work with the hour of
        // the case. The same hour and minute go into the quote's time stamp below.
        SetClock(2026, 12, 11, c.hour, c.minute);
        BrisvaneStock* stock = DayQuote(105, 95, 100, 100);
        stock->ClearHistory();
        char body[256];
        std::snprintf(body, sizeof body,
                      "{\"tradingSession\":%d,\"match\":\"100,3,3,100,20261211%02d%02d00,100,100,9\"}", c.session,
                      c.hour, c.minute);
        ASSERT_TRUE(stock->ParseBody(body));
        // The quote just parsed carries a match and can leave a row behind, so the history is
        // cleared a second time. The case needs an empty trade list, which the assertion below
        // confirms, or trades would be added to the expected volumes.
        stock->ClearHistory();
        frame->GetStock()->Refresh();
        ASSERT_TRUE(stock->GetRows().empty());
        center->SetPriceVolumes(0, {{100, 5}, {101, 7}});
        center->SetPriceVolumes(2, {{100, 10}});
        Page* page = OpenPrice();
        ChoosePeriod(page, 2);
        EXPECT_EQ(Prices(page->GetPeriodLevels()), c.prices);
        EXPECT_EQ(Volumes(page->GetPeriodLevels()), c.volumes);
        page->Close();
        Run(0.02f);
    }
}

}  // namespace

namespace {

// The 1-day line's read-out is the live quote the frame's header shows: a
// new trade, or the day's trades arriving after the minute bars, ends the
// line at the trade's minute and price, whichever way the price moved.
TEST_F(AnalysePriceTest, TheDaysReadOutEndsAtTheLiveQuoteTheHeaderShows)
{
    const struct {
        const char* name;
        double price;
        bool tradesLater;  // the day's trades come after the bars
    } cases[] = {
        {"a rise", 603.5, false},       {"a fall", 600.5, false},          {"unchanged", 602, false},
        {"the limit up", 662, false},   {"the limit down", 542, false},    {"a rise, trades later", 603.5, true},
        {"a fall, trades later", 600.5, true},
    };
    Page* page = OpenPrice();
    auto* description = dynamic_cast<HTMLViewer*>(page->GetWidget("Description"));
    ASSERT_NE(description, nullptr);
    const bool plain = frame->IsSelectedPlainStock();
    // One page is used for all the cases, so the line has to go back and forth between prices and
    // not only grow from a fresh start. The limits are a tenth from the reference of 602: 662.2
    // comes down to 662 and 541.8 goes up to 542.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrisvaneStock* stock = DayQuote(662, 542, 602, 601, "20261211095910");
        // The feed keeps the live trades of a followed stock; without them
        // the day's trades come with the list the frame asks for.
        stock->KeepTrades(!c.tradesLater);
        stock->ClearHistory();
        MinuteBars({{901, 601, 40, 601}, {959, 601, 20, 601}});
        page->Update(0.02f);
        ASSERT_FALSE(page->GetSeries().empty());
        // The bars end with the minute before the trade. Were the stamp 10:00 already, left over
        // from the case before, the check after the trade would prove nothing.
        ASSERT_NE(dynamic_cast<Label*>(page->GetWidget("XLabel"))->Caption, "10:00");
        // A trade of the next minute, in the day's session.
        const std::string price = FormatText("%.2f", c.price);
        ASSERT_TRUE(stock->ParseBody("{\"tradingSession\":\"0\",\"match\":\"" + price + ",3,3," + price +
                                     ",20261211100020," + price + "," + price + ",10\"}"));
        frame->UpdateDescription();
        if (c.tradesLater) {
            // The event names its list by the frame's subscription id, so the id has to be there
            // before the event is built. The payload is put on the stock first, because the frame
            // goes to fetch the list when the event arrives.
            ASSERT_FALSE(frame->GetSubscriptionId().empty());
            stock->SetMatchPayload("{\"match\":[\"" + price + ",5,5," + price + ",20261211100020," + price +
                                   "," + price + ",1\"]}");
            UIEvent list(kEventMatchList, 0, 0, nullptr);
            list.text = frame->GetSubscriptionId();
            bool handled = false;
            frame->OnEvent(list, &handled);
            frame->Update(0.02f);
        }
        // The page is updated after the frame, since the line's end is taken from the quote the
        // frame holds. The frame's own price is asserted first, which tells a quote that did not
        // arrive from a page that did not follow it.
        page->Update(0.02f);
        const StockInfo* quote = frame->GetStock();
        ASSERT_NE(quote, nullptr);
        ASSERT_DOUBLE_EQ(quote->lastPrice, c.price);
        ASSERT_FALSE(page->GetSeries().empty());
        EXPECT_FLOAT_EQ(page->GetSeries().back().price, static_cast<float>(c.price));
        EXPECT_EQ(dynamic_cast<Label*>(page->GetWidget("XLabel"))->Caption, "10:00");
        EXPECT_EQ(dynamic_cast<Label*>(page->GetWidget("YLabel"))->Caption,
                  page->FormatPrice(static_cast<float>(c.price)));
        // The read-out's change is the header's.
        const std::string change = FormatPriceChange(602, static_cast<float>(c.price), true, true, true, plain);
        EXPECT_NE(description->Document.GetText(false).find(change), std::string::npos)
            << description->Document.GetText(false);
        // The header uses other format flags than the read-out, so the two texts differ although
        // reference and price are the same. Each is therefore searched for in its own viewer with
        // its own flags.
        EXPECT_NE(frame->GetDescriptionViewer()->Document.GetText(false).find(
                      FormatPriceChange(602, static_cast<float>(c.price), true, false, false, plain)),
                  std::string::npos)
            << frame->GetDescriptionViewer()->Document.GetText(false);
    }
}

}  // namespace

// The report page's charts as recorded calls: the axes the summary functions
// compute, the columns over the visible rows, the frame's order of drawing,
// captions, legends, line breaks, the contract chart's exceptions, the
// profit table's cells and bad data.
#include "reportchartfixture.h"

#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Feeds report rows to the report page's charts and compares what they compute and draw with
// expected results kept in tables of cases. A test usually opens a tab, puts rows (newest first)
// on side 0, the left chart, or side 1, the right one, and draws. Putting rows recomputes the axis
// ranges and labels, and each draw leaves the pen holding that drawing's calls alone. Palettes,
// legend marks and caption widths are therefore changed after the tab is opened and before the
// draw. Ranges 1 and 2 of a side label its left and right axes, from lists side * 2 and side * 2 +
// 1.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The suffix comes from the program's string table, so the expected axis texts follow the loaded
// strings instead of repeating them here.
std::string Unit(int value) { return std::to_string(value) + StringPreset::GetString(36); }
std::string Percent(int value) { return std::to_string(value) + "%"; }

// Builds the expected axis texts from the bottom value up, both ends included: Labels(-4, 6, 2,
// Percent) gives "-4%", "-2%" and so on to "6%". The step must be above 0 or the loop would not
// end, and the top must lie a whole number of steps above the bottom or it is left out. A null
// format gives the bare number.
std::vector<std::string> Labels(int from, int to, int step, std::string (*format)(int))
{
    std::vector<std::string> out;
    for (int v = from; v <= to; v += step)
        out.push_back(format ? format(v) : std::to_string(v));
    return out;
}

// An empty list passes, so calls that carry no numbers need no special case.
bool AllFinite(const std::vector<float>& values)
{
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

}  // namespace

// ---- axes ----

TEST_F(ReportChartFixture, AxesFollowTheStepRuleOfTheirRange)
{
    // The expected ends fit one rule: divide by the step, cut toward zero, then add a step at the
    // top and, for a negative bottom, take one off. With step 10, 47 gives 4 + 1, so 50, and 3
    // gives 0. With step 2, -3 gives -1 - 1, so -4. Earnings of -13 give -6 + 1, so -10, while
    // losses skip the added step below zero and stop at -12. Values are listed newest first.
    const struct {
        const char* what;
        int tab;
        int side;
        int slot;
        std::vector<double> values;
        int range;
        float max;
        float min;
        int list;  // -1: the range shows no values
        std::vector<std::string> labels;
    } cases[] = {
        {"3..47: step 10", 0, 0, 0, {3, 47, 20}, 2, 50, 0, 1, Labels(0, 50, 10, Unit)},
        {"-3..4: one step under -2", 6, 0, 0, {-3, 4}, 1, 6, -4, 0, Labels(-4, 6, 2, Percent)},
        {"earnings across zero", 0, 1, 0, {-5, 3, 12}, 2, 16, -8, 3, Labels(-8, 16, 4, nullptr)},
        {"earnings all below zero", 0, 1, 0, {-20, -13, -15}, 2, -10, -22, 3, Labels(-22, -10, 2, nullptr)},
        {"losses all below zero: no added step", 2, 0, 1, {-20, -13}, 1, -12, -22, 0, Labels(-22, -12, 2, Unit)},
        {"losses search from 1e8", 2, 0, 1, {150000000, 160000000}, 1, 162500000, 100000000, 0, {}},
        {"cash searches from -1e8", 5, 1, 0, {-150000000, -160000000}, 1, -97500000, -162500000, 2, {}},
        {"others search from 1e9", 5, 0, 0, {150000000, 160000000}, 1, 162500000, 150000000, 0, {}},
        {"positive filter", 3, 0, 2, {-5, 0, 10, 30}, 2, 36, 6, 1, Labels(6, 36, 6, nullptr)},
        {"missing values left out", 6, 1, 0, {1e8, 12, 2}, 1, 16, 0, 2, Labels(0, 16, 4, nullptr)},
        {"flat values: no axis", 0, 0, 0, {5, 5, 5}, 2, 0, 0, 1, {}},
        {"one row: no axis", 6, 1, 0, {5}, 1, 0, 0, 2, {}},
        {"values no whole number holds are left out", 0, 1, 0, {kNaN, kInf, -kInf, 1e12, -3e10, 3, 47}, 2, 50, 0,
         3, Labels(0, 50, 10, nullptr)},
        {"bars scale without labels", 4, 1, 0, {10, 50}, 3, 60, 10, -1, {}},
    };
    // In the "search from" cases the lowest or highest value starts at a fixed number, which stays
    // when no value beats it. Losses start their lowest at 1e8, and 150000000 is not below that,
    // so the axis begins at 100000000. The others start at 1e9 and do find 150000000. Cash starts
    // its highest at -1e8, which is above both values, so the top is one step over it, at
    // -97500000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.tab);
        // Every slot of a row holds the value, so that a range over several
        // slots sees the same values.
        auto rows = Series(c.slot, c.values);
        // Copying the slot under test over the whole row also keeps the other slots from widening
        // the range with values of their own.
        for (auto& row : rows)
            for (double& v : row.Values)
                v = row.Values[c.slot];
        Put(c.tab, c.side, rows);
        EXPECT_EQ(screen->RangeMax(c.range, c.side), c.max);
        EXPECT_EQ(screen->RangeMin(c.range, c.side), c.min);
        // Range 3 scales bars only and has no label list to look up, so just its two ends are
        // checked.
        if (c.list < 0)
            continue;
        const auto& labels = screen->AxisLabels[static_cast<size_t>(c.list)];
        // Equal ends mean the range stayed at 0..0. Such an axis must have no labels, and going on
        // would make the spacing below divide by a negative count of steps.
        if (c.max == c.min) {
            EXPECT_TRUE(labels.empty());
            continue;
        }
        // Cases with large amounts give no expected texts, but their labels still have to be
        // evenly spaced, which is checked below.
        if (!c.labels.empty()) {
            std::vector<std::string> texts;
            for (const auto& label : labels)
                texts.push_back(label.Text);
            EXPECT_EQ(texts, c.labels);
        }
        // Entry 0 on the panel's bottom, each next one H / k higher, in float.
        const float h = static_cast<float>(Panel(c.tab, c.side)->Height);
        // One less than the number of labels, since the labels stand at both ends: 0 to 50 in tens
        // gives six labels and five gaps of h / 5. Offsets count down from the panel's top, so the
        // first label has offset h and the last one 0. The sum is done in the same float steps as
        // in the chart because the comparison is exact.
        const float k = static_cast<float>(labels.size() - 1);
        for (size_t j = 0; j < labels.size(); ++j)
            EXPECT_EQ(labels[j].Offset, h - static_cast<float>(j) * (h / k)) << j;
    }
}

// Ranges must not outlive the rows they came from: a leftover range would give an empty or
// scrolled chart the scale of other data.
TEST_F(ReportChartFixture, SummariesZeroEveryRangeAndScrollingRecomputesThem)
{
    Open(0);
    // A value no summary would leave behind, so that a range that was skipped shows up as 7
    // instead of passing as 0.
    screen->AxisRanges.fill(7.0f);
    Put(0, 0, {});
    Put(0, 1, {});
    for (float v : screen->AxisRanges)
        EXPECT_EQ(v, 0.0f);

    // Eleven rows: the newest (100) shows only while the bar is at its end.
    Open(6);
    std::vector<double> values = {100};
    for (int i = 1; i <= 10; ++i)
        values.push_back(i);
    Put(6, 0, Series(0, values));
    EXPECT_EQ(screen->LeftVisible, 10);
    EXPECT_EQ(screen->RangeMax(1, 0), 120);
    auto* bar = Widget<ScrollBar>("ScrollBar0");
    bar->Position = 0;
    // The position is set directly, so the handler is called by hand to recompute the ranges. The
    // ten visible rows are now 1 to 10 instead of 100 and 1 to 9, which brings the top down from
    // 120 to 12. An axis computed over all eleven rows would stay at 120.
    screen->OnChartScroll(bar);
    EXPECT_EQ(screen->RangeMax(1, 0), 12);
    EXPECT_EQ(screen->RangeMin(1, 0), 0);
}

// The contract chart differs from the others on flat data: where they leave the range at 0..0 and
// show no axis, it falls back to 0..1 as long as some amount is above 0.
TEST_F(ReportChartFixture, ContractAxesKeepTheirOwnRulesForFlatAndMissingData)
{
    Open(3);
    ReportRow row;
    row.Period = "4Q23";
    row.Values[0] = 5;
    row.Values[1] = row.Values[2] = ReportRow::kMissing;
    // Three equal rows make the amounts flat, and both ratio slots are missing throughout, so
    // neither axis has a spread of its own to work with.
    Put(3, 1, {row, row, row});
    EXPECT_EQ(screen->RangeMax(1, 1), 1);
    EXPECT_EQ(screen->RangeMin(1, 1), 0);
    EXPECT_EQ(screen->RangeMax(2, 1), 1);
    Draw(3, 1);
    // Both axes show just the two ends of the 0..1 fallback, the right one as percentages and the
    // left one as amounts.
    EXPECT_EQ(pen.Texts(RNum()), (std::vector<std::string>{"0%", "1%"}));
    EXPECT_EQ(pen.Texts(LNum()), (std::vector<std::string>{Unit(0), Unit(1)}));
    EXPECT_TRUE(pen.Of("lines").empty()) << "no ratio to draw";

    // No positive amount anywhere: no axis work at all, and nothing drawn.
    row.Values[0] = 0;
    // A marker in the list of the right chart's right axis. Clearing the list would leave no entry
    // and rebuilding it would replace this one, so finding a single entry after the rows are put
    // shows that the summary returned before touching it.
    screen->AxisLabels[3] = {{"kept", 1.0f}};
    Put(3, 1, {row, row});
    EXPECT_EQ(screen->AxisLabels[3].size(), 1u);
    Draw(3, 1);
    EXPECT_TRUE(pen.calls.empty());

    // Both ranges empty: nothing, even with rows to show.
    row.Values[0] = 5;
    Put(3, 1, {row, row});
    // The ranges are emptied after the rows are put, because putting them would compute the ranges
    // again. The chart then has rows and positive amounts but no scale, and must not start
    // drawing.
    screen->AxisRanges.fill(0.0f);
    Draw(3, 1);
    EXPECT_TRUE(pen.calls.empty());
}

// ---- columns and frame ----

TEST_F(ReportChartFixture, ColumnsShowTheNewestRowsAtTheRightAndScrollToTheOldest)
{
    Open(0);
    // Newest first, 15, 25 and so on up to 115, so each value tells which row a column took.
    // Eleven rows are one more than the ten columns, which leaves the scroll bar two positions.
    std::vector<double> values;
    for (int i = 0; i < 11; ++i)
        values.push_back(10.0 * (i + 1) + 5);
    const auto rows = Series(0, values);
    Control* panel = Panel(0, 0);
    const float x = static_cast<float>(panel->Left), y = static_cast<float>(panel->Top);
    const float h = static_cast<float>(panel->Height);
    // Position 1 is the end of the bar, with the newest row in view, and position 0 is its start,
    // with the oldest.
    for (int position : {1, 0}) {
        SCOPED_TRACE(position);
        Put(0, 0, rows, position);
        Draw(0, 0);
        const auto triangles = pen.Of("triangles");
        ASSERT_EQ(triangles.size(), 1u);
        const auto& v = triangles[0].vertices;
        ASSERT_EQ(v.size(), 60u) << "ten columns, one bar each";
        const float s = screen->LeftStep;
        const float max = screen->RangeMax(2, 0), min = screen->RangeMin(2, 0);
        for (int i = 0; i < 10; ++i) {
            // Columns run from old to new while rows run from new to old. At position 1 the first
            // column is row 9 (105) and the last is row 0 (15). At position 0 they are row 10
            // (115) and row 1 (25).
            const double value = rows[static_cast<size_t>(11 - position - 1 - i)].Values[0];
            const float centre = x + (static_cast<float>(i) + 0.5f) * s;
            const float top = y + static_cast<float>((max - value) * h / static_cast<double>(max - min));
            const auto& first = v[static_cast<size_t>(i * 6)];
            // Each bar is two triangles, six vertices, with the top left corner first and the
            // bottom right one third. It is half a column wide, a quarter on either side of the
            // centre.
            EXPECT_FLOAT_EQ(first.x, centre - s / 4) << i;
            EXPECT_FLOAT_EQ(first.y, top) << i;
            EXPECT_FLOAT_EQ(v[static_cast<size_t>(i * 6 + 2)].x, centre + s / 4) << i;
            EXPECT_FLOAT_EQ(v[static_cast<size_t>(i * 6 + 2)].y, y + h) << "down to the bottom";
        }
    }
}

TEST_F(ReportChartFixture, FrameDrawsAxesGridCaptionsBarsThenLines)
{
    // Both sides share the order of drawing but differ in detail: the left chart takes its ratios
    // from slot 3 and draws them as separate segments, the right one from slot 2 as a polyline.
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        Open(0);
        ReportRow rows[3];
        // The amounts cross zero and neither series is flat, so both axes have a height and the
        // bars and the line are really drawn.
        const double amounts[3] = {40, -8, 25};
        const double ratios[3] = {12, 3, 7};
        for (int i = 0; i < 3; ++i) {
            rows[i].Period = "P" + std::to_string(i);
            rows[i].Values[0] = amounts[i];
            rows[i].Values[side == 0 ? 3 : 2] = ratios[i];
        }
        Put(0, side, {rows[0], rows[1], rows[2]});
        const Color red{1, 0, 0, 1};
        // A colour unlike white, so that the check on the axis values can tell the control's own
        // text colour from a white set by the chart.
        LNum()->Font.textColor = red;
        const Color rightColour = RNum()->Font.textColor;
        Draw(0, side);
        Control* panel = Panel(0, side);

        ASSERT_FALSE(pen.calls.empty());
        EXPECT_EQ(pen.calls.front().op, "clip");
        EXPECT_FALSE(pen.calls.front().clipped) << "axis values may lie outside the panel";
        // Finds the first call that switches clipping on. The calls before it must be the axis
        // values and the grid, the ones after it the captions and the series. -1 means clipping
        // was never switched on, and the check below then stops the test.
        const int clip = [&] {
            for (size_t i = 0; i < pen.calls.size(); ++i)
                if (pen.calls[i].op == "clip" && pen.calls[i].clipped)
                    return static_cast<int>(i);
            return -1;
        }();
        ASSERT_GE(clip, 0);
        // The clipped area is taller than the panel by the height of one caption. With the panel's
        // height alone, the captions under it would be cut off.
        EXPECT_EQ(pen.calls[static_cast<size_t>(clip)].values,
                  (std::vector<float>{0, 0, static_cast<float>(panel->Width),
                                      static_cast<float>(panel->Height + DateStamp()->Height)}));
        EXPECT_LT(pen.Last("stamp", RNum()), clip);
        EXPECT_LT(pen.Last("line"), clip);
        EXPECT_LT(clip, pen.First("stamp", DateStamp()));
        // Captions come before the bars and bars before the line, so the line stays visible where
        // it crosses a bar.
        EXPECT_LT(pen.Last("stamp", DateStamp()), pen.First("triangles"));
        const char* lineOp = side == 0 ? "lines" : "polyline";
        EXPECT_LT(pen.First("triangles"), pen.First(lineOp));
        EXPECT_EQ(pen.Of("triangles").size(), 1u);
        EXPECT_EQ(pen.Of(lineOp).size(), 1u);

        // The grid lies on the right axis, one grey line per value.
        const auto& rightAxis = screen->AxisLabels[static_cast<size_t>(side * 2 + 1)];
        const auto grid = pen.Of("line");
        ASSERT_EQ(grid.size(), rightAxis.size());
        for (size_t j = 0; j < grid.size(); ++j) {
            // The label's offset is cut to a whole pixel before the panel's top is added, so the
            // grid line and the text beside it, which is placed the same way, stay level.
            const float g = static_cast<float>(panel->Top + static_cast<int>(rightAxis[j].Offset));
            EXPECT_EQ(grid[j].values, (std::vector<float>{static_cast<float>(panel->Left), g,
                                                          static_cast<float>(panel->Left + panel->Width), g, 1.0f}));
        }
        EXPECT_EQ(pen.Of("colour").front().colour.ToRGBA32(), (Color{0.3f, 0.3f, 0.3f, 1.0f}.ToRGBA32()));

        // Axis values: left ones end at the panel's left edge, right ones
        // start at its right edge; the left text colour is white except on
        // the income chart, the right one is the layout's.
        const auto left = pen.Stamps(LNum());
        ASSERT_FALSE(left.empty());
        // Half the text's height is taken off so that a value is centred on its grid line and does
        // not hang below it.
        const int top = panel->Top - LNum()->Height / 2;
        const auto& leftAxis = screen->AxisLabels[static_cast<size_t>(side * 2)];
        for (size_t j = 0; j < left.size(); ++j) {
            EXPECT_EQ(left[j].values[0], panel->Left - LNum()->Width);
            EXPECT_EQ(left[j].values[1], top + static_cast<int>(leftAxis[j].Offset));
            EXPECT_EQ(left[j].colour.ToRGBA32(), (side == 0 ? red : Color{1, 1, 1, 1}).ToRGBA32());
        }
        for (const auto& stamp : pen.Stamps(RNum())) {
            EXPECT_EQ(stamp.values[0], panel->Left + panel->Width);
            EXPECT_EQ(stamp.colour.ToRGBA32(), rightColour.ToRGBA32());
        }

        // Bars in the palette colour of entry 1, packed red in the lowest byte.
        const std::vector<Color>& colours = side == 0 ? screen->LeftColors : screen->RightColors;
        ASSERT_GE(colours.size(), 2u);
        const auto bars = pen.Of("triangles");
        for (const auto& vertex : bars[0].vertices)
            EXPECT_EQ(PackedColour(vertex), colours[1].ToRGBA32());
        // The line uses palette entry 0 and the bars entry 1, so the first legend colour belongs
        // to the line even though the bars are drawn first.
        EXPECT_EQ(pen.LineColours(), (std::vector<uint32_t>{colours[0].ToRGBA32()}));
        EXPECT_EQ(pen.Of(lineOp)[0].values.size(), 8u) << "two segments of two points";
    }
}

TEST_F(ReportChartFixture, BarsFollowTheZeroLineOfTheirRange)
{
    Control* panel = Panel(0, 1);
    const float y = static_cast<float>(panel->Top), h = static_cast<float>(panel->Height);
    // Right-hand earnings bars: tops and bottoms per column, oldest first.
    const struct {
        const char* what;
        std::vector<double> newestFirst;
        std::vector<std::pair<float, float>> spans;  // relative to the panel's top
    } cases[] = {
        {"across zero", {12, 0, 3, -5}, {{h * 2 / 3, h * 2 / 3 + h / 3 * 5 / 8}, {h * 2 / 3 * 13 / 16, h * 2 / 3},
                                         {h * 2 / 3 * 4 / 16, h * 2 / 3}}},
        {"all below zero", {-13, -20}, {{0, h * 10 / 12}, {0, h * 3 / 12}}},
        {"all above zero", {10, 1}, {{h * 11 / 12, h}, {h * 2 / 12, h}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(0);
        Put(0, 1, Series(0, c.newestFirst));
        Draw(0, 1);
        const auto triangles = pen.Of("triangles");
        ASSERT_EQ(triangles.size(), 1u);
        const auto& v = triangles[0].vertices;
        // The first case has four values but three spans: the 0 adds no vertices, so the bars
        // after it move up in the list and the spans must leave it out as well.
        ASSERT_EQ(v.size(), c.spans.size() * 6) << "no bar for 0";
        for (size_t i = 0; i < c.spans.size(); ++i) {
            // The first vertex of a bar is at its upper edge and the second at its lower edge,
            // also for negative values, where the upper edge is the zero line.
            EXPECT_NEAR(v[i * 6].y, y + c.spans[i].first, 1e-3) << i;
            EXPECT_NEAR(v[i * 6 + 1].y, y + c.spans[i].second, 1e-3) << i;
        }
    }
}

// Bars only where their range has height and their value lies on it: a
// range left at 0..0 places nothing (it would divide by zero), and a value a
// filter kept out of the range would hang below the panel over the captions.
TEST_F(ReportChartFixture, BarsNeedARangeWithHeightAndAValueOnIt)
{
    // The two counts are independent. Expenditure loses the bars for -6 and 0 but keeps four
    // captions. The contract chart has two captions for three rows because it leaves out the last
    // column, not because -6 has no bar.
    const struct {
        const char* what;
        int tab;
        int side;
        int slot;
        std::vector<double> newestFirst;
        size_t bars;
        size_t captions;
    } cases[] = {
        {"income, one row: flat range", 0, 0, 0, {7}, 0, 1},
        {"income, two rows", 0, 0, 0, {7, 13}, 2, 2},
        {"earnings, one row: flat range", 0, 1, 0, {-4}, 0, 1},
        {"earnings, equal values", 0, 1, 0, {-4, -4, -4}, 0, 3},
        {"expenditure: amounts not above 0 are off the range", 4, 0, 0, {9, -6, 0, 3}, 2, 4},
        {"contract: amounts not above 0 have no bar", 3, 1, 0, {9, -6, 3}, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.tab);
        Put(c.tab, c.side, Series(c.slot, c.newestFirst));
        Draw(c.tab, c.side);
        const auto triangles = pen.Of("triangles");
        // A chart without bars may make no triangle call, so a missing call counts as no vertices.
        const size_t vertices = triangles.empty() ? 0 : triangles[0].vertices.size();
        EXPECT_EQ(vertices, c.bars * 6);
        EXPECT_EQ(pen.Stamps(DateStamp()).size(), c.captions) << "captions stay";
        Control* panel = Panel(c.tab, c.side);
        for (const auto& call : triangles)
            for (const auto& vertex : call.vertices) {
                // Both edges of every bar are tested, since a value below the range would
                // otherwise reach past the panel's bottom without changing the number of vertices.
                EXPECT_GE(vertex.y, panel->Top);
                EXPECT_LE(vertex.y, panel->Top + panel->Height);
            }
    }
}

TEST_F(ReportChartFixture, CaptionsFollowTheirRuleAndSpacing)
{
    // Periods are given newest first and captions from left to right, so they read in opposite
    // directions. A caption 2.5 columns wide needs three columns, which puts captions at 0, 3, 6
    // and 9. The quarter rule turns "4Q23" into "23-4" and the year rule turns "2023" into "23";
    // texts too short for the quarter rule pass unchanged. Charts that hold lines only leave out
    // the last column, so three rows give two captions and one row gives none.
    const struct {
        const char* what;
        int tab;
        int side;
        std::vector<std::string> periods;  // newest first
        float widthInColumns;              // of "DateLabel"
        std::vector<std::string> captions;
        std::vector<int> columns;
    } cases[] = {
        {"as is, every third column", 0, 0, {"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}, 2.5f,
         {"0", "3", "6", "9"}, {0, 3, 6, 9}},
        {"as is, every column", 0, 0, {"b", "a"}, 0.5f, {"a", "b"}, {0, 1}},
        {"year rule", 1, 0, {"2023", "2022"}, 0.5f, {"22", "23"}, {0, 1}},
        {"quarter rule", 2, 0, {"4Q23", "3Q23"}, 0.5f, {"23-3", "23-4"}, {0, 1}},
        {"quarter rule, short labels as they are", 2, 1, {"7", ""}, 0.5f, {"", "7"}, {0, 1}},
        {"one row under bars", 0, 1, {"P"}, 0.5f, {"P"}, {0}},
        {"lines only: all but the last column", 3, 0, {"3Q23", "2Q23", "1Q23"}, 0.5f, {"23-1", "23-2"}, {0, 1}},
        {"lines only, right", 3, 1, {"3Q23", "2Q23", "1Q23"}, 0.5f, {"23-1", "23-2"}, {0, 1}},
        {"assets", 5, 0, {"3Q23", "2Q23", "1Q23"}, 0.5f, {"23-1", "23-2"}, {0, 1}},
        {"cash", 5, 1, {"3Q23", "2Q23", "1Q23"}, 0.5f, {"23-1", "23-2"}, {0, 1}},
        {"debts", 6, 0, {"3Q23", "2Q23", "1Q23"}, 0.5f, {"23-1", "23-2"}, {0, 1}},
        {"net value", 6, 1, {"3Q23", "2Q23", "1Q23"}, 0.5f, {"23-1", "23-2"}, {0, 1}},
        {"lines only, one row: none", 6, 0, {"3Q23"}, 0.5f, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.tab);
        std::vector<ReportRow> rows;
        for (size_t i = 0; i < c.periods.size(); ++i) {
            ReportRow row;
            row.Period = c.periods[i];
            // Values that grow by row give the axes a height. Equal ones would leave the range at
            // 0..0 as soon as there are two rows or more.
            for (double& v : row.Values)
                v = 1.0 + static_cast<double>(i);
            rows.push_back(row);
        }
        Put(c.tab, c.side, rows);
        // The width is given in columns, so the step is read after the rows are put and the
        // control is resized before the draw that spaces the captions by it.
        const float s = c.side == 0 ? screen->LeftStep : screen->RightStep;
        DateStamp()->Width = static_cast<int>(c.widthInColumns * s);
        Draw(c.tab, c.side);
        const auto stamps = pen.Stamps(DateStamp());
        ASSERT_EQ(stamps.size(), c.captions.size());
        Control* panel = Panel(c.tab, c.side);
        for (size_t j = 0; j < stamps.size(); ++j) {
            EXPECT_EQ(stamps[j].text, c.captions[j]);
            const float centre = static_cast<float>(panel->Left) + (static_cast<float>(c.columns[j]) + 0.5f) * s;
            // Centred under its column, or moved inside where that would
            // run past the chart's left or right edge.
            const int width = DateStamp()->Width;
            // Integer halving and the cut to a whole pixel have to match the chart's, as the
            // positions are compared exactly. With a caption 2.5 columns wide, the one under the
            // first of ten columns would start at 0.5 - 1.25 = -0.75 columns and is moved to the
            // left edge; the one under the last would end at 9.5 + 1.25 = 10.75 and is moved back
            // inside the right edge.
            const int centred = static_cast<int>(centre - static_cast<float>(width / 2));
            EXPECT_EQ(stamps[j].values[0],
                      std::max(panel->Left, std::min(centred, panel->Left + panel->Width - width)));
            EXPECT_GE(stamps[j].values[0], panel->Left);
            EXPECT_LE(stamps[j].values[0] + width, panel->Left + panel->Width);
            EXPECT_EQ(stamps[j].values[1], panel->Top + panel->Height);
        }
    }
}

// ---- legends ----

TEST_F(ReportChartFixture, LegendEntriesSwitchTheirOwnSeriesOnly)
{
    // In these charts each legend entry stands for one line, and the lines are drawn in the order
    // of the entries, so the expected colours are the palette in order without the entry that is
    // off.
    const struct {
        int tab;
        int side;
        int entries;  // lines of the kind, entry k in colour k
    } kinds[] = {{6, 0, 3}, {5, 0, 3}, {3, 0, 3}, {6, 1, 2}, {5, 1, 4}};
    for (const auto& kind : kinds) {
        for (int off = 0; off < kind.entries; ++off) {
            // Unchecking an entry and hiding it must have the same effect here, unlike on the
            // dividend chart, where hiding changes nothing.
            for (bool hide : {false, true}) {
                SCOPED_TRACE("tab " + std::to_string(kind.tab) + " side " + std::to_string(kind.side) + " entry " +
                             std::to_string(off) + (hide ? " hidden" : " unchecked"));
                Open(kind.tab);
                std::vector<ReportRow> rows(3);
                // The pointer difference is the slot's index, so each value is 10 + 7 * row +
                // slot. No series is flat and no two coincide, and none is missing a value, so an
                // absent line can only come from the legend.
                for (int i = 0; i < 3; ++i)
                    for (double& v : rows[static_cast<size_t>(i)].Values)
                        v = 10.0 + i * 7 + (&v - rows[static_cast<size_t>(i)].Values);
                Put(kind.tab, kind.side, rows);
                CheckBox* box = Legend(kind.side, off);
                (hide ? box->Visible : box->Checked) = false;
                Draw(kind.tab, kind.side);
                const auto& colours = kind.side == 0 ? screen->LeftColors : screen->RightColors;
                std::vector<uint32_t> expected;
                // The cash chart shows no line at all while its first entry is off.
                const bool none = kind.tab == 5 && kind.side == 1 && off == 0;
                for (int k = 0; k < kind.entries && !none; ++k)
                    if (k != off)
                        expected.push_back(colours[static_cast<size_t>(k)].ToRGBA32());
                EXPECT_EQ(pen.LineColours(), expected);
                EXPECT_FALSE(pen.Stamps(DateStamp()).empty()) << "captions stay";
                EXPECT_FALSE(pen.Stamps(LNum()).empty()) << "axis values stay";
            }
        }
    }
}

TEST_F(ReportChartFixture, DividendBarsStackByTheCheckMarksAlone)
{
    // With both entries checked, the chart draws the total first and entry 0 over it, so the part
    // left showing is entry 1's share. Here slot 2 holds 5 = 3 + 2: the bar of 5 in colour 1
    // stands behind the bar of 3 in colour 0, and the visible 2 is slot 1. With one entry checked,
    // its own slot is drawn from the base.
    const struct {
        bool first;
        bool second;
        bool hidden;
        std::vector<std::pair<int, int>> bars;  // slot, colour index, behind first
    } cases[] = {
        {true, false, false, {{0, 0}}},
        {false, true, false, {{1, 1}}},
        {true, true, false, {{2, 1}, {0, 0}}},
        {true, true, true, {{2, 1}, {0, 0}}},
        {false, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + std::to_string(c.second) + std::to_string(c.hidden));
        Open(1);
        ReportRow row;
        row.Period = "2023";
        row.Values[0] = 3;
        row.Values[1] = 2;
        row.Values[2] = 5;
        // A second, lower row gives the range a height; with one row of its own each series could
        // be flat and have no bars.
        ReportRow low = row;
        low.Values[0] = low.Values[1] = low.Values[2] = 0.5;
        Put(1, 0, {row, low});
        Legend(0, 0)->Checked = c.first;
        Legend(0, 1)->Checked = c.second;
        // Visibility is set after the check marks and on both entries, and the third and fourth
        // cases expect equal bars, which shows that only the check marks count.
        Legend(0, 0)->Visible = Legend(0, 1)->Visible = !c.hidden;
        Draw(1, 0);
        const auto triangles = pen.Of("triangles");
        if (c.bars.empty()) {
            EXPECT_TRUE(triangles.empty());
            continue;
        }
        ASSERT_EQ(triangles.size(), 1u);
        const auto& v = triangles[0].vertices;
        // Twelve vertices per expected bar: six for the bar in each of the two columns.
        ASSERT_EQ(v.size(), c.bars.size() * 12) << "the same bars in both columns";
        // The newest row is the right-hand column, its bars the last ones.
        Control* panel = Panel(1, 0);
        const float max = screen->RangeMax(1, 0), min = screen->RangeMin(1, 0);
        for (size_t b = 0; b < c.bars.size(); ++b) {
            // The older column's bars come first in the list and are skipped. With two bars per
            // column, the newest row starts at vertex 12, its rear bar first.
            const auto& vertex = v[(c.bars.size() + b) * 6];
            const double value = row.Values[c.bars[b].first];
            EXPECT_FLOAT_EQ(vertex.y, panel->Top + static_cast<float>((max - value) * panel->Height / (max - min)));
            EXPECT_EQ(PackedColour(vertex), screen->LeftColors[static_cast<size_t>(c.bars[b].second)].ToRGBA32());
        }
    }
}

TEST_F(ReportChartFixture, BarEntriesRemoveTheBarsWhileLinesKeepTheirScale)
{
    // In these charts entry 0 belongs to the bars and the later entries to the lines, so switching
    // it off must leave the lines alone.
    const struct {
        int tab;
        int side;
    } kinds[] = {{4, 1}, {4, 0}, {2, 1}, {3, 1}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE("tab " + std::to_string(kind.tab) + " side " + std::to_string(kind.side));
        Open(kind.tab);
        std::vector<ReportRow> rows(4);
        // Each value is 5 + 3 * row + slot, all above 0, so the charts that filter out amounts not
        // above 0 still draw a bar for each row.
        for (int i = 0; i < 4; ++i)
            for (int slot = 0; slot < ReportRow::kSlots; ++slot)
                rows[static_cast<size_t>(i)].Values[slot] = 5.0 + 3 * i + slot;
        Put(kind.tab, kind.side, rows);
        Draw(kind.tab, kind.side);
        ASSERT_EQ(pen.Of("triangles").size(), 1u);
        const auto lines = pen.Of("lines");
        ASSERT_FALSE(lines.empty());
        // Only the mark changes between the two draws; the rows are not put again, so any
        // difference in the calls comes from the legend.
        Legend(kind.side, 0)->Checked = false;
        Draw(kind.tab, kind.side);
        EXPECT_TRUE(pen.Of("triangles").empty());
        const auto after = pen.Of("lines");
        ASSERT_EQ(after.size(), lines.size());
        // The points are compared, not just the number of lines: a range recomputed without the
        // bars would keep the count but shift the lines against their axis.
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(after[i].values, lines[i].values);
    }
}

TEST_F(ReportChartFixture, LossBarsPutTheLongerOneBehind)
{
    // Length is the distance from zero, not the value: -9 is longer than 4, and -7 is longer than
    // 3. At equal length, as with 5 and -5, entry 1 goes behind. Drawn the other way round, the
    // longer bar would cover a shorter one on the same side of zero.
    const struct {
        double first;   // V[1], entry 0
        double second;  // V[2], entry 1
        int behind;     // colour index of the first bar
    } cases[] = {{-9, 4, 0}, {3, -7, 1}, {5, -5, 1}};
    for (const auto& c : cases) {
        Open(2);
        ReportRow row;
        row.Period = "4Q23";
        row.Values[1] = c.first;
        row.Values[2] = c.second;
        // One row is enough for bars here, because the range covers both slots and the two amounts
        // differ.
        Put(2, 0, {row});
        Draw(2, 0);
        const auto triangles = pen.Of("triangles");
        ASSERT_EQ(triangles.size(), 1u);
        // Two bars of six vertices in a single column; the first vertex therefore belongs to the
        // bar drawn first, the one behind.
        ASSERT_EQ(triangles[0].vertices.size(), 12u);
        EXPECT_EQ(PackedColour(triangles[0].vertices[0]),
                  screen->LeftColors[static_cast<size_t>(c.behind)].ToRGBA32())
            << c.first << " / " << c.second;
    }
}

// ---- lines ----

TEST_F(ReportChartFixture, LinesBreakWhereTheirKindSaysAValueIsMissing)
{
    // The three ways a value can count as absent: the row's flag for the slot, the missing marker
    // in the value itself, or a value not above 0. Each series tests for its own, and a mark it
    // does not test for must leave its line whole.
    enum Break { kEmpty, kMissing, kZero };
    const struct {
        const char* what;
        int tab;
        int side;
        int slot;
        Break mark;
        // A segment is two points, four floats. Four rows give three segments, so 12 floats mean
        // an unbroken line and 4 mean that one segment is left.
        size_t floats;  // of the series' point list; 0: no list drawn
    } cases[] = {
        {"debts: empty flag", 6, 0, 0, kEmpty, 4},
        {"assets: empty flag", 5, 0, 2, kEmpty, 4},
        {"finance: empty flag", 3, 0, 0, kEmpty, 4},
        {"finance: not above 0", 3, 0, 1, kZero, 4},
        {"finance, right range: not above 0", 3, 0, 2, kZero, 4},
        {"finance, right range: no empty test", 3, 0, 2, kEmpty, 12},
        {"expenditure: 1e8", 4, 0, 1, kMissing, 4},
        {"contract: 1e8", 3, 1, 1, kMissing, 4},
        {"management: empty flag", 4, 1, 3, kEmpty, 4},
        {"profit: empty flag", 2, 1, 0, kEmpty, 4},
        {"net value: 1e8", 6, 1, 1, kMissing, 4},
        {"net value: empty flag", 6, 1, 0, kEmpty, 4},
        {"cash: no missing test", 5, 1, 0, kEmpty, 12},
        {"income: no missing test", 0, 0, 3, kEmpty, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.tab);
        std::vector<ReportRow> rows(4);
        // Values rise by row and differ by slot, so each line has a scale and the marked value is
        // the one reason for a break.
        for (int i = 0; i < 4; ++i)
            for (int slot = 0; slot < ReportRow::kSlots; ++slot)
                rows[static_cast<size_t>(i)].Values[slot] = 10.0 + 4 * i + slot;
        // Row 1 is the third column: segments 1-2 and 2-3 touch it.
        ReportRow& marked = rows[1];
        if (c.mark == kEmpty)
            marked.Empty[c.slot] = 1;
        else
            marked.Values[c.slot] = c.mark == kMissing ? ReportRow::kMissing : 0.0;
        Put(c.tab, c.side, rows);
        Draw(c.tab, c.side);
        // The series of the slot: find its colour's list.
        const auto& colours = c.side == 0 ? screen->LeftColors : screen->RightColors;
        // Maps tab, side and slot to the palette entry of the slot's line, with -1 for a slot that
        // has none. A slot left out of the braces reads as 0, which looks like a real entry, so a
        // new case needs its slot written out here.
        const int entries[7][2][8] = {
            {{-1, -1, -1, 0}, {-1, -1, 0}},
            {},
            {{}, {1, 2, 3, 4}},
            {{0, 1, 2}, {-1, 1, 2}},
            {{-1, 1, 2}, {-1, 1, 2, 3}},
            {{-1, -1, 0, 1, 2}, {0, 1, 2, 3}},
            {{0, 1, 2}, {0, 1}},
        };
        const int entry = entries[c.tab][c.side][c.slot];
        ASSERT_GE(entry, 0);
        const uint32_t colour = colours[static_cast<size_t>(entry)].ToRGBA32();
        size_t floats = 0;
        // A line's points are recognised by the colour set in the call just before them, hence the
        // start at 1. If the series drew no list, the count stays 0.
        for (size_t i = 1; i < pen.calls.size(); ++i)
            if (pen.calls[i].op == "lines" && pen.calls[i - 1].colour.ToRGBA32() == colour)
                floats = pen.calls[i].values.size();
        EXPECT_EQ(floats, c.floats);
    }
}

// ---- the profit table ----

TEST_F(ReportChartFixture, ProfitCellsFollowTheShownRowsAndEmptyWithoutThem)
{
    // Six quarters go into the program's own list and the tab is opened by its button, so the rows
    // and the cells are built by the page and not put in place by the test.
    AddSeries(6, 25, {11, 12, 13, 14, 15, 16});
    screen->SelectTab(Widget("FuncButton2"));
    const auto& rows = screen->GetRows(13);
    ASSERT_EQ(rows.size(), 6u);
    auto items = Items(AnalyseReportUI::kProfit);
    // Seven cells to a row: the period, then slots 0 to 5. Slot n of row r is therefore at r * 7 +
    // 1 + n.
    ASSERT_EQ(items.size(), 6u * 7u);
    for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(items[r * 7], rows[r].Period);
        for (int slot = 0; slot < 6; ++slot)
            EXPECT_EQ(items[r * 7 + 1 + static_cast<size_t>(slot)], StringPreset::GetString(9, rows[r].Values[slot]));
    }
    // A scroll step over the same rows keeps the cells; a row that changed,
    // even with the count the same, gives new ones.
    screen->OnChartScroll(Widget("ScrollBar1"));
    // The rows have not changed, so the whole list of cells must still be equal after the step.
    EXPECT_EQ(Items(AnalyseReportUI::kProfit), items);
    // The number of rows stays at six, so a table that compared counts alone would keep the old
    // text. Row 2, slot 3 is cell 2 * 7 + 1 + 3 of the profit table.
    screen->ReportRows[13][2].Values[3] = 77;
    // The same change goes into list 6, and the single scroll step that follows must bring 77 into
    // the loss cells as well as the profit cells.
    screen->ReportRows[6] = screen->ReportRows[13];
    screen->OnChartScroll(Widget("ScrollBar1"));
    EXPECT_EQ(Items(AnalyseReportUI::kProfit)[2 * 7 + 4], StringPreset::GetString(9, 77.0));
    // The loss table has six cells to a row, one fewer than the profit table, so the same value
    // stands at 2 * 6 + 4.
    EXPECT_EQ(Items(AnalyseReportUI::kLoss).size(), 6u * 6u);
    EXPECT_EQ(Items(AnalyseReportUI::kLoss)[2 * 6 + 4], StringPreset::GetString(9, 77.0));

    Click(Widget("SeasonRButton1"));
    // Six quarters hold three runs of four in a row, 6 - 4 + 1.
    EXPECT_EQ(Items(AnalyseReportUI::kProfit).size(), 3u * 7u) << "the four-quarter rows";
    EXPECT_EQ(Items(AnalyseReportUI::kProfit)[1], StringPreset::GetString(9, screen->GetRows(13)[0].Values[0]));

    // The list is emptied first and the button clicked afterwards, because the click is what makes
    // the page build its rows again. Cells left from the earlier rows would show data that no
    // longer exists.
    center->PerformanceList().Clear();
    Click(Widget("SeasonRButton0"));
    EXPECT_TRUE(Items(AnalyseReportUI::kProfit).empty());
    Draw(2, 1);
    EXPECT_TRUE(pen.calls.empty()) << "no rows: nothing drawn";
}

// ---- bad data ----

TEST_F(ReportChartFixture, BadDataDrawsNothingOutOfPlace)
{
    // Each input is a function that builds its rows anew for every combination of tab, side and
    // palette, so no chart sees rows another one has used.
    const struct {
        const char* what;
        std::function<std::vector<ReportRow>()> rows;
    } inputs[] = {
        {"not numbers", [] {
             std::vector<ReportRow> rows(5);
             const double values[] = {kNaN, kInf, -kInf, 3, 1e300};
             for (size_t i = 0; i < rows.size(); ++i) {
                 rows[i].Period = "4Q23";
                 // The five values are shifted by one slot from row to row, so a column of the
                 // table meets each of them in turn, and 3 is the one an axis could use. 1e300 is
                 // finite but far beyond any whole number type.
                 for (double& v : rows[i].Values)
                     v = values[(i + static_cast<size_t>(&v - rows[i].Values)) % 5];
             }
             return rows;
         }},
        {"every value empty", [] {
             std::vector<ReportRow> rows(4);
             for (auto& row : rows)
                 for (auto& e : row.Empty)
                     e = 1;
             return rows;
         }},
        {"a thousand rows", [] {
             std::vector<ReportRow> rows(1000);
             for (size_t i = 0; i < rows.size(); ++i) {
                 rows[i].Period = std::to_string(i);
                 // Runs from -11 to 25 and starts again every 37 rows, so the ten visible rows
                 // cross zero while the number of rows stays far above the number of columns.
                 for (double& v : rows[i].Values)
                     v = static_cast<double>(i % 37) - 11;
             }
             return rows;
         }},
        {"flat", [] {
             std::vector<ReportRow> rows(6);
             for (auto& row : rows)
                 for (double& v : row.Values)
                     v = 42;
             return rows;
         }},
        {"one row", [] { return std::vector<ReportRow>(1); }},
    };
    // None, one and two colours, fewer than the three lines of several charts, so looking up a
    // series' colour must cope with an index past the end of the palette.
    const std::vector<std::vector<Color>> palettes = {
        {}, {ParseHexColor("#12")}, {ParseHexColor(""), ParseHexColor("#12")}};
    for (const auto& input : inputs) {
        for (int tab = 0; tab < 7; ++tab) {
            for (int side = 0; side < 2; ++side) {
                // Tab 1 has a left chart only.
                if (tab == 1 && side == 1)
                    continue;
                for (const auto& palette : palettes) {
                    SCOPED_TRACE(std::string(input.what) + " tab " + std::to_string(tab) + " side " +
                                 std::to_string(side) + " colours " + std::to_string(palette.size()));
                    // The palette is replaced after the tab is opened, because selecting a tab
                    // gives the page its own colours.
                    Open(tab);
                    (side == 0 ? screen->LeftColors : screen->RightColors) = palette;
                    Put(tab, side, input.rows());
                    // Ranges are checked before drawing: a NaN or infinite end would spread to
                    // each position computed from it, and the failure would then show far from its
                    // cause.
                    for (float v : screen->AxisRanges)
                        ASSERT_TRUE(std::isfinite(v));
                    // Bounds the number of labels, since a step too small for its range would fill
                    // the list with a huge number of entries.
                    for (const auto& list : screen->AxisLabels)
                        ASSERT_LT(list.size(), 200u);
                    Draw(tab, side);
                    for (const auto& call : pen.calls) {
                        EXPECT_TRUE(AllFinite(call.values)) << call.op;
                        // Bars are added whole, six vertices at a time, and lines below by
                        // segments of four floats. Any remainder would mean a shape broken off
                        // halfway.
                        EXPECT_EQ(call.vertices.size() % 6, 0u);
                        for (const auto& vertex : call.vertices) {
                            ASSERT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y));
                        }
                        if (call.op == "lines" || call.op == "polyline") {
                            EXPECT_EQ(call.values.size() % 4, 0u);
                        }
                    }
                }
            }
        }
    }
}

TEST_F(ReportChartFixture, SeriesWithoutAColourAreDrawnWhite)
{
    Open(6);
    std::vector<ReportRow> rows(3);
    for (int i = 0; i < 3; ++i)
        for (int slot = 0; slot < 3; ++slot)
            rows[static_cast<size_t>(i)].Values[slot] = 10.0 + 5 * i + slot;
    // One colour for three lines: the first keeps its red, and the two past the end of the palette
    // must still appear, in white, and not vanish or reuse the red.
    screen->LeftColors = {Color{1, 0, 0, 1}};
    Put(6, 0, rows);
    Draw(6, 0);
    const uint32_t white = Color{1, 1, 1, 1}.ToRGBA32();
    EXPECT_EQ(pen.LineColours(), (std::vector<uint32_t>{Color{1, 0, 0, 1}.ToRGBA32(), white, white}));
}

TEST_F(ReportChartFixture, EveryTabHasTheColoursAndLegendEntriesItsSeriesNeed)
{
    // The smallest number of colours each chart's series need, by tab. The 0 stands for tab 1,
    // which has no right chart. A tab may hold more colours, so the check is for at least this
    // many.
    const size_t left[7] = {3, 3, 3, 3, 3, 3, 3};
    const size_t right[7] = {2, 0, 5, 3, 4, 4, 2};
    for (int tab = 0; tab < 7; ++tab) {
        SCOPED_TRACE(tab);
        screen->SelectTab(Widget("FuncButton" + std::to_string(tab)));
        EXPECT_GE(screen->LeftColors.size(), left[tab]);
        EXPECT_GE(screen->RightColors.size(), right[tab]);
        // The right-hand entries must also be visible, because a hidden entry switches its line
        // off in the line charts even while it is checked.
        for (size_t k = 0; k < right[tab]; ++k)
            EXPECT_TRUE(Legend(1, static_cast<int>(k))->Visible) << "right entry " << k;
    }
}

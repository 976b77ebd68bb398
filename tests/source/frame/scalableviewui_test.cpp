// The zoomable chart base: the visible-count arithmetic and its bars and
// label, the wheel, the move bar and resizing, on a chart screen whose
// viewport width, item count and alignment a test sets.
#include "screensfixture.h"

#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/rtcontext.h"
#include "source/frame/scalableviewui.h"

#include <memory>
#include <string>

namespace {

// Tests the zoom and scroll arithmetic of ScalableViewUI through a chart whose viewport, zoom
// limits, item count and alignment are plain fields. A test opens the chart, sets those fields and
// calls SetVisibleCount, which works out the content width, bars and label; until then the content
// width is 0. It then moves a bar and calls its handler, sends a wheel event or resizes, and
// compares offset, bars and label. Redraw only counts its calls, so tests can tell which actions
// ask for drawing.
class ZoomChart : public ScalableViewUI {
public:
    explicit ZoomChart(std::string layout) : layout_(std::move(layout)) {}

    const char* GetClassName() const override { return "ZoomChart"; }
    // Only the layout path is handed on; the new chart starts with the default field values, not
    // with those a test has set.
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<ZoomChart>(layout_); }
    std::string GetLayoutFile() const override { return layout_; }

    // The chart panel's width unless a test fixed one.
    int GetViewportWidth() override
    {
        if (viewport >= 0)
            return viewport;
        const YRObject* object = GetProject().FindObject("ChartPanel");
        // A layout without the panel, or a panel without a control, counts as a viewport of width
        // 0.
        return object && object->GetControl() ? object->GetControl()->Width : 0;
    }
    void Redraw() override { ++redraws; }
    int GetMinVisible() override { return minVisible; }
    int GetMaxVisible() override { return maxVisible; }
    int GetItemCount() override { return items; }
    bool IsRightAligned() override { return rightAligned; }

    // A negative value turns the fixed width off and lets the chart panel decide.
    int viewport = 800;
    // With 270 items these limits span a zoom from 270/270, or 100%, to 270/30, or 900%.
    int minVisible = 30;
    int maxVisible = 270;
    int items = 270;
    bool rightAligned = false;
    int redraws = 0;

private:
    std::string layout_;
};

// Opens charts on a fixed layout and hands wheel events straight to OnEvent, without passing
// through a window.
class ScalableViewTest : public ScreensTest {
protected:
    ZoomChart* OpenChart(const std::string& name = "zoomchart.xml")
    {
        const std::string path = Layout(name, {
                                                  {"BasePanel", 0, 0, 1920, 1024, 2, {{"Pickable", "false"}}},
                                                  {"ChartPanel", 100, 100, 800, 400},
                                                  {"ListPanel", 1000, 100, 300, 400},
                                                  {"ListBar", 1300, 100, 20, 400, 6},
                                                  {"MoveScrollBar", 100, 520, 800, 20, 6},
                                                  {"ZoomScrollBar", 950, 520, 200, 20, 6},
                                                  {"ZoomLabel", 1160, 520, 80, 20, 10},
                                              });
        auto* chart = new ZoomChart(path);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(chart->Open(true));
        chart->SetVisible(true);
        return chart;
    }

    // A wheel turn of data (notches x 100) at the middle of the control.
    static bool Wheel(ScalableViewUI* chart, Control* over, intptr_t data)
    {
        // The value holds the point and the data holds the turn; the middle of ChartPanel, at
        // 100,100 and 800 by 400, is 500,300.
        UIEvent event(RTContext::kEventWheel, RTContext::PackPoint(over->Left + over->Width / 2,
                                                                   over->Top + over->Height / 2),
                      data, nullptr);
        bool handled = false;
        chart->OnEvent(event, &handled);
        return handled;
    }

    static Control* Named(UI* ui, const char* name)
    {
        const YRObject* object = ui->GetProject().FindObject(name);
        return object ? object->GetControl() : nullptr;
    }
};

TEST_F(ScalableViewTest, VisibleCountFitsTheZoomLimitsAndSetsBarsAndLabel)
{
    struct Case {
        const char* what;
        int items;
        int count;
        int visible;       // answered
        int contentWidth;
        int moveMax;
        int zoom;
        const char* label;
    };
    // W 800, m 30, M 270.
    const Case cases[] = {
        {"below the minimum shows the minimum", 270, 10, 30, 7200, 6400, 100, "900%"},
        {"the maximum is the smallest zoom", 270, 270, 270, 800, 0, 0, "100%"},
        {"more than the items shows them all", 200, 500, 200, 800, 0, 0, "100%"},
        {"in between", 270, 60, 60, 3600, 2800, 44, "450%"},
        {"a count the width does not divide", 270, 70, 70, 3085, 2285, 36, "385%"},
        {"as many items as the fewest in view", 30, 60, 30, 800, 0, 0, "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZoomChart* chart = OpenChart();
        chart->items = c.items;
        // The count is held between the minimum and the smaller of the maximum and the item count:
        // 10 becomes 30, and 500 with 200 items becomes 200.
        EXPECT_EQ(chart->SetVisibleCount(c.count, false), c.visible);
        EXPECT_EQ(chart->GetVisibleCount(), c.visible);
        // Content width is viewport times items over visible count, cut to whole pixels: 800 * 270
        // / 70 = 3085.7 gives 3085.
        EXPECT_FLOAT_EQ(chart->GetContentWidth(), static_cast<float>(c.contentWidth));
        // Items share 799.5 pixels, half a pixel less than the viewport; 60 in view are 13.325
        // wide each.
        EXPECT_FLOAT_EQ(chart->GetItemWidth(), 799.5f / c.visible);
        EXPECT_EQ(chart->GetMoveBar()->Min, 0);
        // The range is the part of the content that does not fit: 3600 - 800 = 2800.
        EXPECT_EQ(chart->GetMoveBar()->Max, c.moveMax);
        // The added 1 keeps the page above zero when there is nothing to scroll; a range of 2800
        // gives 141.
        EXPECT_EQ(chart->GetMoveBar()->PageSize, c.moveMax / 20 + 1);
        EXPECT_EQ(chart->GetZoomBar()->Max, 100);
        EXPECT_EQ(chart->GetZoomBar()->PageSize, 10);
        // The position is the rounded share of the widest scroll range: 2800 of 6400 is 43.75%, so
        // 44.
        EXPECT_EQ(chart->GetZoomBar()->Position, c.zoom);
        // The label is cut, not rounded: 270 / 70 = 3.857 shows as 385%.
        EXPECT_EQ(chart->GetZoomLabel()->Caption, c.label);
        chart->Close();
    }
}

TEST_F(ScalableViewTest, OneItemOrNoneOrNoViewportChangesNothing)
{
    struct Case {
        const char* what;
        int items;
        int viewport;
        int answer;
    };
    const Case cases[] = {
        {"one item", 1, 800, 1},
        {"no items", 0, 800, 0},
        {"a viewport without width", 270, 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZoomChart* chart = OpenChart();
        chart->items = c.items;
        chart->viewport = c.viewport;
        // With one item or none the answer is the item count; without a viewport it is the visible
        // count already in force.
        EXPECT_EQ(chart->SetVisibleCount(100, true), c.answer);
        // 60 is the count a freshly opened chart has, and the values below are likewise the ones
        // it starts with, so a partial update would show.
        EXPECT_EQ(chart->GetVisibleCount(), 60);
        EXPECT_FLOAT_EQ(chart->GetContentWidth(), 0.0f);
        EXPECT_FLOAT_EQ(chart->GetItemWidth(), 1.0f);
        EXPECT_EQ(chart->GetMoveBar()->Max, 10);
        EXPECT_TRUE(chart->GetZoomLabel()->Caption.empty());
        chart->Close();
    }
}

TEST_F(ScalableViewTest, ZoomingKeepsTheAnchoredEndOrTheScaledDistance)
{
    struct Case {
        const char* what;
        bool rightAligned;
        int scrollTo;     // move bar position before zooming, -1 for the right end
        int offsetAfter;  // from count 60 (3600 wide) to count 30 (7200 wide)
    };
    const Case cases[] = {
        {"right-aligned at the right end stays there", true, -1, 800 - 7200},
        // Distance to the viewport's right edge 1800 + 800 = 2600 doubles.
        {"right-aligned elsewhere scales from the right", true, 1800, 800 - 5200},
        {"left-aligned at the left end stays there", false, 0, 0},
        {"left-aligned elsewhere scales its offset", false, 1000, -2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZoomChart* chart = OpenChart();
        chart->rightAligned = c.rightAligned;
        // Snapping puts the 3600 wide content at its anchored end: offset -2800 when
        // right-aligned, 0 when left-aligned.
        chart->SetVisibleCount(60, true);
        ScrollBar* move = chart->GetMoveBar();
        if (c.scrollTo >= 0) {
            move->Position = c.scrollTo;
            // Setting Position alone is not enough here; the handler is called to turn it into the
            // offset, which is its negative.
            chart->OnMoveScroll(move);
            EXPECT_FLOAT_EQ(chart->GetScrollOffset(), -static_cast<float>(c.scrollTo));
        }
        chart->SetVisibleCount(30, false);
        EXPECT_FLOAT_EQ(chart->GetScrollOffset(), static_cast<float>(c.offsetAfter));
        // Bar and offset must stay each other's negative after a zoom: the case starting at 1800
        // ends with offset -4400 and the bar at 4400.
        EXPECT_EQ(move->Position, -c.offsetAfter);
        // Snapping always goes to the anchored end.
        chart->SetVisibleCount(60, true);
        EXPECT_FLOAT_EQ(chart->GetScrollOffset(), c.rightAligned ? 800.0f - 3600.0f : 0.0f);
        chart->Close();
    }
}

// The zoom label names the zoom chosen, items against items in view: a
// viewport of another width (the window resized) shows the same zoom, though
// the content's width in whole pixels is not the same multiple of it.
TEST_F(ScalableViewTest, TheZoomLabelKeepsItsZoomAtEveryViewportWidth)
{
    struct Case {
        int items;
        int count;
        const char* label;
    } const cases[] = {{333, 30, "1110%"}, {270, 70, "385%"}, {270, 30, "900%"}, {270, 270, "100%"}};
    for (const Case& c : cases)
        for (int width : {800, 801, 667, 1001, 1333}) {
            SCOPED_TRACE(std::to_string(c.items) + " items, " + std::to_string(c.count) + " in view, " +
                         std::to_string(width) + " pixels");
            ZoomChart* chart = OpenChart();
            chart->items = c.items;
            // Raises the upper limit to the item count, so that the counts in the table pass
            // through unclamped.
            chart->maxVisible = c.items;
            chart->viewport = width;
            EXPECT_EQ(chart->SetVisibleCount(c.count, false), c.count);
            // At 667 pixels, 333 items with 30 in view are 7403 wide after cutting; a label taken
            // from that width would say 1109% instead of 1110%.
            EXPECT_EQ(chart->GetZoomLabel()->Caption, c.label);
            chart->Close();
        }
}

TEST_F(ScalableViewTest, ZoomBarEndsMapToTheZoomLimits)
{
    ZoomChart* chart = OpenChart();
    chart->SetVisibleCount(100, true);
    ScrollBar* zoom = chart->GetZoomBar();
    zoom->Position = 0;
    chart->OnZoomScroll(zoom);
    EXPECT_EQ(chart->GetVisibleCount(), 270);
    EXPECT_EQ(zoom->Position, 0);
    // One redraw so far, from the handler: neither opening the chart nor SetVisibleCount asked for
    // any.
    EXPECT_EQ(chart->redraws, 1);
    zoom->Position = 100;
    chart->OnZoomScroll(zoom);
    EXPECT_EQ(chart->GetVisibleCount(), 30);
    EXPECT_EQ(zoom->Position, 100);
    EXPECT_EQ(chart->GetZoomLabel()->Caption, "900%");
    // Called without a bar (the wheel's caller draws): no redraw.
    zoom->Position = 50;
    chart->OnZoomScroll(nullptr);
    // Still 2, one for each call that passed the bar.
    EXPECT_EQ(chart->redraws, 2);
    EXPECT_EQ(zoom->Position, 50);
    // A bar without a range, or no viewport: the geometry stays.
    const float width = chart->GetContentWidth();
    zoom->Min = zoom->Max = 100;
    chart->OnZoomScroll(zoom);
    EXPECT_FLOAT_EQ(chart->GetContentWidth(), width);
    zoom->Min = 0;
    chart->viewport = 0;
    chart->OnZoomScroll(zoom);
    EXPECT_FLOAT_EQ(chart->GetContentWidth(), width);
}

TEST_F(ScalableViewTest, TheWheelZoomsOnlyOverItsOwnShownEnabledControls)
{
    ZoomChart* chart = OpenChart();
    TestScreen* other = Open({{"BasePanel", 0, 0, 1920, 1024, 2, {{"Pickable", "false"}}}, {"OtherPanel", 1400, 600, 200, 200}}, "other.xml");
    chart->SetVisibleCount(150, true);
    ScrollBar* zoom = chart->GetZoomBar();
    // Turns are checked against this start, since what matters is the step: 2 positions a notch,
    // so -300 moves the bar by -6.
    const int start = zoom->Position;
    Control* panel = Named(chart, "ChartPanel");

    EXPECT_TRUE(Wheel(chart, panel, 100));
    EXPECT_EQ(zoom->Position, start + 2);
    EXPECT_TRUE(Wheel(chart, panel, -100));
    EXPECT_EQ(zoom->Position, start);
    EXPECT_TRUE(Wheel(chart, panel, -300));
    EXPECT_EQ(zoom->Position, start - 6);

    // Clamped to the bar's range.
    zoom->Position = 99;
    EXPECT_TRUE(Wheel(chart, panel, 300));
    EXPECT_EQ(zoom->Position, 100);
    zoom->Position = 1;
    EXPECT_TRUE(Wheel(chart, panel, -300));
    EXPECT_EQ(zoom->Position, 0);

    // The bar rests at 0 and the turns below are positive, so one that wrongly reached the zoom
    // would move it to 2.
    const int before = zoom->Position;
    EXPECT_FALSE(Wheel(chart, Named(other, "OtherPanel"), 100));
    chart->SetEnabled(false);
    EXPECT_FALSE(Wheel(chart, panel, 100));
    chart->SetEnabled(true);
    // A wheel panel takes the turn first.
    chart->RegisterWheelPanel(Named(chart, "ListPanel"), dynamic_cast<ScrollBar*>(Named(chart, "ListBar")));
    EXPECT_TRUE(Wheel(chart, Named(chart, "ListPanel"), 100));
    // The turn was handled, as the line above shows, but by the list's panel, so the zoom bar has
    // not moved.
    EXPECT_EQ(zoom->Position, before);
    chart->SetVisible(false);
    EXPECT_FALSE(Wheel(chart, panel, 100));
    EXPECT_EQ(zoom->Position, before);
}

TEST_F(ScalableViewTest, TheMoveBarSetsTheOffsetWithinItsRange)
{
    ZoomChart* chart = OpenChart();
    chart->SetVisibleCount(60, true);
    ScrollBar* move = chart->GetMoveBar();
    const struct {
        int position;
        int offset;
    } cases[] = {{1200, -1200}, {-5, 0}, {999999, -2800}};
    for (const auto& c : cases) {
        move->Position = c.position;
        chart->OnMoveScroll(move);
        EXPECT_FLOAT_EQ(chart->GetScrollOffset(), static_cast<float>(c.offset)) << c.position;
    }
    // Positions outside the range ask for a redraw as well, one for each call.
    EXPECT_EQ(chart->redraws, 3);
}

TEST_F(ScalableViewTest, ResizingScalesWidthAndOffsetButNotTheBars)
{
    ZoomChart* chart = OpenChart();
    chart->viewport = -1;  // the chart panel's own width
    ASSERT_EQ(chart->GetViewportWidth(), 800);
    chart->SetVisibleCount(60, true);
    chart->GetMoveBar()->Position = 1000;
    chart->OnMoveScroll(chart->GetMoveBar());
    const int moveMax = chart->GetMoveBar()->Max;
    const int zoom = chart->GetZoomBar()->Position;

    // 2880 is 1.5 times 1920, so the chart panel grows from 800 to 1200, and width and offset must
    // grow by the same ratio.
    manager->SetScreenSize(2880, 1620);
    chart->OnSize(2880, 1620);
    ASSERT_EQ(chart->GetViewportWidth(), 1200);
    EXPECT_FLOAT_EQ(chart->GetContentWidth(), 3600.0f * 1.5f);
    EXPECT_FLOAT_EQ(chart->GetScrollOffset(), -1500.0f);
    // The bar keeps its range of 2800 although the content now overhangs the viewport by 5400 -
    // 1200 = 4200, so after a resize the offset is no longer the bar's negative.
    EXPECT_EQ(chart->GetMoveBar()->Max, moveMax);
    EXPECT_EQ(chart->GetZoomBar()->Position, zoom);
    EXPECT_EQ(chart->GetVisibleCount(), 60);

    // From a viewport without width there is nothing to scale by.
    chart->viewport = 0;
    chart->OnSize(2880, 1620);
    EXPECT_FLOAT_EQ(chart->GetContentWidth(), 3600.0f * 1.5f);
    EXPECT_FLOAT_EQ(chart->GetScrollOffset(), -1500.0f);
}

// Pins the order of the two comparisons, which matters once lo is above hi. std::clamp is
// undefined for such bounds, so it cannot simply take this function's place.
TEST(ClampIntTest, TestsTheLowerBoundFirst)
{
    EXPECT_EQ(ScalableViewUI::ClampInt(-1, 0, 10), 0);
    EXPECT_EQ(ScalableViewUI::ClampInt(11, 0, 10), 10);
    EXPECT_EQ(ScalableViewUI::ClampInt(5, 0, 10), 5);
    // An empty range: anything below lo is lo, even when it is above hi.
    EXPECT_EQ(ScalableViewUI::ClampInt(3, 5, 1), 5);
    // 6 is not below 5, so the upper test decides and gives 1.
    EXPECT_EQ(ScalableViewUI::ClampInt(6, 5, 1), 1);
}

}  // namespace

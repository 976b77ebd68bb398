#pragma once
#include "source/frame/customui.h"

#include <functional>
#include <string>

class ChartCursor;
class Control;
class Label;
class ScrollBar;

// The base of every chart screen that shows a horizontal row of items (bars,
// minutes, days) the user scrolls and zooms. It owns no data: it keeps the
// geometry of the horizontal axis and ties the layout's "MoveScrollBar",
// "ZoomScrollBar" and "ZoomLabel" to it. Item i of the row lies at
// x = GetScrollOffset() + i * GetItemWidth() from the viewport's left edge.
//
// A subclass says how wide its chart panel is (GetViewportWidth), how many
// items exist and the zoom limits, calls SetVisibleCount whenever data or
// zoom change, and draws in Redraw. Its layout must hold all three widgets.
// Main thread only.
class ScalableViewUI : public CustomUI {
public:
    explicit ScalableViewUI(const std::string& name = std::string());
    ~ScalableViewUI() override;

    // Fits count (clamped to the zoom limits and the item count) into the
    // viewport and brings the bars and the label into line; with snapToEdge
    // the view jumps to its anchored end. Answers the resulting visible
    // count; with one item or none nothing changes and the item count is
    // answered.
    int SetVisibleCount(int count, bool snapToEdge);
    // lo when value < lo (tested first), else hi when value > hi, else value.
    static int ClampInt(int value, int lo, int hi);

    float GetScrollOffset() const { return scrollOffset_; }
    float GetContentWidth() const { return contentWidth_; }
    float GetItemWidth() const { return itemWidth_; }
    int GetVisibleCount() const { return visibleCount_; }
    ScrollBar* GetMoveBar() const { return moveBar_; }
    ScrollBar* GetZoomBar() const { return zoomBar_; }
    Label* GetZoomLabel() const { return zoomLabel_; }

    // Screen slots.
    void OnCreate(CreateContext* context) override;
    // A wheel turn over one of this screen's controls that no wheel panel
    // took zooms by two steps a notch (away from the user zooms in).
    void OnEvent(const UIEvent& event, bool* handled) override;
    // Content width and offset follow the viewport's new width; the bars
    // wait for the next SetVisibleCount or scroll.
    void OnSize(int width, int height) override;

    // Chart slots.
    // Width in pixels of the panel the items are laid out in.
    virtual int GetViewportWidth() = 0;
    // Rebuilds what depends on offset, item width and visible count.
    virtual void Redraw() = 0;
    // Fewest items in view (largest zoom).
    virtual int GetMinVisible() { return 30; }
    // Most items in view (smallest zoom).
    virtual int GetMaxVisible() { return 270; }
    virtual int GetItemCount() { return 270; }
    // Newest items at the right: zooming keeps the right edge anchored.
    virtual bool IsRightAligned() { return false; }
    // The move bar's position became the scroll offset.
    virtual void OnMoveScroll(Control* bar);
    // The zoom bar's position became the content width (bar null: no
    // redraw, the caller draws).
    virtual void OnZoomScroll(Control* bar);

    // The chart pointer of a screen with a cross-hair (SetChartCursor;
    // without one these do nothing): a double click brings the cross-hair up
    // or takes it down; while it is up, moves carry it; while it is down, a
    // press, moves and the release drag the chart.
    void OnChartDoubleClick(Control* sender, int button, int x, int y);
    void OnChartMouseDown(Control* sender, int button, int x, int y);
    void OnChartMouseMove(Control* sender, int x, int y);
    void OnChartMouseUp(Control* sender, int button, int x, int y);

protected:
    // Dragging the chart scrolls it through the move bar: a press binds the
    // drag scroller to the bar (keeping its motion), moves while pressed
    // scroll, and CustomUI::ReleaseDrag ends the drag. Nothing without a
    // move bar.
    void PressChart(int x, int y);
    void DragChart(int x, int y);
    // The cross-hair the chart pointer moves (see OnChartDoubleClick); a
    // screen with one gives it in its constructor.
    void SetChartCursor(ChartCursor* cursor) { chartCursor_ = cursor; }
    // Sets a panel's double click and mouse down, move and up handlers to
    // the chart pointer's. toChartX, when given, maps the panel's x to the
    // chart panel's (a panel beside the chart that pans and locks like it).
    void BindChartPointer(Control* panel, std::function<int(int)> toChartX = nullptr);

    ScrollBar* moveBar_ = nullptr;
    ScrollBar* zoomBar_ = nullptr;
    Label* zoomLabel_ = nullptr;
    // x of the content's left edge from the viewport's left edge: 0 at the
    // left end, down to (viewport - content width) at the right end.
    float scrollOffset_ = 0.0f;
    float contentWidth_ = 0.0f;
    float itemWidth_ = 1.0f;
    int visibleCount_ = 60;

private:
    ChartCursor* chartCursor_ = nullptr;
};

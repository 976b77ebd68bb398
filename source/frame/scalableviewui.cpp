/*
 * Keeps the horizontal geometry of a scrollable, zoomable row of items: content width, scroll
 * offset, item width and visible count. SetVisibleCount is the centre: it turns a wanted count
 * into a content width, moves the offset so the anchored edge holds, and writes the result back to
 * the bars and the label. Zooming by bar or wheel goes through OnZoomScroll into SetVisibleCount,
 * while scrolling and chart drags go through the move bar into OnMoveScroll. SetVisibleCount
 * itself does not redraw, so a caller that uses it directly has to.
 */
#include "source/frame/scalableviewui.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/chartcursor.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/rtcontext.h"
#include "source/frame/ui_scrollctrl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

// Products of item counts and widths can pass the int range; the geometry
// is worked out in 64 bits and held to int where it lands in a widget.
int ToInt(int64_t v) { return ClampToInt(static_cast<double>(v)); }

}  // namespace

ScalableViewUI::ScalableViewUI(const std::string& name) : CustomUI(name) {}

ScalableViewUI::~ScalableViewUI() = default;

int ScalableViewUI::ClampInt(int value, int lo, int hi)
{
    if (value < lo)
        return lo;
    if (value > hi)
        return hi;
    return value;
}

// Each widget is optional here, so the other methods test its pointer before using it.
void ScalableViewUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    moveBar_ = BindOptional<ScrollBar>("MoveScrollBar");
    if (moveBar_)
        moveBar_->handlers.onChange = ControlHandlers::Bind(this, &ScalableViewUI::OnMoveScroll);
    zoomBar_ = BindOptional<ScrollBar>("ZoomScrollBar");
    if (zoomBar_)
        zoomBar_->handlers.onChange = ControlHandlers::Bind(this, &ScalableViewUI::OnZoomScroll);
    zoomLabel_ = BindOptional<Label>("ZoomLabel");
}

void ScalableViewUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible() || !IsEnabled() || !handled)
        return;
    CustomUI::OnEvent(event, handled);
    if (*handled || event.id != RTContext::kEventWheel || !zoomBar_)
        return;
    UIManager* manager = GetManager();
    if (!manager)
        return;
    // A wheel event carries its packed position in value and the turn in data, unlike the pointer
    // events, which carry the position in data.
    const Point p = RTContext::UnpackPoint(event.value);
    Control* under = manager->GetControlManager().ControlAtPoint(p.x, p.y);
    if (!under || !ContainsControl(under))
        return;
    // One notch away from the user is data 100, so steps is -2 and subtracting it raises the zoom
    // position by 2.
    const int steps = ClampToInt(static_cast<double>(event.data) / -50.0);
    zoomBar_->Position = ClampInt(ToInt(static_cast<int64_t>(zoomBar_->Position) - steps), zoomBar_->Min, zoomBar_->Max);
    OnZoomScroll(zoomBar_);
    *handled = true;
}

void ScalableViewUI::OnSize(int width, int height)
{
    // The old width has to be read before the base class applies the new size, or the ratio below
    // would be lost. Going from 800 to 1000 pixels turns an offset of -400 into -500, which keeps
    // the same item at the left edge. The item width is not touched here.
    const int before = GetViewportWidth();
    CustomUI::OnSize(width, height);
    const int after = GetViewportWidth();
    // From a zero width there is no ratio to scale by.
    if (before <= 0)
        return;
    const float scale = static_cast<float>(after) / static_cast<float>(before);
    contentWidth_ *= scale;
    scrollOffset_ *= scale;
}

void ScalableViewUI::PressChart(int x, int y)
{
    if (!moveBar_)
        return;
    UI_ScrollCtrl* scroller = GetDragScroller();
    scroller->Attach(moveBar_, false, false);
    scroller->Press(static_cast<float>(x), static_cast<float>(y));
}

void ScalableViewUI::DragChart(int x, int y)
{
    UI_ScrollCtrl* scroller = GetDragScroller();
    // A move counts only after PressChart; a press ignored while the cross-hair is up therefore
    // starts no drag.
    if (!scroller->IsPressed() || !moveBar_)
        return;
    scroller->Drag(static_cast<float>(x), static_cast<float>(y));
    OnMoveScroll(moveBar_);
}

void ScalableViewUI::OnChartDoubleClick(Control*, int, int x, int y)
{
    if (chartCursor_)
        chartCursor_->DoubleClick(x, y);
}

void ScalableViewUI::OnChartMouseDown(Control*, int, int x, int y)
{
    if (chartCursor_ && !chartCursor_->IsUp())
        PressChart(x, y);
}

void ScalableViewUI::OnChartMouseMove(Control*, int x, int y)
{
    // Move answers whether the cross-hair took the motion; only when it did not does the chart
    // pan.
    if (chartCursor_ && !chartCursor_->Move(x, y))
        DragChart(x, y);
}

void ScalableViewUI::OnChartMouseUp(Control*, int, int x, int y)
{
    if (chartCursor_ && !chartCursor_->IsUp())
        ReleaseDrag(x, y);
}

void ScalableViewUI::BindChartPointer(Control* panel, std::function<int(int)> toChartX)
{
    if (!panel)
        return;
    ControlHandlers& h = panel->handlers;
    if (!toChartX) {
        h.onDoubleClick = ControlHandlers::Bind(this, &ScalableViewUI::OnChartDoubleClick);
        h.onMouseDown = ControlHandlers::Bind(this, &ScalableViewUI::OnChartMouseDown);
        h.onMouseMove = ControlHandlers::Bind(this, &ScalableViewUI::OnChartMouseMove);
        h.onMouseUp = ControlHandlers::Bind(this, &ScalableViewUI::OnChartMouseUp);
        return;
    }
    // The lambdas hold their own copy of toChartX because they outlive this call, and a bare this,
    // so the panel must not fire them once the screen is gone. Only x is mapped.
    h.onDoubleClick = [this, toChartX](Control* s, int b, int x, int y) { OnChartDoubleClick(s, b, toChartX(x), y); };
    h.onMouseDown = [this, toChartX](Control* s, int b, int x, int y) { OnChartMouseDown(s, b, toChartX(x), y); };
    h.onMouseMove = [this, toChartX](Control* s, int x, int y) { OnChartMouseMove(s, toChartX(x), y); };
    h.onMouseUp = [this, toChartX](Control* s, int b, int x, int y) { OnChartMouseUp(s, b, toChartX(x), y); };
}

void ScalableViewUI::OnMoveScroll(Control*)
{
    if (!moveBar_)
        return;
    moveBar_->Position = ClampInt(moveBar_->Position, 0, moveBar_->Max);
    // The bar counts pixels scrolled away to the left, so position 450 puts the content's left
    // edge at -450.
    scrollOffset_ = -static_cast<float>(moveBar_->Position);
    Redraw();
}

void ScalableViewUI::OnZoomScroll(Control* bar)
{
    if (!zoomBar_)
        return;
    const int64_t w = GetViewportWidth();
    const int64_t n = GetItemCount();
    const int64_t m = GetMinVisible();
    const int64_t lo = zoomBar_->Min;
    const int64_t hi = zoomBar_->Max;
    // A bar without a range or a viewport without width maps to nothing.
    if (hi == lo || w <= 0 || m <= 0)
        return;
    const int64_t widest = n * w / m;
    // Interpolates between the viewport width (bar at Min) and the widest content (bar at Max).
    // With 270 items, a minimum of 30 and a 900 pixel viewport, widest is 8100; position 50 of 0
    // to 100 gives 4500, hence 54 items in view.
    const int64_t cw = w + (widest - w) * (zoomBar_->Position - lo) / (hi - lo);
    if (cw <= 0)
        return;
    SetVisibleCount(ToInt(n * w / cw), false);
    if (bar)
        Redraw();
}

int ScalableViewUI::SetVisibleCount(int count, bool snapToEdge)
{
    const int64_t w = GetViewportWidth();
    const int m = GetMinVisible();
    const int maxVisible = GetMaxVisible();
    const int n = GetItemCount();
    if (n <= 1)
        return n;
    if (w <= 0)
        return visibleCount_;
    int hi = maxVisible < m ? m : maxVisible;
    if (hi > n)
        hi = n;
    // With fewer items than the minimum, m exceeds hi, and a small count comes back as m, above
    // the item count. The max in the next step then holds the content to at least the viewport
    // width.
    count = ClampInt(count, m, hi);
    if (count <= 0)
        return visibleCount_;

    const int64_t cw = std::max<int64_t>(static_cast<int64_t>(n) * w / count, w);
    const float fw = static_cast<float>(w);
    const float fcw = static_cast<float>(cw);
    const float o = scrollOffset_;
    const float cw0 = contentWidth_;
    float offset = 0.0f;
    if (IsRightAligned()) {
        // Already at the right end, or with no earlier content, the view stays at that end.
        // Otherwise the distance from the content's left edge to the viewport's right edge scales
        // with the content: width 900, offset -450 and content growing from 1800 to 3600 give 900
        // - 1350 * 2 = -1800, so the item at the right edge stays there.
        if (snapToEdge || cw0 <= 0.0f || fw - cw0 >= o)
            offset = fw - fcw;
        else
            offset = fw - (fw - o) * fcw / cw0;
    } else if (!snapToEdge && o < 0.0f && cw0 > 0.0f) {
        // Left anchored: the offset grows in proportion, so the item at the left edge stays put.
        offset = fcw * o / cw0;
    }

    const int64_t visible = static_cast<int64_t>(n) * w / cw;
    contentWidth_ = fcw;

    if (moveBar_) {
        moveBar_->Min = 0;
        moveBar_->Max = ToInt(cw - w);
        moveBar_->PageSize = moveBar_->Max / 20 + 1;
        moveBar_->Position = ClampInt(-ClampToInt(offset), 0, moveBar_->Max);
        // Read back from the clamped bar, so that offset and bar agree to the whole pixel.
        scrollOffset_ = -static_cast<float>(moveBar_->Position);
    } else {
        scrollOffset_ = static_cast<float>(ClampToInt(offset));
    }

    if (zoomBar_) {
        zoomBar_->Min = 0;
        zoomBar_->Max = 100;
        zoomBar_->PageSize = 10;
        // With as many items as the fewest in view (or a viewport too narrow
        // for the widest zoom to be wider) there is one zoom only: position 0.
        const int64_t range = (m > 0 ? static_cast<int64_t>(n) * w / m : w) - w;
        if (range <= 0) {
            zoomBar_->Position = zoomBar_->Min;
        } else {
            const double span = static_cast<double>(zoomBar_->Max - zoomBar_->Min);
            // The inverse of the mapping in OnZoomScroll: content 4500 in a 900 pixel viewport
            // with a range of 7200 lands on position 50 again.
            zoomBar_->Position =
                ClampToInt(span * static_cast<double>(cw - w) / static_cast<double>(range) + zoomBar_->Min + 0.5);
        }
    }

    if (zoomLabel_) {
        // The items there are against the items in view: the zoom a person
        // chose, whatever the viewport's width in pixels (the content width
        // is rounded to whole pixels, so a resize would change it by one).
        char text[32];
        std::snprintf(text, sizeof text, "%lld%%", static_cast<long long>(static_cast<int64_t>(n) * 100 / count));
        zoomLabel_->Caption = text;
    }

    visibleCount_ = visible > 0 ? ToInt(visible) : 1;
    // The visible items together take half a pixel less than the viewport.
    itemWidth_ = (fw - 0.5f) / static_cast<float>(visibleCount_);
    return visibleCount_;
}

#pragma once
#include "Vexo/base/color.h"
#include "source/frame/screendrawing.h"

#include <vector>

class Control;
class Label;
struct ShapeRect;

// What the report charts draw with: the drawing helpers, the panel's clip
// and the stamp labels. The default draws at once; tests put a recorder in
// place (AnalyseReportUI::SetChartPen) to see the calls in their order.
class ReportChartPen {
public:
    virtual ~ReportChartPen() = default;

    // The panel's owner-relative clip; null removes it.
    virtual void SetClipRect(Control* panel, const ShapeRect* rect);
    // Paints the label with its left-top corner at (left, top) and puts it
    // back where it was.
    virtual void PaintStamp(Label* label, int left, int top);
    virtual void SetDrawColor(const Color& colour);
    virtual void DrawLine(float x1, float y1, float x2, float y2, float width);
    virtual void DrawLines(const std::vector<float>& points, float width);
    virtual void DrawPolyline(const std::vector<float>& points, float width);
    virtual void DrawColoredTriangles(const std::vector<ColoredVertex>& vertices);
};

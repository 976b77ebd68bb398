/*
 * Forwards each drawing call of the charts to the panel's canvas or to the global drawing helpers,
 * ignoring a null panel or label.
 */
#include "source/fundamentals/reportchartpen.h"

#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/label.h"

void ReportChartPen::SetClipRect(Control* panel, const ShapeRect* rect)
{
    if (panel)
        panel->GetCanvas().SetClipRect(rect);
}

void ReportChartPen::PaintStamp(Label* label, int left, int top)
{
    // The helper takes an offset, not a position: a label at Left 10 wanted at 50 is moved by 40.
    if (label)
        PaintControlMoved(label, left - label->Left, top - label->Top);
}

void ReportChartPen::SetDrawColor(const Color& colour) { ::SetDrawColor(&colour); }

void ReportChartPen::DrawLine(float x1, float y1, float x2, float y2, float width)
{
    ::DrawLine(x1, y1, x2, y2, width);
}

// Without the leading :: this would call itself without end.
void ReportChartPen::DrawLines(const std::vector<float>& points, float width) { ::DrawLines(points, width); }

void ReportChartPen::DrawPolyline(const std::vector<float>& points, float width) { ::DrawPolyline(points, width); }

void ReportChartPen::DrawColoredTriangles(const std::vector<ColoredVertex>& vertices)
{
    ::DrawColoredTriangles(vertices);
}

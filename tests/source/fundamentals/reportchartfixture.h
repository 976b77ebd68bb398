#pragma once
// The report page's charts with a recorder in place of the drawing: rows are
// put straight into the tables, the columns laid out as a tab refresh lays
// them out, and every call a chart kind makes is kept in order.
#include "analysereportfixture.h"

#include "Vexo/ui/control.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/label.h"
#include "source/fundamentals/reportchartpen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

class RecordingChartPen : public ReportChartPen {
public:
    struct Call {
        std::string op;      // "clip", "stamp", "colour", "line", "lines", "polyline", "triangles"
        const Label* label = nullptr;  // stamp: the label
        std::string text;    // stamp: its caption
        std::vector<float> values;  // coordinates, points or the clip rectangle
        Color colour{};             // "colour", and a stamp's text colour
        std::vector<ColoredVertex> vertices;
        bool clipped = false;  // "clip" with a rectangle
    };

    static Call Make(const char* op)
    {
        Call call;
        call.op = op;
        return call;
    }

    void SetClipRect(Control*, const ShapeRect* rect) override
    {
        Call call = Make("clip");
        call.clipped = rect != nullptr;
        if (rect)
            call.values = {static_cast<float>(rect->left), static_cast<float>(rect->top),
                           static_cast<float>(rect->right), static_cast<float>(rect->bottom)};
        calls.push_back(call);
    }
    void PaintStamp(Label* label, int left, int top) override
    {
        Call call = Make("stamp");
        call.label = label;
        call.text = label->Caption;
        call.values = {static_cast<float>(left), static_cast<float>(top)};
        call.colour = label->Font.textColor;
        calls.push_back(call);
    }
    void SetDrawColor(const Color& colour) override
    {
        Call call = Make("colour");
        call.colour = colour;
        calls.push_back(call);
    }
    void DrawLine(float x1, float y1, float x2, float y2, float width) override
    {
        Call call = Make("line");
        call.values = {x1, y1, x2, y2, width};
        calls.push_back(call);
    }
    void DrawLines(const std::vector<float>& points, float) override
    {
        Call call = Make("lines");
        call.values = points;
        calls.push_back(call);
    }
    void DrawPolyline(const std::vector<float>& points, float) override
    {
        Call call = Make("polyline");
        call.values = points;
        calls.push_back(call);
    }
    void DrawColoredTriangles(const std::vector<ColoredVertex>& vertices) override
    {
        Call call = Make("triangles");
        call.vertices = vertices;
        calls.push_back(call);
    }

    std::vector<Call> Of(const std::string& op) const
    {
        std::vector<Call> out;
        for (const Call& call : calls)
            if (call.op == op)
                out.push_back(call);
        return out;
    }
    std::vector<Call> Stamps(const Label* label) const
    {
        std::vector<Call> out;
        for (const Call& call : calls)
            if (call.op == "stamp" && call.label == label)
                out.push_back(call);
        return out;
    }
    std::vector<std::string> Texts(const Label* label) const
    {
        std::vector<std::string> out;
        for (const Call& call : Stamps(label))
            out.push_back(call.text);
        return out;
    }
    // Index of the first and last call of an op (-1 when none); a stamp of
    // the given label only when one is given.
    int First(const std::string& op, const Label* label = nullptr) const
    {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].op == op && (!label || calls[i].label == label))
                return static_cast<int>(i);
        return -1;
    }
    int Last(const std::string& op, const Label* label = nullptr) const
    {
        for (size_t i = calls.size(); i-- > 0;)
            if (calls[i].op == op && (!label || calls[i].label == label))
                return static_cast<int>(i);
        return -1;
    }
    // The colour set before each line series, in order.
    std::vector<uint32_t> LineColours() const
    {
        std::vector<uint32_t> out;
        for (size_t i = 1; i < calls.size(); ++i)
            if ((calls[i].op == "lines" || calls[i].op == "polyline") && calls[i - 1].op == "colour")
                out.push_back(calls[i - 1].colour.ToRGBA32());
        return out;
    }

    std::vector<Call> calls;
};

// A vertex's colour bytes read as one packed number (red lowest).
inline uint32_t PackedColour(const ColoredVertex& v)
{
    uint32_t packed = 0;
    std::memcpy(&packed, &v.r, sizeof packed);
    return packed;
}

class ReportChartFixture : public AnalyseReportFixture {
protected:
    void SetUp() override
    {
        AnalyseReportFixture::SetUp();
        if (HasFatalFailure())
            return;
        Select(kListed);
        Show();
        AnalyseReportUI::SetChartPen(&pen);
    }
    void TearDown() override
    {
        AnalyseReportUI::SetChartPen(nullptr);
        AnalyseReportFixture::TearDown();
    }

    void Draw(int tab, int side)
    {
        pen.calls.clear();
        if (side == 0)
            screen->DrawLeftChart(Panel(tab, side));
        else
            screen->DrawRightChart(Panel(tab, side));
    }

    RecordingChartPen pen;
};

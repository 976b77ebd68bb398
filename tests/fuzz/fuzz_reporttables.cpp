// The financial-report page's tables built from any data-centre reply: the
// same body fills the performance, revenue, capital-expenditure, dividend,
// ETF-distribution and candle lists, and every builder and summary step runs
// on them. Short rows, empty and "null" cells, huge or odd figures, short keys
// and dates must neither crash nor read past a text; the row counts follow
// the performance list. Both charts of every tab are then painted (into a
// pen that keeps only the figures) from the axes the summaries computed:
// every coordinate finite, every axis of few values. Input: byte 0 picks the
// tab order, then the reply body as the data centre sends it.
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/control.h"
#include "fuzzcheck.h"
#include "source/fundamentals/analysereportui.h"
#include "source/fundamentals/reportchartpen.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace {

template <class T>
void Fill(GCArray<T>& list, MarkupNode& reply)
{
    typename GCArray<T>::Allocator allocator;
    list.LoadFromJson(reply, "Data", false, allocator);
}

bool Finite(const std::vector<float>& values)
{
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Checks what would be drawn instead of drawing it.
class CheckingPen : public ReportChartPen {
public:
    void SetClipRect(Control*, const ShapeRect*) override {}
    void PaintStamp(Label*, int, int) override {}
    void SetDrawColor(const Color&) override {}
    void DrawLine(float x1, float y1, float x2, float y2, float) override { Check(Finite({x1, y1, x2, y2})); }
    void DrawLines(const std::vector<float>& points, float) override
    {
        Check(Finite(points) && points.size() % 4 == 0);
    }
    void DrawPolyline(const std::vector<float>& points, float) override { DrawLines(points, 1.0f); }
    void DrawColoredTriangles(const std::vector<ColoredVertex>& vertices) override
    {
        Check(vertices.size() % 6 == 0);
        for (const ColoredVertex& v : vertices)
            Check(std::isfinite(v.x) && std::isfinite(v.y));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 200000)
        return 0;
    static GameCenter center(nullptr);
    static AnalyseReportUI screen;
    GameCenter::SetMain(&center);
    const uint8_t order = data[0];
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    MarkupNode reply;
    if (!JsonDocument(&reply).Parse(text))
        return 0;
    Fill(center.PerformanceList(), reply);
    Fill(center.MonthlyRevenueList(), reply);
    Fill(center.CapitalExpenditureList(), reply);
    Fill(center.SeasonDividendList(), reply);
    Fill(center.ETFDividendList(), reply);
    Fill(center.CandleList(GameCenter::kCandleDay), reply);

    for (int i = 0; i < AnalyseReportUI::kTabs; ++i) {
        screen.CurrentTab = (i + order) % AnalyseReportUI::kTabs;
        screen.RefreshTab();
    }
    screen.BuildEtfDividendRows();
    screen.UpdateDividendSummary();
    screen.BuildDividendRows();
    screen.UpdateDividendSummary();

    const size_t n = static_cast<size_t>(center.PerformanceList().Count());
    for (int table : {1, 9, 11, 14, 16, 17, 21, 23})
        Check(screen.GetRows(table).size() == n);
    const size_t four = n > 3 ? n - 3 : 0;
    for (int table : {8, 12, 15, 19, 20})
        Check(screen.GetRows(table).size() == (table >= 19 && center.CandleList(GameCenter::kCandleDay).Count() == 0
                                                   ? 0
                                                   : four));
    Check(screen.GetRows(5).size() <= static_cast<size_t>(center.SeasonDividendList().Count()) +
                                          static_cast<size_t>(center.ETFDividendList().Count()));
    for (const std::vector<ReportRow>* side : {screen.GetShownRows(0), screen.GetShownRows(1)})
        Check(!side || side->size() <= n + 200000);
    Check(screen.LeftVisible >= 0 && screen.LeftVisible <= AnalyseReportUI::kMaxColumns);
    Check(screen.RightVisible >= 0 && screen.RightVisible <= AnalyseReportUI::kMaxColumns);

    static CheckingPen pen;
    static RefPtr<Control> panel = [] {
        RefPtr<Control> made = RefPtr<Control>::Adopt(new Control);
        made->Width = 580;
        made->Height = 300;
        return made;
    }();
    AnalyseReportUI::SetChartPen(&pen);
    for (int tab = 0; tab < AnalyseReportUI::kTabs; ++tab) {
        screen.CurrentTab = tab;
        screen.RefreshTab();
        // Without a layout there are no panels to lay the columns out by.
        for (int side = 0; side < 2; ++side) {
            const std::vector<ReportRow>* rows = screen.GetShownRows(side);
            const int visible = rows ? static_cast<int>(std::min<size_t>(rows->size(), 10)) : 0;
            (side == 0 ? screen.LeftVisible : screen.RightVisible) = visible;
        }
        screen.LeftStep = screen.RightStep = 58.0f;
        screen.UpdateSummaries();
        for (float v : screen.AxisRanges)
            Check(std::isfinite(v));
        for (const auto& labels : screen.AxisLabels)
            Check(labels.size() < 100);
        screen.DrawLeftChart(panel.Get());
        screen.DrawRightChart(panel.Get());
    }
    AnalyseReportUI::SetChartPen(nullptr);
    GameCenter::SetMain(nullptr);
    return 0;
}

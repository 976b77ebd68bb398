// The financial-report page's tables built from any data-centre reply: the
// same body fills the performance, revenue, capital-expenditure, dividend,
// ETF-distribution and candle lists, and every builder and summary step runs
// on them. Short rows, empty and "null" cells, huge or odd figures, short keys
// and dates must neither crash nor read past a text; the row counts follow
// the performance list. Input: byte 0 picks the tab order, then the reply
// body as the data centre sends it.
#include "fuzzcheck.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "source/fundamentals/analysereportui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"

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
    GameCenter::SetMain(nullptr);
    return 0;
}

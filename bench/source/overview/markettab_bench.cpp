// The market tab's pages:
//   MarketChartsFrame   one frame of the mini-chart page at 1920 x 1080 with
//                       three full-day charts (270 index minutes twice, 300
//                       futures minutes, each crossing its reference) beside
//                       the TAIEX overview page, including llvmpipe's work
//                       (glFinish). Counter cpu_ms: this thread's CPU time
//                       per frame.
//   IndustryListFrame   one frame of the sector ranking page with 100 sectors
//                       in each of its six lists.
//   IndustryPageFrame   one frame of the industry page with 100 sectors in
//                       its bar list and 15 heat-map cells, beside its
//                       (empty) stock list.
//   BuildIndexSeries    the chart points of a day of 270 index rows.
#include "frametiming.h"
#include "screenbench.h"

#include "Vexo/display/shapedisplay.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/overview/industrylistui.h"
#include "source/overview/industrypageframeui.h"
#include "source/overview/marketui.h"

#include <GLES/gl.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A minute row of the day for each minute from 09:01 to 13:30.
std::vector<std::string> DayOfRows()
{
    std::vector<std::string> rows;
    for (int minute = 1; minute <= 270; ++minute) {
        char row[96];
        const int hhmm = (9 + minute / 60) * 100 + minute % 60;
        std::snprintf(row, sizeof row, "20261211%04d00,%.2f,10,1,%d,%d", hhmm,
                      17000.0 + 150.0 * std::sin(minute / 30.0), minute * 1000, minute);
        rows.push_back(row);
    }
    return rows;
}

void FillChart(MarketUI& page, MarketUI::Chart chart, int points, int step, float reference, int panelHeight)
{
    auto& series = page.EditSeries(chart);
    series.clear();
    for (int i = 0; i < points; ++i) {
        MarketUI::ChartPoint point;
        point.seconds = (i + 1) * step;
        point.value = reference * (1.0f + 0.01f * std::sin(static_cast<float>(i) / 25.0f));
        if (point.seconds % 3600 == 0)
            point.label = std::to_string(9 + point.seconds / 3600);
        series.push_back(point);
    }
    MarketUI::Bounds bounds;
    MarketUI::BuildAxis(reference * 1.01, reference * 0.99, reference, panelHeight, bounds, page.EditAxisRows(chart));
    page.SetBounds(chart, bounds);
}

template <class Fill>
void MeasureFrames(benchmark::State& state, RTContext& context, Fill fill)
{
    fill();
    for (int i = 0; i < 3; ++i)
        context.Tick();
    MeasureDrawnFrames(state, context, nullptr);
    if (ShapeDisplay* display = ShapeDisplay::Current()) {
        // Texts drawn in the last frame and those that had to be drawn anew.
        state.counters["texts"] = display->GetLastFrameTextCount();
        state.counters["text_misses"] = display->GetLastFrameTextMisses();
    }
}

void BM_MarketChartsFrame(benchmark::State& state)
{
    InMedia media(state);
    if (!media.Ok())
        return;
    InWindow(state, [&](RTContext& context) {
        GameCenter center(nullptr);
        GameCenter::SetMain(&center);
        auto* page = new MarketUI(0);
        page->Open(true);
        page->SetVisible(true);
        MeasureFrames(state, context, [&] {
            const int h = page->GetProject().FindObject("TSEChartPanel")->GetControl()->Height;
            FillChart(*page, MarketUI::kTSE, 270, 60, 17000.0f, h);
            FillChart(*page, MarketUI::kTWO, 270, 60, 200.0f, h);
            FillChart(*page, MarketUI::kTXF, 300, 60, 17000.0f, h);
        });
        context.Shutdown();
        GameCenter::SetMain(nullptr);
    });
}
BENCHMARK(BM_MarketChartsFrame)->Unit(benchmark::kMillisecond);

// A frame of a page over the data service's 100 sectors of the kind, which
// the page then rebuilds from.
template <class Page>
void MeasurePageOfSectors(benchmark::State& state, int kind, void (Page::*rebuild)())
{
    InMedia media(state);
    if (!media.Ok())
        return;
    InWindow(state, [&](RTContext& context) {
        GameCenter center(nullptr);
        GameCenter::SetMain(&center);
        auto* page = new Page;
        page->Open(true);
        page->SetVisible(true);
        MeasureFrames(state, context, [&] {
            for (int i = 0; i < 100; ++i) {
                auto* record = new GameCenter::Industry;
                record->name = "Sector " + std::to_string(i);
                record->stat60 = static_cast<float>(i % 2 ? -(i + 1) : i + 1) * 1.0e6f;
                record->stat68 = static_cast<float>(i % 17) - 8.0f;
                record->stat152 = static_cast<float>(i) * 1000.0f;
                record->stat160 = static_cast<float>(i % 21) - 10.0f;
                center.SectorLongRankingList(kind)->Append(record);
            }
            (page->*rebuild)();
        });
        context.Shutdown();
        GameCenter::SetMain(nullptr);
    });
}

void BM_IndustryListFrame(benchmark::State& state)
{
    MeasurePageOfSectors<IndustryListUI>(state, IndustryListUI::kKind, &IndustryListUI::Rebuild);
}
BENCHMARK(BM_IndustryListFrame)->Unit(benchmark::kMillisecond);

void BM_IndustryPageFrame(benchmark::State& state)
{
    MeasurePageOfSectors<IndustryPageframeUI>(state, 1, &IndustryPageframeUI::RebuildRows);
}
BENCHMARK(BM_IndustryPageFrame)->Unit(benchmark::kMillisecond);

void BM_BuildIndexSeries(benchmark::State& state)
{
    InMedia media(state);
    if (!media.Ok())
        return;
    const std::vector<std::string> rows = DayOfRows();
    std::vector<MarketUI::ChartPoint> series;
    for (auto _ : state) {
        MarketUI::SeriesFromRows(rows, series);
        benchmark::DoNotOptimize(series.data());
    }
    state.counters["points"] = static_cast<double>(series.size());
}
BENCHMARK(BM_BuildIndexSeries)->Unit(benchmark::kMicrosecond);

} // namespace

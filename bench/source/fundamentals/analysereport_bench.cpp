// The financial-report page:
//   RefreshTab/T   one refresh of tab T (builders, variant copy, columns,
//                  summaries) with 100 quarters, 999 daily candles, 10
//                  dividend years, 120 ETF distributions, 24 months and 10
//                  years of capital expenditure.
//   ReportFrame/T  one frame of the page showing tab T at 1920 x 1080,
//                  llvmpipe's work included (glFinish). Counter cpu_ms: this
//                  thread's CPU time per frame; every tab, its charts
//                  included.
//   ChartPaint/T   both charts of tab T painted once more on the display
//                  (axes, grid, captions, bars, lines), llvmpipe's work
//                  included; cpu_ms as above: the charts' share of a frame.
//   ChartScroll/T  one step of the left chart's scroll bar on tab T: the
//                  axes of both charts recomputed (UpdateSummaries).
#include <benchmark/benchmark.h>

#include "frametiming.h"

#include "Vexo/display/glesdisplay.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/scrollbar.h"
#include "platform/headlessgl.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/rtcontext.h"
#include "source/fundamentals/analysereportui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Fills each list straight through the centre, with no request made. The records are made with new
// and handed to Append; nothing in this file deletes them.
void FillLists(GameCenter& center)
{
    for (int i = 0; i < 100; ++i) {
        auto* record = new GameCenter::PerformanceData;
        char key[16];
        // Quarters run newest first: i = 0 gives 202604, i = 3 gives 202601, i = 4 gives 202504
        // and i = 99 gives 200201.
        std::snprintf(key, sizeof key, "%04d%02d", 2026 - i / 4, 4 - i % 4);
        record->key = key;
        // Each cell gets its own number, so a mixed-up row or column shows: quarter 2, cell 5
        // holds 1000 + 26 + 5 = 1031.
        for (int c = 0; c < GameCenter::PerformanceData::kCells; ++c)
            record->cells[c].value = 1000.0 + 13.0 * i + c;
        center.PerformanceList().Append(record);
    }
    for (int i = 0; i < 999; ++i) {
        auto* candle = new GameCenter::CandleChartData;
        char key[16];
        // Candles run oldest first, the opposite of the quarters. Twelve months of 28 days make a
        // year of 336 candles, so every date exists: i = 335 gives 20231228, i = 336 gives
        // 20240101 and i = 998 gives 20251219.
        std::snprintf(key, sizeof key, "%04d%02d%02d", 2023 + i / 336, 1 + i / 28 % 12, 1 + i % 28);
        candle->key = key;
        // The close climbs from 100 to 149 and then drops back to 100, which gives the charts a
        // range to scale to.
        candle->close = 100.0f + static_cast<float>(i % 50);
        center.CandleList(GameCenter::kCandleDay).Append(candle);
    }
    for (int i = 0; i < 10; ++i) {
        auto* record = new GameCenter::SeasonDividendData;
        record->key = std::to_string(2026 - i);
        for (int g = 0; g < 4; ++g) {
            record->groupText1[g] = record->key + "0" + std::to_string(3 * g + 1) + "15";
            record->groupValue3[g] = 0.5f;
            record->groupValue5[g] = 50;
            record->groupValue6[g] = 20;
            record->groupValue7[g] = 1;
        }
        center.SeasonDividendList().Append(record);
    }
    for (int i = 0; i < 24; ++i) {
        auto* record = new GameCenter::MonthlyRevenue;
        record->key = std::to_string(202612 - i);
        record->value1 = 2500000 + i;
        center.MonthlyRevenueList().Append(record);
    }
    // Years run newest first, 2026 down to 2017, with negative amounts from -500000 to -500009.
    for (int i = 0; i < 10; ++i) {
        auto* record = new GameCenter::CapitalExpenditure;
        record->key = std::to_string(2026 - i);
        record->value1 = -500000.0f - i;
        center.CapitalExpenditureList().Append(record);
    }
}

// A window context at 1920 x 1080 with the page open and shown, its lists
// filled; runs body with the page, then takes everything down.
void WithPage(benchmark::State& state, const std::function<void(RTContext&, AnalyseReportUI&)>& body)
{
    // The old folder is remembered before the change because the last step goes back to it. If
    // either call fails, the folder is still the old one and nothing has been set up, so a plain
    // return is enough.
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd) || chdir(MORV_SOURCE_DIR "/media") != 0) {
        state.SkipWithError("no media folder");
        return;
    }
    LoadStringPresets();
    {
        // Declared first in this block, gl is destroyed last: the context and the centre are gone
        // before it, and the string table is cleared only afterwards.
        HeadlessGL gl;
        if (!gl.Create(1920, 1080)) {
            state.SkipWithError(gl.Error().c_str());
        } else {
            RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
            context->MakeCurrent();
            context->Init(1920, 1080, nullptr);
            GameCenter center(nullptr);
            // The main centre is a pointer to a local object, so it has to be withdrawn before
            // this block ends.
            GameCenter::SetMain(&center);
            // The lists are filled before the page exists, so whatever it reads while opening is
            // already there.
            FillLists(center);
            auto* page = new AnalyseReportUI;
            page->Open(true);
            page->SetVisible(true);
            // Three frames pass before the body runs, which keeps the work of the page's first
            // frames out of the measurement.
            for (int i = 0; i < 3; ++i)
                context->Tick();
            body(*context, *page);
            // The page gets one more frame after closing, while its data and the context still
            // exist. The pointer is not used again after this.
            page->Close();
            context->Tick();
            GameCenter::SetMain(nullptr);
            context->Shutdown();
            context.Reset();
            // The queue is drained while center and gl are still alive, so nothing queued by this
            // run is left for the next one.
            MainThreadQueue::DrainAll();
        }
    }
    // Google Benchmark may call a benchmark function several times to settle its iteration count,
    // so each call must leave the process as it found it.
    StringPreset::Table().Clear();
    (void)chdir(cwd);
}

// Tab 3 is looked up as "FuncButton3". The result is null when the project has no object of that
// name.
Control* TabButton(AnalyseReportUI& page, int tab)
{
    const YRObject* object = page.GetProject().FindObject("FuncButton" + std::to_string(tab));
    return object ? object->GetControl() : nullptr;
}

void BM_RefreshTab(benchmark::State& state)
{
    // Capturing state by reference is sound because WithPage runs the body before it returns.
    WithPage(state, [&state](RTContext&, AnalyseReportUI& page) {
        // The tab is chosen outside the loop, so the loop times the refresh without the switch.
        page.SelectTab(TabButton(page, static_cast<int>(state.range(0))));
        for (auto _ : state)
            page.RefreshTab();
        state.counters["rows"] = static_cast<double>(page.GetShownRows(0) ? page.GetShownRows(0)->size() : 0);
    });
}
// DenseRange includes both ends: seven runs, with state.range(0) going from tab 0 to tab 6.
BENCHMARK(BM_RefreshTab)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

void BM_ReportFrame(benchmark::State& state)
{
    WithPage(state, [&state](RTContext& context, AnalyseReportUI& page) {
        page.SelectTab(TabButton(page, static_cast<int>(state.range(0))));
        context.Tick();
        // The display's count already holds the calls of the frames drawn so far, so its value at
        // the start goes to CountQuadCalls along with the display.
        const uint64_t calls = context.GetDisplay() ? context.GetDisplay()->GetQuadDrawCalls() : 0;
        MeasureFrames(state, context);
        CountQuadCalls(state, context.GetDisplay(), calls);
    });
}
BENCHMARK(BM_ReportFrame)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_ChartPaint(benchmark::State& state)
{
    WithPage(state, [&state](RTContext& context, AnalyseReportUI& page) {
        const int tab = static_cast<int>(state.range(0));
        page.SelectTab(TabButton(page, tab));
        context.Tick();
        // The panels the tab shows, left then right.
        std::vector<Control*> panels[2];
        // Each name is tried with both side numbers, so "ChartPanel0" goes to the left list and
        // "ChartPanel1" to the right. Missing and hidden panels are left out; visibility is read
        // after the tick that follows the tab switch.
        for (const char* name : {"ChartPanel", "ChartLPanel", "RChartPanel", "RChartLPanel"}) {
            for (int side = 0; side < 2; ++side) {
                const YRObject* object = page.GetProject().FindObject(name + std::to_string(side));
                Control* panel = object ? object->GetControl() : nullptr;
                if (panel && panel->Visible)
                    panels[side].push_back(panel);
            }
        }
        glesDisplay* display = context.GetDisplay();
        if (!display) {
            // The return leaves just this lambda, so WithPage still takes the page and the window
            // down.
            state.SkipWithError("no display");
            return;
        }
        double cpu = 0;
        for (auto _ : state) {
            const double start = ThreadCpuMs();
            display->Begin2D();
            for (Control* panel : panels[0])
                page.DrawLeftChart(panel);
            for (Control* panel : panels[1])
                page.DrawRightChart(panel);
            display->End2D();
            // The CPU time is read before glFinish. The wait for the drawing to end therefore
            // counts in the loop's real time but not in cpu_ms.
            cpu += ThreadCpuMs() - start;
            glFinish();
        }
        // kAvgIterations divides the sum by the iterations: 40 ms over 20 passes is reported as 2.
        state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    });
}
BENCHMARK(BM_ChartPaint)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_ChartScroll(benchmark::State& state)
{
    WithPage(state, [&state](RTContext&, AnalyseReportUI& page) {
        page.SelectTab(TabButton(page, static_cast<int>(state.range(0))));
        const YRObject* object = page.GetProject().FindObject("ScrollBar0");
        // The cast gives null when the control is missing or of another kind, and both cases end
        // in the skip below.
        auto* bar = object ? dynamic_cast<ScrollBar*>(object->GetControl()) : nullptr;
        if (!bar) {
            state.SkipWithError("no scroll bar");
            return;
        }
        // A Max below 1 is raised to 1, so the position changes on every step even when there is
        // nothing to scroll.
        const int max = std::max(1, static_cast<int>(bar->Max));
        int position = 0;
        for (auto _ : state) {
            // The handler is called directly with the bar already moved. With max = 3 the
            // positions run 0, 1, 2, 3 and then 0 again.
            bar->Position = position;
            page.OnChartScroll(bar);
            position = (position + 1) % (max + 1);
        }
        state.counters["rows"] = static_cast<double>(page.GetShownRows(0) ? page.GetShownRows(0)->size() : 0);
    });
}
BENCHMARK(BM_ChartScroll)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

}  // namespace

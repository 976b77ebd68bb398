// The shareholder-structure and directors' holdings pages:
//   BuildWeekRows       the weekly rows from 999 weekly candles, 999
//                       distribution weeks and 999 insiders' records, with
//                       the week list, axes and summaries.
//   BuildHolderPage     the insiders' list of 999 details (names laid out).
//   ShareholderFrame    one frame of page 0 at 1920 x 1080 with 999 weeks,
//                       the week cursor and its hints shown, llvmpipe's work
//                       included (glFinish). Counter cpu_ms: this thread's
//                       CPU time per frame.
//   SupervisorFrame     one frame of the holdings page (pie, table, profile).
#include "screenbench.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "source/fundamentals/analyseshareholderui.h"
#include "source/fundamentals/analysesupervisorui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"

#include <GLES/gl.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace {

// Shared by the candles, the distribution, the insiders and the details, and compared with the
// page's row count before anything is measured.
constexpr int kWeeks = 999;

// yyyymmdd of the Friday n weeks after 2007-09-07.
std::string Friday(int n)
{
    // One week is 7 * 86400 seconds: n = 1 gives 20070914 and n = 998 gives 20261023. gmtime_r
    // works in UTC, so the machine's time zone cannot move the day.
    const time_t t = 1189123200 + static_cast<time_t>(n) * 7 * 86400;
    tm day{};
    gmtime_r(&t, &day);
    // Large enough for three ints of up to 11 characters each and the closing zero, so no value
    // can be cut short.
    char key[40];
    std::snprintf(key, sizeof key, "%04d%02d%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
    return key;
}

// Candles and insiders are appended oldest first, the distribution newest first. The Friday keys
// are what ties the three lists together.
void FillMarket(GameCenter& center)
{
    auto& candles = center.CandleList(GameCenter::kCandleWeek);
    auto& distribution = center.HoldingDistributionList();
    auto& insiders = center.SupervisorList();
    for (int w = 0; w < kWeeks; ++w) {
        auto* candle = new GameCenter::CandleChartData;
        candle->key = Friday(w);
        candle->close = 100.0f + static_cast<float>(w % 50);
        candle->high = candle->close + 3;
        candle->low = candle->close - 3;
        candles.Append(candle);
        auto* insider = new GameCenter::SupervisorData;
        // The same key as the candle, so each week has one record in both lists.
        insider->key = candle->key;
        insider->value2 = 100000 + w;
        insider->value3 = 200000;
        // value2 rises by 1 a week while value4 falls by 1, so the two always add up to 400000.
        insider->value4 = 300000 - w;
        insider->value5 = 9000000;
        insiders.Append(insider);
    }
    // The test reads w before lowering it, so the body sees 998 down to 0.
    for (int w = kWeeks; w-- > 0;) {
        auto* week = new GameCenter::ShareHoldingDistribution;
        week->key = Friday(w);
        week->value3 = 20000 + w;
        week->value4 = 9000000;
        for (int k = 0; k < 15; ++k) {
            week->levels[k][0] = static_cast<float>(1000 - 60 * k);
            // The weekly change depends on the level: in week 10 level 2 holds 30000 + 13 * 10 * 2
            // = 30260, while levels 0, 4, 8 and 12 stay the same in all weeks.
            week->levels[k][1] = static_cast<float>(10000 * (k + 1) + 13 * w * (k % 4));
            // The fifteen shares add up to 100, since 1 + 2 + ... + 15 = 120 and 120 / 1.2 = 100.
            week->levels[k][2] = static_cast<float>(k + 1) / 1.2f;
        }
        distribution.Append(week);
    }
    auto& details = center.SupervisorDetailList();
    for (int i = 0; i < kWeeks; ++i) {
        auto* detail = new GameCenter::SupervisorDetail;
        detail->yearMonth = 202611;
        detail->text1 = "Director";
        detail->text2 = "Insider " + std::to_string(i) + " of the board";
        detail->value3 = 1000 * i;
        // Runs from -3 to 3, so the list shows falls, zeros and rises.
        detail->value7 = i % 7 - 3;
        // True for details 0, 11, 22 and so on up to 990, which is 91 of the 999.
        detail->placeholder7 = i % 11 == 0;
        details.Append(detail);
    }
    auto* holdings = new GameCenter::SupervisorData;
    holdings->value1 = 1000;
    holdings->value2 = 2000;
    holdings->value3 = 1500;
    holdings->value4 = 500;
    holdings->value5 = 9000;
    // Goes in front of the 999 weekly records and has no key, so the list ends up with 1000
    // entries and the weekly ones start at index 1.
    insiders.Insert(0, holdings);
    auto* basic = new GameCenter::BasicData;
    basic->text4 = "Chair";
    basic->text5 = "Manager";
    basic->value6 = 25930.4;
    basic->text7 = "19870221";
    basic->text9 = "19940905";
    basic->text10 = "03-5636688";
    basic->text13 = std::string(600, 'b');
    basic->text17 = "Semiconductors";
    center.BasicDataList().Append(basic);
}

// Null when the project has no object of that name.
Control* Named(UI& ui, const char* name)
{
    const YRObject* object = ui.GetProject().FindObject(name);
    return object ? object->GetControl() : nullptr;
}

// Body is called with the context and the open page, and only once the page shows all its weeks;
// otherwise the run is skipped with an error.
template <class Body>
void WithShareholderPage(benchmark::State& state, Body body)
{
    InMedia media(state);
    if (!media.Ok())
        return;
    GameCenter center(nullptr);
    GameCenter::SetMain(&center);
    FillMarket(center);
    InWindow(state, [&](RTContext& context) {
        auto* page = new AnalyseShareholderUI;
        page->Open(true);
        page->SetVisible(true);
        for (int i = 0; i < 4; ++i)
            context.Tick();
        if (page->GetWeekRows().size() != static_cast<size_t>(kWeeks)) {
            state.SkipWithError("the page is not showing its weeks");
            return;
        }
        body(context, *page);
    });
    // Reached on the skip path too, because the returns above leave the lambda alone.
    GameCenter::SetMain(nullptr);
}

void BM_BuildWeekRows(benchmark::State& state)
{
    WithShareholderPage(state, [&](RTContext&, AnalyseShareholderUI& page) {
        for (auto _ : state)
            page.BuildWeekRows();
    });
}
BENCHMARK(BM_BuildWeekRows)->Unit(benchmark::kMillisecond);

void BM_BuildHolderPage(benchmark::State& state)
{
    WithShareholderPage(state, [&](RTContext&, AnalyseShareholderUI& page) {
        // The insiders' page is chosen through its button's handler before the loop, so switching
        // to it is not timed.
        page.OnPageClick(Named(page, "PageButton2"));
        for (auto _ : state)
            page.BuildHolderPage();
        state.counters["items"] = static_cast<double>(page.GetListItems().size());
    });
}
BENCHMARK(BM_BuildHolderPage)->Unit(benchmark::kMillisecond);

void BM_ShareholderFrame(benchmark::State& state)
{
    WithShareholderPage(state, [&](RTContext& context, AnalyseShareholderUI& page) {
        Control* ratio = Named(page, "RatioPanel");
        // The double click lands a third of the way across the panel, at 300 for a width of 900.
        // It is what brings up the cursor, as the check below confirms.
        page.OnChartDoubleClick(ratio, 0, ratio ? ratio->Width / 3 : 0, 5);
        context.Tick();
        if (!page.IsCursorOn()) {
            state.SkipWithError("no cursor");
            return;
        }
        // Taken before the loop, so a requested picture adds nothing to the measured frames.
        if (const char* shot = std::getenv("HOLDINGS_BENCH_PNG"))
            context.CaptureScreen(0, 0, 1920, 1080, shot);  // to look at the frame
        MeasureFrames(state, context);
    });
}
BENCHMARK(BM_ShareholderFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SupervisorFrame(benchmark::State& state)
{
    InMedia media(state);
    if (!media.Ok())
        return;
    GameCenter center(nullptr);
    GameCenter::SetMain(&center);
    FillMarket(center);
    InWindow(state, [&](RTContext& context) {
        auto* page = new AnalyseSupervisorUI;
        page->Open(true);
        page->SetVisible(true);
        for (int i = 0; i < 3; ++i)
            context.Tick();
        // The pie needs its five slices and the table at least seven entries before a frame counts
        // as the full page.
        if (page->GetSlices().size() != 5 || page->GetEntries().size() < 7) {
            state.SkipWithError("the page is not showing its holdings");
            return;
        }
        MeasureFrames(state, context);
    });
    GameCenter::SetMain(nullptr);
}
BENCHMARK(BM_SupervisorFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

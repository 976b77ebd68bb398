// The TAIEX overview page:
//   Market1Frame/N   one frame of the page at 1920 x 1080, including
//                    llvmpipe's work (glFinish): N = 1 with 50 weight rows,
//                    40 sectors, the trend view of 4 x 270 minute points with
//                    its cursor on and a full ranking board; N = 0 the page
//                    with no data, for comparison. Counter cpu_ms: this
//                    thread's CPU time per frame.
//   BuildUpDown      the up/down view of 12 buckets of 270 (time, count)
//                    pairs each.
#include "frametiming.h"
#include "screenbench.h"

#include "Vexo/ui/uimanager.h"
#include "Vexo/widgets/button.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/overview/market1ui.h"

#include <GLES/gl.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

// Twelve buckets, each with a count for every minute of the day.
std::vector<Market1UI::UpDownRecord> DayOfBuckets()
{
    std::vector<Market1UI::UpDownRecord> records;
    for (int p = 0; p < Market1UI::kBuckets; ++p) {
        Market1UI::UpDownRecord record;
        record.name = Market1UI::kBucketNames[p];
        record.count = 20 + p * 7;
        // Times are written as hour times 100 plus minute, so they jump from 959 to 1000. Minute
        // 75 of bucket 2 becomes time 1015 with count (975 + 62) % 120 = 77.
        for (int minute = 0; minute < Market1UI::kTrendMinutes; ++minute)
            record.points.emplace_back((9 + minute / 60) * 100 + minute % 60, (minute * 13 + p * 31) % 120);
        records.push_back(std::move(record));
    }
    return records;
}

// Puts rows and records in place first and calls the page's sort, build and select methods after
// each group, since those work on what is already stored. Button handlers are called directly with
// their control, in place of a click.
void FillPage(Market1UI& page, GameCenter& center, const std::vector<std::string>& symbols)
{
    for (size_t i = 0; i < 50 && i < symbols.size(); ++i) {
        Market1UI::WeightRow row;
        row.symbol = symbols[i];
        row.name = "Stock " + symbols[i];
        // The index is cast to int before 10 is taken off, because an unsigned difference would
        // wrap for the first ten rows. Changes run from -7 to 7 percent and repeat after 21 rows.
        row.change = static_cast<float>(static_cast<int>(i % 21) - 10) * 0.7f;
        row.changeText = std::to_string(row.change) + "%";
        page.GetWeightRows().push_back(row);
    }
    page.SortWeightRows();
    for (int i = 0; i < 40; ++i) {
        Market1UI::SectorRow row;
        row.name = "Sector " + std::to_string(i + 1);
        // Flows fall from 3.0e8 for the first sector through zero at the 21st to -2.85e8 for the
        // last, so both signs appear.
        row.flow = static_cast<float>(20 - i) * 1.5e7f;
        page.GetSectorRows().push_back(row);
    }
    page.OnSectorKeyButton(page.Widget<Control>("NetFlowButton"));
    for (GameCenter::RankingList list : {GameCenter::kRankingTse, GameCenter::kRankingTseSell}) {
        for (size_t i = 0; i < 10 && i < symbols.size(); ++i) {
            auto* item = new GameCenter::StockRankingItem;
            item->symbol = symbols[i + (list == GameCenter::kRankingTse ? 0 : 10)];
            item->text2111 = std::to_string(100 - static_cast<int>(i));
            center.RankingItems(list).Append(item);
        }
    }
    page.BuildRankLists(false);
    page.SelectRankCategory(page.Widget<Control>("RankButton2"));
    for (Market1UI::UpDownRecord& record : DayOfBuckets()) {
        auto* bucket = new GameCenter::UpDown;
        bucket->key = record.name;
        bucket->count = record.count;
        for (const auto& point : record.points)
            bucket->points.push_back({point.first, point.second});
        center.UpDownList().Append(bucket);
    }
    // Must follow the loop above: the method is handed no records, so the buckets have to be in
    // the data service's list by now.
    page.BuildUpDown();
    page.SelectUpDownView(page.Widget<Control>("TypeButton1"));
    Control* trend = page.Widget<Control>("UDTrendPanel");
    page.ToggleTrendCursor(trend, 1, trend->Width / 2, 10);
}

void BM_Market1Frame(benchmark::State& state)
{
    // Must succeed before the presets are loaded; otherwise the benchmark returns without
    // measuring.
    InMedia media(state);
    if (!media.Ok())
        return;
    LoadStockPresets();
    std::vector<std::string> symbols;
    StockPreset::Table().ForEach([&symbols](BasePreset* record) {
        if (auto* stock = dynamic_cast<StockPreset*>(record))
            symbols.push_back(stock->StockNo);
        // The size is tested after the push, so the walk ends once 60 symbols are collected. A
        // smaller table gives fewer, and records that are not stocks are passed over.
        return symbols.size() < 60;
    });
    InWindow(state, [&](RTContext& context) {
        GameCenter center(nullptr);
        // The data service is made current before the page is created and withdrawn only after the
        // context has shut down, so the page does not outlast the service while it is in use.
        GameCenter::SetMain(&center);
        auto* page = new Market1UI;
        page->Open(true);
        page->SetVisible(true);
        // The data are placed directly: no request is due.
        for (int t = 0; t < Market1UI::kTimers; ++t)
            page->SetTimer(static_cast<Market1UI::Timer>(t), 0);
        if (state.range(0) != 0)
            FillPage(*page, center, symbols);
        // A few frames run first, so that the work of the page's first appearance stays out of the
        // measurement.
        for (int i = 0; i < 3; ++i)
            context.Tick();
        // With no change function, each measured frame is drawn whole.
        MeasureDrawnFrames(state, context, nullptr);
        state.counters["weights"] = static_cast<double>(page->GetWeightRows().size());
        context.Shutdown();
        GameCenter::SetMain(nullptr);
    });
}
BENCHMARK(BM_Market1Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BuildUpDown(benchmark::State& state)
{
    // The records are built once outside the loop, so the timing covers only turning them into a
    // view.
    const std::vector<Market1UI::UpDownRecord> records = DayOfBuckets();
    for (auto _ : state) {
        Market1UI::UpDownView view = Market1UI::BuildUpDownView(records);
        // Using the scale keeps the compiler from dropping the otherwise unused view.
        benchmark::DoNotOptimize(view.scale);
    }
}
BENCHMARK(BM_BuildUpDown)->Unit(benchmark::kMicrosecond);

} // namespace

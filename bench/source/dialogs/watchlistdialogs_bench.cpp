// The stock search and the batch dialog:
//   SearchKeystrokeRealTable  one change of the edit's text ("2", "23", a
//                             name fragment) matched over media/stock.txt;
//                             the goal is under 2 ms
//   SearchKeystroke30000      one character over a table of 30,000 rows
//   SearchFrame2000           one frame of the search dialog showing 2,000
//                             matches, at 1920 x 1080, glFinish included
//   BatchDragFrame            one frame of the batch dialog while a group row
//                             is dragged among 20 groups, with 200 stocks:
//                             the pointer's move through the window's input
//                             and the frame it draws; cpu_ms, draw_calls
#include "screenbench.h"

#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/listbox.h"
#include "source/dialogs/addstockbatchui.h"
#include "source/dialogs/searchui.h"
#include "source/market/gamecenter.h"
#include "source/market/stockmatch.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"

#include <GLES/gl.h>

#include <string>
#include <vector>

namespace {

void AddStocks(int first, int count, const std::string& prefix)
{
    for (int i = 0; i < count; ++i) {
        auto* stock = new StockPreset;
        stock->SetId(first + i);
        stock->StockNo = prefix + std::to_string(100000 + i);
        stock->Name = "測試股份" + std::to_string(i);
        stock->IsListed = 1 + i % 3;
        StockPreset::Table().Add(stock);
    }
}

void BM_SearchKeystrokeRealTable(benchmark::State& state)
{
    InMedia media(state);
    if (!media.Ok() || !LoadStockPresets()) {
        state.SkipWithError("stock table not loaded");
        return;
    }
    const char* texts[] = {"2", "23", "科技"};
    const std::string text = texts[state.range(0)];
    size_t found = 0;
    for (auto _ : state) {
        std::vector<std::string> rows = StockMatch::Find(text);
        found = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = double(StockPreset::Table().Count());
    state.counters["matches"] = double(found);
}
BENCHMARK(BM_SearchKeystrokeRealTable)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_SearchKeystroke30000(benchmark::State& state)
{
    StockPreset::Table().Clear();
    AddStocks(1, 30000, "9");
    size_t found = 0;
    for (auto _ : state) {
        std::vector<std::string> rows = StockMatch::Find("9");
        found = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["matches"] = double(found);
    StockPreset::Table().Clear();
}
BENCHMARK(BM_SearchKeystroke30000)->Unit(benchmark::kMillisecond);

void BM_SearchFrame2000(benchmark::State& state)
{
    InMedia media(state);
    if (!media.Ok())
        return;
    AddStocks(1, 2000, "8");
    InWindow(state, [&state](RTContext& context) {
        auto* search = new SearchUI;
        search->Open(false);
        search->ShowModal(true);
        search->GetEdit()->SetText("8");
        if (search->GetSuggestions()->Items.size() != 2000)
            state.SkipWithError("the search does not show 2,000 matches");
        for (int i = 0; i < 3; ++i)
            context.Tick();
        for (auto _ : state) {
            context.Tick();
            glFinish();
        }
    });
}
BENCHMARK(BM_SearchFrame2000)->Unit(benchmark::kMillisecond);

void BM_BatchDragFrame(benchmark::State& state)
{
    // The stock table loaded gives the rows added below their codes as keys:
    // the dialog finds its stocks by code.
    InMedia media(state, InMedia::kStringsAndStocks);
    if (!media.Ok())
        return;
    AddStocks(1, 200, "7");
    GameCenter::StockGroups().Clear();
    for (int g = 0; g < 20; ++g) {
        auto* group = new GameCenter::StockGroup;
        group->id = "g" + std::to_string(g);
        group->name = "群組" + std::to_string(g);
        group->sort = g;
        GameCenter::StockGroups().Append(group);
    }
    std::vector<std::string> codes;
    for (int i = 0; i < 200; ++i)
        codes.push_back("7" + std::to_string(100000 + i));
    InWindow(state, [&](RTContext& context) {
        auto* batch = new AddStockBatchUI;
        batch->Open(false);
        batch->SetStocks(codes);
        batch->ShowModal(true);
        if (batch->GetStockRows().size() != codes.size()) {
            state.SkipWithError("the dialog does not list its stocks");
            return;
        }
        Control* list = batch->GetProject().FindObject("GroupListPanel")->GetControl();
        Control* handle = batch->GetProject().FindObject("GroupMovePanel")->GetControl();
        // Through the window's pointer path, as a person drags: a move is an
        // input that marks a change, so each frame draws the row where the
        // pointer took it (a handler called directly marks none, and frames
        // at rest draw nothing).
        const int x = handle->Left + handle->Width / 2;
        const int y = handle->Top + handle->Height / 2;
        context.OnMouseMove(0, x, y);
        context.OnMouseDown(0, x, y);
        int pointer = y - list->Top;
        for (int i = 0; i < 3; ++i)
            context.Tick();
        MeasureDrawnFrames(state, context, [&] {
            // The pointer moves up and down the list, away from the edges.
            pointer = 40 + (pointer + 7) % (list->Height - 80);
            context.OnMouseMove(0, x, list->Top + pointer);
        });
        context.OnMouseUp(0, x, list->Top + pointer);
    });
    GameCenter::StockGroups().Clear();
}
BENCHMARK(BM_BatchDragFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/memo.h"
#include "benchtext.h"
#include "recordingscreen.h"

namespace {

// A quote list of four columns, scrolled to its last rows: one frame is its
// Update and Paint. The cost should not grow with the number of items.
void BM_ListBoxFrame(benchmark::State& state)
{
    RecordingScreen screen;
    auto list = RefPtr<ListBox>::Adopt(new ListBox);
    list->Width = 400;
    list->Height = 300;
    list->Headers = {"Code", "Name", "Price", "Change"};
    list->ShowHeader = true;
    list->ResetColumns();
    std::vector<std::string> items;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        items.push_back(std::to_string(1000 + i % 9000));
    list->SetItems(std::move(items));
    list->Update();
    list->OnScroll(1 << 30);
    for (auto _ : state) {
        list->Update();
        list->Paint();
        screen.display.ClearCalls();
    }
    state.counters["scrollY"] = list->GetScrollY();
}
BENCHMARK(BM_ListBoxFrame)->ArgName("items")->Arg(300)->Arg(30000);

using benchtext::Paragraph;

// One paragraph of the given size re-wrapped after a change of width (the
// memo joins its lines and wraps them again). The cost should grow with the
// text, not with its square.
void BM_MemoRewrap(benchmark::State& state)
{
    RecordingScreen screen;
    auto memo = RefPtr<Memo>::Adopt(new Memo);
    memo->Width = 300;
    memo->Height = 200;
    const std::string text = Paragraph(static_cast<size_t>(state.range(0)));
    memo->Lines.SetText(text, false);
    memo->Update();
    int width = 300;
    for (auto _ : state) {
        width = width == 300 ? 301 : 300;
        memo->Width = width;
        memo->Update();
        benchmark::DoNotOptimize(memo->Lines.Count());
    }
    state.counters["lines"] = memo->Lines.Count();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_MemoRewrap)->ArgName("bytes")->Arg(1000)->Arg(5000)->Arg(20000);

// A frame of a memo holding a wrapped 5 kB paragraph, scrolled to the end.
void BM_MemoFrame(benchmark::State& state)
{
    RecordingScreen screen;
    auto memo = RefPtr<Memo>::Adopt(new Memo);
    memo->Width = 300;
    memo->Height = 200;
    memo->Lines.SetText(Paragraph(5000), false);
    memo->Update();
    memo->OnScroll(1 << 30);
    for (auto _ : state) {
        memo->Update();
        memo->Paint();
        screen.display.ClearCalls();
    }
}
BENCHMARK(BM_MemoFrame);

}  // namespace

#include <benchmark/benchmark.h>

#include <string>

#include "Vexo/ui/clipboard.h"
#include "Vexo/ui/localclipboard.h"
#include "Vexo/widgets/richedit.h"
#include "Vexo/widgets/richeditline.h"
#include "benchtext.h"
#include "recordingscreen.h"

namespace {

using benchtext::Paragraph;

RefPtr<RichEdit> MakeEditor(const std::string& text)
{
    auto rich = RefPtr<RichEdit>::Adopt(new RichEdit);
    rich->Width = 300;
    rich->Height = 200;
    rich->Lines.SetText(text, false);
    rich->Update();
    rich->WrapAll();
    return rich;
}

// A key typed at the start of one paragraph of the given size and taken
// back with Backspace: both push the rest of the paragraph along its lines
// and pull it back. The cost should grow with the text, not with its square.
void BM_RichEditTypeAtStart(benchmark::State& state)
{
    RecordingScreen screen;
    const std::string text = Paragraph(static_cast<size_t>(state.range(0)));
    auto rich = MakeEditor(text);
    RichEditLine* editor = rich->GetLineEditor();
    rich->SetCurrentLine(0, 0);
    for (auto _ : state) {
        editor->OnChar("x");
        editor->OnKeyDown(8);
    }
    if (rich->Lines.GetText(false) != text) state.SkipWithError("the text changed");
    state.counters["lines"] = rich->Lines.Count();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RichEditTypeAtStart)->ArgName("bytes")->Arg(1000)->Arg(5000)->Arg(20000);

// The same at the end of the text: only the last line changes.
void BM_RichEditTypeAtEnd(benchmark::State& state)
{
    RecordingScreen screen;
    const std::string text = Paragraph(static_cast<size_t>(state.range(0)));
    auto rich = MakeEditor(text);
    RichEditLine* editor = rich->GetLineEditor();
    const int last = rich->Lines.Count() - 1;
    rich->SetCurrentLine(last, static_cast<int>(rich->Lines[static_cast<size_t>(last)].size()));
    for (auto _ : state) {
        editor->OnChar("x");
        editor->OnKeyDown(8);
    }
    state.counters["lines"] = rich->Lines.Count();
}
BENCHMARK(BM_RichEditTypeAtEnd)->ArgName("bytes")->Arg(1000)->Arg(5000)->Arg(20000);

// One paragraph of the given size cut at its line feeds and wrapped from
// scratch.
void BM_RichEditRewrap(benchmark::State& state)
{
    RecordingScreen screen;
    const std::string text = Paragraph(static_cast<size_t>(state.range(0)));
    auto rich = MakeEditor(text);
    for (auto _ : state) {
        rich->Lines.SetText(text, false);
        benchmark::DoNotOptimize(rich->WrapAll());
    }
    state.counters["lines"] = rich->Lines.Count();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RichEditRewrap)->ArgName("bytes")->Arg(1000)->Arg(5000)->Arg(20000);

// A text of the given size with a line feed every 60 bytes pasted into an
// empty editor.
void BM_RichEditPaste(benchmark::State& state)
{
    RecordingScreen screen;
    LocalClipboard clipboard;
    std::string text = Paragraph(static_cast<size_t>(state.range(0)));
    for (size_t i = 60; i < text.size(); i += 60) text[i] = '\n';
    clipboard.SetText(text);
    auto rich = MakeEditor("");
    for (auto _ : state) {
        rich->Clear();
        rich->GetLineEditor()->Paste();
    }
    state.counters["lines"] = rich->Lines.Count();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RichEditPaste)->ArgName("bytes")->Arg(1000)->Arg(5000)->Arg(20000);

}  // namespace

// One long unbroken word (a pasted link, hash or run of digits: no blank to
// break at) wrapped to a 300-pixel width, at 5 to 100 kB, 8 pixels a byte:
//
//   WrapWord/N: WordWrap::WrapLines of a one-line list with a plain measure.
//   MemoWrapWord/N: Memo::WrapAll on the recording display.
//   RichEditPasteWord/N: the word pasted into an empty multi-line editor.
//   CharLengthWalk/N, CharLengthStepWalk/N: stepping through N bytes of
//     mixed text with TextUtil::CharLength, and with its forward-stepping
//     form that searches each byte for a NUL only once.
//
// Each piece of a wrapped word should cost about the same whatever the
// length of the word, so the time per byte stays flat from 5 to 100 kB.
#include <benchmark/benchmark.h>

#include <string>

#include "Vexo/base/textutil.h"
#include "Vexo/files/stringlist.h"
#include "Vexo/ui/localclipboard.h"
#include "Vexo/ui/wordwrap.h"
#include "Vexo/widgets/memo.h"
#include "Vexo/widgets/richedit.h"
#include "Vexo/widgets/richeditline.h"
#include "recordingscreen.h"

namespace {

constexpr int kWidth = 300;

std::string Word(int64_t bytes)
{
    std::string word;
    word.reserve(static_cast<size_t>(bytes));
    for (int64_t i = 0; i < bytes; ++i)
        word += static_cast<char>('a' + i % 26);
    return word;
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("bytes")->Arg(5000)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}

void Report(benchmark::State& state, int lines, size_t bytes)
{
    state.counters["lines"] = lines;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void BM_WrapWord(benchmark::State& state)
{
    const std::string word = Word(state.range(0));
    const WordWrap::MeasureFn measure = [](const std::string& text) { return static_cast<int>(text.size()) * 8; };
    StringList lines;
    for (auto _ : state) {
        lines.Clear();
        lines.Add(word);
        WordWrap::WrapLines(lines, kWidth, measure);
    }
    Report(state, lines.Count(), word.size());
}
BENCHMARK(BM_WrapWord)->Apply(Sizes);

void BM_MemoWrapWord(benchmark::State& state)
{
    RecordingScreen screen;
    const std::string word = Word(state.range(0));
    auto memo = RefPtr<Memo>::Adopt(new Memo);
    memo->Width = kWidth;
    memo->Height = 200;
    memo->Update();
    for (auto _ : state) {
        memo->Lines.SetText(word, false);
        benchmark::DoNotOptimize(memo->WrapAll());
    }
    Report(state, memo->Lines.Count(), word.size());
}
BENCHMARK(BM_MemoWrapWord)->Apply(Sizes);

void BM_RichEditPasteWord(benchmark::State& state)
{
    RecordingScreen screen;
    LocalClipboard clipboard;
    const std::string word = Word(state.range(0));
    clipboard.SetText(word);
    auto rich = RefPtr<RichEdit>::Adopt(new RichEdit);
    rich->Width = kWidth;
    rich->Height = 200;
    rich->Update();
    for (auto _ : state) {
        rich->Clear();
        rich->GetLineEditor()->Paste();
    }
    if (rich->Lines.GetText(false) != word) state.SkipWithError("the pasted text changed");
    Report(state, rich->Lines.Count(), word.size());
}
BENCHMARK(BM_RichEditPasteWord)->Apply(Sizes);

std::string MixedText(int64_t bytes)
{
    static const char kRound[] = "price \xE5\x8F\xB0\xE7\xA9\x8D up \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD ";
    std::string text;
    while (static_cast<int64_t>(text.size()) < bytes)
        text += kRound;
    return text;
}

void BM_CharLengthWalk(benchmark::State& state)
{
    const std::string text = MixedText(state.range(0));
    for (auto _ : state) {
        int count = 0;
        for (int p = 0, n; (n = TextUtil::CharLength(text, p)) > 0; p += n)
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CharLengthWalk)->Apply(Sizes);

void BM_CharLengthStepWalk(benchmark::State& state)
{
    const std::string text = MixedText(state.range(0));
    for (auto _ : state) {
        int count = 0;
        int clean = 0;
        for (int p = 0, n; (n = TextUtil::CharLength(text, p, clean)) > 0; p += n)
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CharLengthStepWalk)->Apply(Sizes);

}  // namespace

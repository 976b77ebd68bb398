/*
 * Times four pieces of widget work: word wrapping alone, label layout, button painting and a
 * scroll bar frame. The wrapping runs on plain strings with no screen, while each widget benchmark
 * keeps a RecordingScreen alive for as long as its widget is used. Widgets are set up before the
 * timed loop, so only the repeated layout or painting is measured.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Vexo/files/stringlist.h"
#include "Vexo/ui/wordwrap.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "benchtext.h"
#include "recordingscreen.h"

namespace {

using benchtext::WordLines;

// The wrapping walk alone, with an arithmetic measure.
void BM_WrapLines(benchmark::State& state)
{
    const std::string text = WordLines(static_cast<int>(state.range(0)));
    // Seven pixels a byte: at a width of 300, 42 bytes fit (294) and 43 do not (301).
    auto measure = [](const std::string& s) { return static_cast<int>(s.size()) * 7; };
    for (auto _ : state) {
        // WrapLines works on the list it is given, so each round starts from a fresh, unwrapped
        // one.
        StringList lines;
        lines.SetText(text, false);
        WordWrap::WrapLines(lines, 300, measure);
        benchmark::DoNotOptimize(lines.Count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WrapLines)->Arg(50)->Arg(500);

// One label layout per round, measuring through the canvas and the display.
void BM_LabelLayout(benchmark::State& state)
{
    RecordingScreen screen;
    auto label = RefPtr<Label>::Adopt(new Label);
    label->Width = 300;
    label->Height = 200;
    label->Caption = WordLines(60);
    // The argument turns on exactly one mode: 0 wraps, 1 truncates with an ellipsis, 2 scales.
    label->CaptionAutoWrap = state.range(0) == 0;
    label->TruncateType = state.range(0) == 1 ? Label::TRUNCATE_ELLIPSIS : Label::TRUNCATE_NONE;
    label->CaptionAutoScale = state.range(0) == 2;
    for (auto _ : state) {
        label->Relayout();
        label->Update();
        benchmark::DoNotOptimize(label->GetLines().Count());
    }
}
BENCHMARK(BM_LabelLayout)->ArgName("wrap0_truncate1_scale2")->Arg(0)->Arg(1)->Arg(2);

// A frame of a laid-out button: face, bevel, caption.
void BM_ButtonPaint(benchmark::State& state)
{
    RecordingScreen screen;
    auto button = RefPtr<Button>::Adopt(new Button);
    button->Width = 120;
    button->Height = 32;
    button->Caption = "Buy";
    for (auto _ : state) {
        button->Paint();
        // Drops this round's recorded calls, so the record does not grow with the iteration count.
        screen.display.ClearCalls();
    }
}
BENCHMARK(BM_ButtonPaint);

// A frame of a scroll bar: layout of track, arrows and thumb, then painting.
void BM_ScrollBarFrame(benchmark::State& state)
{
    RecordingScreen screen;
    auto bar = RefPtr<ScrollBar>::Adopt(new ScrollBar);
    bar->Width = 400;
    bar->Height = 16;
    bar->Max = 1000;
    bar->AutoDragSize = true;
    int position = 0;
    for (auto _ : state) {
        // Runs from 0 to 999 and starts again, so the thumb has a new position in every frame.
        bar->Position = position++ % 1000;
        bar->Update();
        bar->Paint();
        screen.display.ClearCalls();
    }
}
BENCHMARK(BM_ScrollBarFrame);

}  // namespace

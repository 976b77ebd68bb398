// Measuring in a long edit: caret placement from a pointer x and the
// per-frame caret update, on texts of N bytes (mixed ASCII and three-byte
// characters).
//
//   EditCaretFromX/N: SetCaretFromX at eight x positions across the edit,
//     with the fixed-metrics font. Bisection over the prefix widths: about
//     2 log2(N) prefix measurements per hit test, so time grows as N log N.
//   EditNaiveHitTest/N: the same hit test measuring every prefix in turn,
//     for comparison (quadratic).
//   EditUpdateCaret/N: the per-frame caret update with the caret in the
//     middle (mask, snap walk, one prefix measurement), fixed-metrics font.
//   EditFrameFreeType/N: Update and Paint of a focused edit on the headless
//     GL context with the window's FreeType font; EditCaretFromXFreeType/N
//     the hit test with that font; EditDragFreeType/N one press, 40 moves
//     and a release (items: pointer events).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/shapefontwin32ex.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/widgets/edit.h"
#include "platform/headlessgl.h"
#include "recordingscreen.h"

namespace {

std::string LongText(int bytes)
{
    static const char kRound[] = "price \xE5\x8F\xB0\xE7\xA9\x8D up ";  // 15 bytes
    std::string text;
    while (static_cast<int>(text.size()) + 15 <= bytes) text += kRound;
    text.append(static_cast<size_t>(bytes) - text.size(), 'x');
    return text;
}

RefPtr<Edit> MakeEdit(const std::string& text)
{
    auto edit = RefPtr<Edit>::Adopt(new Edit);
    edit->Width = 400;
    edit->Height = 20;
    edit->MaxLength = 0;
    edit->SetText(text);
    return edit;
}

struct GlScreen {
    GlScreen()
    {
        if (!gl.Create(640, 480)) return;
        display.Init(nullptr, 640, 480);
        display.ReleaseFonts();
        display.ClearListeners();
        display.AddListener(new ShapeFontWin32Ex);
        display.InitFonts(256, 256, 500);
        display.Begin2D();
        ShapeDisplay::SetCurrent(&display);
        ok = true;
    }
    ~GlScreen() { ShapeDisplay::SetCurrent(nullptr); }
    HeadlessGL gl;
    glesDisplay display;
    bool ok = false;
};

// A focused edit of the manager with a text of that many bytes, caret at the end.
RefPtr<Edit> FocusedAtEnd(ControlManager& manager, int bytes)
{
    auto edit = MakeEdit(LongText(bytes));
    manager.AddControl(edit.Get());
    manager.SetFocus(edit.Get());
    edit->SetCaret(static_cast<int>(edit->Text.size()));
    edit->UpdateCaret();
    return edit;
}

// False, with the benchmark skipped, when there is no GL context.
bool Ready(const GlScreen& screen, benchmark::State& state)
{
    if (!screen.ok) state.SkipWithError(screen.gl.Error().c_str());
    return screen.ok;
}

void HitTests(benchmark::State& state, Edit& edit)
{
    edit.SetCaret(static_cast<int>(edit.Text.size()));
    edit.UpdateCaret();
    int sink = 0;
    for (auto _ : state) {
        for (int x = 0; x < 400; x += 50) {
            edit.SetCaretFromX(x);
            sink += edit.GetCaret();
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * 8);
    state.SetComplexityN(state.range(0));
}

void EditCaretFromX(benchmark::State& state)
{
    RecordingScreen screen;
    auto edit = MakeEdit(LongText(static_cast<int>(state.range(0))));
    HitTests(state, *edit);
}
BENCHMARK(EditCaretFromX)->Arg(512)->Arg(2048)->Arg(8192)->Complexity();

// Every boundary measured in turn, as a walk without bisection would.
void EditNaiveHitTest(benchmark::State& state)
{
    RecordingScreen screen;
    const std::string text = LongText(static_cast<int>(state.range(0)));
    auto edit = MakeEdit(text);
    edit->SetCaret(static_cast<int>(text.size()));
    edit->UpdateCaret();
    const int scrollX = edit->GetScrollX();
    int sink = 0;
    for (auto _ : state) {
        for (int x = 0; x < 400; x += 50) {
            int previous = 0, answer = static_cast<int>(text.size());
            for (int p = 0, n; (n = Edit::CharStep(text, p)) > 0; p += n) {
                int width = 0, offset = p + n;
                edit->MeasurePrefix(text, width, offset);
                const int b = scrollX + width;
                if (x <= (previous + b) / 2) {
                    answer = p;
                    break;
                }
                previous = b;
            }
            sink += answer;
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * 8);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(EditNaiveHitTest)->Arg(512)->Arg(1024)->Arg(2048)->Complexity();

void EditUpdateCaret(benchmark::State& state)
{
    RecordingScreen screen;
    auto edit = MakeEdit(LongText(static_cast<int>(state.range(0))));
    edit->SetCaret(static_cast<int>(edit->Text.size()) / 2);
    for (auto _ : state) edit->UpdateCaret();
    benchmark::DoNotOptimize(edit->GetCaretX());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(EditUpdateCaret)->Arg(512)->Arg(2048)->Arg(8192)->Complexity();

void EditCaretFromXFreeType(benchmark::State& state)
{
    GlScreen screen;
    if (!Ready(screen, state)) return;
    auto edit = MakeEdit(LongText(static_cast<int>(state.range(0))));
    HitTests(state, *edit);
}
BENCHMARK(EditCaretFromXFreeType)->Arg(2048);

// A pointer drag across a focused edit: the press measures, the moves reuse.
void EditDragFreeType(benchmark::State& state)
{
    GlScreen screen;
    if (!Ready(screen, state)) return;
    ControlManager manager;
    auto edit = FocusedAtEnd(manager, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        edit->OnMouseDown(0, 0, 5);
        for (int x = 0; x < 400; x += 10) edit->OnMouseMove(x, 5);
        edit->OnMouseUp(0, 399, 5, false);
    }
    state.SetItemsProcessed(state.iterations() * 42);
}
BENCHMARK(EditDragFreeType)->Arg(2048);

void EditFrameFreeType(benchmark::State& state)
{
    GlScreen screen;
    if (!Ready(screen, state)) return;
    ControlManager manager;
    auto edit = FocusedAtEnd(manager, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        edit->Update();
        edit->Paint();
    }
}
BENCHMARK(EditFrameFreeType)->Arg(2048);

}  // namespace

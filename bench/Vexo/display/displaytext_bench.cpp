// Frame cost of text on the headless GL context with the window's font
// set-up (256 x 256 rasteriser surfaces, 500 cached texts, so 501 entries).
//
//   DisplayTextFrame/N: one frame draws N distinct labels. Up to 501 they
//     all stay cached and a frame costs N textured quads; beyond that the
//     least-recently-used order evicts each label just before it is drawn
//     again, so every text is rasterised every frame.
//   DisplayTextHit/S: one cached text drawn with S entries in the cache (an
//     unbounded cache): the hash index keeps the lookup flat as S grows.
//   DisplayTextMiss: one text rasterised and uploaded (cache emptied first).
//   DisplayTextNewPerFrame/N: a quote board's frame: 100 texts that stay the
//     same (names in one font, headings in a bold larger one) and N price
//     texts never drawn before, in a third size, each over its own cell
//     background. Both figures count: wall time with llvmpipe's work and the
//     main thread's CPU time.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/shapefontwin32ex.h"
#include "platform/headlessgl.h"

namespace {

// One window-sized context per benchmark.
struct Window {
    Window()
    {
        if (!gl.Create(1280, 720))
            return;
        display.Init(nullptr, 1280, 720);
        display.ReleaseFonts();
        display.ClearListeners();
        font = new ShapeFontWin32Ex;
        display.AddListener(font);
        display.InitFonts(256, 256, 500);
        display.SetFont("", 12, 0);
        display.Begin2D();
        ok = true;
    }
    HeadlessGL gl;
    glesDisplay display;
    ShapeFontWin32Ex* font = nullptr;
    bool ok = false;
};

std::vector<std::string> Labels(int n)
{
    std::vector<std::string> labels;
    for (int i = 0; i < n; ++i)
        labels.push_back("6A01 星河電 " + std::to_string(1000 + i));
    return labels;
}

void DisplayTextFrame(benchmark::State& state)
{
    Window w;
    if (!w.ok) {
        state.SkipWithError(w.gl.Error().c_str());
        return;
    }
    const std::vector<std::string> labels = Labels(static_cast<int>(state.range(0)));
    auto frame = [&] {
        w.display.Clear(0xFF261C1Bu);
        int y = 0;
        for (const std::string& text : labels) {
            w.display.TextOut(text, (y / 720) * 160, y % 720);
            y += 18;
        }
        glFinish();
    };
    frame();  // warm: fills the cache as far as it goes
    for (auto _ : state)
        frame();
    state.counters["texts"] = static_cast<double>(labels.size());
    state.counters["cached"] = static_cast<double>(w.display.GetTextCacheSize());
    state.counters["texts_per_s"] =
        benchmark::Counter(static_cast<double>(labels.size()), benchmark::Counter::kIsIterationInvariantRate);
}
// Real time: llvmpipe rasterises on its own threads.
BENCHMARK(DisplayTextFrame)->Arg(100)->Arg(300)->Arg(500)->Arg(501)->Arg(502)->Arg(600)->Arg(1000)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void DisplayTextHit(benchmark::State& state)
{
    Window w;
    if (!w.ok) {
        state.SkipWithError(w.gl.Error().c_str());
        return;
    }
    w.display.InitFonts(256, 256, 0);
    const std::vector<std::string> labels = Labels(static_cast<int>(state.range(0)));
    for (const std::string& text : labels)
        w.display.TextOut(text, 0, 0);
    glFinish();
    int width = 0, height = 0;
    size_t i = 0;
    for (auto _ : state) {
        // The lookup alone: a cached extent answers without the rasteriser.
        benchmark::DoNotOptimize(w.display.TextExtent(labels[i], width, height));
        i = (i + 7919) % labels.size();
    }
    state.counters["cached"] = static_cast<double>(w.display.GetTextCacheSize());
}
BENCHMARK(DisplayTextHit)->Arg(100)->Arg(1000)->Arg(10000);

void DisplayTextMiss(benchmark::State& state)
{
    Window w;
    if (!w.ok) {
        state.SkipWithError(w.gl.Error().c_str());
        return;
    }
    for (auto _ : state) {
        w.display.ReleaseFonts();
        w.display.TextOut("6A01 星河電 1234", 0, 0);
        glFinish();
    }
}
BENCHMARK(DisplayTextMiss)->Unit(benchmark::kMicrosecond)->UseRealTime();

void DisplayTextNewPerFrame(benchmark::State& state)
{
    Window w;
    if (!w.ok) {
        state.SkipWithError(w.gl.Error().c_str());
        return;
    }
    const int fresh = static_cast<int>(state.range(0));
    const std::vector<std::string> labels = Labels(100);
    int serial = 0;
    auto frame = [&] {
        w.display.Begin2D();
        w.display.Clear(0xFF261C1Bu);
        for (size_t i = 0; i < labels.size(); ++i) {
            const int x = static_cast<int>(i / 40) * 420, y = static_cast<int>(i % 40) * 18;
            w.display.SetColor(i % 2 ? 0xFF2A1E1Au : 0xFF221814u);
            w.display.FillRect(x, y, 400, 18);
            w.display.SetFont("", i % 10 ? 12 : 14, i % 10 ? 0 : ShapeDisplay::FontBold);
            w.display.TextOut(labels[i], x, y);
        }
        w.display.SetFont("", 13, 0);
        for (int i = 0; i < fresh; ++i) {
            char price[32];
            std::snprintf(price, sizeof price, "%d.%02d", 100 + serial / 100, serial % 100);
            ++serial;
            const int x = 1040 + (i % 2) * 110, y = (i / 2) * 18 % 720;
            w.display.SetColor(0xFF303030u);
            w.display.FillRect(x, y, 100, 18);
            w.display.TextOut(price, x, y);
        }
        w.display.End2D();
        glFinish();
    };
    frame();  // warm: the unchanging texts are cached
    for (auto _ : state)
        frame();
    state.counters["new_texts"] = static_cast<double>(fresh);
    state.counters["quads"] = static_cast<double>(w.display.GetQuadCount()) / static_cast<double>(state.iterations() + 1);
    state.counters["quad_calls"] =
        static_cast<double>(w.display.GetQuadDrawCalls()) / static_cast<double>(state.iterations() + 1);
}
BENCHMARK(DisplayTextNewPerFrame)->Arg(0)->Arg(7)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

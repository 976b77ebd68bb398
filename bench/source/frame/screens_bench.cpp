// The screen framework's costs:
//   TextCacheFrame/N   one frame drawing N distinct texts through a window's
//                      text cache (500 entries + the one being added): up to
//                      501 every text is a hit; from 502 on each text is
//                      evicted just before its next use and rasterised again.
//                      Counters: distinct texts and rasterisations per frame.
//   OnSize500          fitting a screen of 500 controls to a new window size.
//   OverlayFrame       one frame of a full screen (200 controls) with the busy
//                      indicator and a message box over it, at 1920 x 1080,
//                      including llvmpipe's work (glFinish).
#include <benchmark/benchmark.h>

#include "Vexo/display/glesdisplay.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "platform/headlessgl.h"
#include "source/frame/appevents.h"
#include "source/frame/customui.h"
#include "source/frame/customuimanager.h"
#include "source/frame/loadingui.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/rtcontext.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"

#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A screen whose layout file is chosen by the constructor, so one class serves every control
// count. CreateInstance hands the same path on, and a new instance therefore reads the same
// layout.
class BenchScreen : public CustomUI {
public:
    explicit BenchScreen(std::string layout) : layout_(std::move(layout)) {}
    const char* GetClassName() const override { return "BenchScreen"; }
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<BenchScreen>(layout_); }
    std::string GetLayoutFile() const override { return layout_; }

private:
    std::string layout_;
};

// A layout of a full-window base panel and `count` labels, panels and
// buttons in a grid, written to a temporary file.
std::string WriteLayout(int count)
{
    // A writable array, because mkdtemp replaces the six X characters in place. If no directory
    // can be made, the caller gets an empty path.
    char dir[] = "/tmp/screensbenchXXXXXX";
    if (!mkdtemp(dir))
        return std::string();
    const std::string path = std::string(dir) + "/bench.xml";
    std::ofstream out(path);
    out << "<?xml version='1.0'?>\n<YRProject>\n  <Objects>\n";
    // Writes one object element. The extra text goes inside the Property element as it stands, so
    // it must be complete, already escaped lines or empty.
    auto object = [&out](const std::string& name, int type, int left, int top, int width, int height,
                         const std::string& extra) {
        out << "    <Object>\n      <Name>" << name << "</Name>\n      <Type>" << type
            << "</Type>\n      <Property>\n        <Left>" << left << "</Left>\n        <Top>" << top
            << "</Top>\n        <Width>" << width << "</Width>\n        <Height>" << height << "</Height>\n"
            << extra << "      </Property>\n    </Object>\n";
    };
    object("BasePanel", 3, 0, 0, 1920, 1024, "        <Color>ff1c1b26</Color>\n");
    const int types[] = {10, 2, 0};
    for (int i = 0; i < count; ++i) {
        const int type = types[i % 3];
        const std::string caption = type == 2 ? "" : "        <Caption>Item " + std::to_string(i) + "</Caption>\n";
        // Twenty columns 95 apart and rows 40 apart: item 45 is in column 5, row 2, at left 485,
        // top 90, with group 13. Even 500 items fit the base panel, as the last of 25 rows starts
        // at 970 and ends at 1006.
        object("C" + std::to_string(i), type, 10 + (i % 20) * 95, 10 + (i / 20) * 40, 90, 36,
               caption + "        <GroupId>" + std::to_string(i % 16) + "</GroupId>\n");
    }
    out << "  </Objects>\n</YRProject>\n";
    // The stream is flushed and closed as the function returns, so the caller can open the
    // finished file at once.
    return path;
}

// Holds a headless GL context and the program context running on it. gl is declared first, so it
// outlives the context's shutdown, which the destructor does explicitly. Open must succeed before
// context is used; on failure it has already reported the error to the benchmark, and the caller
// just leaves the measuring out.
struct Window {
    HeadlessGL gl;
    RefPtr<RTContext> context;

    bool Open(int width, int height, benchmark::State& state)
    {
        if (!gl.Create(width, height)) {
            state.SkipWithError(gl.Error().c_str());
            return false;
        }
        context = RefPtr<RTContext>::Adopt(new RTContext);
        context->MakeCurrent();
        context->Init(width, height, nullptr);
        return true;
    }
    ~Window()
    {
        // Null when the GL context could not be created, since Open returns before making it.
        if (context)
            context->Shutdown();
        context.Reset();
        // Drained after the context is released, so that work queued during the shutdown is taken
        // too and does not reach the next benchmark.
        MainThreadQueue::DrainAll();
    }
};

void BM_TextCacheFrame(benchmark::State& state)
{
    Window window;
    if (!window.Open(1137, 640, state))
        return;
    glesDisplay* display = window.context->GetDisplay();
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back("Quote " + std::to_string(1000 + i));
    auto frame = [&]() {
        display->Begin2D();
        display->SetFont("", 14, 0);
        // Ten columns of 110 and forty rows of 16 fill the 1137 x 640 window. From text 400 on the
        // rows wrap, so text 400 is drawn over text 0 at the origin; this keeps every text inside
        // the window for the larger counts.
        for (int i = 0; i < count; ++i)
            display->TextOut(texts[static_cast<size_t>(i)], (i % 10) * 110, (i / 10) % 40 * 16);
        display->End2D();
        glFinish();
    };
    // Untimed frames that fill the cache, so the timed ones start from its steady state.
    frame();
    frame();
    int texts_ = 0;
    int misses = 0;
    for (auto _ : state) {
        frame();
        // Overwritten in each iteration, so the counters show the last frame's numbers and not a
        // sum over the run.
        texts_ = display->GetFrameTextCount();
        misses = display->GetFrameTextMisses();
    }
    state.counters["texts"] = texts_;
    state.counters["rasterised"] = misses;
    state.counters["cached"] = static_cast<double>(display->GetTextCacheSize());
}
BENCHMARK(BM_TextCacheFrame)->Arg(100)->Arg(400)->Arg(501)->Arg(502)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_OnSize500(benchmark::State& state)
{
    const std::string layout = WriteLayout(500);
    UIManager::SetCurrent(nullptr);
    auto manager = std::make_unique<CustomUIManager>();
    manager->SetScreenSize(1920, 1080);
    auto* screen = new BenchScreen(layout);
    if (!screen->Open(true)) {
        state.SkipWithError("layout did not load");
        return;
    }
    bool wide = false;
    for (auto _ : state) {
        // Flips between two window sizes, so the average covers fitting the controls both up and
        // down. Setting one size repeatedly would give the screen nothing new to fit.
        wide = !wide;
        if (wide)
            manager->SetScreenSize(1920, 1080);
        else
            manager->SetScreenSize(1600, 900);
    }
    manager.reset();
    UIManager::SetCurrent(nullptr);
    std::remove(layout.c_str());
}
BENCHMARK(BM_OnSize500)->Unit(benchmark::kMicrosecond);

void BM_OverlayFrame(benchmark::State& state)
{
    const std::string layout = WriteLayout(200);
    char cwd[4096] = {};
    // The working directory is saved here and restored at the end, because it belongs to the whole
    // process and later benchmarks depend on it. The layout path is absolute, so it still resolves
    // after the change.
    if (!getcwd(cwd, sizeof cwd) || chdir(MORV_SOURCE_DIR "/media") != 0) {
        state.SkipWithError("no media folder");
        return;
    }
    LoadStringPresets();
    {
        Window window;
        // When the window cannot open, the measuring is passed over but the cleanup below still
        // runs.
        if (window.Open(1920, 1080, state)) {
            auto* screen = new BenchScreen(layout);
            screen->Open(true);
            UIManager* manager = window.context->GetUIManager();
            manager->PostMessage(kMsgBusy, 1, 0, nullptr);
            screen->ShowMessageBox(StringPreset::GetString(9037), "bench", 1, 0, true);
            // Untimed ticks keep the first frames after opening the screen, the busy indicator and
            // the message box out of the measurement.
            for (int i = 0; i < 5; ++i)
                window.context->Tick();
            for (auto _ : state) {
                window.context->Tick();
                glFinish();
            }
        }
    }
    // Cleared only after the block above has destroyed the window and its screens, as the message
    // box text came from this table.
    StringPreset::Table().Clear();
    (void)chdir(cwd);
    std::remove(layout.c_str());
}
BENCHMARK(BM_OverlayFrame)->Unit(benchmark::kMillisecond);

} // namespace

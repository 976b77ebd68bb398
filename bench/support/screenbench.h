#pragma once
// What the screen benchmarks share: the media folder as the current folder
// with the string table loaded, and a 1920 x 1080 window context over a
// pbuffer, and its frames measured.
#include <benchmark/benchmark.h>

#include "Vexo/display/glesdisplay.h"
#include "Vexo/ui/uimanager.h"
#include "frametiming.h"
#include "platform/headlessgl.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/rtcontext.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/schoolstomp.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"

#include <cstdlib>
#include <unistd.h>

// The media folder as the current folder while the object lives.
class MediaFolder {
public:
    MediaFolder() { entered_ = getcwd(cwd_, sizeof cwd_) && chdir(MORV_SOURCE_DIR "/media") == 0; }
    ~MediaFolder()
    {
        if (entered_)
            (void)chdir(cwd_);
    }
    MediaFolder(const MediaFolder&) = delete;
    MediaFolder& operator=(const MediaFolder&) = delete;
    bool Entered() const { return entered_; }

private:
    char cwd_[4096] = {};
    bool entered_ = false;
};

// The media folder as the current folder for one benchmark, with the string
// table loaded, and the stock table too when asked.
class InMedia {
public:
    enum Tables { kStrings, kStringsAndStocks };

    explicit InMedia(benchmark::State& state, Tables tables = kStrings)
    {
        if (!folder_.Entered()) {
            state.SkipWithError("no media folder");
            return;
        }
        ok_ = LoadStringPresets();
        if (tables == kStringsAndStocks)
            LoadStockPresets();
    }
    ~InMedia()
    {
        StockPreset::Table().Clear();
        StringPreset::Table().Clear();
    }
    bool Ok() const { return ok_; }

private:
    MediaFolder folder_;
    bool ok_ = false;
};

// A window context of 1920 x 1080 over a pbuffer for one benchmark; one that
// draws nothing may ask for a smaller pbuffer. Like a window whose swaps keep
// the back buffer, it redraws only what changed (RTContext::SetKeepsPixels).
template <class Body>
inline void InWindow(benchmark::State& state, Body body, int surfaceWidth = 1920, int surfaceHeight = 1080)
{
    HeadlessGL gl;
    if (!gl.Create(surfaceWidth, surfaceHeight)) {
        state.SkipWithError(gl.Error().c_str());
        return;
    }
    RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
    context->MakeCurrent();
    context->Init(1920, 1080, nullptr);
    // A pbuffer keeps its pixels: a frame draws only what changed.
    context->SetKeepsPixels(true);
    body(*context);
    context->Shutdown();
    context.Reset();
    MainThreadQueue::DrainAll();
}


// A signed-in main frame of the window, shown, its first frames run.
inline MainFrameUI* OpenMainFrame(RTContext& context)
{
    auto* frame = new MainFrameUI;
    frame->Open(true);
    frame->SetVisible(true);
    context.GetUIManager()->PostMessage(SchoolStomp::kMsgBattery, 0, 0, nullptr);
    for (int i = 0; i < 3; ++i)
        context.Tick();
    return frame;
}

// Runs one frame and saves it as the PNG file the environment variable names,
// when it is set: to look at what a benchmark draws.
inline void CaptureFrameIfAsked(RTContext& context, const char* variable)
{
    const char* path = std::getenv(variable);
    if (!path)
        return;
    context.Tick();
    context.CaptureScreen(0, 0, 1920, 1080, path);
}

// Frames as MeasureFrames, with counter quad_calls: the display's batched
// draw calls per frame (charts' own arrays draw at once and are not counted).
inline void MeasureBatchedFrames(benchmark::State& state, RTContext& context)
{
    const glesDisplay* display = context.GetDisplay();
    const uint64_t quadCalls = display ? display->GetQuadDrawCalls() : 0;
    MeasureFrames(state, context);
    CountQuadCalls(state, display, quadCalls);
}

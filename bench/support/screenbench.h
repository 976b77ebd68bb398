#pragma once
// What the screen benchmarks share: the media folder as the current folder
// with the string table loaded, and a 1920 x 1080 window context over a
// pbuffer.
#include <benchmark/benchmark.h>

#include "platform/headlessgl.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/shell/mainthreadqueue.h"
#include "source/shell/rtcontext.h"

#include <unistd.h>

// The media folder as the current folder for one benchmark.
class InMedia {
public:
    explicit InMedia(benchmark::State& state)
    {
        if (!getcwd(cwd_, sizeof cwd_) || chdir(MORV_SOURCE_DIR "/media") != 0) {
            state.SkipWithError("no media folder");
            return;
        }
        ok_ = LoadStringPresets();
    }
    ~InMedia()
    {
        StockPreset::Table().Clear();
        StringPreset::Table().Clear();
        if (cwd_[0])
            (void)chdir(cwd_);
    }
    bool Ok() const { return ok_; }

private:
    char cwd_[4096] = {};
    bool ok_ = false;
};

// A window context of 1920 x 1080 over a pbuffer for one benchmark.
template <class Body>
inline void InWindow(benchmark::State& state, Body body)
{
    HeadlessGL gl;
    if (!gl.Create(1920, 1080)) {
        state.SkipWithError(gl.Error().c_str());
        return;
    }
    RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
    context->MakeCurrent();
    context->Init(1920, 1080, nullptr);
    body(*context);
    context->Shutdown();
    context.Reset();
    MainThreadQueue::DrainAll();
}


// The up/down ranking page's frame:
//   StockRankingFrame  one frame of the main frame showing the ranking page
//                      with 800 stocks in its list (index-feed points), at
//                      1920 x 1080 including llvmpipe's work (glFinish).
//                      Counter cpu_ms: this thread's CPU time per frame.
#include <benchmark/benchmark.h>

#include "frametiming.h"

#include "Vexo/ui/uimanager.h"
#include "platform/headlessgl.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/pagefactory.h"
#include "source/frame/rtcontext.h"
#include "source/lists/listpages.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/schoolstomp.h"
#include "source/overview/overviewpages.h"
#include "source/overview/stockrankingui.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"

#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The run is skipped if the stock table yields fewer rows than this.
constexpr int kStocks = 800;

void BM_StockRankingFrame(benchmark::State& state)
{
    char cwd[4096] = {};
    // The old folder is saved before the change so that the end of the run can return to it. If
    // either call fails the folder is unchanged, so the early return has nothing to undo.
    if (!getcwd(cwd, sizeof cwd) || chdir(MORV_SOURCE_DIR "/media") != 0) {
        state.SkipWithError("no media folder");
        return;
    }
    // The feeds connect nowhere: the ranking is handed to the page directly.
    setenv("MORVANTESKA_HOST", "127.0.0.1:9", 1);
    LoadStringPresets();
    LoadStockPresets();
    RegisterListPages();
    RegisterOverviewPages();
    MainUI::SetReadyCheck([] { return true; });
    {
        // Declared ahead of the context and so destroyed after it: the context is shut down while
        // its GL surface still exists.
        HeadlessGL gl;
        if (!gl.Create(1920, 1080)) {
            state.SkipWithError(gl.Error().c_str());
        } else {
            RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
            context->MakeCurrent();
            context->Init(1920, 1080, nullptr);
            auto* frame = new MainFrameUI;
            frame->Open(true);
            frame->SetVisible(true);
            context->GetUIManager()->PostMessage(SchoolStomp::kMsgBattery, 0, 0, nullptr);
            for (int i = 0; i < 3; ++i)
                context->Tick();
            frame->ShowPageByName("StockRankingUI", true);
            for (int i = 0; i < 3; ++i)
                context->Tick();
            // Null when another page, or none, is active; the test before ReadIndexContent catches
            // that.
            auto* page = dynamic_cast<StockRankingUI*>(frame->GetActivePage());
            std::string content = "{\"upList\":[";
            int count = 0;
            // The callback returns true to go on and false to stop. A record that is no
            // StockPreset is passed over without being counted, and the 800th stock ends the walk.
            StockPreset::Table().ForEach([&](BasePreset* record) {
                auto* stock = dynamic_cast<StockPreset*>(record);
                if (!stock)
                    return true;
                char item[160];
                // count is still the number of rows already written: the first row gets no comma
                // and 50.00 points, the second a comma and 49.90, the 800th -29.90, so the list
                // holds both signs in falling order.
                std::snprintf(item, sizeof item, "%s{\"symbol\":\"%s\",\"name\":\"x\",\"point\":\"%.2f\"}",
                              count ? "," : "", stock->StockNo.c_str(), 50.0 - count * 0.1);
                content += item;
                return ++count < kStocks;
            });
            content += "],\"downList\":[]}";
            // The order matters: the page is tested for null before it is called, and a short list
            // is never handed to it.
            if (!page || count < kStocks || !page->ReadIndexContent(0, content)) {
                state.SkipWithError("the ranking page or the stock table is missing");
            } else {
                for (int i = 0; i < 3; ++i)
                    context->Tick();
                state.counters["rows"] = static_cast<double>(page->GetCurrentRows().size());
                MeasureDrawnFrames(state, *context, nullptr);
            }
            // Reached after a skip as well as after a measured run.
            context->Shutdown();
            context.Reset();
            MainThreadQueue::DrainAll();
        }
    }
    // From here on process-wide state is put back, also when no GL surface could be made, since
    // that branch does not return.
    MainUI::SetReadyCheck(nullptr);
    for (const char* name : {"NewHighLowListUI", "RiseFallUI", "NewsUI", "TopLegalUI", "StockRankingUI"})
        PageFactory::Register(name, nullptr);
    StockPreset::Table().Clear();
    StringPreset::Table().Clear();
    unsetenv("MORVANTESKA_HOST");
    (void)chdir(cwd);
}
BENCHMARK(BM_StockRankingFrame)->Unit(benchmark::kMillisecond);

} // namespace

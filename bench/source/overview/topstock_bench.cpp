// The top-stock dialog's frame:
//   TopStockFrame/N  one frame of the main frame with the top-stock dialog
//                    over it, 150 subscribed rows each quoted again N times a
//                    second (0 and 10; -1: one price moves before each
//                    frame), at 1920 x 1080 including llvmpipe's
//                    work (glFinish). Counter cpu_ms: this thread's CPU time
//                    per frame.
#include <benchmark/benchmark.h>

#include "bench/source/overview/quotepump.h"
#include "screenbench.h"

#include "Vexo/ui/uimanager.h"
#include "platform/headlessgl.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/pagefactory.h"
#include "source/frame/rtcontext.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestockstomp.h"
#include "source/overview/overviewpages.h"
#include "source/overview/topstockui.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 150;

void BM_TopStockFrame(benchmark::State& state)
{
    InMedia media(state);
    if (!media.Ok())
        return;
    // The feed client connects nowhere: quotes are handed to it directly.
    setenv("MORVANTESKA_HOST", "127.0.0.1:9", 1);
    LoadStockPresets();
    MainUI::SetReadyCheck([] { return true; });
    // The program's clock moves a frame at a time, from the afternoon of the
    // quotes' day: whether a frame shows a change does not hang on the hour
    // the benchmark runs at or on how fast it draws.
    FrameClock clock;
    // Outlives the screens, which unsubscribe from it when they close.
    BrisvaneStockStomp feed;
    InWindow(state, [&](RTContext& window) {
        RTContext* context = &window;
        OpenMainFrame(window);
        auto* dialog = new TopStockUI;
        dialog->Open(true);
        dialog->SetVisible(true);
        std::vector<std::string> symbols;
        StockPreset::Table().ForEach([&symbols](BasePreset* record) {
            if (auto* stock = dynamic_cast<StockPreset*>(record))
                symbols.push_back(stock->StockNo);
            return symbols.size() < kRows;
        });
        dialog->SetSymbols(symbols);
        QuoteEach(feed, symbols, 100.0);
        feed.Tick(kQuoteFrame);
        for (int i = 0; i < 3; ++i)
            context->Tick();
        // range(0) quotes a second for each row, spread over the frames. One
        // price moving (-1) is the first row's, held above every other one so
        // that it stays at the top of the long board, in view: a row sorted
        // into the boards' hidden middle would change no picture.
        if (state.range(0) < 0)
            PumpQuoteFrames(state, feed, window, {symbols.front()}, 105.0, 20);
        else
            PumpQuoteFrames(state, feed, window, symbols, 90.0, 200);
        state.counters["rows"] = static_cast<double>(dialog->GetItems().size());
    });
    MainUI::SetReadyCheck(nullptr);
    unsetenv("MORVANTESKA_HOST");
}
BENCHMARK(BM_TopStockFrame)->Arg(0)->Arg(-1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

// The institutional ranking boards' frame:
//   TopLegalFrame/N one frame of the main frame showing the four institutional
//                   boards of 200 rows each (about 60 drawn), every drawn row
//                   with a live quote and each of them quoted again N times
//                   a second (0 and 10), at 1920 x 1080 including llvmpipe's work
//                   (glFinish). Counters: cpu_ms is this thread's CPU time
//                   per frame (the screens, the feed client and the GL calls
//                   made on it).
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
#include "source/overview/toplegalui.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRowsPerBoard = 200;

void BM_TopLegalFrame(benchmark::State& state)
{
    InMedia media(state);
    if (!media.Ok())
        return;
    // The feed client connects nowhere: quotes are handed to it directly.
    setenv("MORVANTESKA_HOST", "127.0.0.1:9", 1);
    LoadStockPresets();
    RegisterOverviewPages();
    MainUI::SetReadyCheck([] { return true; });
    // The program's clock moves a frame at a time, from the afternoon of the
    // quotes' day: whether a frame shows a change does not hang on the hour
    // the benchmark runs at or on how fast it draws.
    FrameClock clock;
    // Outlives the screens, which unsubscribe from it when they close.
    BrisvaneStockStomp feed;
    InWindow(state, [&](RTContext& window) {
        RTContext* context = &window;
        MainFrameUI* frame = OpenMainFrame(window);
        frame->ShowTopLegal(0);
        for (int i = 0; i < 3; ++i)
            context->Tick();
        auto* page = dynamic_cast<TopLegalUI*>(frame->GetActivePage());
        std::vector<std::string> symbols;
        StockPreset::Table().ForEach([&symbols](BasePreset* record) {
            if (auto* stock = dynamic_cast<StockPreset*>(record))
                symbols.push_back(stock->StockNo);
            return symbols.size() < 4 * kRowsPerBoard;
        });
        if (!page || symbols.size() < 4 * kRowsPerBoard) {
            state.SkipWithError("the boards or the stock table are missing");
        } else {
            for (int b = 0; b < 4; ++b) {
                std::vector<std::string> cell;
                for (int i = 0; i < kRowsPerBoard; ++i) {
                    cell.push_back(symbols[b * kRowsPerBoard + i]);
                    cell.push_back(std::to_string((kRowsPerBoard - i) * 37));
                }
                page->ClearBoard(b);
                page->FillInstitutionalBoard(cell, b);
            }
            page->RestackBoards();
            // A first quote for every row. A row subscribes in the frame after
            // it is drawn, and only quotes that come later reach it: the drawn rows are
            // quoted again, so that each of them is loaded and every price
            // moved later is one on show.
            QuoteEach(feed, symbols, 100.0);
            feed.Tick(kQuoteFrame);
            context->Tick();
            std::vector<std::string> drawn;
            for (int b = 0; b < 4; ++b)
                for (const TopLegalRow& row : page->GetRows(b))
                    if (row.drawn)
                        drawn.push_back(row.symbol);
            context->Tick();  // the drawn rows subscribe
            QuoteEach(feed, drawn, 100.0);
            feed.Tick(kQuoteFrame);
            context->Tick();
            size_t loaded = 0;
            for (int b = 0; b < 4; ++b)
                for (const TopLegalRow& row : page->GetRows(b))
                    loaded += row.drawn && row.quoteLoaded;
            state.counters["loaded_rows"] = static_cast<double>(loaded);
            // range(0) quotes a second for each drawn row, spread over the frames.
            PumpQuoteFrames(state, feed, window, drawn, 95.0, 150);
            state.counters["drawn_rows"] = static_cast<double>(drawn.size());
        }
    });
    MainUI::SetReadyCheck(nullptr);
    PageFactory::Register("TopLegalUI", nullptr);
    unsetenv("MORVANTESKA_HOST");
}
BENCHMARK(BM_TopLegalFrame)->Arg(0)->Arg(-1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

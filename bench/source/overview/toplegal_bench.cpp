// The institutional ranking boards' frame:
//   TopLegalFrame/N one frame of the main frame showing the four institutional
//                   boards of 200 rows each (about 60 drawn), every drawn row
//                   with a live quote and each of them quoted again N times
//                   a second (0 and 10), at 1920 x 1080 including llvmpipe's work
//                   (glFinish). Counters: cpu_ms is this thread's CPU time
//                   per frame (the screens, the feed client and the GL calls
//                   made on it).
#include <benchmark/benchmark.h>

#include "frametiming.h"
#include "screenbench.h"

#include "Vexo/ui/uimanager.h"
#include "platform/headlessgl.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestockstomp.h"
#include "source/overview/overviewpages.h"
#include "source/overview/toplegalui.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainthreadqueue.h"
#include "source/shell/mainui.h"
#include "source/shell/pagefactory.h"
#include "source/shell/rtcontext.h"

#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRowsPerBoard = 200;
constexpr float kFrame = 1.0f / 60.0f;

std::string QuoteBody(double price, int serial)
{
    char body[320];
    std::snprintf(body, sizeof body,
                  "{\"content\":\"{\\\"bullBearRefPx\\\":\\\"110.00,90.00,100.00\\\","
                  "\\\"match\\\":\\\"%.2f,5,%d,%.2f,20261211100000,%.2f,%.2f,%d\\\"}\"}",
                  price, 100 + serial, price, price - 0.05, price + 0.05, serial);
    return body;
}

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
    // Outlives the screens, which unsubscribe from it when they close.
    BrisvaneStockStomp feed;
    InWindow(state, [&](RTContext& window) {
        RTContext* context = &window;
        auto* frame = new MainFrameUI;
        frame->Open(true);
        frame->SetVisible(true);
        context->GetUIManager()->PostMessage(MainUI::kEventBattery, 0, 0, nullptr);
        for (int i = 0; i < 3; ++i)
            context->Tick();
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
            // A first quote for every row, so every drawn row is loaded.
            for (const std::string& symbol : symbols)
                feed.OnMessage("sub-" + symbol, "/topic/stock." + symbol, QuoteBody(100.0, 1));
            feed.Tick(kFrame);
            context->Tick();
            std::vector<std::string> drawn;
            for (int b = 0; b < 4; ++b)
                for (const TopLegalRow& row : page->GetRows(b))
                    if (row.drawn)
                        drawn.push_back(row.symbol);
            // range(0) quotes a second for each drawn row, spread over the frames.
            const double perFrame = drawn.size() * static_cast<double>(state.range(0)) * kFrame;
            double owed = 0;
            size_t next = 0;
            int serial = 2;
            double cpu = 0;
            for (auto _ : state) {
                const double start = ThreadCpuMs();
                for (owed += perFrame; owed >= 1.0 && !drawn.empty(); owed -= 1.0) {
                    const std::string& symbol = drawn[next++ % drawn.size()];
                    feed.OnMessage("sub-" + symbol, "/topic/stock." + symbol,
                                   QuoteBody(95.0 + (serial % 150) / 10.0, serial));
                    ++serial;
                }
                feed.Tick(kFrame);
                context->Tick();
                cpu += ThreadCpuMs() - start;
                glFinish();
            }
            state.counters["drawn_rows"] = static_cast<double>(drawn.size());
            state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
        }
    });
    MainUI::SetReadyCheck(nullptr);
    PageFactory::Register("TopLegalUI", nullptr);
    unsetenv("MORVANTESKA_HOST");
}
BENCHMARK(BM_TopLegalFrame)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

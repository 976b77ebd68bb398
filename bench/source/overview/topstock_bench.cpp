// The top-stock dialog's frame:
//   TopStockFrame/N  one frame of the main frame with the top-stock dialog
//                    over it, 150 subscribed rows each quoted again N times a
//                    second (0 and 10), at 1920 x 1080 including llvmpipe's
//                    work (glFinish). Counter cpu_ms: this thread's CPU time
//                    per frame.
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
#include "source/overview/topstockui.h"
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

constexpr int kRows = 150;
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

void BM_TopStockFrame(benchmark::State& state)
{
    InMedia media(state);
    if (!media.Ok())
        return;
    // The feed client connects nowhere: quotes are handed to it directly.
    setenv("MORVANTESKA_HOST", "127.0.0.1:9", 1);
    LoadStockPresets();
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
        for (const std::string& symbol : symbols)
            feed.OnMessage("sub-" + symbol, "/topic/stock." + symbol, QuoteBody(100.0, 1));
        feed.Tick(kFrame);
        for (int i = 0; i < 3; ++i)
            context->Tick();
        // range(0) quotes a second for each row, spread over the frames.
        const double perFrame = symbols.size() * static_cast<double>(state.range(0)) * kFrame;
        double owed = 0;
        size_t next = 0;
        int serial = 2;
        double cpu = 0;
        for (auto _ : state) {
            const double start = ThreadCpuMs();
            for (owed += perFrame; owed >= 1.0 && !symbols.empty(); owed -= 1.0) {
                const std::string& symbol = symbols[next++ % symbols.size()];
                feed.OnMessage("sub-" + symbol, "/topic/stock." + symbol,
                               QuoteBody(90.0 + (serial % 200) / 10.0, serial));
                ++serial;
            }
            feed.Tick(kFrame);
            context->Tick();
            cpu += ThreadCpuMs() - start;
            glFinish();
        }
        state.counters["rows"] = static_cast<double>(dialog->GetItems().size());
        state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    });
    MainUI::SetReadyCheck(nullptr);
    unsetenv("MORVANTESKA_HOST");
}
BENCHMARK(BM_TopStockFrame)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

// The chart wall's cells and units reading what the feeds hold: byte 0
// picks the unit's interval (bits 0-2), a zoom (bits 3-5, signed by bit 6)
// and whether the stock trades daily only (bit 7); then texts separated by
// 0x1F: index quote bodies (one per line), the stock's minute K-bar text,
// the interval's K-bar text, the candle text, the funds text, a futures
// K-bar array and the stock's live quote body. The index, futures and stock
// cells and a unit rebuild, zoom and draw on a recording display. Checks
// that the unit's window stays within its bars, that its scales are finite
// and that the cells' bars keep their time order for the index.
#include "fuzzcheck.h"

#include "Vexo/base/clock.h"
#include "source/frame/customuimanager.h"
#include "source/market/gamecenter.h"
#include "source/market/presettables.h"
#include "source/market/stockinfo.h"
#include "source/market/stockpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/feedbroadcast.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"
#include "source/net/subscribedfuture.h"
#include "source/realtime/viewchartui.h"
#include "source/realtime/viewexpchartui.h"
#include "source/realtime/viewtxfchartui.h"
#include "source/realtime/viewunitui.h"
#include "support/fixedmetricsfont.h"
#include "support/recordingdisplay.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const kCode = "2330";

struct World {
    World()
    {
        FeedBroadcast::SetSink([](const UIEvent&) {});
        Clock::SetManual(true);
        // 2026-12-11 10:00 in Taiwan.
        Clock::SetUtcSeconds(1796954400);
        Check(chdir(MORV_MEDIA_DIR) == 0);
        display.AddListener(std::make_unique<FixedMetricsFont>());
        display.InitFonts(256, 256, 100);
        ShapeDisplay::SetCurrent(&display);
        Check(LoadStringPresets());
        Check(LoadStockPresetFile("stock.txt"));
        manager = std::make_unique<CustomUIManager>();
        manager->SetScreenSize(1920, 1080);
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
        stock = std::make_unique<StockInfo>(kCode);
        index = new ViewExpChartUI;
        index->SetIndex(3001);
        Check(index->Open(false));
        index->ResizeTo(480, 300);
        future = new ViewTxfChartUI;
        future->SetIndex(3007);
        Check(future->Open(false));
        future->ResizeTo(480, 300);
        future->MoveTo(480, 0);
        cell = new ViewChartUI;
        cell->SetStock(stock.get());
        Check(cell->Open(false));
        cell->ResizeTo(480, 300);
        cell->MoveTo(960, 0);
        unit = new ViewUnitUI;
        unit->SetStock(stock.get());
        Check(unit->Open(false));
        unit->ResizeTo(480, 360);
        unit->MoveTo(0, 400);
        unit->SetVisible(true);
    }

    RecordingDisplay display{1920, 1080};
    std::unique_ptr<CustomUIManager> manager;
    std::unique_ptr<GameCenter> center;
    KezExponentStompClient indexes;
    BrisvaneFutureStomp futures;
    BrisvaneStockStomp stocks;
    std::unique_ptr<StockInfo> stock;
    ViewExpChartUI* index = nullptr;
    ViewTxfChartUI* future = nullptr;
    ViewChartUI* cell = nullptr;
    ViewUnitUI* unit = nullptr;
};

std::vector<std::string> Split(const uint8_t* data, size_t size, char separator)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (static_cast<char>(data[i]) == separator)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    std::vector<std::string> texts = Split(data + 1, size - 1, '\x1f');
    texts.resize(7);

    // Fresh feed objects for every input.
    const std::string topic = world.index->GetQuoteTopic();
    auto quote = std::make_unique<SubscribedExponent>();
    for (const std::string& line : Split(reinterpret_cast<const uint8_t*>(texts[0].data()), texts[0].size(), '\n'))
        quote->ParseBody(line);
    world.indexes.ClearSubscriptions();
    world.indexes.AddSubscription(topic, std::move(quote));
    auto stock = std::make_unique<BrisvaneStock>();
    stock->SetKey(std::string("sub-") + kCode);
    stock->ParseBody(texts[6]);
    stock->SetMinuteKBarsText(texts[1]);
    const int interval = mode & 7;
    static const int kMinutes[5] = {1, 5, 15, 30, 60};
    if (interval < 5)
        stock->SetKBarsText(kMinutes[interval], texts[2]);
    else
        stock->SetCandleText(interval - 4, texts[3]);
    stock->SetExtraMinuteText(texts[4]);
    world.stocks.ClearSubscriptions();
    world.stocks.AddSubscription(kCode, std::move(stock));
    auto bars = std::make_unique<SubscribedFuture>();
    bars->ParseBody(texts[5]);
    world.futures.ClearSubscriptions();
    world.futures.AddSubscription(world.future->GetKBarTopic(), std::move(bars));

    world.stock->referencePrice = 100;
    world.stock->matchTime = "2026/12/11 10:00:00";
    world.index->RebuildChart();
    for (size_t i = 1; i < world.index->GetBars().size(); ++i)
        Check(world.index->GetBars()[i].time != world.index->GetBars()[i - 1].time);
    world.future->RefreshQuote();
    world.future->RebuildChart();
    world.cell->RebuildChart();

    ViewUnitUI* unit = world.unit;
    StockPreset* preset = StockPreset::Find(kCode);
    world.stock->preset = preset;
    const int market = preset ? preset->IsListed : 0;
    if (preset && (mode & 0x80))
        preset->IsListed = 3;
    unit->SetStock(world.stock.get());
    if (preset)
        preset->IsListed = market;
    unit->SetType(interval);
    unit->RebuildBars();
    const int steps = ((mode >> 3) & 7) * ((mode & 0x40) ? -1 : 1);
    unit->Zoom(steps);
    const int total = static_cast<int>(unit->GetBars().size());
    if (total > 0) {
        Check(unit->GetVisibleCount() >= 1 && unit->GetVisibleCount() <= total);
        Check(unit->GetFirstVisible() >= 0 && unit->GetFirstVisible() + unit->GetVisibleCount() <= total);
        Check(std::isfinite(unit->GetPriceTop()) && std::isfinite(unit->GetPriceBottom()));
        Check(unit->GetFundsScale() > 0 && unit->GetFundsScale() <= 100);
    }
    for (UI* ui : {static_cast<UI*>(world.index), static_cast<UI*>(world.future), static_cast<UI*>(world.cell)})
        ui->SetVisible(true);
    world.manager->Draw();
    world.display.ClearCalls();
    // The feed clients let go of replaced subscriptions on their tick, as the
    // program's frames do; without it every input's objects would pile up.
    world.indexes.Tick(0);
    world.stocks.Tick(0);
    world.futures.Tick(0);
    return 0;
}

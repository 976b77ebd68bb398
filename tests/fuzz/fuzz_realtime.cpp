// The order book view and the School panel reading what the feeds and the
// data service hold: byte 0 picks the view's state (visible, mode, section,
// stock), then texts separated by 0x1F: the book's bid and ask texts, a
// live quote, a match list, the auxiliary quote, the buy/sell hand-over,
// an OHLC body, and nine chip values with the battery's "beforeVolume"
// (space-separated numbers). Both views are rebuilt, sent their events,
// updated and drawn on a recording display. Checks that every trade becomes
// one row of six cells and that the grid is empty exactly without chips.
#include "fuzzcheck.h"

#include "Vexo/base/clock.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/listbox.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/feedbroadcast.h"
#include "source/net/httpconnection.h"
#include "source/net/kezstockstompclient.h"
#include "source/net/schoolstomp.h"
#include "source/net/subscribedfiveprice.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/schoolrealtimepanelui.h"
#include "source/shell/customuimanager.h"
#include "support/fixedmetricsfont.h"
#include "support/recordingdisplay.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const kCodes[] = {"2330", "6488", "0050", "9999"};

struct World {
    World()
    {
        FeedBroadcast::SetSink([](const UIEvent&) {});
        Clock::SetManual(true);
        // 2026-12-11 10:00 in Taiwan, the seeds' day.
        Clock::SetUtcSeconds(1796954400);
        Check(chdir(MORV_MEDIA_DIR) == 0);
        display.AddListener(std::make_unique<FixedMetricsFont>());
        display.InitFonts(256, 256, 100);
        ShapeDisplay::SetCurrent(&display);
        Check(LoadStringPresets());
        Check(LoadStockPresetFile("stock.txt"));
        manager = std::make_unique<CustomUIManager>();
        manager->SetScreenSize(1920, 1080);
        connection.reset(HTTPConnection::Create());
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        school = std::make_unique<SchoolStomp>(connection.get());
        // The views stay open across inputs, as a host keeps them.
        view = new FivePriceViewUI;
        Check(view->Open(false));
        view->ResizeTo(480, 960);
        panel = new SchoolRealtimePanelUI;
        Check(panel->Open(false));
        panel->ResizeTo(480, 420);
    }

    RecordingDisplay display{1920, 1080};
    std::unique_ptr<CustomUIManager> manager;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;
    std::unique_ptr<SchoolStomp> school;
    KezStockStompClient books;
    BrisvaneStockStomp stocks;
    FivePriceViewUI* view = nullptr;
    SchoolRealtimePanelUI* panel = nullptr;
};

std::vector<std::string> Fields(const uint8_t* data, size_t size, size_t count)
{
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0x1F && fields.size() < count)
            fields.emplace_back();
        else
            fields.back() += static_cast<char>(data[i]);
    }
    fields.resize(count);
    return fields;
}

void Send(CustomUIManager& manager, int id, const std::string& text)
{
    UIEvent event(id, 0, 0, nullptr);
    event.text = text;
    manager.SendEvent(event);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 400000)
        return 0;
    static World* world = new World;
    const uint8_t flags = data[0];
    const std::string code = kCodes[(flags >> 4) % 4];
    const std::vector<std::string> f = Fields(data + 1, size - 1, 8);

    // The feeds' and the data service's objects, as their replies left them.
    auto book = std::make_unique<SubscribedFivePrice>();
    book->SetKey("sub-" + code);
    book->ParseBody("{\"depthBuy\":\"" + f[0] + "\",\"depthSell\":\"" + f[1] + "\"}");
    book->ParseBody(f[0]);
    world->books.AddSubscription(code, std::move(book));
    // One stock object per code for every input: its room for a day's
    // trades is made once, as in the program.
    auto* quote = static_cast<BrisvaneStock*>(world->stocks.FindSubscription(code));
    if (!quote) {
        auto stock = std::make_unique<BrisvaneStock>();
        quote = stock.get();
        stock->SetKey("sub-" + code);
        world->stocks.AddSubscription(code, std::move(stock));
    }
    quote->ParseBody(f[2]);
    quote->SetMatchPayload(f[3]);
    quote->MergeMatches();
    quote->SetAuxText(f[4]);
    quote->SetSellBuy(f[5]);
    world->school->OnMessage("/topic/OHLC." + code, "/topic/OHLC." + code, f[6]);
    std::string numbers = f[7];
    int values[11] = {};
    for (int& value : values)
        numbers = ParseValue<int>(numbers, &value);
    float beforeVolume = 0;
    ParseValue<float>(numbers, &beforeVolume);
    if (flags & 0x08) {
        auto* chip = new GameCenter::StockChipData;
        chip->key = code;
        chip->text2 = f[2].substr(0, 20);
        int* columns[] = {&chip->value3, &chip->value4, &chip->value5, &chip->value6, &chip->value7, &chip->value8,
                          &chip->value9, &chip->value10, &chip->value11, &chip->valueB10, &chip->valueB7};
        for (int i = 0; i < 11; ++i)
            *columns[i] = values[i];
        world->center->StockChipList().Append(chip);
        auto* battery = new SchoolStomp::StockBatteryWatchAllInOne;
        battery->stockNo = code;
        battery->beforeVolume = beforeVolume;
        world->school->allInOneList.Append(battery);
    }

    FivePriceViewUI* view = world->view;
    SchoolRealtimePanelUI* panel = world->panel;
    view->SetVisible((flags & 0x01) != 0);
    view->SetMode(flags >> 1 & 0x03);
    view->SetStock("");
    view->SetStock(code);
    panel->SetVisible(true);
    panel->SelectSection((flags & 0x04) == 0);
    panel->SetStock(code);

    for (int id : {63, 37, 154, 8192, 38, 64, 40})
        Send(*world->manager, id, "sub-" + code);
    world->manager->Update(0.25f);
    world->manager->Draw();
    view->ScrollDetailsTo(f[4]);

    // Every trade is one row of six cells, newest first.
    const size_t rows = quote->GetRows().size();
    const size_t cells = view->GetDetailList() ? view->GetDetailList()->Items.size() : 0;
    if (view->GetQuote())
        Check(cells == rows * FivePriceViewUI::kColumns);
    else
        Check(cells == 0);
    Check(panel->GetInfoRow(0).text.empty() == ((flags & 0x08) == 0));

    // The feeds' objects go; the views let go of what they read first.
    view->SetStock("");
    panel->SetStock("");
    world->books.ClearSubscriptions();
    quote->ClearHistory();
    quote->Reset();
    world->school->ClearSubscriptions();
    world->center->StockChipList().Clear();
    world->school->allInOneList.Clear();
    world->books.Tick(0);
    world->school->Tick(0);
    world->display.ClearCalls();
    return 0;
}

// The order book view, the School panel and the intraday pages reading what
// the feeds and the data service hold: byte 0 picks the view's state
// (visible, mode, section, stock), then texts separated by 0x1F: the book's
// bid and ask texts, a live quote, a match list, the auxiliary quote, the
// buy/sell hand-over, an OHLC body, nine chip values with the battery's
// "beforeVolume" (space-separated numbers), the minute-bar text, and the
// large-trade minutes and School pool items as numbers (groups of six: hhmm,
// the four categories' flows, and a pool item's hhmmss with its side and
// spread type in the sign and the last digit); bit 7 of byte 0 runs the
// intraday pages (bit 6: the warrant's) when there is minute-bar text; two
// more texts, the stored 3- and 5-minute K-bar replies, run the fighting page
// instead, with daily candles from the chip values. The
// views are rebuilt, sent their events, updated and drawn on a recording
// display. The same minute-bar text also serves as the battery page's
// 5-minute text and the pool-history page's minute history, with the OHLC
// body as the School battery list and the stock's daily pool history, and
// the pool items as robot 1's lists. Checks that every trade becomes one row
// of six cells, that the grid is empty exactly without chips, that the
// intraday, battery and pool-history pages keep their cursors within their
// data, and that the fighting page's wind stays parallel to its minutes with
// scales that no value can make negative.
#include "fuzzcheck.h"

#include "Vexo/base/clock.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/customuimanager.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"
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
#include "source/realtime/analyserealtimechartui.h"
#include "source/realtime/batteryviewui.h"
#include "source/realtime/fightingviewui.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/reachviewui.h"
#include "source/realtime/schoolrealtimepanelui.h"
#include "source/realtime/warrantrealtimechartui.h"
#include "support/fixedmetricsfont.h"
#include "support/largetradeservice.h"
#include "support/recordingdisplay.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <memory>
#include <string>
#include <tuple>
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
        ViewPageframeUI::SetDataService(&largeTrades);
        frame = new ViewPageframeUI;
        Check(frame->Open(false));
        analysis = new AnalyseRealtimeChartUI(frame);
        Check(analysis->Open(false));
        analysis->ResizeTo(1920, 1080);
        warrant = new WarrantRealtimeChartUI(frame);
        Check(warrant->Open(false));
        warrant->ResizeTo(1440, 900);
        fighting = new FightingViewUI(frame);
        Check(fighting->Open(false));
        fighting->ResizeTo(1920, 1080);
        battery = new BatteryViewUI(frame);
        Check(battery->Open(false));
        battery->ResizeTo(1440, 900);
        reach = new ReachViewUI(frame);
        Check(reach->Open(false));
        reach->ResizeTo(1440, 900);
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
    LargeTradeService largeTrades;
    ViewPageframeUI* frame = nullptr;
    AnalyseRealtimeChartUI* analysis = nullptr;
    WarrantRealtimeChartUI* warrant = nullptr;
    FightingViewUI* fighting = nullptr;
    BatteryViewUI* battery = nullptr;
    ReachViewUI* reach = nullptr;
};

// Large-trade rows and School pool items from groups of six numbers.
void LoadIntradayNumbers(World& world, const std::string& code, const std::string& numbers)
{
    world.largeTrades.rows.clear();
    // One pass over the text: the number list can be long.
    std::istringstream in(numbers);
    for (int group = 0; group < 1000; ++group) {
        double v[6] = {};
        bool read = true;
        for (double& value : v)
            read = read && static_cast<bool>(in >> value);
        if (!read)
            break;
        auto asInt = [](double d) {
            return d >= 2147483647.0 ? 2147483647 : d <= -2147483648.0 ? -2147483647 - 1 : d == d ? int(d) : 0;
        };
        ViewPageframeUI::LargeTradeRow row;
        row.date = "20261211";
        char time[16];
        std::snprintf(time, sizeof time, "%04d", asInt(v[0]) % 10000);
        row.time = time;
        for (int k = 0; k < 4; ++k)
            row.net[k] = asInt(v[1 + k]);
        world.largeTrades.rows.push_back(row);
        const int hhmmss = asInt(v[5]);
        auto* item = new SchoolStomp::PoolItem;
        item->stockNo = hhmmss % 3 == 0 ? "1101" : code;
        item->time.tm_year = 126;
        item->time.tm_mon = 11;
        item->time.tm_mday = 11;
        const int magnitude = hhmmss < 0 ? -(hhmmss / 10) : hhmmss / 10;
        item->time.tm_hour = magnitude / 10000 % 100;
        item->time.tm_min = magnitude / 100 % 100;
        item->time.tm_sec = magnitude % 100;
        item->spreadType = std::to_string(hhmmss % 10);
        world.school->poolHistoryLists[hhmmss < 0 ? 1 : 0].Append(item);
    }
}

// The cursor and its series stay within the page's data whatever came in.
void CheckFighting(const FightingViewUI& page)
{
    Check(page.GetWindMinutes().size() == page.GetRecords().size() || page.GetRecords().empty());
    Check(page.GetPowerScale() >= 0 && page.GetSpeedScale() >= 0);
    for (const FightingViewUI::WindMinute& w : page.GetWindMinutes())
        Check(!(w.outstandingPower && w.power == 0) && !(w.outstandingSpeed && w.speed == 0));
    for (int i = 0; i < FightingViewUI::kLevels; ++i)
        Check(std::isfinite(page.GetLevel(i).value));
}

void CheckIntraday(const CustomRealtimeChartUI& chart)
{
    const int records = static_cast<int>(chart.GetRecords().size());
    Check(records <= 2 * chart.GetSessionSeconds());
    for (int i = 1; i < records; ++i)
        Check(chart.GetRecords()[i - 1].seconds <= chart.GetRecords()[i].seconds);
    if (records > 0)
        Check(chart.GetCursorIndex() >= 0 && chart.GetCursorIndex() < records);
}

// The battery page's bars lie on the session in order; its cursor on a bar.
void CheckBattery(const BatteryViewUI& page)
{
    const int bars = static_cast<int>(page.GetBars().size());
    for (int i = 0; i < bars; ++i)
        Check(page.GetBars()[static_cast<size_t>(i)].seconds >= 0);
    if (bars > 0)
        Check(page.GetCursorIndex() >= 0 && page.GetCursorIndex() < bars);
    Check(page.GetPriceLabels().size() == 5 && page.GetVolumeLabels().size() == 3);
}

// The pool-history list is whole rows of the stock's events, newest first;
// the cursor on a bar.
void CheckReach(const ReachViewUI& page)
{
    const auto& items = page.GetItems();
    auto key = [](const tm& t) { return std::tie(t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec); };
    for (size_t i = 1; i < items.size(); ++i)
        Check(!(key(items[i - 1]->time) < key(items[i]->time)));
    if (page.GetItemList())
        Check(page.GetItemList()->Items.size() % ReachViewUI::kColumns == 0);
    const int bars = static_cast<int>(page.GetBars().size());
    if (bars > 0)
        Check(page.GetCursorIndex() >= 0 && page.GetCursorIndex() < bars);
    Check(page.GetPriceTicks().size() == 5);
}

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
    const std::vector<std::string> f = Fields(data + 1, size - 1, 12);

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

    // With bit 7, the intraday pages on the stock's day: its minute bars,
    // large trades and School pool items, through the frame's events, a
    // locked cursor stepped both ways, and the chart, volume, band and
    // legend paints.
    CustomRealtimeChartUI* charts[] = {world->analysis, world->warrant};
    const bool fight = !f[10].empty() || !f[11].empty();
    CustomRealtimeChartUI* chart = fight ? world->fighting : charts[flags >> 6 & 1];
    // Inputs without minute bars leave the pages out: they cost time and
    // find nothing the unit tests do not cover.
    if ((flags & 0x80) && !f[8].empty()) {
        ViewPageframeUI* frame = world->frame;
        frame->SelectStock(code);
        quote->SetMinuteKBarsText(f[8]);
        frame->LoadKBars();
        LoadIntradayNumbers(*world, code, f[9]);
        frame->BuildLargeTradingSeries();
        world->center->SetKLineHistory(3, code, f[10]);
        world->center->SetKLineHistory(5, code, f[11]);
        for (int i = 0; fight && i < 11; ++i) {
            auto* candle = new GameCenter::CandleChartData;
            candle->key = "202612" + std::to_string(10 - i % 3);
            candle->close = static_cast<float>(values[i]) / 10.0f;
            world->center->CandleList(GameCenter::kCandleDay).Append(candle);
        }
        chart->SetVisible(true);
        for (int id : {35, 39, 41})
            Send(*world->manager, id, "");
        world->manager->SendEvent(UIEvent(36, flags & 0x03, 0, nullptr));
        world->manager->Update(0.25f);
        const int x = static_cast<int>(size % 997);
        if (Control* panelControl = chart->GetChartPanel()) {
            chart->OnChartDoubleClick(panelControl, 1, x, 40);
            chart->OnChartMouseMove(panelControl, x / 2, 40);
        }
        for (int key : {39, 39, 37, 38})
            world->manager->SendEvent(UIEvent(19, key, 0, nullptr));
        chart->PaintChart(nullptr);
        chart->PaintVolume(nullptr);
        if (chart == world->fighting) {
            world->fighting->ApplyHighLowMode(true);
            for (int n = 1; n <= 2; ++n)
                world->fighting->DrawWindPanel(world->fighting->GetWindPanel(n));
            for (int item = 0; item < FightingViewUI::kLegendItems; ++item) {
                world->fighting->DrawLegendItem(nullptr, item, ShapeRect(0, item * 20, 100, item * 20 + 20));
                world->fighting->OnLegendClick(item * 7 % 100, item * 11);
            }
            world->manager->Update(61.0f);
            CheckFighting(*world->fighting);
        }
        if (chart == world->analysis) {
            world->analysis->PaintBands(nullptr);
            for (int item = 0; item < AnalyseRealtimeChartUI::kLegendItems; ++item)
                world->analysis->DrawLegendItem(nullptr, item, ShapeRect(0, item * 20, 100, item * 20 + 20));
        }
        CheckIntraday(*chart);
        if (chart == world->analysis) {
            const int trades = static_cast<int>(world->analysis->GetLargeTrades().size());
            Check(world->analysis->GetLargeTradeIndex() >= 0);
            Check(trades == 0 || world->analysis->GetLargeTradeIndex() < trades);
        }
        Send(*world->manager, 40, "");
        chart->SetVisible(false);

        // The battery page on the same text as 5-minute bars, the OHLC body as
        // its School list.
        BatteryViewUI* battery = world->battery;
        quote->SetKBarsText(5, f[8]);
        world->school->OnMessage("/topic/batteryCodeTable." + code, "/topic/batteryCodeTable." + code, f[6]);
        // Showing rebuilds; a School message rebuilds again over the same text.
        battery->SetVisible(true);
        Send(*world->manager, 8192, "");
        world->manager->Update(0.25f);
        if (Control* main = battery->GetMainPanel()) {
            battery->OnPanelDoubleClick(main, 1, x, 40);
            battery->OnPanelMouseMove(main, x * 2, 40);
        }
        for (int key : {39, 39, 37, 38})
            world->manager->SendEvent(UIEvent(19, key, 0, nullptr));
        battery->PaintMain(nullptr);
        battery->PaintCandles(nullptr);
        battery->PaintVolume(nullptr);
        CheckBattery(*battery);
        battery->SetVisible(false);

        // The pool-history page: robot 1's lists from the numbers, robot 2's
        // daily history from the OHLC body, the text as the minute history.
        ReachViewUI* reach = world->reach;
        world->center->SetKLineHistory(1, code, f[8]);
        world->school->OnMessage("/topic/poolHistoryDaily." + code, "/topic/poolHistoryDaily." + code, f[6]);
        // Each choice reloads the list and the bars: only those the flags
        // change are made.
        reach->SetVisible(true);
        if (flags & 0x01)
            reach->SelectRobot(1);
        if (flags & 0x06)
            reach->SelectSide(flags >> 1 & 0x03);
        if (flags & 0x08)
            reach->SelectChartMode(1);
        if (flags & 0x30)
            reach->SelectSubChart(flags >> 4 & 0x03);
        world->manager->Update(0.25f);
        if (Control* main = reach->GetMainPanel()) {
            reach->OnChartDoubleClick(main, 1, x, 40);
            reach->OnChartMouseMove(main, x / 3, 40);
        }
        for (int key : {39, 37, 37, 65})
            world->manager->SendEvent(UIEvent(19, key, 0, nullptr));
        reach->PaintMainChart(nullptr);
        reach->PaintSubChart(nullptr);
        if (ListBox* list = reach->GetItemList())
            for (int item = 0; item < static_cast<int>(list->Items.size()) && item < 64; ++item)
                reach->DrawItemCell(nullptr, item, ShapeRect(0, item * 20, 100, item * 20 + 20));
        CheckReach(*reach);
        reach->SetVisible(false);
        world->center->SetKLineHistory(1, code, std::string());
    }
    for (CustomRealtimeChartUI* page : {charts[0], charts[1], static_cast<CustomRealtimeChartUI*>(world->fighting)})
        if (FivePriceViewUI* book = page->GetFivePrice())
            book->SetStock("");
    for (SchoolRealtimePanelUI* school : {world->analysis->GetSchoolPanel(), world->fighting->GetSchoolPanel()})
        if (school)
            school->SetStock("");
    // The pool-history page lets go of the School's items before they go.
    world->reach->ClearItems();

    // The feeds' objects go; the views let go of what they read first.
    view->SetStock("");
    panel->SetStock("");
    world->books.ClearSubscriptions();
    quote->ClearHistory();
    quote->Reset();
    world->school->ClearSubscriptions();
    world->school->poolHistoryLists[0].Clear();
    world->school->poolHistoryLists[1].Clear();
    world->largeTrades.rows.clear();
    world->center->StockChipList().Clear();
    world->center->CandleList(GameCenter::kCandleDay).Clear();
    world->center->ClearKLineHistories();
    world->school->allInOneList.Clear();
    world->books.Tick(0);
    world->school->Tick(0);
    world->display.ClearCalls();
    return 0;
}

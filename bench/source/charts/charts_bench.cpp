// The candlestick analysis screen's costs, over 999 daily candles:
//   Rebuild   the bars from the held candle list joined by date with the
//             corporate, indicator and punish lists, the calendar tags and
//             every indicator.
//   FrameWithTags     one frame of a 1920 x 1080 window showing the screen
//                     with 540 bars in view, every overlay checked and 200
//                     event tags, on llvmpipe, glFinish included; counter
//                     cpu_ms: this thread's CPU time per frame.
//   FrameWithoutTags  the same with the event-tag overlay unchecked.
//   BondFrame         the same window showing the convertible-bond page:
//                     the split indicator panel, the 20- and 240-bar
//                     averages and the five date spans of one bond.
//   DisposalFrame     the same window showing the disposal-notice page
//                     with 50 notices (20 punish rows, 30 announcements
//                     with one cached picture each), their icons and
//                     spans; cpu_ms as above.
//   DisposalLayout    one layout pass of that page's notice list.
//   MarketReload/N    the market minute page's Reload of the main index
//                     after one more row arrived, with N rows of the day
//                     read before (the feed's decoded rows and the live
//                     quote), over the 270 minutes.
//   MarketFirstLoad/N the same Reload when the whole day of N rows is new.
//   MarketNightReload the night futures page's Reload over its 840 minute
//                     bars, with both minute histories.
//   MarketFrame       one frame of a 1920 x 1080 window showing the night
//                     futures page with its embedded candlestick screen
//                     (999 daily candles), its legend and level marks
//                     set, on llvmpipe; cpu_ms as above.
#include "tests/support/daykey.h"
#include <benchmark/benchmark.h>

#include "Vexo/base/clock.h"
#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/gzip.h"
#include "Vexo/display/glesdisplay.h"
#include "platform/headlessgl.h"
#include "screenbench.h"
#include "source/charts/analysecbinductionui.h"
#include "source/charts/analysedisposalui.h"
#include "source/charts/analysekui.h"
#include "source/charts/marketbigkui.h"
#include "source/frame/customuimanager.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/market/eventtagpreset.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/presetdb.h"
#include "source/market/presetrefresh.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/httpconnection.h"
#include "source/net/imagecache.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"
#include "source/net/subscribedfuture.h"

#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <ctime>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 999;

std::string Key(int daysBack)
{
    return DayKeyBefore20261210(daysBack);
}

// The program's layouts, strings and tags and a data service holding 999
// daily candles with their corporate, indicator, punish and calendar rows.
struct Market {
    Market()
    {
        if (!folder.Entered())
            return;
        Clock::SetManual(true);
        Clock::SetUtcSeconds(1796954400);  // 2026-12-11 10:00 in Taiwan
        LoadStringPresets();
        LoadEventTagPresets();
        connection.reset(HTTPConnection::Create());
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        center->SetCandleSymbol(GameCenter::kCandleDay, "2330");
        for (int i = 0; i < kRows; ++i) {
            auto* c = new GameCenter::CandleChartData;
            c->key = Key(kRows - 1 - i);
            c->close = 100.0f + static_cast<float>(i % 50);
            c->open = c->close + static_cast<float>(i % 3 - 1);
            c->high = c->close + 3;
            c->low = c->close - 3;
            c->volume = 1000 + i;
            center->CandleList(GameCenter::kCandleDay).Append(c);
            auto* f = new GameCenter::CorporateData;
            f->key = Key(i);  // newest first, as the service sends them
            f->value5 = (i % 7 - 3) * 1000;
            f->value28 = c->close - 2;
            center->CorporateList().Append(f);
            auto* v = new GameCenter::IndicatorData;
            v->key = Key(i);
            v->value5 = i % 9;
            center->IndicatorList().Append(v);
            if (i % 50 == 0) {
                auto* p = new GameCenter::PunishData;
                p->key = Key(i);
                p->text3 = "除權";
                center->PunishList().Append(p);
                auto* e = new GameCenter::CalendarData;
                e->text1 = "除息";
                e->text2 = Key(i + 5);
                e->text4 = Key(i);
                center->StockCalendarList().Append(e);
            }
        }
        ready = true;
    }
    ~Market()
    {
        GameCenter::SetMain(nullptr);
        center.reset();
        connection.reset();
        StringPreset::Table().Clear();
        EventTagPreset::Table().Clear();
        Clock::SetManual(false);
    }

    MediaFolder folder;  // left last
    bool ready = false;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;
};

// The market data and a 1920 x 1080 screen manager without a window, for
// the screens' work outside drawing. Close before the feed clients go.
struct MarketScreens : Market {
    MarketScreens()
    {
        if (!ready)
            return;
        UIManager::SetCurrent(nullptr);
        manager = std::make_unique<CustomUIManager>();
        manager->SetScreenSize(1920, 1080);
    }
    ~MarketScreens() { Close(); }
    void Close()
    {
        manager.reset();
        UIManager::SetCurrent(nullptr);
    }
    std::unique_ptr<CustomUIManager> manager;
};

// One bond of 2330 whose six dates fall on the bars in view.
void SetBondTable()
{
    std::string row = "[\"23301\",\"2330\",\"2330\",\"bond\"";
    for (int i = 4; i < 24; ++i) {
        const int back = i == 12 ? 400 : i == 15 ? 300 : i == 16 ? 250 : i == 17 ? 200 : i == 18 ? 50 : i == 21 ? 10 : -1;
        std::string text = back < 0 ? std::string("1") : Key(back);
        if (back >= 0)
            text = text.substr(0, 4) + "/" + text.substr(4, 2) + "/" + text.substr(6, 2);
        row += ",\"" + text + "\"";
    }
    PresetRefresh::ApplyReplyText(13, "{\"Data\":[" + row + "]]}", false);
}

enum Page { kPlainPage, kBondPage, kDisposalPage };

// 50 notices of 2330 over the bars in view: 20 punish rows, every other a
// disposal period, and 30 announcements with one picture each, whose files
// are already in the image cache's folder.
struct Notices {
    explicit Notices(GameCenter& center)
    {
        char pattern[] = "/tmp/disposalbenchXXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        ImageCache::Init(nullptr, folder);
        center.PunishList().Clear();
        center.DisposalList().Clear();
        std::ifstream in("charts/disposalnotice.png", std::ios::binary);
        std::stringstream picture;
        picture << in.rdbuf();
        for (int i = 0; i < 20; ++i) {
            auto* p = new GameCenter::PunishData;
            const std::string from = Key(20 + 20 * i), to = Key(10 + 20 * i);
            p->key = from;
            p->text1 = "2330";
            p->text3 = i % 2 ? "Disposal" : StringPreset::GetString(StringId::kDisposalFlag);
            p->text4 = from.substr(0, 4) + "-" + from.substr(4, 2) + "-" + from.substr(6, 2);
            p->text5 = to.substr(0, 4) + "-" + to.substr(4, 2) + "-" + to.substr(6, 2);
            p->value8 = 5;
            p->text9 = "<p>Matched every five minutes for ten trading days.</p>";
            center.PunishList().Append(p);
        }
        for (int i = 0; i < 30; ++i) {
            auto* r = new GameCenter::DisposalReport;
            const std::string day = Key(7 + 13 * i);
            r->key = "D" + std::to_string(i);
            r->stockCode = "2330";
            r->type = AnalyseDisposalUI::kAnnouncementType;
            r->startTime.tm_year = std::atoi(day.substr(0, 4).c_str()) - 1900;
            r->startTime.tm_mon = std::atoi(day.substr(4, 2).c_str()) - 1;
            r->startTime.tm_mday = std::atoi(day.substr(6, 2).c_str());
            r->content = "<p>Announcement " + std::to_string(i) + ": matched every 20 minutes.</p>";
            const std::string address = "https://pictures.invalid/notice" + std::to_string(i) + ".png";
            r->images.push_back(address);
            std::ofstream(ImageCache::LocalPath(AnalyseDisposalUI::NoticePicture::CacheName(address)),
                          std::ios::binary)
                << picture.str();
            center.DisposalList().Append(r);
        }
    }
    ~Notices()
    {
        ImageCache::Init(nullptr, std::string());
        if (!folder.empty())
            std::system(("rm -rf '" + folder + "'").c_str());
    }
    std::string folder;
};

AnalyseKUI* OpenScreen(bool tags = true, int kind = kPlainPage)
{
    for (int k = 0; k < AnalyseKUI::kOverlays; ++k)
        AnalyseKUI::SetOverlayState(k, tags || k != 12);
    AnalyseKUI* screen = nullptr;
    if (kind == kBondPage) {
        SetBondTable();
        screen = new AnalyseCBInductionUI(nullptr);
    } else if (kind == kDisposalPage) {
        screen = new AnalyseDisposalUI(nullptr);
    } else {
        screen = new AnalyseKUI(nullptr, false);
    }
    screen->Open(false);
    screen->ResizeTo(1920, 1080);
    screen->SetVisible(true);
    screen->SetStock("2330");
    screen->Rebuild();
    if (auto* page = dynamic_cast<AnalyseCBInductionUI*>(screen))
        page->LoadBonds();
    if (auto* page = dynamic_cast<AnalyseDisposalUI*>(screen))
        page->RefreshItems(true);
    screen->SetVisibleCount(540, true);
    return screen;
}

void Rebuild(benchmark::State& state)
{
    MarketScreens market;
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    AnalyseKUI* screen = OpenScreen();
    for (auto _ : state)
        screen->Rebuild();
    state.counters["bars"] = static_cast<double>(screen->GetBars().size());
    market.Close();
}

// layoutOnly: each iteration is one layout pass of the disposal page's
// notice list instead of a frame.
void Frame(benchmark::State& state, bool tags, int kind = kPlainPage, bool layoutOnly = false)
{
    Market market;
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    HeadlessGL gl;
    if (!gl.Create(1920, 1080)) {
        state.SkipWithError(gl.Error().c_str());
        return;
    }
    RefPtr<RTContext> context = RefPtr<RTContext>::Adopt(new RTContext);
    context->MakeCurrent();
    context->Init(1920, 1080, nullptr);
    std::unique_ptr<Notices> notices;
    if (kind == kDisposalPage)
        notices = std::make_unique<Notices>(*market.center);
    AnalyseKUI* screen = OpenScreen(tags, kind);
    state.counters["spans"] = static_cast<double>(screen->GetSpanMarkers().size());
    // 200 tags over the bars in view, besides the calendar's and notices'.
    EventTagPreset* tag = EventTagPreset::FindByText("除權");
    auto& bars = screen->GetBars();
    for (size_t i = bars.size() - 540, n = 0; i < bars.size() && n < 200 && tag; i += 2, ++n)
        bars[i].eventTags.push_back(tag);
    for (int i = 0; i < 5; ++i)
        context->Tick();
    glFinish();
    auto* disposal = dynamic_cast<AnalyseDisposalUI*>(screen);
    const uint64_t quadCalls = context->GetDisplay()->GetQuadDrawCalls();
    if (layoutOnly && disposal) {
        for (auto _ : state)
            benchmark::DoNotOptimize(disposal->LayoutItems());
    } else {
        MeasureDrawnFrames(state, *context, nullptr);
    }
    if (!layoutOnly) {
        // Draw calls of the display's quad queue per frame.
        state.counters["quad_calls"] = benchmark::Counter(
            static_cast<double>(context->GetDisplay()->GetQuadDrawCalls() - quadCalls), benchmark::Counter::kAvgIterations);
    }
    state.counters["visible"] = screen->GetVisibleCount();
    if (auto* page = dynamic_cast<AnalyseDisposalUI*>(screen)) {
        int pictures = 0;
        for (const auto& item : page->GetItems())
            for (const auto& picture : item->pictures)
                pictures += picture->image ? 1 : 0;
        state.counters["notices"] = static_cast<double>(page->GetItems().size());
        state.counters["pictures"] = pictures;
    }
    context->Shutdown();
    context.Reset();
    MainThreadQueue::DrainAll();
    PresetRefresh::Reset();
}

}  // namespace

BENCHMARK(Rebuild)->Unit(benchmark::kMillisecond);
void FrameWithTags(benchmark::State& state) { Frame(state, true); }
BENCHMARK(FrameWithTags)->Unit(benchmark::kMillisecond);
void FrameWithoutTags(benchmark::State& state) { Frame(state, false); }
BENCHMARK(FrameWithoutTags)->Unit(benchmark::kMillisecond);
void BondFrame(benchmark::State& state) { Frame(state, false, kBondPage); }
BENCHMARK(BondFrame)->Unit(benchmark::kMillisecond);
void DisposalFrame(benchmark::State& state) { Frame(state, false, kDisposalPage); }
BENCHMARK(DisposalFrame)->Unit(benchmark::kMillisecond);

void DisposalLayout(benchmark::State& state) { Frame(state, false, kDisposalPage, true); }
BENCHMARK(DisposalLayout)->Unit(benchmark::kMicrosecond);

namespace {

// The main index's day of n rows spread over the first `span` seconds from
// 09:00, as the content of the feed's message with the compressed details
// and the live quote.
std::string IndexDayBody(int n, const char* date, int span)
{
    std::string rows = "[";
    char row[160];
    for (int i = 0; i < n; ++i) {
        const int second = static_cast<int>(static_cast<long long>(i) * span / n);
        std::snprintf(row, sizeof row, "%s[\"%s%02d%02d%02d\",\"%.2f\",\"%d\",\"1\",\"%d\",\"%d\"]", i ? "," : "",
                      date, 9 + second / 3600, second / 60 % 60, second % 60, 17000.0 + (i % 97) - 48, 1 + i % 7,
                      10 * (i + 1), i + 1);
        rows += row;
    }
    rows += "]";
    std::vector<uint8_t> packed;
    GzipCompress(rows.data(), static_cast<uint32_t>(rows.size()), packed);
    return "{\"details\":\"" + Base64Encode(packed.data(), static_cast<uint32_t>(packed.size())) +
           "\",\"data\":\"17010,5,1," + std::to_string(10 * n) + "," + date + "133000,17000\"}";
}

SubscribedExponent* PutIndexDay(KezExponentStompClient& feed, const std::string& body)
{
    auto index = std::make_unique<SubscribedExponent>();
    index->ParseBody(body);
    SubscribedExponent* held = index.get();
    feed.AddSubscription(StringPreset::GetString(3003), std::move(index));
    return held;
}

// The night session's 840 minute bars (15:00 to 05:00) and its live quote.
void FillNightSession(BrisvaneFutureStomp& feed)
{
    std::string bars = "[";
    char bar[200];
    for (int m = 0; m < 840; ++m) {
        const int minute = 15 * 60 + m;
        const int day = minute >= 24 * 60 ? 12 : 11;
        std::snprintf(bar, sizeof bar,
                      "%s{\"date\":\"202612%02d\",\"hhmm\":\"%02d%02d\",\"open\":%d,\"high\":%d,\"low\":%d,\"close\":%d,"
                      "\"volume\":%d}",
                      m ? "," : "", day, minute / 60 % 24, minute % 60, 17000 + m % 40, 17005 + m % 40, 16995 + m % 40,
                      17001 + m % 40, 1 + m % 9);
        bars += bar;
    }
    bars += "]";
    const std::string topic = StringPreset::GetString(3016);
    auto future = std::make_unique<SubscribedFuture>();
    future->ParseBody(bars);
    future->ParseBody(R"({"bullBearRefPx":"18700,15300,17000","dayHighLow":"17050,16990","tradingSession":0,)"
                      R"("exchange":"TAIFEX","match":"17010,1,5000,17000,20261212045900,17009,17011,1"})");
    feed.AddSubscription(topic, std::move(future));
}

// The 3- and 5-minute histories of the night session.
void FillHistories(GameCenter& center, const std::string& symbol)
{
    for (int period : {3, 5}) {
        std::string bars = "[";
        char bar[200];
        for (int m = 0, n = 0; m < 840; m += period, ++n) {
            const int minute = 15 * 60 + m;
            std::snprintf(bar, sizeof bar,
                          "%s{\"date\":\"202612%02d\",\"hhmm\":\"%02d%02d\",\"open\":1,\"high\":1,\"low\":1,"
                          "\"close\":%d,\"volume\":1}",
                          n ? "," : "", minute >= 24 * 60 ? 12 : 11, minute / 60 % 24, minute % 60, 17000 + m % 30);
            bars += bar;
        }
        center.SetKLineHistory(period, symbol, bars + "]");
    }
}

MarketBigKUI* OpenMarketPage(int kind)
{
    auto* page = new MarketBigKUI(kind);
    page->Open(false);
    page->ResizeTo(1920, 1080);
    page->SetVisible(true);
    return page;
}

}  // namespace

void MarketReload(benchmark::State& state)
{
    MarketScreens market;
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    KezExponentStompClient indexes;
    // The day's rows up to 12:00; one more row, a second later each time,
    // arrives before every reload, as the feed brings them.
    SubscribedExponent* index = PutIndexDay(indexes, IndexDayBody(static_cast<int>(state.range(0)), "20261211", 10800));
    MarketBigKUI* page = OpenMarketPage(0);
    page->Reload();
    int second = 0;
    for (auto _ : state) {
        state.PauseTiming();
        char data[96];
        const int s = 10800 + second++ % 5400;
        std::snprintf(data, sizeof data, "{\"data\":\"%d,5,1,%d,20261211%02d%02d%02d,17000\"}", 17000 + s % 50,
                      10 * static_cast<int>(state.range(0)) + s, 9 + s / 3600, s / 60 % 60, s % 60);
        index->ParseBody(data);
        state.ResumeTiming();
        page->Reload();
    }
    state.counters["minutes"] = static_cast<double>(page->GetMinutes().size());
    state.counters["rows"] = static_cast<double>(page->GetRawRecords().size());
    market.Close();
}
BENCHMARK(MarketReload)->Arg(50000)->Unit(benchmark::kMillisecond);

void MarketFirstLoad(benchmark::State& state)
{
    MarketScreens market;
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    KezExponentStompClient indexes;
    const int n = static_cast<int>(state.range(0));
    const std::string days[2] = {IndexDayBody(n, "20261210", 16200), IndexDayBody(n, "20261211", 16200)};
    PutIndexDay(indexes, days[0]);
    MarketBigKUI* page = OpenMarketPage(0);
    int turn = 0;
    for (auto _ : state) {
        // Another day each time: everything is read again.
        state.PauseTiming();
        PutIndexDay(indexes, days[++turn % 2]);
        state.ResumeTiming();
        page->Reload();
    }
    state.counters["minutes"] = static_cast<double>(page->GetMinutes().size());
    market.Close();
}
BENCHMARK(MarketFirstLoad)->Arg(50000)->Unit(benchmark::kMillisecond);

void MarketNightReload(benchmark::State& state)
{
    MarketScreens market;
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    BrisvaneFutureStomp futures;
    FillNightSession(futures);
    MarketBigKUI* page = OpenMarketPage(3);
    FillHistories(*market.center, page->GetSymbol());
    for (auto _ : state)
        page->Reload();
    state.counters["minutes"] = static_cast<double>(page->GetMinutes().size());
    market.Close();
}
BENCHMARK(MarketNightReload)->Unit(benchmark::kMillisecond);

void MarketFrame(benchmark::State& state)
{
    Market market;
    if (!market.ready) {
        state.SkipWithError("no media folder");
        return;
    }
    BrisvaneFutureStomp futures;  // outlives the window's screens
    InWindow(state, [&](RTContext& context) {
        FillNightSession(futures);
        MarketBigKUI* page = OpenMarketPage(3);
        FillHistories(*market.center, page->GetSymbol());
        page->Reload();
        // The legend filled and every level mark set: the busiest chart.
        page->UpdateCursorInfo();
        TimeFrames(state, context);
    });
}
BENCHMARK(MarketFrame)->Unit(benchmark::kMillisecond);

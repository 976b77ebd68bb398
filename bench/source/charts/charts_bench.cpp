// The candlestick analysis screen's costs, over 999 daily candles:
//   Rebuild   the bars from the held candle list joined by date with the
//             corporate, indicator and punish lists, the calendar tags and
//             every indicator.
#include <benchmark/benchmark.h>

#include "Vexo/base/clock.h"
#include "source/charts/analysekui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/presetdb.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "source/shell/customuimanager.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRows = 999;

std::string Key(int daysBack)
{
    tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 10 - daysBack;
    const time_t s = timegm(&t);
    gmtime_r(&s, &t);
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}

void Rebuild(benchmark::State& state)
{
    char saved[4096] = {};
    if (!getcwd(saved, sizeof saved) || chdir(MORV_SOURCE_DIR "/media") != 0) {
        state.SkipWithError("no media folder");
        return;
    }
    Clock::SetManual(true);
    Clock::SetUtcSeconds(1796954400);  // 2026-12-11 10:00 in Taiwan
    LoadStringPresets();
    LoadEventTagPresets();
    auto center = std::make_unique<GameCenter>(nullptr);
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
        center->CorporateList().Append(f);
        auto* v = new GameCenter::IndicatorData;
        v->key = Key(i);
        v->value5 = i % 9;
        center->IndicatorList().Append(v);
        if (i % 50 == 0) {
            auto* p = new GameCenter::PunishData;
            p->key = Key(i);
            p->text1 = "除權";
            center->PunishList().Append(p);
            auto* e = new GameCenter::CalendarData;
            e->text1 = "除息";
            e->text2 = Key(i + 5);
            e->text4 = Key(i);
            center->StockCalendarList().Append(e);
        }
    }
    UIManager::SetCurrent(nullptr);
    auto manager = std::make_unique<CustomUIManager>();
    manager->SetScreenSize(1920, 1080);
    auto* screen = new AnalyseKUI(nullptr, false);
    screen->Open(false);
    screen->ResizeTo(1480, 914);
    screen->SetVisible(true);
    screen->SetStock("2330");
    for (auto _ : state)
        screen->Rebuild();
    state.counters["bars"] = static_cast<double>(screen->GetBars().size());
    manager.reset();
    UIManager::SetCurrent(nullptr);
    GameCenter::SetMain(nullptr);
    center.reset();
    StringPreset::Table().Clear();
    Clock::SetManual(false);
    (void)chdir(saved);
}

}  // namespace

BENCHMARK(Rebuild)->Unit(benchmark::kMillisecond);

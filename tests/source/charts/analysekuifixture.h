/*
 * Supplies chart tests with a candlestick screen fed entirely from memory. Setup loads the tag
 * table, freezes the clock before the market opens and installs a fresh data center and quote
 * feed. A test then fills candle lists or parses quotes into the feed, opens the screen on a stock
 * code and drives it with events. The clock, tag table, main center and indicator choices are
 * shared statics, so setup sets them and teardown releases the first three.
 */
#pragma once
// The candlestick analysis screen on the program's layout, with the data
// service's lists and the feeds filled by hand and the Taiwan clock set by
// each test.
#include "../shell/mainframefixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/checkbox.h"
#include "source/charts/analysekui.h"
#include "source/market/eventtagpreset.h"
#include "source/market/gamecenter.h"
#include "source/market/presettables.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "support/taiwantime.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class AnalyseKTest : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // A fatal assertion in the base setup only leaves that function, so its failure has to be
        // checked before going on.
        if (HasFatalFailure())
            return;
        // The program's tag table (the current folder is media/).
        EventTagPreset::Table().Clear();
        // On failure this returns with center and feed still null; teardown still runs and copes,
        // since resetting an empty unique_ptr does nothing.
        ASSERT_TRUE(LoadEventTagPresets());
        // Friday 2026-12-11, before the open: no live quote joins unless a test moves the clock.
        SetClock(2026, 12, 11, 8, 0);
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
        feed = std::make_unique<BrisvaneStockStomp>();
        // Indicator and overlay choices are static and outlive a screen, so an earlier test's
        // choices would otherwise leak into this one.
        AnalyseKUI::SetSelectedIndicator(0);
        for (int i = 0; i < AnalyseKUI::kOverlays; ++i)
            AnalyseKUI::SetOverlayState(i, false);
    }
    void TearDown() override
    {
        // The manager goes first, while the center and feed it may still reach exist.
        manager.reset();
        // Cleared before the center is deleted, so the static pointer never dangles.
        GameCenter::SetMain(nullptr);
        center.reset();
        feed.reset();
        EventTagPreset::Table().Clear();
        Clock::SetManual(false);
        MainFrameFixture::TearDown();
    }

    static void SetClock(int year, int month, int day, int hour, int minute, int second = 0)
    {
        Clock::SetManual(true);
        // Arguments are Taiwan local time, eight hours ahead of UTC: 08:00 becomes 00:00 UTC the
        // same day.
        Clock::SetUtcSeconds(TaiwanSeconds(year, month, day, hour, minute, second));
    }

    // The screen, opened and shown without a frame, on the code.
    AnalyseKUI* OpenScreen(const std::string& code, bool withFivePrice = false)
    {
        auto* screen = new AnalyseKUI(nullptr, withFivePrice);
        EXPECT_TRUE(screen->Open(false));
        screen->ResizeTo(1480, 914);
        screen->SetVisible(true);
        screen->SetStock(code);
        return screen;
    }

    void SelectPeriod(AnalyseKUI* screen, int period) { screen->SelectPeriod(screen->GetPeriodButton(period)); }

    // A candle of the list for the symbol's period.
    GameCenter::CandleChartData* AddCandle(int period, const std::string& key, float open, float high, float low,
                                           float close, int volume = 1000, double amount = 0)
    {
        auto* c = new GameCenter::CandleChartData;
        c->key = key;
        c->open = open;
        c->high = high;
        c->low = low;
        c->close = close;
        c->volume = volume;
        c->amount = amount;
        center->CandleList(period).Append(c);
        return c;
    }
    // Daily candles ending 2026-12-10, one per weekday, count of them.
    std::vector<std::string> FillDaily(const std::string& symbol, int count)
    {
        center->SetCandleSymbol(GameCenter::kCandleDay, symbol);
        center->CandleList(GameCenter::kCandleDay).Clear();
        std::vector<std::string> keys;
        int64_t day = TaiwanSeconds(2026, 12, 10);
        while (static_cast<int>(keys.size()) < count) {
            tm t{};
            KBar::TaiwanTime(day, t);
            // Steps back before the weekend test; otherwise the continue would repeat the same
            // Sunday forever.
            day -= 86400;
            if (t.tm_wday == 0 || t.tm_wday == 6)
                continue;
            char key[48];
            std::snprintf(key, sizeof key, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
            // The walk runs backwards in time, so inserting at the front leaves the keys oldest
            // first.
            keys.insert(keys.begin(), key);
        }
        for (size_t i = 0; i < keys.size(); ++i) {
            // Closes rise by one per candle: a count of 5 gives 20261204, then 20261207 to
            // 20261210, closing at 100 to 104.
            const float close = 100.0f + static_cast<float>(i);
            AddCandle(GameCenter::kCandleDay, keys[i], close - 1, close + 1, close - 2, close, 1000 + static_cast<int>(i),
                      12345.0);
        }
        return keys;
    }

    // The stock's live quote on the feed: price, day volume (second volume),
    // open, time "YYYYMMDDHHMMSS".
    BrisvaneStock* Quote(const std::string& code, double price, int dayVolume, double high, double low,
                         const std::string& time)
    {
        auto* stock = dynamic_cast<BrisvaneStock*>(feed->FindSubscription(code));
        if (!stock) {
            auto made = std::make_unique<BrisvaneStock>();
            // The raw pointer is taken before the move hands ownership to the feed. Later quotes
            // for the code find this same object and update it.
            stock = made.get();
            feed->AddSubscription(code, std::move(made));
            stock->SetKey("sub-" + code);
        }
        char body[512];
        std::snprintf(body, sizeof body,
                      "{\"exchange\":\"TWSE\",\"dayHighLow\":\"%.2f,%.2f\",\"match\":\"%.2f,3,%d,%.2f,%s,%.2f,%.2f,9\"}",
                      high, low, price, dayVolume, price - 1, time.c_str(), price, price);
        EXPECT_TRUE(stock->ParseBody(body));
        return stock;
    }

    static void Send(AnalyseKUI* screen, int id, int value = 0, bool* handledOut = nullptr)
    {
        UIEvent event(id, value, 0, nullptr);
        // Starts false, so handledOut reports true only if the screen itself set it.
        bool handled = false;
        screen->OnEvent(event, &handled);
        if (handledOut)
            *handledOut = handled;
    }

    std::unique_ptr<GameCenter> center;
    std::unique_ptr<BrisvaneStockStomp> feed;
};

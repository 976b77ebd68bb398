/*
 * Drives the market page without a network: quotes are built as JSON text and handed to
 * subscription objects through ParseBody. SetUp fixes the clock, clears the trading-day flag and
 * creates the center and both feeds before a test opens a page. The quote helpers look a
 * subscription up by its key and create it on first use, so later messages for that key reach the
 * same object. The clock, the flag and the main center outlive a single test, which is why
 * TearDown puts them back.
 */
#pragma once
// The market tab's mini-chart page on its layout, with the index and futures
// feed objects filled by hand (no socket), the data service's trading-day
// flag and the Taiwan clock set by the test.
#include "../shell/mainframefixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/uievent.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterstate.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"
#include "source/net/subscribedfuture.h"
#include "source/overview/marketui.h"
#include "support/taiwantime.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class MarketChartsTest : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // checked before building on it.
        if (HasFatalFailure())
            return;
        Clock::SetManual(true);
        SetTaiwanTime(14, 0);
        SetTradingDay(false);
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
        indexes = std::make_unique<KezExponentStompClient>();
        futures = std::make_unique<BrisvaneFutureStomp>();
    }
    void TearDown() override
    {
        // The manager goes first, while the center and both feeds still exist.
        manager.reset();
        // Cleared before the center is destroyed, so the global pointer never dangles.
        GameCenter::SetMain(nullptr);
        center.reset();
        indexes.reset();
        futures.reset();
        SetTradingDay(false);
        Clock::SetManual(false);
        MainFrameFixture::TearDown();
    }

    static void SetTradingDay(bool flag)
    {
        GameCenterShared& shared = GameCenterShared::Get();
        std::lock_guard<std::mutex> guard(shared.lock);
        shared.tradingDay = flag;
    }
    static void SetTaiwanTime(int hour, int minute) { Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, hour, minute)); }

    // The page opened, sized to the window and shown.
    MarketUI* ShowPage(int mode = 2)
    {
        auto* made = new MarketUI(mode);
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(made->Open(false));
        made->ResizeTo(kWidth, kHeight);
        made->SetVisible(true);
        return made;
    }

    SubscribedExponent* Index(const std::string& topic)
    {
        if (auto* found = dynamic_cast<SubscribedExponent*>(indexes->FindSubscription(topic)))
            return found;
        auto made = std::make_unique<SubscribedExponent>();
        // The raw pointer is taken before the move, which leaves the unique_ptr empty.
        SubscribedExponent* index = made.get();
        indexes->AddSubscription(topic, std::move(made));
        return index;
    }
    // One index message: the quote at a compact stamp "YYYYMMDDHHMMSS" with
    // the day's high, low and previous close (0 leaves a member out).
    void IndexMessage(const std::string& topic, double price, const std::string& stamp, double previous,
                      double high = 0, double low = 0)
    {
        char body[320];
        int n = std::snprintf(body, sizeof body, "{\"data\":\"%.2f,10,1,1000,%s,%.2f\"", price, stamp.c_str(), previous);
        // High alone decides: above 0 both members are written, otherwise low is ignored too. The
        // returned length n is the offset where the next piece continues.
        if (high > 0)
            n += std::snprintf(body + n, sizeof body - n, ",\"high\":\"%.2f\",\"low\":\"%.2f\"", high, low);
        std::snprintf(body + n, sizeof body - n, ",\"previousClose\":\"%.2f\"}", previous);
        ASSERT_TRUE(Index(topic)->ParseBody(body));
    }

    SubscribedFuture* Future(const std::string& destination)
    {
        if (auto* found = dynamic_cast<SubscribedFuture*>(futures->FindSubscription(destination)))
            return found;
        auto made = std::make_unique<SubscribedFuture>();
        SubscribedFuture* future = made.get();
        futures->AddSubscription(destination, std::move(made));
        future->SetKey(destination);
        return future;
    }
    // A futures quote: reference, last price and the day's high and low.
    void FutureQuote(double reference, double price, double high, double low)
    {
        char body[320];
        // With reference 20000 and price 20100, bullBearRefPx becomes "22000.00,18000.00,20000.00"
        // and match carries 20100.00 twice, then 20099.00 and 20101.00.
        std::snprintf(body, sizeof body,
                      "{\"bullBearRefPx\":\"%.2f,%.2f,%.2f\",\"dayHighLow\":\"%.2f,%.2f\",\"tradingSession\":0,"
                      "\"exchange\":\"TAIFEX\",\"match\":\"%.2f,1,10,%.2f,20261211090000,%.2f,%.2f,1\"}",
                      reference * 1.1, reference * 0.9, reference, high, low, price, price, price - 1, price + 1);
        ASSERT_TRUE(Future(StringPreset::GetString(3009))->ParseBody(body));
    }

    static bool Fire(UI* ui, int id, const std::string& text = std::string(), int value = 0)
    {
        UIEvent event;
        event.id = id;
        event.value = value;
        event.text = text;
        // Starts false, so the result is true only if OnEvent sets it.
        bool handled = false;
        ui->OnEvent(event, &handled);
        return handled;
    }
    static std::string Header(HTMLViewer* viewer)
    {
        // A null viewer yields an empty string, so a missing viewer shows up as a failed text
        // comparison instead of a crash.
        return viewer ? viewer->Document.GetText(false) : std::string();
    }

    std::unique_ptr<GameCenter> center;
    std::unique_ptr<KezExponentStompClient> indexes;
    std::unique_ptr<BrisvaneFutureStomp> futures;
};

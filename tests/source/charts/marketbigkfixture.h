#pragma once
// The market minute page on its layout with the feed objects and the data
// service's lists filled by hand, the Taiwan clock on a fixed afternoon.
#include "../shell/mainframefixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/gzip.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/charts/analysekui.h"
#include "source/charts/marketbigkui.h"
#include "source/market/eventtagpreset.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/presettables.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"
#include "source/net/subscribedfuture.h"
#include "support/taiwantime.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class MarketBigKTest : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        EventTagPreset::Table().Clear();
        ASSERT_TRUE(LoadEventTagPresets());
        Clock::SetManual(true);
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, 14, 0, 0));
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
        indexes = std::make_unique<KezExponentStompClient>();
        futures = std::make_unique<BrisvaneFutureStomp>();
    }
    void TearDown() override
    {
        manager.reset();
        GameCenter::SetMain(nullptr);
        center.reset();
        indexes.reset();
        futures.reset();
        EventTagPreset::Table().Clear();
        Clock::SetManual(false);
        MainFrameFixture::TearDown();
    }

    // The page of the kind, opened and shown.
    MarketBigKUI* Show(int kind)
    {
        auto* page = new MarketBigKUI(kind);
        EXPECT_TRUE(page->Open(false));
        page->ResizeTo(kWidth, kHeight);
        page->SetVisible(true);
        return page;
    }

    // The index's feed object under its topic.
    SubscribedExponent* Index(const std::string& topic)
    {
        auto* index = dynamic_cast<SubscribedExponent*>(indexes->FindSubscription(topic));
        if (!index) {
            auto made = std::make_unique<SubscribedExponent>();
            index = made.get();
            indexes->AddSubscription(topic, std::move(made));
            index->SetKey("sub-1");
        }
        return index;
    }
    // One data message: the quote and a row of the day at hh:mm:ss.
    void IndexRow(const std::string& topic, int hour, int minute, int second, double price, double cumulative,
                  double previous = 17000.0)
    {
        char data[160];
        std::snprintf(data, sizeof data, "{\"data\":\"%.2f,10,1,%.0f,20261211%02d%02d%02d,%.2f\"}", price, cumulative,
                      hour, minute, second, previous);
        ASSERT_TRUE(Index(topic)->ParseBody(data));
    }
    // 09:00 .. 09:59 of the main index against a reference of 17000: the
    // first minute at 17100, then 17050 to 09:29, 16950 after, the last at
    // its own price; ten more traded every minute.
    void FillHour(double last = 16900)
    {
        const std::string topic = StringPreset::GetString(3003);
        for (int m = 0; m < 60; ++m) {
            const double price = m == 0 ? 17100 : m == 59 ? last : m < 30 ? 17050 : 16950;
            IndexRow(topic, 9, m, 0, price, 10.0 * (m + 1));
        }
    }
    SubscribedFuture* Future(const std::string& topic)
    {
        auto* future = dynamic_cast<SubscribedFuture*>(futures->FindSubscription(topic));
        if (!future) {
            auto made = std::make_unique<SubscribedFuture>();
            future = made.get();
            futures->AddSubscription(topic, std::move(made));
            future->SetKey(topic);
        }
        return future;
    }
    // A futures quote: reference, price, the day's volume at the time.
    void FuturesQuote(const std::string& topic, double reference, double price, int dayVolume, const char* time)
    {
        char body[320];
        std::snprintf(body, sizeof body,
                      "{\"bullBearRefPx\":\"%.2f,%.2f,%.2f\",\"dayHighLow\":\"%.2f,%.2f\",\"tradingSession\":0,"
                      "\"exchange\":\"TAIFEX\",\"match\":\"%.2f,1,%d,%.2f,%s,%.2f,%.2f,1\"}",
                      reference * 1.1, reference * 0.9, reference, price, price, price, dayVolume, reference, time,
                      price - 1, price + 1);
        ASSERT_TRUE(Future(topic)->ParseBody(body));
    }

    static std::vector<std::string> Times(const std::vector<MarketBigKUI::MarketMinute>& records)
    {
        std::vector<std::string> out;
        for (const auto& r : records)
            out.push_back(r.time);
        return out;
    }

    std::unique_ptr<GameCenter> center;
    std::unique_ptr<KezExponentStompClient> indexes;
    std::unique_ptr<BrisvaneFutureStomp> futures;
};

#pragma once
// The chart wall's compact cells on the program's layout, with the index,
// futures and stock feeds never connected and their objects filled by hand,
// and the trading-day flag set for the test (restored afterwards).
#include "realtimefixture.h"

#include "source/market/gamecenter.h"
#include "source/market/gamecenterstate.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/kezexponentstompclient.h"
#include "source/net/subscribedexponent.h"
#include "source/net/subscribedfuture.h"

#include <memory>
#include <mutex>
#include <string>

class ChartCellTest : public RealtimeTest {
protected:
    void SetUp() override
    {
        RealtimeTest::SetUp();
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
        indexes = std::make_unique<KezExponentStompClient>();
        futures = std::make_unique<BrisvaneFutureStomp>();
        SetTradingDay(true);
    }
    void TearDown() override
    {
        manager.reset();
        SetTradingDay(false);
        futures.reset();
        indexes.reset();
        GameCenter::SetMain(nullptr);
        center.reset();
        RealtimeTest::TearDown();
    }

    static void SetTradingDay(bool flag)
    {
        GameCenterShared& shared = GameCenterShared::Get();
        std::lock_guard<std::mutex> guard(shared.lock);
        shared.tradingDay = flag;
    }

    // The index object of a topic with the day's high, low and previous
    // close; rows are added with IndexRow.
    SubscribedExponent* Index(const std::string& topic, double high, double low, double previousClose)
    {
        auto* index = dynamic_cast<SubscribedExponent*>(indexes->FindSubscription(topic));
        if (!index) {
            auto made = std::make_unique<SubscribedExponent>();
            index = made.get();
            indexes->AddSubscription(topic, std::move(made));
        }
        char body[200];
        std::snprintf(body, sizeof body, R"({"high":"%.2f","low":"%.2f","previousClose":"%.2f"})", high, low,
                      previousClose);
        EXPECT_TRUE(index->ParseBody(body));
        return index;
    }
    // One quote of the index at hh:mm:ss of the test day; it becomes a row.
    static void IndexRow(SubscribedExponent* index, double price, double previousClose, int hour, int minute,
                         int second)
    {
        char body[200];
        std::snprintf(body, sizeof body, R"({"data":"%.2f,100,0,2500000000,%s,%.2f"})", price,
                      MatchTime(hour, minute, second).c_str(), previousClose);
        EXPECT_TRUE(index->ParseBody(body));
    }

    // The futures object of a topic: limits and reference, the day's high
    // and low, and the last match.
    SubscribedFuture* Future(const std::string& topic, double reference, double high, double low, double price,
                             int volume)
    {
        auto* future = dynamic_cast<SubscribedFuture*>(futures->FindSubscription(topic));
        if (!future) {
            auto made = std::make_unique<SubscribedFuture>();
            future = made.get();
            futures->AddSubscription(topic, std::move(made));
        }
        char body[400];
        std::snprintf(body, sizeof body,
                      R"({"bullBearRefPx":"%.2f,%.2f,%.2f","dayHighLow":"%.2f,%.2f","match":"%s"})",
                      reference * 1.1, reference * 0.9, reference, high, low,
                      Match(price, volume, MatchTime(10, 0, 0), price, price, 1).c_str());
        EXPECT_TRUE(future->ParseBody(body));
        return future;
    }

    std::unique_ptr<GameCenter> center;
    std::unique_ptr<KezExponentStompClient> indexes;
    std::unique_ptr<BrisvaneFutureStomp> futures;
};

#pragma once
// The embedded real-time views under test: the program's layouts and string
// table, the frame fixture's small stock table, the five-level and stock
// feed clients (never connected; their objects filled by hand) and the
// Taiwan clock frozen at 2026-12-11 10:00:00.
#include "source/shell/mainframefixture.h"

#include "Vexo/base/clock.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/kezstockstompclient.h"
#include "source/net/subscribedfiveprice.h"
#include "support/taiwantime.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class RealtimeTest : public MainFrameFixture {
protected:
    static constexpr int kYear = 2026, kMonth = 12, kDay = 11;

    void SetUp() override
    {
        MainFrameFixture::SetUp();
        SetClock(10, 0, 0);
        books = std::make_unique<KezStockStompClient>();
        stocks = std::make_unique<BrisvaneStockStomp>();
    }
    void TearDown() override
    {
        manager.reset();
        books.reset();
        stocks.reset();
        Clock::SetManual(false);
        MainFrameFixture::TearDown();
    }

    static void SetClock(int hour, int minute, int second)
    {
        Clock::SetManual(true);
        Clock::SetUtcSeconds(TaiwanSeconds(kYear, kMonth, kDay, hour, minute, second));
    }

    // "2026121109MMSS" style match time of the test day.
    static std::string MatchTime(int hour, int minute, int second)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", kYear, kMonth, kDay, hour, minute, second);
        return text;
    }
    // One match text: price, volume, time, the two quote prices and a serial.
    static std::string Match(double price, int volume, const std::string& time, double quote1, double quote2,
                             int serial)
    {
        char text[200];
        std::snprintf(text, sizeof text, "%.2f,%d,%d,%.2f,%s,%.2f,%.2f,%d", price, volume, volume, price, time.c_str(),
                      quote1, quote2, serial);
        return text;
    }

    // The five-level book of the code, as the feed keeps it (under the bare code).
    SubscribedFivePrice* Book(const std::string& code, const std::string& buy, const std::string& sell)
    {
        auto* book = dynamic_cast<SubscribedFivePrice*>(books->FindSubscription(code));
        if (!book) {
            auto made = std::make_unique<SubscribedFivePrice>();
            book = made.get();
            books->AddSubscription(code, std::move(made));
            book->SetKey("sub-" + code);
        }
        EXPECT_TRUE(book->ParseBody("{\"depthBuy\":\"" + buy + "\",\"depthSell\":\"" + sell + "\"}"));
        return book;
    }

    // The stock's feed object with its reference and limit prices and the
    // day's trades (oldest first; the last one is the live match).
    BrisvaneStock* Trades(const std::string& code, double reference, const std::vector<std::string>& matches,
                          double limitUp = 0, double limitDown = 0)
    {
        auto* stock = dynamic_cast<BrisvaneStock*>(stocks->FindSubscription(code));
        if (!stock) {
            auto made = std::make_unique<BrisvaneStock>();
            stock = made.get();
            stocks->AddSubscription(code, std::move(made));
            stock->SetKey("sub-" + code);
        }
        if (limitUp <= 0)
            limitUp = reference * 1.1;
        if (limitDown <= 0)
            limitDown = reference * 0.9;
        char prices[96];
        std::snprintf(prices, sizeof prices, "%.2f,%.2f,%.2f", limitUp, limitDown, reference);
        const std::string last = matches.empty() ? std::string() : matches.back();
        EXPECT_TRUE(stock->ParseBody(std::string("{\"exchange\":\"TWSE\",\"tradingSession\":2,\"bullBearRefPx\":\"") +
                                     prices + "\",\"match\":\"" + last + "\"}"));
        std::string list = "{\"exchange\":\"TWSE\",\"symbol\":\"" + code + "\",\"match\":[";
        for (size_t i = 0; i < matches.size(); ++i)
            list += (i ? ",\"" : "\"") + matches[i] + "\"";
        list += "]}";
        stock->SetMatchPayload(list);
        stock->MergeMatches();
        return stock;
    }

    std::unique_ptr<KezStockStompClient> books;
    std::unique_ptr<BrisvaneStockStomp> stocks;
};

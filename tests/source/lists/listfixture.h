/*
 * Gives list tests a main-frame environment in which the stock list's outgoing requests are
 * written down instead of sent, and its incoming data is set by hand. SetUp installs the recorder
 * and the game center as the current ones through static setters and creates the two feeds;
 * TearDown withdraws them in an order that leaves no static pointer to a destroyed object. A test
 * usually adds stocks or quotes, opens the list, runs it through frames and then looks at its rows
 * or at the recorded calls.
 */
#pragma once
// A signal stock list beside a page frame under test: the program's layouts,
// a stock table of the main-frame fixture plus numbered stocks, School and
// data-centre lists the tests fill, and services that record what the list
// asks for.
#include "source/shell/mainframefixture.h"

#include "source/lists/listpages.h"
#include "source/lists/viewstockui.h"
#include "source/market/gamecenter.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/schoolstomp.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What the list asked for, in order, as "what code" lines.
class RecordingListServices : public ViewStockUI::Services {
public:
    // The call is recorded and the key filled in even when subscribeWorks is false, so a test can
    // make the subscription fail and still count the attempts.
    bool SubscribeQuote(const std::string& code, std::string& feedKey) override
    {
        calls.push_back("quote " + code);
        feedKey = "sub-" + code;
        return subscribeWorks;
    }
    bool SubscribeSchool(const std::string& code) override
    {
        calls.push_back("school " + code);
        return true;
    }
    // One batch makes one line, however many codes it holds: 1101 and 1102 give "sellbuy 1101
    // 1102", an empty batch just "sellbuy".
    void RequestSellBuy(const std::vector<std::string>& codes) override
    {
        std::string line = "sellbuy";
        for (const auto& code : codes)
            line += " " + code;
        calls.push_back(line);
    }
    void RequestMinuteKBars(const std::string& code) override { calls.push_back("minutebars " + code); }
    void RequestStockChipData(const std::string& code) override { calls.push_back("chips " + code); }
    void RequestPoolHistoryV5(bool shortSide) override { calls.push_back(shortSide ? "pool short" : "pool long"); }
    void RequestWarningsV5(int kind) override { calls.push_back("warnings " + std::to_string(kind)); }
    void RequestToken() override { calls.push_back("token"); }
    void ApplySellBuy(const std::string& code, int sell, int buy) override
    {
        calls.push_back("apply " + code + " " + std::to_string(sell) + " " + std::to_string(buy));
    }

    // Matches by prefix, so "quote" counts the quote requests of all codes, while "quote 1101"
    // counts those of one code and of any longer code that begins with it.
    int Count(const std::string& prefix) const
    {
        int count = 0;
        for (const auto& call : calls)
            count += call.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return count;
    }

    // Grows for the whole test; clear it between steps to count the calls of one step alone.
    std::vector<std::string> calls;
    bool subscribeWorks = true;
};

class ListFixture : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        RegisterListPages();
        // The list receives a plain pointer to the fixture's member, which TearDown has to take
        // back before the fixture is destroyed. The mode and the volume-peak switch are static and
        // would carry over from an earlier test, so they are set here and again in TearDown.
        ViewStockUI::SetServices(&services);
        ViewStockUI::CurrentMode = 0;
        ViewStockUI::ShowVolumePeak = true;
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
        school = std::make_unique<SchoolStomp>(nullptr);
        feed = std::make_unique<BrisvaneStockStomp>();
    }
    void TearDown() override
    {
        // The manager goes first, while the services, feeds and game center its screens may reach
        // still exist.
        manager.reset();
        ViewStockUI::SetServices(nullptr);
        ViewStockUI::CurrentMode = 0;
        ViewStockUI::ShowVolumePeak = true;
        feed.reset();
        school.reset();
        // The static pointer is cleared before the object it points to is destroyed.
        GameCenter::SetMain(nullptr);
        center.reset();
        MainFrameFixture::TearDown();
    }

    // Adds stocks "1101" .. to the table (listed, shares of 1000).
    static std::vector<std::string> AddStocks(int count)
    {
        std::vector<std::string> codes;
        for (int i = 0; i < count; ++i) {
            auto* preset = new StockPreset;
            preset->StockNo = std::to_string(1101 + i);
            preset->Name = "Stock" + preset->StockNo;
            preset->Class = "TWSE";
            preset->IsListed = 1;
            preset->Classification = "Test";
            // A preset the table refuses is still ours to release, and its code is left out of the
            // result. The returned list can therefore be shorter than count; with nothing refused,
            // a count of 3 gives 1101, 1102 and 1103.
            if (!StockPreset::Table().Add(preset)) {
                preset->Release();
                continue;
            }
            codes.push_back(preset->StockNo);
        }
        return codes;
    }

    // A page frame with its list, both shown.
    ViewStockUI* OpenList()
    {
        frame = new ViewPageframeUI;
        EXPECT_TRUE(frame->Open(true));
        frame->SetVisible(true);
        auto* list = dynamic_cast<ViewStockUI*>(frame->GetListView());
        // The failed expectation does not stop the test, so a caller may receive null here.
        EXPECT_NE(list, nullptr);
        if (list)
            list->SetVisible(true);
        return list;
    }

    // The stock feed's quote of code, as a quote message leaves it.
    BrisvaneStock* Quote(const std::string& code, double reference, double price, double limitUp, double limitDown)
    {
        // A second quote of the same code updates the existing subscription, so pointers from an
        // earlier call still name the same stock.
        auto* stock = dynamic_cast<BrisvaneStock*>(feed->FindSubscription(code));
        if (!stock) {
            auto made = std::make_unique<BrisvaneStock>();
            stock = made.get();
            feed->AddSubscription(code, std::move(made));
            // The same key form that RecordingListServices::SubscribeQuote hands out, so the list
            // and the feed agree on it.
            stock->SetKey("sub-" + code);
        }
        char body[512];
        // The price also serves as the day's high and low, and the total volume is fixed at 1200.
        // The limits come before the reference: reference 100 with limits 110 and 90 is written as
        // "110.00,90.00,100.00".
        std::snprintf(body, sizeof body,
                      "{\"exchange\":\"TSE\",\"dayHighLow\":\"%.2f,%.2f\",\"bullBearRefPx\":\"%.2f,%.2f,%.2f\","
                      "\"match\":\"%.2f,3,1200,%.2f,20261211100000,%.2f,%.2f,7\"}",
                      price, price, limitUp, limitDown, reference, price, price, price, price);
        EXPECT_TRUE(stock->ParseBody(body));
        return stock;
    }

    // Frames of dt for that many seconds.
    static void Frames(ViewStockUI* list, double seconds, float dt)
    {
        // Adding a half rounds to the nearest count. One second at 0.1f divides to slightly less
        // than 10, which plain truncation would turn into 9 frames. dt must be above zero.
        const int count = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < count; ++i)
            list->Update(dt);
    }

    // The code must already have a row: the result of FindRow is dereferenced and cast without a
    // check.
    static ViewStockUI::MyStockInfo& Row(ViewStockUI* list, const std::string& code)
    {
        return static_cast<ViewStockUI::MyStockInfo&>(*list->FindRow(code));
    }

    RecordingListServices services;
    std::unique_ptr<GameCenter> center;
    std::unique_ptr<SchoolStomp> school;
    std::unique_ptr<BrisvaneStockStomp> feed;
    ViewPageframeUI* frame = nullptr;
};

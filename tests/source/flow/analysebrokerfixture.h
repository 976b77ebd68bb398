#pragma once
// The broker-branch page on the program's layout, hosted by a broker frame
// that shows 2330 with branch "9A00 Lanxi" chosen, with the daily candles
// and the branch's daily rows filled by hand.
#include "analyselegalfixture.h"

#include "source/flow/analysebrokerui.h"
#include "source/lists/brokerpageframeui.h"
#include "source/market/gamecenterbroker.h"

class AnalyseBrokerTest : public AnalyseLegalTest {
protected:
    using BranchRow = GameCenter::BrokerTradeRow;
    static constexpr const char* kBranch = "9A00 Lanxi";

    void SetUp() override
    {
        AnalyseLegalTest::SetUp();
        if (HasFatalFailure())
            return;
        broker = new BrokerPageframeUI;
        ASSERT_TRUE(broker->Open(true));
        broker->SelectStock(kListed);
        SetBranch(kBranch);
    }

    void SetBranch(const std::string& caption)
    {
        auto* top = dynamic_cast<Label*>(broker->GetWidget("TopLabel"));
        ASSERT_NE(top, nullptr);
        top->Caption = caption;
    }
    static BranchRow Day(const std::string& date, unsigned buy, unsigned sell)
    {
        BranchRow r;
        r.broker_id = "9A00";
        r.date = date;
        r.buy_volume = buy;
        r.sell_volume = sell;
        return r;
    }
    // The branch rows as the data service keeps them after a request.
    void SetDaily(std::vector<BranchRow> rows, const std::string& branch = kBranch,
                  const std::string& symbol = kListed)
    {
        GameCenter::BuySellTop15Data data = center->GetBuySellTop15();
        data.daily = std::move(rows);
        data.dailyBrokerId = branch;
        data.dailySymbol = symbol;
        center->SetBuySellTop15(std::move(data));
    }
    // Daily candles as FillDaily makes them, candle i with volume 1000 i.
    void FillCandles(int count)
    {
        FillDaily(count, false);
        GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
        for (int i = 0; i < candles.Count(); ++i)
            candles.Get(static_cast<uint32_t>(i))->volume = 1000 * i;
    }

    AnalyseBrokerUI* OpenBroker(ViewPageframeUI* host = nullptr)
    {
        auto* page = new AnalyseBrokerUI(host ? host : broker);
        EXPECT_TRUE(page->Open(false));
        page->ResizeTo(1480, 914);
        page->SetVisible(true);
        Run(0.2f);
        return page;
    }
    // The live quote of the broker frame's stock.
    void BrokerQuote(double price, double high, double low, const std::string& time)
    {
        ViewPageframeUI* saved = frame;
        frame = broker;
        Quote(price, high, low, time);
        frame = saved;
    }
    static void Send(AnalyseBrokerUI* page, int id, int value = 0, bool* handledOut = nullptr)
    {
        UIEvent event(id, value, 0, nullptr);
        bool handled = false;
        page->OnEvent(event, &handled);
        if (handledOut)
            *handledOut = handled;
    }
    static int RowX(AnalyseBrokerUI* page, int i)
    {
        return static_cast<int>((i + 0.5f) * page->GetItemWidth() + page->GetScrollOffset());
    }

    BrokerPageframeUI* broker = nullptr;
};

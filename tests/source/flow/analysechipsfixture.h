#pragma once
// The chips page on the program's layout, inside a page frame that shows
// 2330, with the data service's daily, institutional, indicator and top-15
// lists filled by hand.
#include "analyselegalfixture.h"

#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/timepickui.h"
#include "source/flow/analysechipsui.h"
#include "source/frame/panelexpander.h"
#include "source/market/gamecenterbroker.h"
#include "source/market/gamecentercompany.h"

// The frame of the industry pages: the page runs narrow on it.
class IndustryFrameStub : public ViewPageframeUI {
public:
    const char* GetClassName() const override { return "IndustryPageframeUI"; }
};

class AnalyseChipsTest : public AnalyseLegalTest {
protected:
    using Row = GameCenter::BrokerTradeRow;

    static Row MakeRow(const std::string& id, const std::string& name, unsigned buy, unsigned sell,
                       float buyAverage = 10, float sellAverage = 11, const std::string& date = "")
    {
        Row r;
        r.broker_id = id;
        r.broker_name = name;
        r.buy_volume = buy;
        r.sell_volume = sell;
        r.total = static_cast<int32_t>(buy) - static_cast<int32_t>(sell);
        r.buy_avg_price = buyAverage;
        r.sell_avg_price = sellAverage;
        r.date = date;
        return r;
    }

    // Daily lists of count days, candle i (oldest first) with volume
    // 1000 + 37 i; corporate row i (newest first) with foreign, credit and
    // self amounts 1.5, -0.25 and 0 thousands, 40 and 50 as the ratio terms.
    void FillChips(int count)
    {
        FillDaily(count);
        GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
        for (int i = 0; i < candles.Count(); ++i)
            candles.Get(static_cast<uint32_t>(i))->volume = 1000 + 37 * i;
        GCArray<GameCenter::CorporateData>& flows = center->CorporateList();
        for (int i = 0; i < flows.Count(); ++i) {
            RefPtr<GameCenter::CorporateData> f = flows.Get(static_cast<uint32_t>(i));
            f->value8 = 1.5f;
            f->value15 = -0.25f;
            f->value22 = 0;
            f->value32 = 40;
            f->value37 = 50;
        }
        GCArray<GameCenter::IndicatorData>& indicators = center->IndicatorList();
        indicators.Clear();
        auto* first = new GameCenter::IndicatorData;
        first->key = DayKey(0);
        first->value6 = 7;     // 1 day, first array
        first->value7 = 2.5f;  // 1 day, second array
        first->value5 = -9;    // 1 day, third array
        first->value15 = 70;   // 2 days
        indicators.Append(first);
    }

    // The top-15 lists of a period, both sides.
    void SetTop15(int days, std::vector<Row> buys, std::vector<Row> sells)
    {
        GameCenter::BuySellTop15Data data = center->GetBuySellTop15();
        const int pair = GameCenter::BuySellTop15Data::PairOf(days);
        ASSERT_GE(pair, 0);
        data.buys[pair] = std::move(buys);
        data.sells[pair] = std::move(sells);
        center->SetBuySellTop15(std::move(data));
    }

    // Daily rows as the service keeps them after a request for this broker.
    void SetDaily(const std::string& broker, std::vector<Row> rows, const std::string& symbol = kListed)
    {
        GameCenter::BuySellTop15Data data = center->GetBuySellTop15();
        data.daily = std::move(rows);
        data.dailyBrokerId = broker;
        data.dailySymbol = symbol;
        center->SetBuySellTop15(std::move(data));
    }

    AnalyseChipsUI* OpenChips(ViewPageframeUI* host = nullptr)
    {
        auto* page = new AnalyseChipsUI(host ? host : frame);
        EXPECT_TRUE(page->Open(false));
        page->ResizeTo(1480, 914);
        page->SetVisible(true);
        Run(0.3f);
        return page;
    }
    static void Send(AnalyseChipsUI* page, int id, int value = 0, bool* handledOut = nullptr)
    {
        UIEvent event(id, value, 0, nullptr);
        bool handled = false;
        page->OnEvent(event, &handled);
        if (handledOut)
            *handledOut = handled;
    }
    template <class T>
    static T* Widget(AnalyseChipsUI* page, const char* name)
    {
        return dynamic_cast<T*>(page->GetWidget(name));
    }
    static bool IsDown(AnalyseChipsUI* page, const char* name)
    {
        Button* b = Widget<Button>(page, name);
        return b && b->Down;
    }
};

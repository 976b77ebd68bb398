#pragma once
// The main-force page on the program's layout, inside a page frame that
// shows 2330, with the daily candles and the indicator rows filled by hand.
#include "analyselegalfixture.h"

#include "Vexo/widgets/bitcheckbox.h"
#include "source/flow/analysemainforceui.h"
#include "source/market/gamecentercompany.h"

class AnalyseMainforceTest : public AnalyseLegalTest {
protected:
    struct Figures {
        int credit = 0, self = 0;
        float line1 = 0, line2 = 0;
    };
    // Indicator rows for the days back from 2026-12-10 (0 the newest).
    void SetIndicators(const std::vector<std::pair<int, Figures>>& days)
    {
        GCArray<GameCenter::IndicatorData>& list = center->IndicatorList();
        list.Clear();
        for (const auto& day : days) {
            auto* row = new GameCenter::IndicatorData;
            row->key = DayKey(day.first);
            row->value5 = day.second.credit;
            row->value6 = day.second.self;
            row->value8 = day.second.line1;
            row->value10 = day.second.line2;
            list.Append(row);
        }
    }
    // Candles as FillDaily makes them, with these closes, oldest first.
    void SetCloses(const std::vector<float>& closes)
    {
        FillDaily(static_cast<int>(closes.size()), false);
        GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
        for (int i = 0; i < candles.Count(); ++i)
            candles.Get(static_cast<uint32_t>(i))->close = closes[static_cast<size_t>(i)];
    }

    AnalyseMainforceUI* OpenMainforce()
    {
        auto* page = new AnalyseMainforceUI(frame);
        EXPECT_TRUE(page->Open(false));
        page->ResizeTo(1480, 914);
        page->SetVisible(true);
        Run(0.2f);
        return page;
    }
    // The page on forty flat days whose first carries the main force's
    // figures (7, -3, 1.5, -2.5).
    AnalyseMainforceUI* OpenOnFortyFlatDays()
    {
        SetCloses(std::vector<float>(40, 100.0f));
        SetIndicators({{0, {7, -3, 1.5f, -2.5f}}});
        return OpenMainforce();
    }
    static void Send(AnalyseMainforceUI* page, int id, int value = 0, intptr_t data = 0, bool* handledOut = nullptr)
    {
        UIEvent event(id, value, data, nullptr);
        bool handled = false;
        page->OnEvent(event, &handled);
        if (handledOut)
            *handledOut = handled;
    }
    static int RowX(AnalyseMainforceUI* page, int i)
    {
        return static_cast<int>((i + 0.5f) * page->GetItemWidth() + page->GetScrollOffset());
    }
};

#pragma once
// The margin trading page on the program's layout, inside a page frame that
// shows 2330, with the daily lists filled by hand: the institutional rows
// carry margin figures and the candles their seventh table value.
#include "analyselegalfixture.h"

#include "source/flow/analysemarginui.h"

class AnalyseMarginTest : public AnalyseLegalTest {
protected:
    // The daily lists of FillDaily with, for corporate row i (newest
    // first): A = (i % 3 - 1) * 1000, B = 10 i, H = i, E = 5000 + i,
    // F = 100 i, G = 0; candle j (oldest first) has X = j.
    void FillMargin(int count)
    {
        FillDaily(count);
        GCArray<GameCenter::CorporateData>& flows = center->CorporateList();
        for (int i = 0; i < flows.Count(); ++i) {
            RefPtr<GameCenter::CorporateData> f = flows.Get(static_cast<uint32_t>(i));
            f->value27 = (i % 3 - 1) * 1000;
            f->value29 = i * 10;
            f->value30 = i;
            f->value37 = 5000 + i;
            f->value32 = 100 * i;
            f->value39 = 0;
        }
        GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
        for (int j = 0; j < candles.Count(); ++j)
            candles.Get(static_cast<uint32_t>(j))->count6 = j;
    }

    AnalyseMarginUI* OpenMargin()
    {
        auto* page = new AnalyseMarginUI(frame);
        EXPECT_TRUE(page->Open(false));
        page->ResizeTo(1480, 914);
        page->SetVisible(true);
        Run(0.2f);
        return page;
    }
};

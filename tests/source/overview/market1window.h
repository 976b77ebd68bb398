#pragma once
// The signed-in window (windowtexts.h) with the market page's overview of
// the listed market, for the tests that read its boards.
#include "support/windowtexts.h"

#include "source/overview/market1ui.h"
#include "source/overview/marketpageframeui.h"
#include "source/overview/marketui.h"

class Market1WindowTest : public WindowTextsTest {
protected:
    // 大盤 shown at its first page: the listed market's overview, or null.
    Market1UI* ShowMarket1()
    {
        auto* frame = ShowMenuPage<MarketPageframeUI>(1, "MarketPageframeUI");
        if (!frame)
            return nullptr;
        auto* market = dynamic_cast<MarketUI*>(frame->GetPage(0));
        return market ? market->GetMarket1() : nullptr;
    }
};

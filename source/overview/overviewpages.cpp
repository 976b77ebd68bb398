/*
 * Ties ten page names to small functions that each build a new page of the matching class.
 * Registering builds no page: the constructors run only when the factory calls a function. The
 * functions capture nothing and ignore their arguments, so a page starts out the same whatever the
 * caller passes.
 */
#include "source/overview/overviewpages.h"

#include "source/frame/pagefactory.h"
#include "source/overview/industrylistui.h"
#include "source/overview/industrypageframeui.h"
#include "source/overview/market1ui.h"
#include "source/overview/market2ui.h"
#include "source/overview/marketpageframeui.h"
#include "source/overview/newhighlowlistui.h"
#include "source/overview/newsui.h"
#include "source/overview/risefallui.h"
#include "source/overview/stockrankingui.h"
#include "source/overview/toplegalui.h"

void RegisterOverviewPages()
{
    PageFactory::Register("Market1UI", [](const PageFactory::Args&) -> CustomUI* { return new Market1UI; });
    PageFactory::Register("NewHighLowListUI",
                          [](const PageFactory::Args&) -> CustomUI* { return new NewHighLowListUI; });
    PageFactory::Register("RiseFallUI", [](const PageFactory::Args&) -> CustomUI* { return new RiseFallUI; });
    PageFactory::Register("NewsUI", [](const PageFactory::Args&) -> CustomUI* { return new NewsUI; });
    PageFactory::Register("StockRankingUI", [](const PageFactory::Args&) -> CustomUI* { return new StockRankingUI; });
    PageFactory::Register("Market2UI", [](const PageFactory::Args&) -> CustomUI* { return new Market2UI; });
    PageFactory::Register("IndustryPageframeUI",
                          [](const PageFactory::Args&) -> CustomUI* { return new IndustryPageframeUI; });
    PageFactory::Register("IndustryListUI", [](const PageFactory::Args&) -> CustomUI* { return new IndustryListUI; });
    // StockRankingUI::GoBack asks for this page by the same text, so a new name has to be changed
    // in both places, or the way back finds no page registered under it.
    PageFactory::Register("MarketPageframeUI",
                          [](const PageFactory::Args&) -> CustomUI* { return new MarketPageframeUI; });
    PageFactory::Register("TopLegalUI", [](const PageFactory::Args&) -> CustomUI* { return new TopLegalUI; });
}

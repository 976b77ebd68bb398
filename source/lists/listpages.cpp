/*
 * Ties the list pages' names to lambdas that build them, so that code holding just a name can get
 * a page through PageFactory without including its class.
 */
#include "source/lists/listpages.h"

#include "source/frame/pagefactory.h"
#include "source/lists/brokerpageframeui.h"
#include "source/lists/choicestockframeui.h"
#include "source/lists/contributionui.h"
#include "source/lists/customstockframeui.h"
#include "source/lists/poolpageframeui.h"
#include "source/lists/viewbrowseui.h"
#include "source/lists/viewpageframeui.h"
#include "source/lists/viewstockui.h"
#include "source/lists/warrantflowrankingui.h"
#include "source/lists/warrantlistui.h"

// Must run before one of these names is asked for. Each lambda makes a new page per call and keeps
// no pointer to it, so ownership passes out with the returned pointer.
void RegisterListPages()
{
    PageFactory::Register("ViewStockUI", [](const PageFactory::Args& args) -> CustomUI* {
        // The cast gives null when the host is null or not a ViewPageframeUI, and the page is then
        // still built, with a null host.
        return new ViewStockUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    PageFactory::Register("WarrantFlowRankingUI", [](const PageFactory::Args&) -> CustomUI* {
        return new WarrantFlowRankingUI;
    });
    PageFactory::Register("ChoiceStockFrameUI", [](const PageFactory::Args&) -> CustomUI* {
        return new ChoiceStockFrameUI;
    });
    PageFactory::Register("CustomStockFrameUI", [](const PageFactory::Args& args) -> CustomUI* {
        // The one page here built from the caller's argument.
        return new CustomStockFrameUI(args.argument);
    });
    PageFactory::Register("BrokerPageframeUI", [](const PageFactory::Args&) -> CustomUI* {
        return new BrokerPageframeUI;
    });
    PageFactory::Register("ContributionUI", [](const PageFactory::Args&) -> CustomUI* {
        return new ContributionUI;
    });
    PageFactory::Register("ViewBrowseUI", [](const PageFactory::Args&) -> CustomUI* { return new ViewBrowseUI; });
    PageFactory::Register("WarrantListUI", [](const PageFactory::Args& args) -> CustomUI* {
        // Same host rule as for ViewStockUI.
        return new WarrantListUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    PageFactory::Register("PoolPageFrameUI", [](const PageFactory::Args&) -> CustomUI* {
        return new PoolPageFrameUI;
    });
}

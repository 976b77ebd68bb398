/*
 * Registers a creator for each flow analysis page with the page factory, under the page's class
 * name. Registration builds no page: a creator runs when it is called, takes the host out of the
 * arguments and returns a new page as a CustomUI pointer. The lambdas capture nothing, so they
 * keep no state between calls.
 */
#include "source/flow/flowpages.h"

#include "source/flow/analysebrokerui.h"
#include "source/flow/analysechipsui.h"
#include "source/flow/analysefluidui.h"
#include "source/flow/analyselegalui.h"
#include "source/flow/analysemainforceui.h"
#include "source/flow/analysemarginui.h"
#include "source/flow/analysepriceui.h"
#include "source/frame/pagefactory.h"
#include "source/lists/viewpageframeui.h"

void RegisterFlowPages()
{
    // The cast gives null when the host is null or of another type, and that null goes on to the
    // page's constructor; the same holds for the creators below.
    PageFactory::Register("AnalyseChipsUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new AnalyseChipsUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    PageFactory::Register("AnalyseLegalUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new AnalyseLegalUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    PageFactory::Register("AnalysePriceUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new AnalysePriceUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    PageFactory::Register("AnalyseMarginUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new AnalyseMarginUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    PageFactory::Register("AnalyseFluidUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new AnalyseFluidUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    PageFactory::Register("AnalyseBrokerUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new AnalyseBrokerUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    PageFactory::Register("AnalyseMainforceUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new AnalyseMainforceUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
}

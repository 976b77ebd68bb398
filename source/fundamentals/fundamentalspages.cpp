/*
 * Ties four page names to lambdas that build the matching fundamentals page, so a page is
 * constructed only when its lambda runs, not at registration.
 */
#include "source/fundamentals/fundamentalspages.h"

#include "source/frame/pagefactory.h"
#include "source/fundamentals/analysecalendarui.h"
#include "source/fundamentals/analysereportui.h"
#include "source/fundamentals/analyseshareholderui.h"
#include "source/fundamentals/analysesupervisorui.h"
#include "source/lists/viewpageframeui.h"

void RegisterFundamentalsPages()
{
    // The cast gives null when args.host is null or some other kind of object; the page is then
    // still made, with a null host.
    PageFactory::Register("AnalyseCalendarUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new AnalyseCalendarUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    PageFactory::Register("AnalyseReportUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new AnalyseReportUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    PageFactory::Register("AnalyseShareholderUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new AnalyseShareholderUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    PageFactory::Register("AnalyseSupervisorUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new AnalyseSupervisorUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
}

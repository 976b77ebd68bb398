#include "source/charts/chartpages.h"

#include "source/charts/analysecbinductionui.h"
#include "source/charts/analysedisposalui.h"
#include "source/charts/analysekui.h"
#include "source/charts/marketbigkui.h"
#include "source/charts/warrantchartframeui.h"
#include "source/frame/pagefactory.h"
#include "source/lists/viewpageframeui.h"

void RegisterChartPages()
{
    // The frame's argument says whether the order book stands beside the chart.
    PageFactory::Register("AnalyseKUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new AnalyseKUI(dynamic_cast<ViewPageframeUI*>(args.host), args.argument != 0);
    });
    PageFactory::Register("AnalyseCBInductionUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new AnalyseCBInductionUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    PageFactory::Register("AnalyseDisposalUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new AnalyseDisposalUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    // Shown by the warrant list over itself; the host is the list's frame.
    PageFactory::Register("WarrantChartFrameUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new WarrantChartFrameUI(args.host);
    });
    // The argument is the market page's kind (0 to 3).
    PageFactory::Register("MarketBigKUI",
                          [](const PageFactory::Args& args) -> CustomUI* { return new MarketBigKUI(args.argument); });
}

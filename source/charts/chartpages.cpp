#include "source/charts/chartpages.h"

#include "source/charts/analysekui.h"
#include "source/shell/pagefactory.h"
#include "source/shell/viewpageframeui.h"

void RegisterChartPages()
{
    // The frame's argument says whether the order book stands beside the chart.
    PageFactory::Register("AnalyseKUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new AnalyseKUI(dynamic_cast<ViewPageframeUI*>(args.host), args.argument != 0);
    });
}

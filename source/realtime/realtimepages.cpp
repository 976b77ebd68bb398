/*
 * Gives the page factory a maker for each of seven pages, keyed by name, so that a frame can
 * create a page without knowing its class.
 */
#include "source/realtime/realtimepages.h"

#include "source/frame/pagefactory.h"
#include "source/lists/viewpageframeui.h"
#include "source/realtime/analyserealtimechartui.h"
#include "source/realtime/batteryviewui.h"
#include "source/realtime/fightingviewui.h"
#include "source/realtime/reachviewui.h"
#include "source/realtime/viewblockui.h"
#include "source/realtime/viewbrowserealtimeui.h"
#include "source/realtime/viewexponentui.h"

// The names are the keys by which pages are asked for, so renaming a class must not change its
// text here unless the callers change too.
void RegisterRealtimePages()
{
    PageFactory::Register("AnalyseRealtimeChartUI", [](const PageFactory::Args& args) -> CustomUI* {
        // dynamic_cast gives null when the host is absent or of another type, and the page is then
        // constructed with that null.
        return new AnalyseRealtimeChartUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    PageFactory::Register("FightingViewUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new FightingViewUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    // This page takes nothing from the arguments, so its host is ignored.
    PageFactory::Register("ViewExponentUI", [](const PageFactory::Args&) -> CustomUI* { return new ViewExponentUI; });
    PageFactory::Register("BatteryViewUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new BatteryViewUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    // The browse page's chart; the host is the browse page.
    PageFactory::Register("ViewBrowseRealtimeUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new ViewBrowseRealtimeUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
    PageFactory::Register("ViewBlockUI", [](const PageFactory::Args&) -> CustomUI* { return new ViewBlockUI; });
    PageFactory::Register("ReachViewUI", [](const PageFactory::Args& args) -> CustomUI* {
        return new ReachViewUI(dynamic_cast<ViewPageframeUI*>(args.host));
    });
}

/*
 * Runs the registration function of seven screen areas in turn; a new area's pages can be opened
 * by class name once its call is added here.
 */
#include "source/shell/programpages.h"

#include "source/charts/chartpages.h"
#include "source/dialogs/dialogpages.h"
#include "source/flow/flowpages.h"
#include "source/fundamentals/fundamentalspages.h"
#include "source/lists/listpages.h"
#include "source/overview/overviewpages.h"
#include "source/realtime/realtimepages.h"

void RegisterProgramPages()
{
    RegisterChartPages();
    RegisterDialogPages();
    RegisterFlowPages();
    RegisterFundamentalsPages();
    RegisterListPages();
    RegisterOverviewPages();
    RegisterRealtimePages();
}

// Each screen area registers the pages the frames open by class name, then
// the program starts.
#include "source/charts/chartpages.h"
#include "source/dialogs/dialogpages.h"
#include "source/flow/flowpages.h"
#include "source/fundamentals/fundamentalspages.h"
#include "source/lists/listpages.h"
#include "source/overview/overviewpages.h"
#include "source/realtime/realtimepages.h"
#include "source/shell/winmainbody.h"

int main(int argc, char** argv)
{
    RegisterChartPages();
    RegisterDialogPages();
    RegisterFlowPages();
    RegisterFundamentalsPages();
    RegisterListPages();
    RegisterOverviewPages();
    RegisterRealtimePages();
    return WinMainBody(argc, argv);
}

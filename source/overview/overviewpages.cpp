#include "source/overview/overviewpages.h"

#include "source/overview/toplegalui.h"
#include "source/shell/pagefactory.h"

void RegisterOverviewPages()
{
    PageFactory::Register("TopLegalUI", [](const PageFactory::Args&) -> CustomUI* { return new TopLegalUI; });
}

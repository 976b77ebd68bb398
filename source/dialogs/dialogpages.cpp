#include "source/dialogs/dialogpages.h"

#include "source/dialogs/settingpageframeui.h"
#include "source/shell/pagefactory.h"

void RegisterDialogPages()
{
    PageFactory::Register("SettingPageframeUI",
                          [](const PageFactory::Args&) -> CustomUI* { return new SettingPageframeUI; });
}

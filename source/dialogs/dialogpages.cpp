/*
 * Fills the page factory with a maker for each dialog or page that is opened by its class name.
 */
#include "source/dialogs/dialogpages.h"

#include "source/dialogs/addstockbatchui.h"
#include "source/dialogs/addstockui.h"
#include "source/dialogs/notelistui.h"
#include "source/dialogs/notepopupui.h"
#include "source/dialogs/searchui.h"
#include "source/dialogs/settingpageframeui.h"
#include "source/frame/pagefactory.h"

void RegisterDialogPages()
{
    // The string is the key a page is requested by, so it has to match the class name callers use.
    // Each maker ignores its arguments and returns a newly allocated screen on every call.
    PageFactory::Register("SearchUI", [](const PageFactory::Args&) -> CustomUI* { return new SearchUI; });
    PageFactory::Register("AddStockUI", [](const PageFactory::Args&) -> CustomUI* { return new AddStockUI; });
    PageFactory::Register("AddStockBatchUI",
                          [](const PageFactory::Args&) -> CustomUI* { return new AddStockBatchUI; });
    PageFactory::Register("SettingPageframeUI",
                          [](const PageFactory::Args&) -> CustomUI* { return new SettingPageframeUI; });
    PageFactory::Register("NoteListUI", [](const PageFactory::Args&) -> CustomUI* { return new NoteListUI; });
    PageFactory::Register("NotePopupUI", [](const PageFactory::Args&) -> CustomUI* { return new NotePopupUI; });
}

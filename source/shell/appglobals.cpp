/*
 * Fixes the order in which the program's global objects are destroyed at exit. Objects made on
 * first use go in the reverse order of their making, so Build touches them one after another in a
 * chosen order and puts a named milestone behind each. Template libraries, touched last, thus go
 * first, and the broker table goes last of the list. An object already made before Build keeps its
 * earlier place.
 */
#include "source/shell/appglobals.h"

#include "Vexo/ui/processglobals.h"
#include "engine/device/deviceresource.h"
#include "engine/scene/pxobject.h"
#include "engine/scene/templatelibrary.h"
#include "platform/appnotificationimp.h"
#include "platform/internetstateimp.h"
#include "source/frame/customuimanager.h"
#include "source/frame/rtcontext.h"
#include "source/market/brokerpreset.h"
#include "source/market/emojipreset.h"
#include "source/market/eventtagpreset.h"
#include "source/market/futurepreset.h"
#include "source/market/gamecenter.h"
#include "source/market/presetrefresh.h"
#include "source/market/stockpreset.h"
#include "source/market/stocksignpreset.h"
#include "source/market/stringpreset.h"
#include "source/shell/app.h"

namespace {

// Build picks these by position, 0 to 18, so a new entry needs its name and its APP_GLOBAL line at
// the same index.
const char* const kNames[] = {
    "app: broker table",     "app: screen managers",   "app: emoji table",        "app: future table",
    "app: string table",     "app: core state",        "app: data service state", "app: member groups",
    "app: default groups",   "app: convertible bonds", "app: context lock",       "app: stock table",
    "app: stock-sign table", "app: event-tag table",   "app: notification",       "app: internet state",
    "engine: device resources", "engine: scene prototypes", "engine: template libraries",
};

// Touches the object (made on first use), then notes it: the note, made
// just after the object, goes just before it at exit.
#define APP_GLOBAL(index, touch)                                        \
    do {                                                                \
        touch;                                                          \
        static const ProcessGlobals::Milestone milestone(kNames[index]); \
        (void)milestone;                                                \
    } while (false)

} // namespace

void AppGlobals::Build()
{
    static bool built = false;
    if (built)
        return;
    // Set before the touches, so that a call coming back here from one of them returns at once.
    built = true;
    // Comes ahead of the first milestone, so that whatever it makes on first use outlives them
    // all.
    ProcessGlobals::Get();
    APP_GLOBAL(0, BrokerPreset::Table());
    APP_GLOBAL(1, CustomUIManager::ManagerCount());
    APP_GLOBAL(2, EmojiPreset::Table());
    APP_GLOBAL(3, FuturePreset::Table());
    APP_GLOBAL(4, StringPreset::Table());
    APP_GLOBAL(5, App::DataPath());
    APP_GLOBAL(6, GameCenter::GetLoginState());
    APP_GLOBAL(7, GameCenter::StockGroups());
    APP_GLOBAL(8, GameCenter::DefaultStockGroups());
    APP_GLOBAL(9, PresetRefresh::Bonds());
    APP_GLOBAL(10, RTContext::Current());
    APP_GLOBAL(11, StockPreset::Table());
    APP_GLOBAL(12, StockSignPreset::Table());
    APP_GLOBAL(13, EventTagPreset::Table());
    APP_GLOBAL(14, AppNotificationImp::Instance());
    APP_GLOBAL(15, InternetStateImp::Instance());
    APP_GLOBAL(16, DeviceResource::RegisteredCount());
    APP_GLOBAL(17, GetPrototypeCount());
    APP_GLOBAL(18, TemplateLibrary::Count());
}

// Sets count to 19, the array's length. The array is static: callers must not free it, and it can
// be read before Build has run.
const char* const* AppGlobals::Names(size_t& count)
{
    count = sizeof kNames / sizeof kNames[0];
    return kNames;
}

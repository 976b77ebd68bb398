#include "source/market/presettables.h"

#include "source/frame/atomicfile.h"
#include "source/market/brokerpreset.h"
#include "source/market/emojipreset.h"
#include "source/market/eventtagpreset.h"
#include "source/market/futurepreset.h"
#include "source/market/markethelpers.h"
#include "source/market/presetdb.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stocksignpreset.h"
#include "source/market/stringpreset.h"

namespace {

// The keyed tables key on their first column after id and type.
constexpr int kKeyColumn = 2;

enum Keying { kUnkeyed, kKeyed };

// Fills the preset class's table from a file of its rows.
template <class Preset>
bool LoadTable(const std::string& path, Keying keying)
{
    auto& table = Preset::Table();
    table.RegisterPrototype(new Preset);
    if (keying == kKeyed)
        table.SetKeyColumn(kKeyColumn);
    return table.LoadFromFile(path, true);
}

}  // namespace

bool LoadStringPresets() { return LoadTable<StringPreset>(StringPreset::FileName(), kUnkeyed); }

bool LoadBrokerPresets() { return LoadTable<BrokerPreset>(BrokerPreset::FileName(), kKeyed); }

bool LoadFuturePresets() { return LoadTable<FuturePreset>(FuturePreset::FileName(), kKeyed); }

bool LoadStockPresets() { return LoadTable<StockPreset>(StockPreset::FileName(), kKeyed); }

bool LoadStockSignPresets() { return LoadTable<StockSignPreset>(StockSignPreset::FileName(), kUnkeyed); }

bool LoadEventTagPresets() { return LoadTable<EventTagPreset>(EventTagPreset::FileName(), kKeyed); }

bool LoadEmojiPresets() { return LoadTable<EmojiPreset>(EmojiPreset::FileName(), kUnkeyed); }

// Downloaded tables live in the per-user folder: what stands there in place
// of one and is no regular file of this user is refused as if missing.
bool LoadStockPresetFile(const std::string& path)
{
    return AtomicFile::Exists(path) && LoadTable<StockPreset>(path, kKeyed);
}

bool LoadBrokerPresetFile(const std::string& path)
{
    return AtomicFile::Exists(path) && LoadTable<BrokerPreset>(path, kKeyed);
}

void LoadPresetTables()
{
    LoadStringPresets();
    LoadBrokerPresets();
    LoadFuturePresets();
    LoadStockPresets();
    LoadStockSignPresets();
    LoadEventTagPresets();
    LoadEmojiPresets();
    InitPalette();
}

void ClearPresetTables()
{
    EmojiPreset::Table().Clear();
    EventTagPreset::Table().Clear();
    StockSignPreset::Table().Clear();
    StockPreset::Table().Clear();
    FuturePreset::Table().Clear();
    BrokerPreset::Table().Clear();
    StringPreset::Table().Clear();
}

#include "source/market/presettables.h"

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

} // namespace

bool LoadStringPresets()
{
    PresetDB& table = StringPreset::Table();
    table.RegisterPrototype(new StringPreset);
    return table.LoadFromFile(StringPreset::FileName(), true);
}

bool LoadBrokerPresets()
{
    PresetDB& table = BrokerPreset::Table();
    table.RegisterPrototype(new BrokerPreset);
    table.SetKeyColumn(kKeyColumn);
    return table.LoadFromFile(BrokerPreset::FileName(), true);
}

bool LoadFuturePresets()
{
    PresetDB& table = FuturePreset::Table();
    table.RegisterPrototype(new FuturePreset);
    table.SetKeyColumn(kKeyColumn);
    return table.LoadFromFile(FuturePreset::FileName(), true);
}

bool LoadStockPresets()
{
    StockPresetDB& table = StockPreset::Table();
    table.RegisterPrototype(new StockPreset);
    table.SetKeyColumn(kKeyColumn);
    return table.LoadFromFile(StockPreset::FileName(), true);
}

bool LoadStockSignPresets()
{
    PresetDB& table = StockSignPreset::Table();
    table.RegisterPrototype(new StockSignPreset);
    return table.LoadFromFile(StockSignPreset::FileName(), true);
}

bool LoadEventTagPresets()
{
    PresetDB& table = EventTagPreset::Table();
    table.RegisterPrototype(new EventTagPreset);
    table.SetKeyColumn(kKeyColumn);
    return table.LoadFromFile(EventTagPreset::FileName(), true);
}

bool LoadEmojiPresets()
{
    PresetDB& table = EmojiPreset::Table();
    table.RegisterPrototype(new EmojiPreset);
    return table.LoadFromFile(EmojiPreset::FileName(), true);
}

bool LoadStockPresetFile(const std::string& path)
{
    StockPresetDB& table = StockPreset::Table();
    table.RegisterPrototype(new StockPreset);
    table.SetKeyColumn(kKeyColumn);
    return table.LoadFromFile(path, true);
}

bool LoadBrokerPresetFile(const std::string& path)
{
    PresetDB& table = BrokerPreset::Table();
    table.RegisterPrototype(new BrokerPreset);
    table.SetKeyColumn(kKeyColumn);
    return table.LoadFromFile(path, true);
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

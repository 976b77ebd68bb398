/*
 * Copies a future's four texts to and from a markup node and finds futures in one shared table, by
 * code or by underlying stock, handing out the table's own records.
 */
#include "source/market/futurepreset.h"

#include "Vexo/markup/markupnode.h"
#include "source/market/presetdb.h"

void FuturePreset::Serialize(MarkupNode& node, bool write)
{
    if (write) {
        StoreValue(node, "Code", Code);
        StoreValue(node, "StockNo", StockNo);
        StoreValue(node, "StockName", StockName);
        StoreValue(node, "Name", Name);
        return;
    }
    // A value the node lacks leaves its field unchanged, so loading into a used record can keep
    // old texts.
    if (const std::string* v = FindValue(node, "Code"))
        Code = *v;
    if (const std::string* v = FindValue(node, "Name"))
        Name = *v;
    if (const std::string* v = FindValue(node, "StockNo"))
        StockNo = *v;
    if (const std::string* v = FindValue(node, "StockName"))
        StockName = *v;
}

PresetDB& FuturePreset::Table()
{
    // Built on the first call, so static initialisers elsewhere can already use it.
    static PresetDB table;
    return table;
}

FuturePreset* FuturePreset::Find(const std::string& code)
{
    BasePreset* record = Table().FindByKey(code);
    // The cast is valid only for a matching type id; a record of another type gives null.
    return record && record->TypeId() == kTypeId ? static_cast<FuturePreset*>(record) : nullptr;
}

// Both look-ups leave the table's shared walk alone: they are called from
// inside walks (a stock list collecting signs, say).
std::vector<FuturePreset*> FindFuturesByStockNo(const std::string& stockNo)
{
    std::vector<FuturePreset*> found;
    FuturePreset::Table().ForEach([&](BasePreset* record) {
        if (record->TypeId() == FuturePreset::kTypeId && static_cast<FuturePreset*>(record)->StockNo == stockNo)
            found.push_back(static_cast<FuturePreset*>(record));
        // True keeps the walk going, as several futures can share one stock.
        return true;
    });
    return found;
}

FuturePreset* FindFutureByStockNo(const std::string& stockNo)
{
    FuturePreset* found = nullptr;
    FuturePreset::Table().ForEach([&](BasePreset* record) {
        if (record->TypeId() == FuturePreset::kTypeId && static_cast<FuturePreset*>(record)->StockNo == stockNo)
            found = static_cast<FuturePreset*>(record);
        // Turns false at the first match, which ends the walk before a later match could replace
        // it.
        return found == nullptr;
    });
    return found;
}

/*
 * Loads the stock table and then removes the records outside market types 1 to 3, so a row with
 * market type 100 does not stay after a load.
 */
#include "source/market/stockpresetdb.h"

#include "source/market/stockpreset.h"

bool StockPresetDB::LoadFromFile(const std::string& fileName, bool hasHeader)
{
    if (!PresetDB::LoadFromFile(fileName, hasHeader))
        return false;
    DropUntradable();
    return true;
}

void StockPresetDB::DropUntradable()
{
    CS_Lock::Guard guard(Lock());
    RecordMap& records = Records();
    for (auto it = records.begin(); it != records.end();) {
        BasePreset* record = it->second.record.Get();
        if (StockPreset::IsTradableMarket(record, 0)) {
            ++it;
            continue;
        }
        // The next position is taken before the erase, which ends the use of this iterator.
        auto next = std::next(it);
        RefPtr<BasePreset> dropped = EraseSlot(it);
        if (dropped && dropped->Owner() == this)
            dropped->SetOwner(nullptr);
        it = next;
    }
}

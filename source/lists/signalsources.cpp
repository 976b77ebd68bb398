#include "source/lists/signalsources.h"

#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"

namespace {

// Every record of the list, each taken with a reference under the lock.
template <class T, class Visit>
void ForEach(const GCArray<T>& list, Visit visit)
{
    CS_Lock::Guard guard(list.Lock());
    for (uint32_t i = 0;; ++i) {
        RefPtr<T> record = list.Get(i);
        if (!record)
            return;
        visit(record);
    }
}

} // namespace

void SignalSources::Clear()
{
    allInOne_.clear();
    winds_.clear();
    for (auto& pool : poolHistory_)
        pool.clear();
    for (auto& warnings : warnings_)
        warnings.clear();
    chips_.clear();
}

void SignalSources::Collect()
{
    Clear();
    if (SchoolStomp* school = SchoolStomp::Instance()) {
        // The first record of a code wins, as a search from the front would.
        ForEach(school->allInOneList, [this](const RefPtr<SchoolStomp::StockBatteryWatchAllInOne>& record) {
            allInOne_.emplace(record->stockNo, record);
        });
        ForEach(school->windList,
                [this](const RefPtr<SchoolStomp::StockWind>& record) { winds_.emplace(record->stockNo, record); });
        for (int side = 0; side < 2; ++side)
            ForEach(school->poolHistoryLists[side],
                    [this, side](const RefPtr<SchoolStomp::PoolItem>& record) { ++poolHistory_[side][record->stockNo]; });
        for (int kind = 0; kind < 4; ++kind)
            ForEach(school->warningLists[kind],
                    [this, kind](const RefPtr<SchoolStomp::WarningItem>& record) {
                        warnings_[kind][record->stockNo] += static_cast<int>(record->data.size());
                    });
    }
    if (GameCenter* center = GameCenter::Get()) {
        ForEach(center->StockChipList(), [this](const RefPtr<GameCenter::StockChipData>& record) {
            if (chips_.count(record->key))
                return;
            Chips& chips = chips_[record->key];
            const int flows[7] = {record->value3, record->value4, record->value5, record->value6,
                                  record->value8, -record->value9, -record->value10};
            for (int i = 0; i < 7; ++i)
                chips.flows[i] = flows[i];
            chips.holding = record->valueB10;
        });
    }
}

RefPtr<SchoolStomp::StockBatteryWatchAllInOne> SignalSources::AllInOne(const std::string& code) const
{
    auto found = allInOne_.find(code);
    return found == allInOne_.end() ? nullptr : found->second;
}

RefPtr<SchoolStomp::StockWind> SignalSources::Wind(const std::string& code) const
{
    auto found = winds_.find(code);
    return found == winds_.end() ? nullptr : found->second;
}

bool SignalSources::InPoolHistory(const std::string& code, bool shortSide) const
{
    return poolHistory_[shortSide ? 1 : 0].count(code) != 0;
}

int SignalSources::WarningCount(const std::string& code, int kind) const
{
    if (kind < 0 || kind > 3)
        return 0;
    auto found = warnings_[kind].find(code);
    return found == warnings_[kind].end() ? 0 : found->second;
}

const SignalSources::Chips* SignalSources::ChipsOf(const std::string& code) const
{
    auto found = chips_.find(code);
    return found == chips_.end() ? nullptr : &found->second;
}

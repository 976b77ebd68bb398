/*
 * Holds the behaviour of one stock table record: moving its fields to and from a markup node,
 * setting its market, clearing its daily marks and choosing the signs shown beside it. The signs
 * are worked out on each call from the marks, the future table and the clock, and looked up by id
 * in the sign table. Table owns the one process-wide stock table, and Find is the typed lookup
 * into it.
 */
#include "source/market/stockpreset.h"

#include "Vexo/markup/markupnode.h"
#include "source/market/futurepreset.h"
#include "source/market/markethelpers.h"
#include "source/market/presetcell.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stocksignpreset.h"

namespace {

// Indexed by market type minus one, so the order must follow types 1 to 3.
const char* const kMarketNames[] = {"TWSE", "OTC", "OES"};

// Signs 13 to 19 stand for these matching intervals of a split-matching stock.
const int kSplitMinutes[] = {5, 10, 20, 25, 45, 60, 90};

} // namespace

// The names are the stored format: each must read the same in the writing and reading halves, and
// a new field needs a line in both. Numbers and flags pass through PresetCell as text.
void StockPreset::Serialize(MarkupNode& node, bool write)
{
    if (write) {
        StoreValue(node, "StockNo", StockNo);
        StoreValue(node, "Name", Name);
        StoreValue(node, "Class", Class);
        StoreValue(node, "IndustryCode", IndustryCode);
        StoreValue(node, "IndustryName", IndustryName);
        StoreValue(node, "ClassifyCode", ClassifyCode);
        StoreValue(node, "Classification", Classification);
        StoreValue(node, "GroupName", GroupName);
        StoreValue(node, "NumberOfShares", PresetCell::IntText(NumberOfShares));
        StoreValue(node, "CommonStock", PresetCell::IntText(CommonStock));
        StoreValue(node, "UpdateTime", UpdateTime);
        StoreValue(node, "IsListed", PresetCell::IntText(IsListed));
        StoreValue(node, "IsETF", PresetCell::IntText(IsETF));
        StoreValue(node, "DayTradingForbidden", PresetCell::IntText(DayTradingForbidden));
        StoreValue(node, "StopTrading", PresetCell::IntText(StopTrading));
        StoreValue(node, "InAttention", PresetCell::IntText(InAttention));
        StoreValue(node, "FullDelivery", PresetCell::IntText(FullDelivery));
        StoreValue(node, "InSplit", PresetCell::IntText(InSplit));
        StoreValue(node, "SplitMinutes", PresetCell::IntText(SplitMinutes));
        StoreValue(node, "InDisposal", PresetCell::IntText(InDisposal));
        StoreValue(node, "EPS", PresetCell::FloatText(EPS));
        StoreValue(node, "PER", PresetCell::FloatText(PER));
        StoreValue(node, "YIELD", PresetCell::FloatText(YIELD));
        StoreValue(node, "AllowBuyFirst", PresetCell::BoolText(AllowBuyFirst));
        StoreValue(node, "AllowSellFirst", PresetCell::BoolText(AllowSellFirst));
        StoreValue(node, "CBCode", CBCode);
        StoreValue(node, "CBReceiveDate", CBReceiveDate);
        return;
    }
    // The four readers touch a field only when the node has a value of that name, so a node with
    // some of the names updates just those and the rest keep what they held.
    auto text = [&node](const char* name, std::string& field) {
        if (const std::string* v = FindValue(node, name))
            field = *v;
    };
    auto integer = [&node](const char* name, int& field) {
        if (const std::string* v = FindValue(node, name))
            PresetCell::ReadInt(*v, field);
    };
    auto real = [&node](const char* name, float& field) {
        if (const std::string* v = FindValue(node, name))
            PresetCell::ReadFloat(*v, field);
    };
    auto flag = [&node](const char* name, bool& field) {
        if (const std::string* v = FindValue(node, name))
            PresetCell::ReadBool(*v, field);
    };
    text("StockNo", StockNo);
    text("Name", Name);
    text("Class", Class);
    text("IndustryCode", IndustryCode);
    text("IndustryName", IndustryName);
    text("ClassifyCode", ClassifyCode);
    text("Classification", Classification);
    text("GroupName", GroupName);
    integer("NumberOfShares", NumberOfShares);
    integer("CommonStock", CommonStock);
    text("UpdateTime", UpdateTime);
    integer("IsListed", IsListed);
    integer("IsETF", IsETF);
    integer("DayTradingForbidden", DayTradingForbidden);
    integer("StopTrading", StopTrading);
    integer("InAttention", InAttention);
    integer("FullDelivery", FullDelivery);
    integer("InSplit", InSplit);
    integer("SplitMinutes", SplitMinutes);
    integer("InDisposal", InDisposal);
    real("EPS", EPS);
    real("PER", PER);
    real("YIELD", YIELD);
    flag("AllowBuyFirst", AllowBuyFirst);
    flag("AllowSellFirst", AllowSellFirst);
    text("CBCode", CBCode);
    text("CBReceiveDate", CBReceiveDate);
}

// Filter over table records of any kind: null and other types answer false before the cast. The
// second parameter is ignored.
bool StockPreset::IsTradableMarket(BasePreset* record, int)
{
    return record && record->TypeId() == kTypeId && static_cast<StockPreset*>(record)->IsTradable();
}

// A type outside 1 to 3 changes nothing, which keeps Class and IsListed in step and the index in
// range; type 2 sets "OTC" and 2.
void StockPreset::SetMarketType(int type)
{
    if (type < 1 || type > 3)
        return;
    Class = kMarketNames[type - 1];
    IsListed = type;
}

// Names, market, share counts and valuation stay. Until the marks are filled again the stock
// counts as not forbidden but with neither order of day trading allowed, so CollectSigns gives it
// signs 8 and 9.
void StockPreset::ResetDailyFlags()
{
    DayTradingForbidden = 0;
    StopTrading = 0;
    InAttention = 0;
    FullDelivery = 0;
    InSplit = 0;
    SplitMinutes = 0;
    InDisposal = 0;
    AllowBuyFirst = false;
    AllowSellFirst = false;
    CBCode.clear();
    CBReceiveDate.clear();
}

// Asks the future table on each call, so the answer follows a reload of that table.
bool StockPreset::HasFuture() const
{
    return FindFutureByStockNo(StockNo) != nullptr;
}

// The order of the add calls is the order of the signs in the result. The list holds plain
// pointers to the table's records without a reference of its own, and it changes with the time of
// day, so it is meant for use at once rather than for keeping.
std::vector<StockSignPreset*> StockPreset::CollectSigns() const
{
    std::vector<StockSignPreset*> signs;
    PresetDB& table = StockSignPreset::Table();
    auto add = [&](int id) {
        // An id the sign table lacks is skipped, so a missing or partly filled table only shortens
        // the list.
        BasePreset* record = table.FindById(id);
        if (record && record->TypeId() == StockSignPreset::kTypeId)
            signs.push_back(static_cast<StockSignPreset*>(record));
    };

    if (IsListed == 1)
        add(1);
    else if (IsListed == 2)
        add(2);
    else if (IsListed == 3)
        add(11);
    if (HasFuture())
        add(3);
    // Zero adds a sign for each direction that is not allowed, possibly both; a positive value
    // adds sign 10 in their place; a negative one adds none of the three.
    if (DayTradingForbidden == 0) {
        if (!AllowBuyFirst)
            add(8);
        if (!AllowSellFirst)
            add(9);
    } else if (DayTradingForbidden > 0) {
        add(10);
    }
    if (InAttention > 0)
        add(4);
    if (InSplit > 0) {
        // Sign 5 stands when the interval is not in the list. 25 minutes is at index 3 and gives
        // 13 + 3 = 16; 30 minutes is not listed and stays 5.
        int sign = 5;
        for (int i = 0; i < 7; ++i)
            if (SplitMinutes == kSplitMinutes[i])
                sign = 13 + i;
        add(sign);
    }
    if (FullDelivery > 0)
        add(6);
    if (!CBCode.empty())
        add(12);
    // The pre-opening trial match runs from 08:30 to 08:59.
    if (IsClockAtOrAfter(8, 30) && IsClockAtOrBefore(8, 59))
        add(7);
    return signs;
}

// Built on the first call, so other code can use it during start-up whatever the order in which
// static objects are constructed.
StockPresetDB& StockPreset::Table()
{
    static StockPresetDB table;
    return table;
}

// Null for an unknown number as well as for a record of another type; callers must test the
// result. The pointer carries no reference, so a caller that keeps the record needs a RefPtr, as
// StockInfo does.
StockPreset* StockPreset::Find(const std::string& stockNo)
{
    BasePreset* record = Table().FindByKey(stockNo);
    return record && record->TypeId() == kTypeId ? static_cast<StockPreset*>(record) : nullptr;
}

// The School feed's records and how each topic class reads a message body.
#include "source/net/schoolstomp.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/markup/nodefields.h"

#include <algorithm>
#include <cstdio>

namespace {

using NodeFields::ReadText;
using NodeFields::ReadValue;

// Each topic that reads JSON calls this first and returns on false before touching its fields, so
// a malformed body leaves the last good values in place.
bool ParseJson(const std::string& body, MarkupNode& root)
{
    return JsonDocument(&root).Parse(body);
}

template <class T>
void Replace(MarkupNode& root, const char* name, GCArray<T>& list)
{
    typename GCArray<T>::Allocator allocator;
    list.LoadFromJson(root, name, false, allocator);
}

// A whole number or a decimal at the start of the body (after blanks).
template <class T>
bool ReadLeadingNumber(const std::string& body, const char* format, T& out)
{
    // The format must match T, since sscanf can't check it: %d goes with int and %f with float.
    // Reading into a local keeps out unchanged when no number is found. Text after the number is
    // ignored, so with %d a body of "12.7" gives 12.
    T value{};
    if (std::sscanf(body.c_str(), format, &value) != 1)
        return false;
    out = value;
    return true;
}

// Keeps a list within its cap by dropping its oldest (first) items.
template <class T>
void TrimFront(GCArray<T>& list, int cap)
{
    // The RefPtrs are moved here so that the releases, and any destructor they trigger, run after
    // the lock is gone.
    std::vector<RefPtr<T>> dropped;
    {
        CS_Lock::Guard guard(list.Lock());
        auto& slots = list.SlotsLocked();
        if (slots.size() <= size_t(cap))
            return;
        // With a cap of 3 and 5 items, excess is 2 and the first two slots go.
        size_t excess = slots.size() - size_t(cap);
        dropped.assign(std::make_move_iterator(slots.begin()), std::make_move_iterator(slots.begin() + excess));
        slots.erase(slots.begin(), slots.begin() + excess);
    }
    // Two references go for each item: the explicit Release drops the one handed over at Append,
    // and the RefPtr's own goes when dropped is destroyed.
    for (RefPtr<T>& item : dropped)
        item->Release();  // the list reference
}

// The comparison is strict, so of two equal times neither comes before the other, as std::sort
// requires. Their order among themselves is unspecified.
bool NewerFirst(const RefPtr<SchoolStomp::PoolItem>& a, const RefPtr<SchoolStomp::PoolItem>& b)
{
    return TimeUtil::DiffSeconds(a->time, b->time) > 0;
}

} // namespace

// ---- records ----

void SchoolStomp::BatteryWatchItem::FromJson(MarkupNode& node)
{
    ReadText(node, "time", time);
    ReadValue(node, "battery", battery);
    ReadValue(node, "codeTable", codeTable);
}

void SchoolStomp::MarketUpDownData::FromJson(MarkupNode& node)
{
    ReadValue(node, "UpCount", UpCount);
    ReadValue(node, "DownCount", DownCount);
    ReadValue(node, "HCount", HCount);
    ReadValue(node, "LCount", LCount);
}

void SchoolStomp::Notification::FromJson(MarkupNode& node)
{
    ReadText(node, "id", id);
    ReadValue(node, "type", type);
    ReadText(node, "content", content);
    ReadText(node, "time", time);
}

void SchoolStomp::PoolItem::FromJson(MarkupNode& node)
{
    ReadText(node, "stockNo", stockNo);
    ReadText(node, "stockName", stockName);
    ReadValue(node, "time", time);
    ReadValue(node, "price", price);
    ReadValue(node, "pxSpread", pxSpread);
    ReadValue(node, "pxSpreadRate", pxSpreadRate);
    ReadText(node, "spreadType", spreadType);
}

void SchoolStomp::StockItem::FromJson(MarkupNode& node)
{
    ReadText(node, "stockNo", "id", stockNo);
    ReadText(node, "stockName", "name", stockName);
}

void SchoolStomp::StockBatteryWatchItem::FromJson(MarkupNode& node)
{
    StockItem::FromJson(node);
    ReadValue(node, "battery", battery);
    ReadValue(node, "codeTable", codeTable);
}

void SchoolStomp::StockWind::FromJson(MarkupNode& node)
{
    ReadText(node, "stockNo", stockNo);
    ReadValue(node, "wind", wind);
}

void SchoolStomp::WarningItem::FromJson(MarkupNode& node)
{
    ReadText(node, "stockNo", stockNo);
    data.clear();
    // The search position is kept in the node, so this loop must not start another FindChild on
    // it.
    for (MarkupNode* child = node.FindChild("data"); child; child = node.FindNextChild())
        data.push_back(child->Value());
}

void SchoolStomp::StockBatteryWatchAllInOne::FromJson(MarkupNode& node)
{
// #field turns the field's name into the member name looked up, so renaming a field here also
// changes which JSON member fills it.
#define READ(field) ReadValue(node, #field, field)
    ReadText(node, "stockNo", stockNo);
    READ(battery); READ(codeTable);
    READ(deathCrossKeyMKVal); READ(deathCrossKeyVal); READ(MA5); READ(MA3); READ(major); READ(average);
    READ(shortMa); READ(longMa);
    READ(H2Val); READ(L2Val); READ(MA5Val); READ(HL2Val); READ(beforeVolume); READ(volume5);
    READ(MarketValueAvg); READ(turnover);
    READ(mv3); READ(mv5); READ(mv15); READ(mv30); READ(mv60); READ(mvDay);
    READ(mv3Count); READ(mv5Count); READ(mv15Count); READ(mv30Count); READ(mv60Count); READ(mvDayCount);
    READ(H1Val); READ(L1Val); READ(mvHistory5); READ(mvHistory60); READ(dayTrading); READ(buyProportion);
    READ(buyProportion3); READ(sellProportion); READ(sellProportion3); READ(bollingerUp1); READ(bollingerUp2);
    READ(bollingerDown1); READ(bollingerDown2); READ(k1mPrice);
#undef READ
}

// ---- topic classes ----

void SchoolStomp::SubInteger::ParseContent(const std::string& body)
{
    ReadLeadingNumber(body, "%d", value);
}

void SchoolStomp::SubFloat::ParseContent(const std::string& body)
{
    ReadLeadingNumber(body, "%f", value);
}

void SchoolStomp::SubPool::ParseContent(const std::string& body)
{
    MarkupNode root;
    if (!ParseJson(body, root))
        return;
    ReadValue(root, "result", result);
    Replace(root, "stocks", items);
    if (sorted)
        SortItems();
}

// Holds the list's lock for the whole sort, because the slots are moved in place and a reader
// could otherwise meet them half ordered.
void SchoolStomp::SubPool::SortItems()
{
    CS_Lock::Guard guard(items.Lock());
    auto& slots = items.SlotsLocked();
    std::sort(slots.begin(), slots.end(), NewerFirst);
}

void SchoolStomp::SubPoolWarning::ParseContent(const std::string& body)
{
    MarkupNode root;
    if (!ParseJson(body, root))
        return;
    // The order ties each name to its list: pool1 fills pools[0] and pool4 fills pools[3].
    static const char* const kNames[4] = {"pool1", "pool2", "pool3", "pool4"};
    for (int i = 0; i < 4; ++i)
        Replace(root, kNames[i], pools[i]);
}

// Unlike the pool topics, which replace their lists, this one adds an item for each child of the
// root to what earlier messages left, then trims once the whole batch is in.
void SchoolStomp::SubBatteryWatch::ParseContent(const std::string& body)
{
    MarkupNode root;
    if (!ParseJson(body, root))
        return;
    for (MarkupNode& child : root.Children()) {
        auto* item = new BatteryWatchItem;
        item->FromJson(child);
        // Hands the reference from new over to the list; TrimFront releases it when the item is
        // dropped.
        items.Append(item);
    }
    TrimFront(items, kMaxBatteryWatchItems);
}

void SchoolStomp::SubPoolBatteryWatch::ParseContent(const std::string& body)
{
    MarkupNode root;
    if (!ParseJson(body, root))
        return;
    ReadValue(root, "result", result);
    // The member holding the list is named by listKey, which must therefore be set before a
    // message is parsed.
    Replace(root, listKey.c_str(), items);
}

void SchoolStomp::SubStockItem::ParseContent(const std::string& body)
{
    MarkupNode root;
    if (!ParseJson(body, root))
        return;
    Replace(root, "", items);
}

void SchoolStomp::SubOHLC::ParseContent(const std::string& body)
{
    MarkupNode root;
    if (!ParseJson(body, root))
        return;
    ReadValue(root, "mv3", mv3);
    ReadValue(root, "mv5", mv5);
    ReadValue(root, "mv15", mv15);
    ReadValue(root, "mv30", mv30);
    ReadValue(root, "mv60", mv60);
    ReadValue(root, "mvDay", mvDay);
    ReadValue(root, "mv3Count", mv3Count);
    ReadValue(root, "mv5Count", mv5Count);
    ReadValue(root, "mv15Count", mv15Count);
    ReadValue(root, "mv30Count", mv30Count);
    ReadValue(root, "mv60Count", mv60Count);
    ReadValue(root, "mvDayCount", mvDayCount);
    ReadValue(root, "result", result);
}

void SchoolStomp::SubStockMatchFive::ParseContent(const std::string& body)
{
    MarkupNode root;
    if (!ParseJson(body, root))
        return;
    // Cleared only after a good parse: a malformed body keeps the old pairs, while a valid but
    // empty one leaves none.
    pairs.clear();
    if (root.Children().empty())
        return;
    // Each member of the first child: the price is its name, the volume its value.
    for (MarkupNode& member : root.Children().front().Children()) {
        // A member "601.5": 12 becomes price 601.5 and volume 12.
        Pair pair;
        ParseValue<float>(member.Name(), &pair.price);
        ParseValue<int>(member.Value(), &pair.volume);
        pairs.push_back(pair);
    }
}

void SchoolStomp::SubDeathCross::ParseContent(const std::string& body)
{
    MarkupNode root;
    if (!ParseJson(body, root))
        return;
    ReadValue(root, "deathCross", deathCross);
    ReadValue(root, "triggerLong", triggerLong);
    ReadValue(root, "triggerShort", triggerShort);
}

void SchoolStomp::SubNotification::ParseContent(const std::string& body)
{
    MarkupNode root;
    if (!ParseJson(body, root))
        return;
    GCArray<Notification>& list = Notifications();
    for (MarkupNode& child : root.Children()) {
        RefPtr<Notification> record = RefPtr<Notification>::Adopt(new Notification);
        record->FromJson(child);
        // Lookup and append share one guard, so no other thread holding this lock can add the same
        // id between them. The guard is declared after record and so is released first, which lets
        // a duplicate be destroyed outside the lock.
        CS_Lock::Guard guard(list.Lock());
        // The record already listed wins over a repeat of its id. An id that TrimFront has dropped
        // counts as new again.
        if (list.FindByKey(record->id))
            continue;
        record->AddRef();  // becomes the list reference
        list.Append(record.Get());
    }
    TrimFront(list, kMaxNotifications);
}

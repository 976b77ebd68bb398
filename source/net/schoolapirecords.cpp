// The School API's records: what each reads from an opened reply and, for
// the stock pools, writes back.
#include "source/net/schoolapi.h"

#include "Vexo/markup/markupnode.h"
#include "Vexo/markup/nodefields.h"

#include <cstdio>

namespace {

using NodeFields::ReadText;
using NodeFields::ReadValue;
using NodeFields::SetText;

// Nested lists are replaced only when the reply carries their member.
template <class T>
void LoadNested(MarkupNode& node, const char* name, GCArray<T>& list)
{
    // An Industry read again from a node without "industrySecond" therefore keeps the
    // subIndustries it had.
    if (!node.FindChild(name))
        return;
    typename GCArray<T>::Allocator allocator;
    list.LoadFromJson(node, name, false, allocator);
}

} // namespace

void SchoolApi::StockInfo::FromJson(MarkupNode& node)
{
    // The number and the name can each arrive under either of two member names. ToJson writes only
    // the second of each pair, which this method also accepts.
    ReadText(node, "id", "stockNo", stockNo);
    ReadText(node, "title", "stockName", stockName);
    ReadValue(node, "fraction", fraction);
}

void SchoolApi::StockInfo::ToJson(MarkupNode& node) const
{
    // The number is the record's key and is written even when empty; the name is optional, and
    // fraction is read but not sent back.
    SetText(node, "stockNo", stockNo);
    if (!stockName.empty())
        SetText(node, "stockName", stockName);
}

void SchoolApi::StockIndustryInfo::FromJson(MarkupNode& node)
{
    // The base part fills the key and name, so this override only adds the industry members.
    StockInfo::FromJson(node);
    ReadText(node, "industryId", industryId);
    ReadText(node, "industryName", industryName);
}

void SchoolApi::StockIndustryInfo::ToJson(MarkupNode& node) const
{
    StockInfo::ToJson(node);
    // A stock with no known industry goes out without these members rather than with empty ones.
    if (!industryId.empty())
        SetText(node, "industryId", industryId);
    if (!industryName.empty())
        SetText(node, "industryName", industryName);
}

void SchoolApi::Candle::FromJson(MarkupNode& node)
{
    ReadText(node, "tradingDate", tradingDate);
    ReadValue(node, "openPrice", openPrice);
    ReadValue(node, "highPrice", highPrice);
    ReadValue(node, "lowPrice", lowPrice);
    ReadValue(node, "closePrice", closePrice);
}

void SchoolApi::ResearchReport::FromJson(MarkupNode& node)
{
    ReadText(node, "id", id);
    ReadText(node, "title", title);
    ReadText(node, "content", content);
    ReadText(node, "releaseTime", releaseTime);
    ReadText(node, "images", images);
    // The nested list's member is "stock" here but "stocks" in StockGroup, and DailyReport reads
    // "stock" as plain text.
    LoadNested(node, "stock", stocks);
}

void SchoolApi::DailyReport::FromJson(MarkupNode& node)
{
    ReadText(node, "id", id);
    ReadText(node, "content", content);
    // The loop below appends, so reading into a used record without this would duplicate its
    // images.
    images.clear();
    // The members are "images", then "images1" to "images9". Missing or empty ones are skipped, so
    // a position in the vector is not the member's number: with only "images" and "images2"
    // filled, the latter lands at index 1.
    for (int i = 0; i <= 9; ++i) {
        char name[16];
        if (i == 0)
            std::snprintf(name, sizeof name, "images");
        else
            std::snprintf(name, sizeof name, "images%d", i);
        MarkupNode* child = node.FindChild(name);
        if (child && !child->Value().empty())
            images.push_back(child->Value());
    }
    ReadText(node, "releaseTime", releaseTime);
    ReadValue(node, "rebot_type", rebot_type);
    ReadValue(node, "type", type);
    ReadValue(node, "point", point);
    ReadValue(node, "isBuy", isBuy);
    ReadText(node, "stock", stock);
}

void SchoolApi::Media::FromJson(MarkupNode& node)
{
    ReadText(node, "id", id);
    ReadText(node, "title", title);
    ReadText(node, "mediaLink", mediaLink);
    ReadText(node, "originalLink", originalLink);
    ReadText(node, "releaseTime", releaseTime);
    ReadValue(node, "point", point);
    ReadValue(node, "isBuy", isBuy);
}

void SchoolApi::Note::FromJson(MarkupNode& node)
{
    ReadText(node, "id", id);
    ReadText(node, "title", title);
    ReadText(node, "stockNo", stockNo);
    ReadValue(node, "category", category);
    ReadValue(node, "type", type);
    ReadValue(node, "icon", icon);
    ReadText(node, "content", content);
    // Unlike DailyReport's vector, these slots are fixed, so "images2" belongs to slot 2 even when
    // the earlier ones are missing.
    ReadText(node, "images", images[0]);
    ReadText(node, "images1", images[1]);
    ReadText(node, "images2", images[2]);
    ReadText(node, "releaseTime", releaseTime);
}

void SchoolApi::Industry::FromJson(MarkupNode& node)
{
    // One type serves both levels: the id comes from "first_id" or "second_id", depending on which
    // level the node describes.
    ReadText(node, "first_id", "second_id", id);
    ReadText(node, "title", "first_title", title);
    ReadValue(node, "history", history);
    ReadValue(node, "real_time", real_time);
    // The children are Industry records too, so this method runs again for each of them. The
    // stocks and candles lists are not filled here.
    LoadNested(node, "industrySecond", subIndustries);
}

void SchoolApi::StockGroup::FromJson(MarkupNode& node)
{
    ReadText(node, "groupId", groupId);
    ReadText(node, "groupName", groupName);
    LoadNested(node, "stocks", stocks);
    // Key() returns groupId, so a group without one is keyed by its name: an empty id with the
    // name "Tech" gives the key "Tech", and ToJson then sends that as "groupId". Both members must
    // be read before this test.
    if (groupId.empty())
        groupId = groupName;
}

void SchoolApi::StockGroup::ToJson(MarkupNode& node) const
{
    SetText(node, "groupId", groupId);
    SetText(node, "groupName", groupName);
    // The list goes out under the member name that FromJson reads, so a written group can be
    // loaded again.
    stocks.ToJson(node, "stocks");
}

void SchoolApi::WarningStock::FromJson(MarkupNode& node)
{
    ReadText(node, "stockNo", stockNo);
    ReadText(node, "stockName", stockName);
    ReadValue(node, "type", type);
    ReadText(node, "content", content);
}

void SchoolApi::StockTradeLog::FromJson(MarkupNode& node)
{
    std::string date, time;
    ReadText(node, "date", date);
    ReadText(node, "time", time);
    // The two parts are joined without a separator to form the key: "20240102" and "0930" give
    // "202401020930". If one is missing, the other stands alone.
    dateTime = date + time;
    ReadValue(node, "type", type);
    ReadValue(node, "price", price);
    ReadValue(node, "volume", volume);
}

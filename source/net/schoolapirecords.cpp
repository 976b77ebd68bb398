// The School API's records: what each reads from an opened reply and, for
// the stock pools, writes back.
#include "source/net/schoolapi.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"

#include <cstdio>

namespace {

void ReadText(MarkupNode& node, const char* name, std::string& out)
{
    if (MarkupNode* child = node.FindChild(name))
        out = child->Value();
}

// The first name when present, else the second.
void ReadText(MarkupNode& node, const char* name, const char* alternative, std::string& out)
{
    if (MarkupNode* child = node.FindChild(name))
        out = child->Value();
    else if (MarkupNode* other = node.FindChild(alternative))
        out = other->Value();
}

template <class T>
void ReadNumber(MarkupNode& node, const char* name, T& out)
{
    MarkupNode* child = node.FindChild(name);
    if (!child)
        return;
    T value{};
    ParseValue<T>(child->Value(), &value);
    out = value;
}

void SetChild(MarkupNode& node, const char* name, const std::string& value)
{
    if (MarkupNode* child = node.FindChild(name))
        child->SetValue(value);
    else
        node.AddChild(name, value);
}

// Nested lists are replaced only when the reply carries their member.
template <class T>
void LoadNested(MarkupNode& node, const char* name, GCArray<T>& list)
{
    if (!node.FindChild(name))
        return;
    typename GCArray<T>::Allocator allocator;
    list.LoadFromJson(node, name, false, allocator);
}

} // namespace

void SchoolApi::StockInfo::FromJson(MarkupNode& node)
{
    ReadText(node, "id", "stockNo", stockNo);
    ReadText(node, "title", "stockName", stockName);
    ReadNumber(node, "fraction", fraction);
}

void SchoolApi::StockInfo::ToJson(MarkupNode& node) const
{
    SetChild(node, "stockNo", stockNo);
    if (!stockName.empty())
        SetChild(node, "stockName", stockName);
}

void SchoolApi::StockIndustryInfo::FromJson(MarkupNode& node)
{
    StockInfo::FromJson(node);
    ReadText(node, "industryId", industryId);
    ReadText(node, "industryName", industryName);
}

void SchoolApi::StockIndustryInfo::ToJson(MarkupNode& node) const
{
    StockInfo::ToJson(node);
    if (!industryId.empty())
        SetChild(node, "industryId", industryId);
    if (!industryName.empty())
        SetChild(node, "industryName", industryName);
}

void SchoolApi::Candle::FromJson(MarkupNode& node)
{
    ReadText(node, "tradingDate", tradingDate);
    ReadNumber(node, "openPrice", openPrice);
    ReadNumber(node, "highPrice", highPrice);
    ReadNumber(node, "lowPrice", lowPrice);
    ReadNumber(node, "closePrice", closePrice);
}

void SchoolApi::ResearchReport::FromJson(MarkupNode& node)
{
    ReadText(node, "id", id);
    ReadText(node, "title", title);
    ReadText(node, "content", content);
    ReadText(node, "releaseTime", releaseTime);
    ReadText(node, "images", images);
    LoadNested(node, "stock", stocks);
}

void SchoolApi::DailyReport::FromJson(MarkupNode& node)
{
    ReadText(node, "id", id);
    ReadText(node, "content", content);
    images.clear();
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
    ReadNumber(node, "rebot_type", rebot_type);
    ReadNumber(node, "type", type);
    ReadNumber(node, "point", point);
    ReadNumber(node, "isBuy", isBuy);
    ReadText(node, "stock", stock);
}

void SchoolApi::Media::FromJson(MarkupNode& node)
{
    ReadText(node, "id", id);
    ReadText(node, "title", title);
    ReadText(node, "mediaLink", mediaLink);
    ReadText(node, "originalLink", originalLink);
    ReadText(node, "releaseTime", releaseTime);
    ReadNumber(node, "point", point);
    ReadNumber(node, "isBuy", isBuy);
}

void SchoolApi::Note::FromJson(MarkupNode& node)
{
    ReadText(node, "id", id);
    ReadText(node, "title", title);
    ReadText(node, "stockNo", stockNo);
    ReadNumber(node, "category", category);
    ReadNumber(node, "type", type);
    ReadNumber(node, "icon", icon);
    ReadText(node, "content", content);
    ReadText(node, "images", images[0]);
    ReadText(node, "images1", images[1]);
    ReadText(node, "images2", images[2]);
    ReadText(node, "releaseTime", releaseTime);
}

void SchoolApi::Industry::FromJson(MarkupNode& node)
{
    ReadText(node, "first_id", "second_id", id);
    ReadText(node, "title", "first_title", title);
    ReadNumber(node, "history", history);
    ReadNumber(node, "real_time", real_time);
    LoadNested(node, "industrySecond", subIndustries);
}

void SchoolApi::StockGroup::FromJson(MarkupNode& node)
{
    ReadText(node, "groupId", groupId);
    ReadText(node, "groupName", groupName);
    LoadNested(node, "stocks", stocks);
    if (groupId.empty())
        groupId = groupName;
}

void SchoolApi::StockGroup::ToJson(MarkupNode& node) const
{
    SetChild(node, "groupId", groupId);
    SetChild(node, "groupName", groupName);
    stocks.ToJson(node, "stocks");
}

void SchoolApi::WarningStock::FromJson(MarkupNode& node)
{
    ReadText(node, "stockNo", stockNo);
    ReadText(node, "stockName", stockName);
    ReadNumber(node, "type", type);
    ReadText(node, "content", content);
}

void SchoolApi::StockTradeLog::FromJson(MarkupNode& node)
{
    std::string date, time;
    ReadText(node, "date", date);
    ReadText(node, "time", time);
    dateTime = date + time;
    ReadNumber(node, "type", type);
    ReadNumber(node, "price", price);
    ReadNumber(node, "volume", volume);
}

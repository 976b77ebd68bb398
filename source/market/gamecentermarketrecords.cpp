// Readers of the market-wide data-set rows, the bucket keys and the top-list
// table's cells.
#include "source/market/gamecentermarket.h"

#include "Vexo/base/textutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"
#include "source/frame/stringids.h"
#include "source/market/datarow.h"
#include "source/market/stringpreset.h"

namespace {

// String ids of member names and unit words.

// Writes the member's number when the member is there.
void ReadFound(MarkupNode& element, const std::string& name, float* value)
{
    // An absent member leaves *value as it was, so a field keeps its default of 0 instead of being
    // overwritten.
    if (MarkupNode* member = element.FindChild(name))
        ParseValue<float>(member->Value(), value);
}

} // namespace

// Shared by both readers below. The highest column read is 6, which is why a row needs kMinColumns
// (7). A shorter row returns false before any field is touched, and the callers then leave key
// empty as well.
bool GameCenter::MarketCorporateData::ReadFigures(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return false;
    text0 = row.Text(0);
    row.Read(3, &value3);
    row.Read(4, &value4);
    row.Read(5, &value5);
    row.Read(6, &value6);
    return true;
}

// One record per column 0 value: key ends up equal to text0. The key is set only after the figures
// were read, so a record with a key also had enough columns.
void GameCenter::MarketCorporateData::FromJson(MarkupNode& node)
{
    if (ReadFigures(node))
        key = DataRow(node).Text(0);
}

// Same figures as FromJson, but keyed by column 1, because column 0 alone does not tell apart the
// rows of one symbol's history.
void GameCenter::MarketCorporateData::FromHistoryJson(MarkupNode& node)
{
    if (ReadFigures(node))
        key = DataRow(node).Text(1);
}

// Field numbers are column numbers. Columns 1 to 4 and 14 are not kept. The last index read is 16,
// so kMinColumns must stay at 17 or more.
void GameCenter::TXFChipsData::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(0);
    row.Read(5, &value5);
    row.Read(6, &value6);
    row.Read(7, &value7);
    row.Read(8, &value8);
    row.Read(9, &value9);
    row.Read(10, &value10);
    row.Read(11, &value11);
    row.Read(12, &value12);
    row.Read(13, &value13);
    row.Read(15, &value15);
    row.Read(16, &value16);
}

void GameCenter::FutureVolumeRanking::FromJson(MarkupNode& element)
{
    symbol = element.Child("symbol")->Value();
    stock = element.Child("stock")->Value();
    ParseValue<int>(element.Child("volume")->Value(), &volume);
}

// Parses the leading number, then looks for the first multi-byte character and treats everything
// from there on as the unit. With "12.5" followed by the ten-thousand word the result is 12.5 *
// 10000 = 125000. The remainder must equal a unit word exactly; if other text follows the unit,
// the plain number is returned.
float GameCenter::Industry::ScaledAmount(const std::string& text)
{
    float value = 0;
    ParseValue<float>(text, &value);
    int pos = 0;
    const int size = static_cast<int>(text.size());
    while (pos < size) {
        int length = TextUtil::CharLength(text, pos);
        // A length of zero or less would keep pos from advancing, so the loop ends here with the
        // unscaled number.
        if (length <= 0)
            return value;
        if (length > 1)
            break;
        pos += length;
    }
    if (pos >= size)
        return value;
    const std::string unit = text.substr(pos);
    if (unit == StringPreset::GetString(StringId::kUnitTenThousand))
        return value * 10000.0f;
    if (unit == StringPreset::GetString(StringId::kUnitHundredMillion))
        return value * 100000000.0f;
    return value;
}

void GameCenter::Industry::FromJson(MarkupNode& element)
{
    // An element without members names no sector: nothing to read.
    if (element.ChildCount() == 0)
        return;
    // The sector is taken from the first member by position, whatever that member is called, so
    // the order of members in the reply matters here. The remaining figures are found by name.
    key = element.ChildAt(0).Value();
    name = key;
    // The names looked up are string-table texts, so editing those strings also changes which
    // members are read. Only this figure may carry a unit word and goes through ScaledAmount; the
    // other three are parsed as plain numbers.
    if (MarkupNode* member = element.FindChild(StringPreset::GetString(StringId::kNetBuySell)))
        stat60 = ScaledAmount(member->Value());
    ReadFound(element, StringPreset::GetString(StringId::kChangePercentTitle), &stat68);
    ReadFound(element, StringPreset::GetString(StringId::kIndustryVolumeTitle), &stat152);
    ReadFound(element, StringPreset::GetString(StringId::kIndustryShareTitle), &stat160);
}

void GameCenter::IndustryStock::FromJson(MarkupNode& element)
{
    if (MarkupNode* member = element.FindChild("symbol"))
        symbol = member->Value();
    if (MarkupNode* member = element.FindChild("name"))
        name = member->Value();
    if (MarkupNode* member = element.FindChild("sector"))
        sector = member->Value();
}

// Column 3, the side, is not stored: FillStrategy reads it from the row itself to choose the list.
// The key is column 2, while column 0 is kept as plain text.
void GameCenter::NetSellBuyInShares::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(2);
    text0 = row.Text(0);
    row.Read(5, &value5);
    row.Read(8, &value8);
    row.Read(6, &value6);
    row.Read(7, &value7);
    row.Read(4, &value4);
}

void GameCenter::PreOpenRanking::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(0);
    row.Read(1, &value1);
}

void GameCenter::StockRankingItem::FromJson(MarkupNode& element)
{
    symbol = element.Child("symbol")->Value();
    date = element.Child("date")->Value();
    text2111 = element.Child(StringPreset::GetString(StringId::kRankingName))->Value();
    ParseValue<float>(element.Child(StringPreset::GetString(StringId::kRankingRise))->Value(), &stat2112);
    text2113 = element.Child(StringPreset::GetString(StringId::kRankingIndustry))->Value();
}

// Column 9 is skipped. The last index read is 21, so the 22 columns of kMinColumns are the least
// this reader can take; a shorter row leaves the record at its defaults.
void GameCenter::TodayCB::FromJson(MarkupNode& node)
{
    DataRow row(node);
    if (row.Count() < kMinColumns)
        return;
    key = row.Text(0);
    text1 = row.Text(1);
    text2 = row.Text(2);
    text3 = row.Text(3);
    row.Read(4, &value4);
    row.Read(5, &value5);
    row.Read(6, &value6);
    text7 = row.Text(7);
    text8 = row.Text(8);
    row.Read(10, &value10);
    row.Read(11, &value11);
    row.Read(13, &value13);
    row.Read(14, &value14);
    row.Read(15, &value15);
    row.Read(16, &value16);
    row.Read(17, &value17);
    row.Read(12, &value12);
    row.Read(18, &value18);
    row.Read(20, &value20);
    text21 = row.Text(21);
    text19 = row.Text(19);
}

// Turns a signed label into a stable key: "+3" gives "up3", "-3" gives "down3" and a lone "+"
// gives "up". Only one byte after the sign is used. Both the code that creates the buckets and the
// code that fills them must build keys here, or lookups would miss.
std::string GameCenter::UpDown::BucketKey(const std::string& label)
{
    if (label.empty())
        return std::string();
    std::string key;
    if (label[0] == '-')
        key = "down";
    else if (label[0] == '+')
        key = "up";
    else
        return std::string();
    if (label.size() > 1)
        key += label[1];
    return key;
}

// Flattens three codes into one index. For "d", "S", "10" the positions are 2, 1 and 4, giving 2 *
// 14 + 1 * 7 + 4 = 39. The largest result is 3 * 14 + 7 + 6 = 55, the last of the kCells cells.
// Reordering a code table moves data to other cells.
int GameCenter::TopLegalData::CellIndex(const std::string& category, const std::string& side,
                                        const std::string& period)
{
    static const char* const kCategories[] = {"q", "f", "d", "t"};
    static const char* const kSides[] = {"B", "S"};
    static const char* const kPeriods[] = {"1", "2", "3", "5", "10", "20", "60"};
    auto find = [](const std::string& code, const char* const* codes, int count) {
        for (int i = 0; i < count; ++i)
            if (code == codes[i])
                return i;
        return -1;
    };
    const int c = find(category, kCategories, 4);
    const int s = find(side, kSides, 2);
    const int p = find(period, kPeriods, 7);
    if (c < 0 || s < 0 || p < 0)
        return -1;
    return c * 14 + s * 7 + p;
}

// The cells stay in place and are only emptied. Place appends, so a table that is to be refilled
// has to be cleared first or the old items remain in front of the new ones.
void GameCenter::TopLegalData::Clear()
{
    updated.clear();
    for (Cell& cell : cells) {
        cell.date.clear();
        cell.items.clear();
    }
}

bool GameCenter::TopLegalData::Place(MarkupNode& node)
{
    DataRow row(node);
    // A short row cannot say where it belongs.
    if (row.Count() < kMinColumns)
        return false;
    // Columns 6, 4 and 5 hold category, side and period, in that order of arguments. The check on
    // the index comes before any write, so a rejected row changes nothing.
    const int index = CellIndex(row.Text(6), row.Text(4), row.Text(5));
    if (index < 0)
        return false;
    Cell& cell = cells[index];
    // Each row overwrites the date, so a cell shows that of the last row placed in it. The two
    // pushes belong together: readers walk items in pairs, symbol at even positions and value at
    // odd ones.
    cell.date = row.Text(2);
    cell.items.push_back(row.Text(0));
    cell.items.push_back(row.Text(3));
    return true;
}

// The readings of index feed content and of the up/down buckets:
// - the ranking page's: any text gives either false with both lists empty or
//   lists whose rows all name a stock and carry a finite figure written as
//   "%+.2f";
// - the contribution dialog's: false with both lists empty, or items with
//   finite figures whose point text is empty or a number with at most its
//   own sign in front;
// - the overview page's up/down view of the same bytes read as buckets of
//   (time, count) pairs: series within their day, a scale above every value.
#include "fuzzcheck.h"
#include "source/lists/contributionui.h"
#include "source/overview/market1ui.h"
#include "source/overview/stockrankingui.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void CheckRows(const StockRankingUI::Rows& rows)
{
    for (const StockRankingUI::RankingRow& row : rows) {
        Check(!row.symbol.empty());
        Check(std::isfinite(row.value));
        char text[48];
        std::snprintf(text, sizeof text, "%+.2f", static_cast<double>(row.value));
        // A value that rounds to zero shows no fall: "+0.00", never "-0.00".
        if (std::strcmp(text, "-0.00") == 0)
            std::strcpy(text, "+0.00");
        Check(row.valueText == text);
    }
}

void CheckItems(const ContributionUI::Items& items)
{
    for (const ContributionUI::Item& item : items) {
        Check(std::isfinite(item.pointValue));
        Check(std::isfinite(item.percentValue));
        if (item.pointText.empty())
            continue;
        const size_t digits = item.pointText[0] == '+' || item.pointText[0] == '-' ? 1 : 0;
        Check(digits < item.pointText.size());
        Check(item.pointText[digits] != '+' && item.pointText[digits] != '-');
    }
}

// Reads the bytes as bucket records: a name index, a count and pairs of
// (time, count), each an int32 taken from the input.
std::vector<Market1UI::UpDownRecord> Buckets(const uint8_t* data, size_t size)
{
    std::vector<Market1UI::UpDownRecord> records;
    auto next = [&](int32_t& value) {
        if (size < sizeof value)
            return false;
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
        return true;
    };
    int32_t name = 0, count = 0, pairs = 0;
    while (records.size() < 16 && next(name) && next(count) && next(pairs)) {
        Market1UI::UpDownRecord record;
        record.name = Market1UI::kBucketNames[static_cast<uint32_t>(name) % Market1UI::kBuckets];
        record.count = count;
        for (int32_t i = 0, n = std::clamp(pairs, 0, 64); i < n; ++i) {
            int32_t time = 0, value = 0;
            if (!next(time) || !next(value))
                break;
            // Counts of a market's stocks: the reply's integers stay small.
            record.points.emplace_back(time, value % 100000);
        }
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    StockRankingUI::Rows up;
    StockRankingUI::Rows down;
    if (!StockRankingUI::ParseIndexContent(text, up, down)) {
        Check(up.empty() && down.empty());
    } else {
        CheckRows(up);
        CheckRows(down);
    }

    ContributionUI::Items gains;
    ContributionUI::Items losses;
    if (!ContributionUI::ParseContent(text, gains, losses)) {
        Check(gains.empty() && losses.empty());
    } else {
        CheckItems(gains);
        CheckItems(losses);
    }

    const Market1UI::UpDownView view = Market1UI::BuildUpDownView(Buckets(data, size));
    Check(view.buckets.size() <= static_cast<size_t>(Market1UI::kBuckets));
    for (size_t i = 1; i < view.buckets.size(); ++i)
        Check(view.buckets[i - 1].position < view.buckets[i].position);
    for (const std::vector<int>& series : view.series) {
        Check(series.size() <= static_cast<size_t>(Market1UI::kSeriesLimit));
        for (int value : series)
            Check(value < view.scale);
    }
    Check(view.scale > 0 && view.scale % 4 == 0);
    return 0;
}

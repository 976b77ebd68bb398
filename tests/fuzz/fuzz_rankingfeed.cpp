// The ranking page's reading of index feed content: any text gives either
// false with both lists empty or lists whose rows all name a stock and carry
// a finite figure written as "%+.2f".
#include "fuzzcheck.h"
#include "source/overview/stockrankingui.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

void CheckRows(const StockRankingUI::Rows& rows)
{
    for (const StockRankingUI::RankingRow& row : rows) {
        Check(!row.symbol.empty());
        Check(std::isfinite(row.value));
        char text[48];
        std::snprintf(text, sizeof text, "%+.2f", static_cast<double>(row.value));
        Check(row.valueText == text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    StockRankingUI::Rows up;
    StockRankingUI::Rows down;
    if (!StockRankingUI::ParseIndexContent(text, up, down)) {
        Check(up.empty() && down.empty());
        return 0;
    }
    CheckRows(up);
    CheckRows(down);
    return 0;
}

#include "source/realtime/quotechange.h"

#include "source/market/formattext.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <cmath>

namespace {

constexpr int kRiseSignId = 1;
constexpr int kFallSignId = 2;
// The longest change text either screen keeps.
constexpr size_t kMaxChangeText = 63;

}  // namespace

QuoteChange QuoteChange::Format(double change, double percent)
{
    QuoteChange out;
    if (!std::isfinite(percent))
        percent = 0;
    if (std::isfinite(change) && change > 0) {
        out.text = FormatText("%s+%.02f(+%.02f%%)", StringPreset::GetString(kRiseSignId), change, percent);
        out.colorText = kRiseColorText;
    } else if (std::isfinite(change) && change < 0) {
        out.text = FormatText("%s%.02f(%.02f%%)", StringPreset::GetString(kFallSignId), change, percent);
        out.colorText = kFallColorText;
    } else {
        out.text = "0.00(0.00%)";
        out.colorText = kUnchangedColorText;
    }
    if (out.text.size() > kMaxChangeText)
        out.text.resize(kMaxChangeText);
    return out;
}

/*
 * Turns a quote's change and percentage into one signed text and its matching colour, the sign of
 * the change alone deciding between rise, fall and flat.
 */
#include "source/realtime/quotechange.h"

#include "source/frame/stringids.h"
#include "source/market/formattext.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <cmath>

namespace {

// The longest change text either screen keeps.
constexpr size_t kMaxChangeText = 63;

}  // namespace

QuoteChange QuoteChange::Format(double change, double percent)
{
    QuoteChange out;
    if (!std::isfinite(percent))
        percent = 0;
    if (std::isfinite(change) && change > 0) {
        out.text = FormatText("%s+%.02f(+%.02f%%)", StringPreset::GetString(StringId::kRiseArrow), change, percent);
        out.colorText = kRiseColorText;
    } else if (std::isfinite(change) && change < 0) {
        // The minus signs come from the numbers themselves, so no sign is written here: -1.5 and
        // -0.3 read "-1.50(-0.30%)" after the arrow.
        out.text = FormatText("%s%.02f(%.02f%%)", StringPreset::GetString(StringId::kFallArrow), change, percent);
        out.colorText = kFallColorText;
    } else {
        out.text = "0.00(0.00%)";
        out.colorText = kUnchangedColorText;
    }
    if (out.text.size() > kMaxChangeText)
        out.text.resize(kMaxChangeText);
    return out;
}

/*
 * Stores the two sides of an order book as received and turns them into price and volume pairs on
 * request. ParseBody only copies the texts; each GetDepthBuy or GetDepthSell call runs Pairs over
 * its side, which reads every piece with Number.
 */
#include "source/net/subscribedfiveprice.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace {

// A plain decimal ("-12", "601.5", ".5") read without a stream; every other
// form goes through ParseValue so that its odd cases read as they always did.
float Number(std::string_view piece)
{
    size_t at = piece.size() > 0 && piece[0] == '-' ? 1 : 0;
    size_t digits = 0;
    bool point = false;
    for (size_t i = at; i < piece.size(); ++i) {
        const char c = piece[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            // Zero digits sends the piece to ParseValue, as happens for "1e5", "+5", a lone "-" or
            // an empty text.
            digits = 0;
            break;
        }
    }
    float value = 0.0f;
    if (digits > 0) {
        const std::from_chars_result read = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // The whole piece must be consumed; a number out of float's range also fails here and goes
        // on to ParseValue.
        if (read.ec == std::errc() && read.ptr == piece.data() + piece.size())
            return value;
        value = 0.0f;
    }
    ParseValue<float>(std::string(piece), &value);
    return value;
}

// Empty pieces (two commas in a row, one at either end) are skipped.
void Pairs(const std::string& text, std::vector<SubscribedFivePrice::Level>& levels)
{
    // Clearing lets a caller reuse one vector between calls.
    levels.clear();
    const std::string_view all(text);
    float pending = 0.0f;
    bool havePrice = false;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find(',', start);
        if (end == std::string_view::npos) end = all.size();
        if (end > start) {
            const float value = Number(all.substr(start, end - start));
            if (havePrice)
                levels.emplace_back(pending, value);
            else
                pending = value;
            // Flips only for pieces that hold text, so "601,,12" still pairs 601 with 12.
            havePrice = !havePrice;
        }
        start = end + 1;
    }
}

}  // namespace

bool SubscribedFivePrice::ParseBody(const std::string& text)
{
    MarkupNode root;
    if (!JsonDocument(&root).Parse(text))
        return false;
    // A side absent from the message keeps its previous text, so the two sides can be updated
    // separately.
    if (MarkupNode* buy = root.FindChild("depthBuy"))
        depthBuy_ = buy->Value();
    if (MarkupNode* sell = root.FindChild("depthSell"))
        depthSell_ = sell->Value();
    return true;
}

void SubscribedFivePrice::GetDepthBuy(std::vector<Level>& levels) const
{
    Pairs(depthBuy_, levels);
}

void SubscribedFivePrice::GetDepthSell(std::vector<Level>& levels) const
{
    Pairs(depthSell_, levels);
}

/*
 * Searches the stock table for a typed text. Find decides once whether the text is a number prefix
 * or a name fragment, then walks the table, tests each stock record with Matches and collects the
 * row texts.
 */
#include "source/market/stockmatch.h"

#include "source/market/presetdb.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"

bool StockMatch::IsCodePrefix(std::string_view text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

bool StockMatch::Matches(const StockPreset& stock, std::string_view text, bool codePrefix)
{
    if (text.empty() || !stock.IsTradable())
        return false;
    // "12" picks "1234" but not "3124". A number shorter than the text yields a shorter substr and
    // so cannot match.
    if (codePrefix)
        return std::string_view(stock.StockNo).substr(0, text.size()) == text;
    return stock.Name.size() >= text.size() && std::string_view(stock.Name).find(text) != std::string_view::npos;
}

std::string StockMatch::RowText(const StockPreset& stock) { return stock.StockNo + " " + stock.Name; }

std::vector<std::string> StockMatch::Find(const PresetDB& table, std::string_view text)
{
    std::vector<std::string> rows;
    if (text.empty())
        return rows;
    const bool codePrefix = IsCodePrefix(text);
    table.ForEach([&](BasePreset* record) {
        // Records of another type are passed over before the cast below, which relies on this
        // check.
        if (!record || record->TypeId() != StockPreset::kTypeId)
            return true;
        const auto* stock = static_cast<const StockPreset*>(record);
        if (Matches(*stock, text, codePrefix))
            rows.push_back(RowText(*stock));
        return true;
    });
    return rows;
}

std::vector<std::string> StockMatch::Find(std::string_view text) { return Find(StockPreset::Table(), text); }

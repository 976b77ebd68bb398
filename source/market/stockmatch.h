#pragma once
#include <string>
#include <string_view>
#include <vector>

class PresetDB;
class StockPreset;

// What a typed text picks from the stock table, for the search boxes: a text
// whose first byte is a digit is the start of a stock number, anything else
// a fragment of a name (byte-wise, case as typed). Only stocks of the
// tradable markets (1 to 3) match; an empty text matches nothing.
class StockMatch {
public:
    StockMatch() = delete;

    static bool IsCodePrefix(std::string_view text);
    static bool Matches(const StockPreset& stock, std::string_view text, bool codePrefix);
    // "StockNo Name" of every match, in ascending id order. The walk does
    // not disturb the table's shared FindFirst/FindNext walk.
    static std::vector<std::string> Find(const PresetDB& table, std::string_view text);
    // The same over the process-wide stock table.
    static std::vector<std::string> Find(std::string_view text);
    // The row text of one stock: its number, a blank, its name.
    static std::string RowText(const StockPreset& stock);
};

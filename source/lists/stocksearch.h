#pragma once
#include <string>
#include <vector>

// The stock search of the watch-list screens: a text starting with an ASCII
// digit matches the tradable stocks whose code begins with it, any other
// text the tradable stocks whose name holds it (bytes, case-sensitive).
// Results are "code name" items in the stock table's own order, unlimited.
class StockSearch {
public:
    static std::vector<std::string> Find(const std::string& text);
    // The code of a result item: the text up to its first blank, or all of it.
    static std::string CodeOf(const std::string& item);
};

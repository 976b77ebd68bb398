#pragma once
#include <string>

// The change text of an index or futures quote, and its colour, as the index
// strip and the compact chart cells show them: the rise or fall sign (string
// 1 or 2) and "+1.23(+0.45%)", or a flat "0.00(0.00%)" in white. A change
// that is not a number counts as flat.
struct QuoteChange {
    std::string text;
    const char* colorText = "#ffffff";

    static QuoteChange Format(double change, double percent);
};

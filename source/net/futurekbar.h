#pragma once
#include <string>

class MarkupNode;

// One bar of a futures quote message.
struct FutureKBar {
    std::string date;  // YYYYMMDD
    std::string hhmm;  // HHMM
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    int volume = 0;

    // Fills the bar from one JSON object; a missing member leaves its field.
    void FromJson(MarkupNode& node);
};

#pragma once
#include <string>

// One trade of a stock's "match" text: a comma list of price, volume,
// second volume, a further price, the fourteen-digit time YYYYMMDDHHMMSS,
// two quote prices and, when present, a serial number.
struct MatchRow {
    std::string time;  // YYYY/MM/DD HH:MM:SS
    double price = 0;
    int volume = 0;        // the trade's own volume
    int secondVolume = 0;  // shown as the stock's volume
    double price3 = 0;
    double quote1 = 0;
    double quote2 = 0;
    int serial = 0;  // orders the rows; negative marks a trade that is not kept
    bool isOpening = false;  // traded at 09:00

    // Reads one match text. An empty text, fewer than seven non-empty values,
    // or a time value shorter than twelve characters leaves the row as it was
    // and answers false.
    bool FromCsv(const std::string& text);
    // Whether the trade counts as bought at the offer (outer side) against the
    // price x; useOpening lets the opening trade compare with x first.
    bool IsOuterSide(double x, bool useOpening) const;
};

#pragma once
#include "Vexo/base/refcountable.h"
#include "source/net/schoolstomp.h"

#include <string>
#include <unordered_map>

// What the School service's lists and the data centre's chip list hold for
// the stocks of a signal list, indexed by code. Workers fill those lists;
// Collect reads each under its own lock once, so that rebuilding hundreds
// of rows costs one hash lookup per row and list instead of a scan.
// Main thread only.
class SignalSources {
public:
    // The chip figures a row colours its cells with, copied under the chip
    // list's lock (workers merge into the records in place).
    struct Chips {
        int flows[7] = {};  // cells 0..6
        int holding = 0;    // cell 7
    };

    // Empties the index and reads every list again.
    void Collect();
    void Clear();

    // Null when the list has no record of the code (or no School client).
    RefPtr<SchoolStomp::StockBatteryWatchAllInOne> AllInOne(const std::string& code) const;
    RefPtr<SchoolStomp::StockWind> Wind(const std::string& code) const;
    bool InPoolHistory(const std::string& code, bool shortSide) const;
    // The code's entries (its items' data) in warning list kind (0..3); 0 without.
    int WarningCount(const std::string& code, int kind) const;
    const Chips* ChipsOf(const std::string& code) const;

private:
    std::unordered_map<std::string, RefPtr<SchoolStomp::StockBatteryWatchAllInOne>> allInOne_;
    std::unordered_map<std::string, RefPtr<SchoolStomp::StockWind>> winds_;
    std::unordered_map<std::string, int> poolHistory_[2];
    std::unordered_map<std::string, int> warnings_[4];
    std::unordered_map<std::string, Chips> chips_;
};

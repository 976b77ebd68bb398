#pragma once
#include <cstdint>
#include <string>

// One row of a financial-report table: its period text, eight numbers and,
// per number, whether its source text was empty (charts leave such values
// out). Which slot holds what is up to the builder of the table.
struct ReportRow {
    static constexpr int kSlots = 8;
    // A value that cannot be computed; tables show it as "- -".
    static constexpr double kMissing = 100000000.0;
    // Cells test values against this bound, charts treat it as missing.
    static constexpr double kMissingBound = 99999999.0;

    std::string Period;
    double Values[kSlots] = {};
    uint8_t Empty[kSlots] = {};
};

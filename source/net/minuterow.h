#pragma once
#include "source/net/matchrow.h"

#include <string>

// One minute of volume traded at the bid (inner) and at the offer (outer).
struct MinuteRow {
    std::string minute;  // YYYY/MM/DD HH:MM:00
    int innerVolume = 0;
    int innerCount = 0;
    int outerVolume = 0;
    int outerCount = 0;
    bool isOpening = false;

    MinuteRow() = default;
    // One trade's row: its volume and a count of 1 on its side.
    MinuteRow(const MatchRow& row, double reference, bool useOpening);
    // Adds another row of the same minute (saturating, never overflowing).
    void Add(const MinuteRow& other);
};

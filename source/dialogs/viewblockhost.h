#pragma once
#include <string>

// What the new-view dialog needs of the chart wall that opens it: adding a
// chart cell for a stock number. The wall refuses a stock it already shows
// (and says so); the dialog only hands the number over.
class ViewBlockHost {
public:
    virtual ~ViewBlockHost() = default;
    virtual void AddStock(const std::string& stockNo) = 0;
};

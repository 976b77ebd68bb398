#pragma once
#include <string>

// A trading period's date key as the data centre sends it: four digits of
// year, two of month, two of day ("20261211"). The flow pages split it into
// its parts and decide which periods carry a label under their charts.
class FlowDateKey {
public:
    // False, leaving the parts 0, when the key is shorter than eight
    // characters or a part is not all digits: such a row is skipped.
    bool Split(const std::string& key);

    int Year() const { return year_; }
    int Month() const { return month_; }
    int Day() const { return day_; }
    // The key's own year and month texts ("2026", "12").
    std::string YearText() const;
    std::string MonthText() const;

    // The label under the chart at this period given the previous period's
    // key (parts 0 for the first row). Daily and weekly rows show the month
    // when it changes, the year instead when a known previous year differs;
    // monthly rows (byYear) show the year when it changes, so the first row
    // always. Empty when no label belongs here.
    std::string AxisText(const FlowDateKey& previous, bool byYear) const;

private:
    int year_ = 0;
    int month_ = 0;
    int day_ = 0;
};

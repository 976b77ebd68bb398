/*
 * Turns candles and quarterly reports into the rows and scales of the PER and PBR band charts. The
 * functions keep no state; the rows carry the results from step to step. BuildDailyRows comes
 * first, then ComputeAverages fills in the averages that BuildBands multiplies out for the days
 * after PeriodStart. ValueRange then reads one chart's band rows, and MakeAxisScale turns that
 * range into grid labels.
 */
#include "source/flow/valuationseries.h"

#include "Vexo/base/valuetext.h"
#include "source/frame/stringids.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

namespace {

// Only a four-digit year with a quarter of 1 to 4 is a quarter: an empty or
// malformed key (read as 0 or as some other number) would otherwise make the
// gap filler insert thousands of empty quarters.
bool IsQuarterKey(int key)
{
    // 202403 splits into 2024 and 3 and passes; 20240331 would give the year 202403 and fails, as
    // does 0.
    const int year = key / 100;
    const int quarter = key % 100;
    return year >= 1000 && year <= 9999 && quarter >= 1 && quarter <= 4;
}

// The values stay 0, so a filled-in quarter adds nothing to a four-quarter sum.
ValuationRow QuarterRow(int year, int quarter)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d", year, quarter);
    ValuationRow row;
    row.label = text;
    return row;
}

// The quarter whose report a day of md (month x 100 + day) of year y has
// seen last.
void ReportedQuarter(int y, int md, int* year, int* quarter)
{
    // The bounds are inclusive: 20240331 still gives quarter 3 of 2023, 20240401 quarter 4 of
    // 2023, and 20240516 quarter 1 of 2024.
    if (md <= 331) {
        *year = y - 1, *quarter = 3;
    } else if (md <= 515) {
        *year = y - 1, *quarter = 4;
    } else if (md <= 814) {
        *year = y, *quarter = 1;
    } else if (md <= 1114) {
        *year = y, *quarter = 2;
    } else {
        *year = y, *quarter = 3;
    }
}

}  // namespace

// Before C++17 a static constexpr member that is indexed at run time or bound to a reference needs
// this definition outside the class; the values stay in the header.
constexpr float ValuationSeries::kFactors[5];
constexpr float ValuationSeries::kNoLow;

// Reads leading digits and stops at the first other character, so "2024Q3" gives 2024.
int ValuationSeries::KeyNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    // Held at INT_MAX + 1 on every step, so a long digit string can't overflow the int64_t. The
    // extra one lets the negative case reach INT_MIN; the positive case is cut to INT_MAX at the
    // end.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), static_cast<int64_t>(INT_MAX) + 1);
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(std::min<int64_t>(value, INT_MAX));
}

std::vector<ValuationRow> ValuationSeries::BuildDailyRows(const std::vector<Candle>& candles,
                                                          const std::vector<Quarter>& newestFirst)
{
    std::vector<ValuationRow> daily;
    if (candles.empty() || newestFirst.empty())
        return daily;

    // Quarterly rows, oldest first, with empty rows for the quarters missing
    // between two reports.
    std::vector<ValuationRow> quarters;
    // 0 means no record taken yet; no accepted key can be 0.
    int previous = 0;
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
        const int key = KeyNumber(it->key);
        if (!IsQuarterKey(key))
            continue;
        // A repeated or older quarter would make the series run backwards,
        // and every jump forward again insert its gap anew: it is skipped.
        if (previous != 0 && key <= previous)
            continue;
        const int year = key / 100, quarter = key % 100;
        if (previous != 0) {
            const int py = previous / 100, pq = previous % 100;
            // From 202303 to 202502 this adds 202304, then 202401 to 202404, then 202501. The
            // series must have no holes, because the days below find their quarter by arithmetic,
            // not by search.
            if (py == year) {
                for (int q = pq + 1; q < quarter; ++q)
                    quarters.push_back(QuarterRow(year, q));
            } else {
                for (int q = pq + 1; q <= 4; ++q)
                    quarters.push_back(QuarterRow(py, q));
                for (int y = py + 1; y < year; ++y)
                    for (int q = 1; q <= 4; ++q)
                        quarters.push_back(QuarterRow(y, q));
                for (int q = 1; q < quarter; ++q)
                    quarters.push_back(QuarterRow(year, q));
            }
        }
        ValuationRow row;
        row.label = it->key;
        row.value[0] = static_cast<float>(it->eps);
        row.value[2] = static_cast<float>(it->book);
        quarters.push_back(std::move(row));
        previous = key;
    }
    if (quarters.size() < 4)
        return daily;

    // Each window is four quarters in a row, so six quarters give three windows. The sum takes all
    // four earnings, the book value only the fourth.
    const size_t windows = quarters.size() - 3;
    std::vector<double> eps4(windows), book(windows);
    for (size_t w = 0; w < windows; ++w) {
        eps4[w] = static_cast<double>(quarters[w].value[0]) + quarters[w + 1].value[0] + quarters[w + 2].value[0] +
                  quarters[w + 3].value[0];
        book[w] = quarters[w + 3].value[2];
    }
    // Four times the year plus the quarter numbers the quarters without a break: 202304 is 8096
    // and 202401 is 8097. The difference from the first quarter is therefore a window's index.
    const int firstKey = KeyNumber(quarters[0].label);
    const int64_t firstIndex = 4 * static_cast<int64_t>(firstKey / 100) + firstKey % 100;
    const int64_t lastWindow = static_cast<int64_t>(windows) - 1;

    daily.reserve(candles.size());
    int lastQuarter = 0;
    for (const Candle& c : candles) {
        const int date = KeyNumber(c.key);
        int year = 0, quarter = 0;
        ReportedQuarter(date / 10000, date % 10000, &year, &quarter);
        int64_t k = 4 * static_cast<int64_t>(year) + quarter - firstIndex;
        if (k < 0)
            continue;
        // With quarters 202301 to 202402 there are three windows. A day in quarter 1 of 2024 gets
        // k = 8097 - 8093 = 4, held to 2, the window from 202303 to 202402.
        k = std::min(k, lastWindow);
        const double close = c.close;
        const double e = eps4[static_cast<size_t>(k)];
        const double b = book[static_cast<size_t>(k)];
        ValuationRow row;
        row.label = c.key;
        // Earnings or book value of 0 or less store 0 instead of a multiple, which ComputeAverages
        // leaves out of its means.
        row.value[0] = e > 0 ? static_cast<float>(close / e) : 0.0f;
        row.value[1] = e > 0 ? static_cast<float>(e) : 0.0f;
        row.value[2] = static_cast<float>(close);
        row.value[3] = b > 0 ? static_cast<float>(close / b) : 0.0f;
        row.value[4] = b > 0 ? static_cast<float>(b) : 0.0f;
        // Only the row where the quarter changes gets a marker; lastQuarter starts at 0, so the
        // first row has one too.
        if (quarter != lastQuarter) {
            std::string yearText;
            AppendValue<int>(yearText, year);
            row.marker = (yearText.size() > 2 ? yearText.substr(2, 2) : std::string()) + "Q" +
                         StringPreset::GetString(StringId::kFormatInt, quarter);
            lastQuarter = quarter;
        }
        daily.push_back(std::move(row));
    }
    return daily;
}

// Slides the window along in one pass, adding the new row and taking off the one that left. The
// multiples must stay unchanged meanwhile, since each is read once on entry and once on leaving.
void ValuationSeries::ComputeAverages(std::vector<ValuationRow>& rows, int window)
{
    const size_t n = static_cast<size_t>(std::max(1, window));
    // Running sums over the window: only positive multiples count.
    double perSum = 0, pbrSum = 0;
    int perCount = 0, pbrCount = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        ValuationRow& row = rows[i];
        if (row.value[0] > 0)
            perSum += row.value[0], ++perCount;
        if (row.value[3] > 0)
            pbrSum += row.value[3], ++pbrCount;
        if (i >= n) {
            const ValuationRow& gone = rows[i - n];
            if (gone.value[0] > 0)
                perSum -= gone.value[0], --perCount;
            if (gone.value[3] > 0)
                pbrSum -= gone.value[3], --pbrCount;
        }
        row.avgPer = 0;
        row.avgPbr = 0;
        // With a window of 3, rows 0 and 1 keep 0. If the PERs are 10, 0 and 14, row 2 gets 12,
        // the mean of the two that count.
        if (i + 1 < n)
            continue;
        // An empty window may leave a rounding residue in the sum: it has no mean.
        if (perCount > 0)
            row.avgPer = static_cast<float>(perSum / perCount);
        if (pbrCount > 0)
            row.avgPbr = static_cast<float>(pbrSum / pbrCount);
        if (perCount == 0)
            perSum = 0;
        if (pbrCount == 0)
            pbrSum = 0;
    }
}

// The result need not be a real date: 20240229 less one year is 20230229, which still sorts
// between 20230228 and 20230301.
int64_t ValuationSeries::PeriodStart(const std::string& lastDate, int years)
{
    return static_cast<int64_t>(KeyNumber(lastDate)) - static_cast<int64_t>(years) * 10000;
}

// Needs the averages from ComputeAverages. Both outputs get a row for each day kept, so the same
// index means the same day in both charts.
void ValuationSeries::BuildBands(const std::vector<ValuationRow>& daily, int64_t start, std::vector<ValuationRow>& per,
                                 std::vector<ValuationRow>& pbr)
{
    per.clear();
    pbr.clear();
    for (const ValuationRow& d : daily) {
        if (KeyNumber(d.label) <= start)
            continue;
        if (d.avgPer <= 0 && d.avgPbr <= 0)
            continue;
        ValuationRow p, b;
        p.label = b.label = d.label;
        for (int k = 0; k < 5; ++k) {
            // An average PER of 10 with earnings of 500 gives multiples from 6.18 to 13.82 and
            // prices from 3090 to 6910.
            p.multiple[k] = d.avgPer * kFactors[k];
            p.value[k] = p.multiple[k] * d.value[1];
            b.multiple[k] = d.avgPbr * kFactors[k];
            b.value[k] = b.multiple[k] * d.value[4];
        }
        p.price = b.price = d.value[2];
        p.marker = b.marker = d.marker;
        for (ValuationRow* r : {&p, &b}) {
            // The middle line has factor 1.0. At a close of 100, a middle line of 300 or more
            // hides all five lines, but the row stays with its price and marker.
            const bool noAverage = r == &p ? d.avgPer <= 0 : d.avgPbr <= 0;
            if (noAverage || r->value[2] >= 3 * r->price)
                std::fill(std::begin(r->valid), std::end(r->valid), false);
        }
        per.push_back(std::move(p));
        pbr.push_back(std::move(b));
    }
}

// A row whose lines are all hidden still counts through its price. With nothing to count, the low
// stays above the high, which MakeAxisScale takes as no range.
void ValuationSeries::ValueRange(const std::vector<ValuationRow>& bands, float* lo, float* hi)
{
    *lo = kNoLow;
    *hi = 0;
    for (const ValuationRow& r : bands) {
        for (int k = 0; k < 5; ++k) {
            if (!r.valid[k])
                continue;
            *lo = std::min(*lo, r.value[k]);
            *hi = std::max(*hi, r.value[k]);
        }
        if (r.price > 0) {
            *lo = std::min(*lo, r.price);
            *hi = std::max(*hi, r.price);
        }
    }
}

ValuationSeries::AxisScale ValuationSeries::MakeAxisScale(float lo, float hi, int height)
{
    AxisScale scale;
    // No valid line and no price: the chart has no range, no scale, and
    // draws nothing.
    if (!(lo <= hi))
        return scale;
    // At least 1, as the step is a divisor below.
    const int64_t step = std::max(1, ChooseVolumeGridStep(hi - lo));
    // With a step of 100, a high of 950 gives a top of 1000, and a high of exactly 1000 gives
    // 1100, so the top lies above the highest value.
    const int64_t top = (TruncToInt(hi) / step + 1) * step;
    int64_t bottom = (TruncToInt(lo) / step) * step;
    // Truncation moves a negative low up towards 0: -50 gives 0, and one more step down gives
    // -100.
    if (lo < 0)
        bottom -= step;
    // From 200 to 1000 in steps of 100 makes 8 steps and 9 labels; on a chart 400 pixels high they
    // lie 50 pixels apart, the top value at y 0.
    const int64_t count = std::max<int64_t>(1, (top - bottom) / step);
    const double span = static_cast<double>(top - bottom);
    const double d = span / static_cast<double>(count);
    scale.labels.resize(static_cast<size_t>(count) + 1);
    for (int64_t i = 0; i <= count; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(top) - static_cast<double>(i) * d);
        AxisLabel& label = scale.labels[static_cast<size_t>(i)];
        label.text = text;
        label.y = TruncToInt(height * static_cast<double>(i) * d / span);
    }
    scale.top = static_cast<float>(top);
    scale.bottom = static_cast<float>(bottom);
    return scale;
}

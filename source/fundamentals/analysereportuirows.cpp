// The row builders of the quarterly performance list and the summary steps
// of the report page.
#include "source/fundamentals/analysereportui.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/palette.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>

namespace {

using Performance = GameCenter::PerformanceData;

// One snapshot of the performance list per build: a reply that refills the
// list while a table is built must not mix two replies in one table.
std::vector<RefPtr<Performance>> PerformanceSnapshot()
{
    // A null center gives an empty vector, so the builders below handle it like an empty list and
    // return before they add a row.
    GameCenter* center = GameCenter::Get();
    return center ? center->PerformanceList().Snapshot() : std::vector<RefPtr<Performance>>();
}

// A column the record does not hold reads as 0, the same as a stored 0. Callers that divide by a
// column therefore have to test it first.
double Value(const Performance& record, int column)
{
    const Performance::Cell* cell = record.At(column);
    return cell ? cell->value : 0.0;
}

// The result is 0 or 1 as a byte, so it can be stored straight in Empty or ORed over four
// quarters. A null cell gives 0, which means it is not marked.
uint8_t Missing(const Performance& record, int column)
{
    const Performance::Cell* cell = record.At(column);
    return cell && cell->missing ? 1 : 0;
}

// The quarter rows of the given columns, one per record, each value
// ÷ 100000 with its column's empty mark; and the four-quarter rows, one for
// each i with i + 3 < n, labelled with record i (the newest of its four):
// the sums over records i to i+3, kept in single precision after every
// addition as the figures are kept, then ÷ 100000. With markSums a sum is
// marked empty where any of its four quarters is; without, its marks stay 0.
void BuildQuarterSums(const std::vector<RefPtr<Performance>>& records, const std::vector<int>& columns, bool markSums,
                      std::vector<ReportRow>* quarters, std::vector<ReportRow>* sums)
{
    // columns[slot] feeds Values[slot], so the order of the list is the slot order the charts and
    // cells see. The list must not hold more entries than a ReportRow has slots.
    const int slots = static_cast<int>(columns.size());
    for (const auto& record : records) {
        ReportRow row;
        row.Period = AnalyseReportUI::QuarterLabel(record->key);
        for (int slot = 0; slot < slots; ++slot) {
            // A stored 500000 becomes 5.0. The empty mark travels beside the value and does not
            // change it.
            row.Values[slot] = Value(*record, columns[slot]) / 100000.0;
            row.Empty[slot] = Missing(*record, columns[slot]);
        }
        quarters->push_back(row);
    }
    // The bound is written as i + 3 < size because the size is unsigned: size - 3 would wrap round
    // for a list of one or two. Six records give sums for i = 0, 1 and 2; three or fewer give
    // none.
    for (size_t i = 0; i + 3 < records.size(); ++i) {
        ReportRow row;
        row.Period = AnalyseReportUI::QuarterLabel(records[i]->key);
        for (int slot = 0; slot < slots; ++slot) {
            float sum = 0;
            for (size_t k = i; k <= i + 3; ++k) {
                sum = sum + static_cast<float>(Value(*records[k], columns[slot]));
                if (markSums)
                    row.Empty[slot] = row.Empty[slot] | Missing(*records[k], columns[slot]);
            }
            // Quarters of 150000, 250000, 100000 and 300000 add up to 800000 and are kept as 8.0.
            row.Values[slot] = sum / 100000.0f;
        }
        sums->push_back(row);
    }
}

// The format must take exactly one double. snprintf cuts a text longer than 31 characters instead
// of running past the buffer.
std::string Format(const char* format, double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

// Fills table 1 and the EPS list in one pass over the snapshot. Table 1 is cleared before the
// empty test, so with no records the table is empty while the list box still shows its earlier
// cells.
void AnalyseReportUI::BuildEpsRows()
{
    ReportRows[1].clear();
    const auto records = PerformanceSnapshot();
    // An empty list keeps the cells the list box had.
    if (records.empty())
        return;
    std::vector<std::string> cells;
    const size_t n = records.size();
    for (size_t i = 0; i < n; ++i) {
        const Performance& record = *records[i];
        ReportRow row;
        // The period is the raw key here, not the QuarterLabel text that the other quarterly
        // tables carry.
        row.Period = record.key;
        row.Values[0] = Value(record, 10);
        row.Empty[0] = Missing(record, 10);
        // Slot 1 is the sum of this quarter and the three older ones, added onto the row's
        // starting value. The three oldest records have too few quarters behind them and keep that
        // starting value.
        if (i + 3 < n)
            for (size_t k = i; k <= i + 3; ++k)
                row.Values[1] += Value(*records[k], 10);
        row.Empty[1] = Missing(record, 10);
        if (i + 4 < n)
            row.Values[2] = Value(record, 11);
        row.Empty[2] = Missing(record, 11);
        int code = 0;
        // Records run from newest to oldest, so i + 4 is the same quarter one year earlier as long
        // as the list has no gaps. From -0.5 to 0.8 picks kTurnedProfit, while 1.2 to 1.5 leaves
        // code at 0, which stands for "show the percentage".
        if (i + 4 < n) {
            const double previous = Value(*records[i + 4], 10);
            const double current = Value(record, 10);
            if (previous < 0 && current > 0)
                code = StringId::kTurnedProfit;
            else if (previous > 0 && current < 0)
                code = StringId::kTurnedLoss;
            else if (previous < 0 && current < 0)
                code = StringId::kStillLoss;
        }
        ReportRows[1].push_back(row);
        // A key shorter than YYYY gives what it has and an empty quarter.
        cells.push_back(record.key.substr(0, 4));
        cells.push_back(record.key.size() > 4 ? record.key.substr(4) : std::string());
        cells.push_back(NumberText(Value(record, 10)));
        cells.push_back(NumberText(Value(record, 9)));
        // When a sign change or a lasting loss was found, its text takes the place of column 11,
        // as a growth rate on a negative base would mislead.
        cells.push_back(code == 0 ? NumberText(Value(record, 11)) + "%" : StringPreset::GetString(code));
    }
    // Five cells were pushed per record, so any change to the pushes above has to match the
    // columns of the list box.
    SetListItems(kEps, std::move(cells));
}

// Unlike BuildEpsRows, this clears the list box before the snapshot is tested, so an empty list
// leaves no old cells behind.
void AnalyseReportUI::BuildContractRows()
{
    ReportRows[21].clear();
    SetListItems(kContract, {});
    const auto records = PerformanceSnapshot();
    if (records.empty())
        return;
    std::vector<std::string> cells;
    for (size_t i = 0; i < records.size(); ++i) {
        const Performance& record = *records[i];
        // The record four places on is the same quarter a year before. It is null for the four
        // oldest records, and their growth slot then stays kMissing.
        const Performance* previous = i + 4 < records.size() ? records[i + 4].Get() : nullptr;
        ReportRow row;
        const double c8 = Value(record, 8);
        const double c33 = Value(record, 33);
        row.Values[0] = c8 / 100000.0;
        // Both ratios start as kMissing and are overwritten where their divisor allows it.
        // NumberOrMissing later turns what is left into the cell text.
        row.Values[1] = ReportRow::kMissing;
        row.Values[2] = ReportRow::kMissing;
        // With column 8 at 1200000 now, 1000000 a year ago and column 33 at 4000000, the slots
        // become 12.0, 20 and 30 percent. If column 8 or 33 of this record is marked missing, the
        // whole row is marked empty.
        if (!Missing(record, 8) && !Missing(record, 33)) {
            if (previous && Value(*previous, 8) != 0)
                row.Values[1] = (c8 / Value(*previous, 8) - 1) * 100;
            if (c33 > 0)
                row.Values[2] = c8 / c33 * 100;
        } else {
            row.Empty[0] = row.Empty[1] = row.Empty[2] = 1;
        }
        row.Period = QuarterLabel(record.key);
        ReportRows[21].push_back(row);
        cells.push_back(row.Period);
        cells.push_back(NumberText(row.Values[0]));
        cells.push_back(NumberOrMissing(row.Values[1]));
        cells.push_back(NumberOrMissing(row.Values[2]));
    }
    SetListItems(kContract, std::move(cells));
}

// Table 9 and the list cells are filled from the same loop, so both hold the same five figures per
// quarter.
void AnalyseReportUI::BuildAssetsRows()
{
    ReportRows[9].clear();
    SetListItems(kAssets, {});
    const auto records = PerformanceSnapshot();
    if (records.empty())
        return;
    // The position in this array is the slot, the number is the source column: slot 0 takes column
    // 3 and slot 2 takes column 1. Reordering it moves the figures in the table and in the list
    // together.
    const int columns[5] = {3, 2, 1, 4, 5};
    std::vector<std::string> cells;
    for (const auto& record : records) {
        ReportRow row;
        row.Period = QuarterLabel(record->key);
        cells.push_back(row.Period);
        for (int slot = 0; slot < 5; ++slot) {
            row.Values[slot] = Value(*record, columns[slot]) / 100000.0;
            row.Empty[slot] = Missing(*record, columns[slot]);
            cells.push_back(NumberText(row.Values[slot]));
        }
        ReportRows[9].push_back(row);
    }
    SetListItems(kAssets, std::move(cells));
}

// No cells are written here. The list is emptied, and UpdateCashSummary fills it from table 10
// through FillRowCells, whose count test fails on an emptied list and so lets the refill happen.
void AnalyseReportUI::BuildCashRows()
{
    ReportRows[10].clear();
    ReportRows[11].clear();
    ReportRows[12].clear();
    SetListItems(kCash, {});
    const auto records = PerformanceSnapshot();
    if (records.empty())
        return;
    // The quarter rows go to table 11 and the four-quarter sums to table 12. Sums carry empty
    // marks here, so one missing quarter marks the whole sum.
    BuildQuarterSums(records, {21, 18, 19, 20}, true, &ReportRows[11], &ReportRows[12]);
}

// The slots are three neighbouring columns, 29 to 31, taken as stored: there is no division by
// 100000 as in the assets table.
void AnalyseReportUI::BuildDebtsRows()
{
    ReportRows[16].clear();
    SetListItems(kDebts, {});
    const auto records = PerformanceSnapshot();
    if (records.empty())
        return;
    std::vector<std::string> cells;
    for (const auto& record : records) {
        ReportRow row;
        row.Period = QuarterLabel(record->key);
        cells.push_back(row.Period);
        for (int slot = 0; slot < 3; ++slot) {
            row.Values[slot] = Value(*record, 29 + slot);
            row.Empty[slot] = Missing(*record, 29 + slot);
            cells.push_back(NumberText(row.Values[slot]));
        }
        ReportRows[16].push_back(row);
    }
    SetListItems(kDebts, std::move(cells));
}

// ---- income, losses and profits, finance, expenditure, management, net value ----

namespace {

// The first candle on or after the date (YYYYMMDD): the candle of the day,
// else of the next day that has one; null past the newest candle, so a
// window without candles ends the search instead of walking days for ever.
const GameCenter::CandleChartData* CandleOnOrAfter(
    const std::map<std::string, const GameCenter::CandleChartData*>& byDay, int date)
{
    // Both sides are eight digits with the year first, so comparing them as text gives the order
    // of the dates. The zero padding keeps that true for small numbers.
    char text[40];
    std::snprintf(text, sizeof text, "%08d", date);
    auto it = byDay.lower_bound(text);
    return it == byDay.end() ? nullptr : it->second;
}

// The publication window of a quarter's report, as YYYYMMDD.
bool ReportWindow(int year, int quarter, int* start, int* end)
{
    // The four windows join without a gap: quarter 4 of 2024 ends on 20250515 and quarter 1 of
    // 2025 starts on 20250516. Quarter 3 runs over the new year, so 2024 gives 20241115 to
    // 20250331. Any other quarter returns false and leaves the outputs untouched.
    switch (quarter) {
    case 1: *start = year * 10000 + 516; *end = year * 10000 + 814; return true;
    case 2: *start = year * 10000 + 815; *end = year * 10000 + 1114; return true;
    case 3: *start = year * 10000 + 1115; *end = (year + 1) * 10000 + 331; return true;
    case 4: *start = (year + 1) * 10000 + 401; *end = (year + 1) * 10000 + 515; return true;
    default: return false;
    }
}

}  // namespace

// Works on the monthly revenue list instead of the performance list. Table 0 is cleared first, so
// UpdateIncomeSummary finds it empty and returns when there are no records.
void AnalyseReportUI::BuildIncomeRows()
{
    ReportRows[0].clear();
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    const auto records = center->MonthlyRevenueList().Snapshot();
    // An empty list keeps the cells the list box had.
    if (records.empty())
        return;
    std::vector<std::string> cells;
    for (const auto& record : records) {
        ReportRow row;
        row.Period = record->key;
        // The slots do not follow the numbering of the fields: slots 0 to 4 take value1, value5,
        // value2, value4 and value3. Only value1 and value2 are divided by 100000; the other three
        // stay as stored.
        row.Values[0] = record->value1 / 100000.0;
        row.Empty[0] = record->missing1;
        row.Values[1] = record->value5;
        row.Empty[1] = record->missing5;
        row.Values[2] = record->value2 / 100000.0;
        row.Empty[2] = record->missing2;
        row.Values[3] = record->value4;
        row.Empty[3] = record->missing4;
        row.Values[4] = record->value3;
        row.Empty[4] = record->missing3;
        ReportRows[0].push_back(row);
        cells.push_back(row.Period);
        // The list shows slots 0 to 3. Slot 4 reaches the page through UpdateIncomeSummary, so it
        // still has to be filled.
        for (int slot = 0; slot < 4; ++slot)
            cells.push_back(NumberText(row.Values[slot]));
    }
    SetListItems(kIncome, std::move(cells));
}

// Leaves the list box alone, because UpdateLossSummary writes its cells from table 6.
void AnalyseReportUI::BuildLossRows()
{
    ReportRows[6].clear();
    ReportRows[7].clear();
    ReportRows[8].clear();
    const auto records = PerformanceSnapshot();
    if (records.empty())
        return;
    // The loss chart's bars and the list's cells show every figure, so the
    // sums carry no marks.
    BuildQuarterSums(records, {14, 15, 16, 17, 47}, false, &ReportRows[7], &ReportRows[8]);
    // Table 6 is the one the summary displays and starts as a copy of the single quarters. Tables
    // 7 and 8 keep both sets whole, so a swap of table 6 loses nothing.
    ReportRows[6] = ReportRows[7];
}

// Fills table 14 with single quarters and table 15 with four-quarter figures, then copies table 14
// to table 13, the table UpdateProfitSummary shows.
void AnalyseReportUI::BuildProfitRows()
{
    ReportRows[13].clear();
    ReportRows[14].clear();
    ReportRows[15].clear();
    const auto records = PerformanceSnapshot();
    if (records.empty())
        return;
    auto ratio = [](const Performance& record, bool* missing) {
        // The divisor has to be positive. The test is written as !(c13 > 0) so that a value that
        // is not a number counts as missing too, and the division below is then skipped.
        const double c13 = Value(record, 13);
        *missing = Missing(record, 45) || Missing(record, 13) || !(c13 > 0);
        return *missing ? 0.0 : static_cast<double>(static_cast<float>(Value(record, 47) / c13 * 100));
    };
    const int columns[4] = {25, 26, 27, 28};
    for (const auto& record : records) {
        ReportRow row;
        row.Period = QuarterLabel(record->key);
        for (int slot = 0; slot < 4; ++slot) {
            row.Values[slot] = Value(*record, columns[slot]);
            row.Empty[slot] = Missing(*record, columns[slot]);
        }
        bool missing = false;
        // Slot 4 is computed from other columns and not read from one, so its mark comes from the
        // lambda. A numerator of 30 over a column 13 of 120 gives 25.
        row.Values[4] = ratio(*record, &missing);
        row.Empty[4] = missing ? 1 : 0;
        row.Values[5] = Value(*record, 10);
        row.Empty[5] = Missing(*record, 10);
        ReportRows[14].push_back(row);
    }
    for (size_t i = 0; i + 3 < records.size(); ++i) {
        ReportRow row;
        row.Period = QuarterLabel(records[i]->key);
        // Slots 0 to 3 collect the four percentage columns, slot 4 the computed ratio and slot 5
        // column 10. Single precision is kept after every addition, as in BuildQuarterSums.
        float sums[6] = {};
        for (size_t k = i; k <= i + 3; ++k) {
            const Performance& record = *records[k];
            for (int slot = 0; slot < 4; ++slot) {
                sums[slot] = sums[slot] + static_cast<float>(Value(record, columns[slot]));
                row.Empty[slot] |= Missing(record, columns[slot]);
            }
            bool missing = false;
            // A quarter without a ratio adds 0 and sets the mark, so the mean of such a row is
            // flagged as not usable.
            sums[4] = sums[4] + static_cast<float>(ratio(record, &missing));
            row.Empty[4] |= missing ? 1 : 0;
            sums[5] = sums[5] + static_cast<float>(Value(record, 10));
            row.Empty[5] |= Missing(record, 10);
        }
        // The first five slots are averaged over the four quarters: 10, 12, 14 and 16 give 52 *
        // 0.25 = 13. Slot 5 stays a sum, because per-quarter amounts add up over a year and
        // percentages do not.
        for (int slot = 0; slot < 5; ++slot)
            row.Values[slot] = sums[slot] * 0.25f;
        row.Values[5] = sums[5];
        ReportRows[15].push_back(row);
    }
    ReportRows[13] = ReportRows[14];
}

// Needs both performance records and daily candles: if either is empty, the three tables stay
// cleared. Quarter rows are built in the same loop as the four-quarter rows, so table 19 also
// stops three records before the oldest.
void AnalyseReportUI::BuildFinanceRows()
{
    ReportRows[18].clear();
    ReportRows[19].clear();
    ReportRows[20].clear();
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    const auto records = PerformanceSnapshot();
    // The map below holds raw pointers into this snapshot. The snapshot has to stay alive until
    // the last lookup, even if a reply refills the center's list meanwhile.
    const auto candles = center->CandleList(GameCenter::kCandleDay).Snapshot();
    if (records.empty() || candles.empty())
        return;
    std::map<std::string, const GameCenter::CandleChartData*> byDay;
    for (const auto& candle : candles)
        byDay.emplace(candle->key, candle.Get());
    // The front candle is taken as the oldest day and the back one as the newest. They bound the
    // range in which a publication window can find a price.
    int first = 0;
    int last = 0;
    ParseValue<int>(candles.front()->key, &first);
    ParseValue<int>(candles.back()->key, &last);
    for (size_t i = 0; i + 3 < records.size(); ++i) {
        const Performance& record = *records[i];
        float s10 = 0;
        float s22 = 0;
        float s23 = 0;
        bool m = false;
        uint8_t empty23 = 0;
        uint8_t empty22 = 0;
        for (size_t k = i; k <= i + 3; ++k) {
            const Performance& four = *records[k];
            s10 = s10 + static_cast<float>(Value(four, 10));
            s22 = s22 + static_cast<float>(Value(four, 22));
            s23 = s23 + static_cast<float>(Value(four, 23));
            // m covers columns 10 and 22 because the ratio in slot 2 needs both sums complete.
            // Column 23 has its own mark and does not block the ratio.
            m = m || Missing(four, 10) || Missing(four, 22);
            empty23 |= Missing(four, 23);
            empty22 |= Missing(four, 22);
        }
        // Slot 2: the price after publication over the four quarters' EPS,
        // over their c22.
        double pe2 = 0;
        // The ratio counts as empty until a candle is found, so a key without a window or a window
        // outside the candles needs no further handling.
        uint8_t empty2 = 1;
        int year = 0;
        int quarter = 0;
        int start = 0;
        int end = 0;
        // A key too short for a year and a quarter has no window.
        if (record.key.size() >= 6) {
            // Characters 0 to 3 are the year and character 5 is the quarter digit: "202403" gives
            // 2024 and 3.
            ParseValue<int>(record.key.substr(0, 4), &year);
            ParseValue<int>(record.key.substr(5, 1), &quarter);
        }
        const bool keyed = year > 0;
        // The window must begin by the newest candle and must not lie wholly before the oldest.
        // With candles from 20240102 to 20250110, quarter 3 of 2024 starts on 20241115 and passes,
        // while quarter 4 starts on 20250401 and is left empty. A window that begins before the
        // first candle but reaches into the range uses that first candle.
        if (keyed && ReportWindow(year, quarter, &start, &end) && start <= last && !(start < first && end < first)) {
            const GameCenter::CandleChartData* candle = CandleOnOrAfter(byDay, start);
            if (candle) {
                empty2 = 0;
                // The lower limit keeps losses and near-zero sums out of the division, where they
                // would give negative or huge ratios. A close of 100 over a sum of 5 gives 20, and
                // over a column 22 sum of 10 that becomes 2.0.
                if (!m && s10 > 0.0005f) {
                    const double pe = candle->close / s10;
                    // A c22 sum of 0 has no ratio to show.
                    if (pe > 0 && s22 != 0)
                        pe2 = static_cast<float>(pe / s22);
                    else if (pe > 0)
                        empty2 = 1;
                } else {
                    empty2 = 1;
                }
            }
        }
        ReportRow quarterRow;
        quarterRow.Period = QuarterLabel(record.key);
        quarterRow.Values[0] = Value(record, 23);
        quarterRow.Values[1] = Value(record, 22);
        quarterRow.Values[2] = pe2;
        quarterRow.Empty[0] = Missing(record, 23);
        quarterRow.Empty[1] = Missing(record, 22);
        quarterRow.Empty[2] = empty2;
        ReportRows[19].push_back(quarterRow);
        // The copy keeps the period and slot 2, so the ratio is the same in both tables; only
        // slots 0 and 1 change to the four-quarter sums.
        ReportRow fourRow = quarterRow;
        fourRow.Values[0] = s23;
        fourRow.Values[1] = s22;
        fourRow.Empty[0] = empty23;
        fourRow.Empty[1] = empty22;
        ReportRows[20].push_back(fourRow);
    }
    ReportRows[18] = ReportRows[19];
}

// Builds one row per year from the expenditure list and looks up the matching performance record
// for the share of column 33.
void AnalyseReportUI::BuildExpendRows()
{
    ReportRows[22].clear();
    SetListItems(kExpend, {});
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    const auto records = PerformanceSnapshot();
    if (records.empty())
        return;
    const auto spending = center->CapitalExpenditureList().Snapshot();
    std::vector<std::string> cells;
    auto findYear = [&records](const std::string& key) -> const Performance* {
        for (const auto& record : records)
            if (record->key == key)
                return record.Get();
        return nullptr;
    };
    for (size_t i = 0; i < spending.size(); ++i) {
        const GameCenter::CapitalExpenditure& current = *spending[i];
        const GameCenter::CapitalExpenditure* previous = i + 1 < spending.size() ? spending[i + 1].Get() : nullptr;
        // A year is matched with its fourth quarter, so "2023" looks for "202304". The first entry
        // may have no such record yet and falls back to the newest one; other years without a
        // match keep kMissing in slot 2.
        const Performance* performance = findYear(current.key + "04");
        if (!performance && i == 0)
            performance = records.front().Get();
        ReportRow row;
        row.Period = current.key;
        if (i == 0)
            row.Period += StringPreset::GetString(StringId::kSpacedDashes);
        // The sign is turned, so an outflow stored as -500000 shows as 5.0. Against -400000 the
        // year before slot 1 is 25, and against a column 33 of 10000000 slot 2 is 5.
        row.Values[0] = current.value1 * -1.0f / 100000.0f;
        row.Values[1] = ReportRow::kMissing;
        if (previous && previous->value1 != 0)
            row.Values[1] = (current.value1 / previous->value1 - 1.0f) * 100.0f;
        row.Values[2] = ReportRow::kMissing;
        if (performance && Value(*performance, 33) != 0)
            row.Values[2] = current.value1 / Value(*performance, 33) * -100.0;
        ReportRows[22].push_back(row);
        cells.push_back(row.Period);
        cells.push_back(NumberText(row.Values[0]));
        // The comparison relies on kMissing being larger than any real percentage, so a changed
        // sentinel has to keep that property.
        for (int slot = 1; slot < 3; ++slot)
            cells.push_back(row.Values[slot] < ReportRow::kMissing ? NumberText(row.Values[slot]) : "- -");
    }
    SetListItems(kExpend, std::move(cells));
}

// Runs in three passes: the rows, then the change between neighbouring rows, then the cells. The
// cells come last because the second pass still alters slot 2 and its mark.
void AnalyseReportUI::BuildManageRows()
{
    ReportRows[17].clear();
    SetListItems(kManage, {});
    const auto records = PerformanceSnapshot();
    if (records.empty())
        return;
    std::vector<ReportRow>& rows = ReportRows[17];
    for (const auto& record : records) {
        ReportRow row;
        row.Period = QuarterLabel(record->key);
        row.Values[0] = Value(*record, 13) / 100000.0;
        row.Empty[0] = Missing(*record, 13);
        row.Values[1] = Value(*record, 41);
        row.Empty[1] = Missing(*record, 41);
        // Slot 2 gets its mark from column 38 here, since its value is derived from slot 4 of this
        // row and of the next older one.
        row.Empty[2] = Missing(*record, 38);
        row.Values[3] = Value(*record, 46);
        row.Empty[3] = Missing(*record, 46);
        row.Values[4] = Value(*record, 38) / 100000.0;
        row.Empty[4] = Missing(*record, 38);
        rows.push_back(row);
    }
    // Row j + 1 is the quarter before row j, so the loop stops ahead of the oldest row. Slot 4
    // values of 12 now and 10 before give 20 percent; a base of 0 or less has no meaningful change
    // and marks the slot empty.
    for (size_t j = 0; j + 1 < rows.size(); ++j) {
        const double p = rows[j + 1].Values[4];
        if (p > 0)
            rows[j].Values[2] = (rows[j].Values[4] - p) * 100 / p;
        else
            rows[j].Empty[2] = 1;
    }
    std::vector<std::string> cells;
    for (const ReportRow& row : rows) {
        cells.push_back(row.Period);
        for (int slot = 0; slot < 5; ++slot)
            cells.push_back(row.Empty[slot] ? "-" : NumberText(row.Values[slot]));
    }
    SetListItems(kManage, std::move(cells));
}

// Both values start as kMissing and stay so when column 33 is 0, which also keeps that 0 out of
// the division.
void AnalyseReportUI::BuildNetvalueRows()
{
    ReportRows[23].clear();
    SetListItems(kNetvalue, {});
    const auto records = PerformanceSnapshot();
    if (records.empty())
        return;
    std::vector<std::string> cells;
    for (const auto& record : records) {
        const Performance& r = *record;
        ReportRow row;
        row.Period = QuarterLabel(r.key);
        row.Empty[0] = Missing(r, 12);
        row.Values[0] = ReportRow::kMissing;
        row.Values[1] = ReportRow::kMissing;
        const double c33 = Value(r, 33);
        if (c33 != 0) {
            row.Values[0] = Value(r, 12);
            // Five columns are taken off column 45 in double precision and the result is then
            // narrowed to float. A rest of 600000 over a column 33 of 200000 gives 3, and times 10
            // that is 30.
            const float rest = static_cast<float>(Value(r, 45) - Value(r, 38) - Value(r, 39) - Value(r, 40) -
                                                  Value(r, 43) - Value(r, 44));
            row.Values[1] = rest / c33 * 10;
        }
        ReportRows[23].push_back(row);
        cells.push_back(row.Period);
        cells.push_back(NumberOrMissing(row.Values[0]));
        cells.push_back(NumberOrMissing(row.Values[1]));
    }
    SetListItems(kNetvalue, std::move(cells));
}

// ---- summaries ----

namespace {

// A null label is skipped, so a layout without one of the labels still works. Without a colour the
// label keeps the text colour it had.
void SetLabel(Label* label, const std::string& text, const Color* colour = nullptr)
{
    if (!label)
        return;
    label->Caption = text;
    if (colour)
        label->Font.textColor = *colour;
}

// Period then the number texts of the first slots, row after row.
std::vector<std::string> RowCells(const std::vector<ReportRow>& rows, int slots)
{
    // The result holds rows.size() * (slots + 1) cells, the count FillRowCells compares with the
    // list box.
    std::vector<std::string> cells;
    for (const ReportRow& row : rows) {
        cells.push_back(row.Period);
        for (int slot = 0; slot < slots; ++slot)
            cells.push_back(AnalyseReportUI::NumberText(row.Values[slot]));
    }
    return cells;
}

}  // namespace

// Reads the first row of table 0. The axes are updated before the empty test, so they follow the
// table even when there is nothing to write and the labels keep their text.
void AnalyseReportUI::UpdateIncomeSummary()
{
    UpdateAxes(0, 0);
    if (ReportRows[0].empty())
        return;
    const ReportRow& r = ReportRows[0].front();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.02f%s", r.Values[0],
                  StringPreset::GetString(StringId::kUnitHundredMillion).c_str());
    SetLabel(data0_[0], buffer);
    const Color growth = SignColor(r.Values[4]);
    SetLabel(data0_[1], Format("%.02f%%", r.Values[4]), &growth);
    const Color change = SignColor(r.Values[1]);
    SetLabel(data0_[2], Format("%.02f%%", r.Values[1]), &change);
}

// Compares row 0 with row 4, the same quarter a year before, so at least five rows are needed;
// with fewer the growth label shows a dash.
void AnalyseReportUI::UpdateEpsSummary()
{
    UpdateAxes(0, 1);
    const std::vector<ReportRow>& rows = ReportRows[1];
    if (rows.empty())
        return;
    SetLabel(data1_[0], Format("%.02f", rows[0].Values[0]));
    if (rows.size() <= 4) {
        SetLabel(data1_[1], "-");
        return;
    }
    const float now = static_cast<float>(rows[0].Values[0]);
    const float before = static_cast<float>(rows[4].Values[0]);
    std::string text;
    // A previous value of 0 is taken by one of the first two branches or by the dash, so the
    // division in the last branch does not meet it. From 1.20 to 1.50 gives 25.00%.
    if (before <= 0 && now > 0)
        text = StringPreset::GetString(StringId::kTurnedProfit);
    else if (before >= 0 && now < 0)
        text = StringPreset::GetString(StringId::kTurnedLoss);
    else if (before < 0 && now < 0)
        text = StringPreset::GetString(StringId::kStillLoss);
    else if (before == 0)
        text = "-";  // 0 before and 0 now: no growth to speak of
    else
        text = Format("%.2f%%", static_cast<double>((now - before) * 100.0f / before));
    SetLabel(data1_[1], text);
}

// Reads table 2 for the latest payout, table 5 for the yearly averages and table 3 for the days in
// slot 4. With table 2 empty, every label keeps its text.
void AnalyseReportUI::UpdateDividendSummary()
{
    UpdateAxes(1, 0);
    if (ReportRows[2].empty())
        return;
    const std::vector<ReportRow>& years = ReportRows[5];
    if (!years.empty()) {
        float cash = 0;
        float yield = 0;
        int cashCount = 0;
        int yieldCount = 0;
        // Walks from the last year backwards and stops once eleven years with a cash payout are
        // counted. Years without a payout are passed over and do not enter the divisor: 2, 0 and 4
        // average to 3.00, not 2.00. The yield average has its own count over the same years.
        for (size_t i = years.size(); i-- > 0 && cashCount < 11;) {
            if (years[i].Values[0] > 0) {
                cash += static_cast<float>(years[i].Values[0]);
                ++cashCount;
            }
            if (years[i].Values[3] > 0) {
                yield += static_cast<float>(years[i].Values[3]);
                ++yieldCount;
            }
        }
        SetLabel(data0_[0], cashCount > 0 ? Format("%.02f", cash / static_cast<float>(cashCount)) : "-");
        // The other two labels take the colour of the first, so the three figures look alike.
        const Color colour = data0_[0] ? data0_[0]->Font.textColor : kWhite;
        SetLabel(data0_[1], yieldCount > 0 ? Format("%.02f", yield / static_cast<float>(yieldCount)) : "-", &colour);
        std::string latest = "-";
        GameCenter* center = GameCenter::Get();
        if (center) {
            GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
            // The last candle in the list is used as the newest close. A payout of 5 at a close of
            // 100 gives 5.00.
            RefPtr<GameCenter::CandleChartData> newest = candles.Get(static_cast<uint32_t>(candles.Count() - 1));
            // A close of 0 gives no yield rather than a division by 0.
            if (newest && newest->close != 0 && ReportRows[2][0].Values[0] > 0)
                latest = Format("%.02f", ReportRows[2][0].Values[0] / newest->close * 100.0);
        }
        SetLabel(data0_[2], latest, &colour);
    }
    int count = 0;
    int sum = 0;
    for (const ReportRow& row : ReportRows[3]) {
        // Rows with a day count outside 1 to 239 or so, that is 0 or less or 240 and more, are
        // left out of the mean but still count in the total below.
        if (row.Values[4] <= 0 || row.Values[4] >= 240)
            continue;
        ++count;
        // The sum is cut to a whole number at each step, so 10.5 and 10.5 add up to 20.
        sum = static_cast<int>(sum + row.Values[4]);
    }
    if (count > 0 && !ReportRows[3].empty()) {
        // The share is counted rows over all rows of table 3: 8 of 10 give 80. The count test also
        // keeps the mean below from dividing by 0.
        SetLabel(data2_[0], StringPreset::GetString(
                                StringId::kFormatWholePercent, static_cast<double>(static_cast<float>(count) * 100.0f /
                                                        static_cast<float>(ReportRows[3].size()))));
        SetLabel(data2_[1],
                 StringPreset::GetString(StringId::kFormatWholeDays,
                                         static_cast<double>(static_cast<float>(sum) / static_cast<float>(count))));
    } else {
        SetLabel(data2_[0], "-");
        SetLabel(data2_[1], "-");
    }
}

void AnalyseReportUI::UpdateLossSummary()
{
    UpdateAxes(2, 0);
    FillRowCells(kLoss, 6, 5);
}

void AnalyseReportUI::UpdateFinanceSummary()
{
    UpdateAxes(3, 0);
    FillRowCells(kFinance, 18, 3);
}

void AnalyseReportUI::UpdateCashSummary()
{
    UpdateAxes(5, 1);
    FillRowCells(kCash, 10, 4);
}

namespace {

// Compares every slot, including those a table does not display, so a change in a hidden slot
// causes one refill too many but no stale cell.
bool SameRow(const ReportRow& a, const ReportRow& b)
{
    return a.Period == b.Period && std::equal(std::begin(a.Values), std::end(a.Values), std::begin(b.Values)) &&
           std::equal(std::begin(a.Empty), std::end(a.Empty), std::begin(b.Empty));
}

}  // namespace

// Every chart scroll runs the summaries again over rows that have not
// changed: their cells are formatted again only when the rows did.
void AnalyseReportUI::FillRowCells(int id, int table, int slots)
{
    const std::vector<ReportRow>& rows = ReportRows[static_cast<size_t>(table)];
    // cellRows_ holds, per list box, the rows its cells were last made from. It must change
    // together with the cells, so it is set just before they are written.
    std::vector<ReportRow>& shown = cellRows_[static_cast<size_t>(id)];
    ListBox* list = listBoxes_[id];
    const size_t cells = rows.size() * static_cast<size_t>(slots + 1);
    // The item count is checked as well as the rows, because a builder may have emptied the list
    // box since: 8 rows with 5 slots need 48 cells. Without this test, unchanged rows would leave
    // an emptied list blank.
    if (list && !rows.empty() && list->Items.size() == cells && shown.size() == rows.size() &&
        std::equal(rows.begin(), rows.end(), shown.begin(), SameRow))
        return;
    // With no rows, the list is cleared and nothing is written after it.
    shown = rows;
    SetListItems(id, {});
    if (!rows.empty())
        SetListItems(id, RowCells(rows, slots));
}

// The profit table's cells are filled here rather than by its builder: the
// quarter buttons swap the rows in after building.
void AnalyseReportUI::UpdateProfitSummary()
{
    FillRowCells(kProfit, 13, 6);
    UpdateAxes(2, 1);
}

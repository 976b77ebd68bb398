// The dividend tab's row builders: yearly rows and one row per dividend
// event, for stocks from the season dividends, for ETFs from their
// distributions.
#include "source/fundamentals/analysereportui.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/stringpreset.h"

#include <cstdio>
#include <map>

namespace {

// Starts from 0 so that a date the parser leaves unset reads as 0, the value IsFuture rejects.
double DateNumber(const std::string& date)
{
    double value = 0;
    ParseValue<double>(date, &value);
    return value;
}

// YYYYMMDD as YYYY/MM/DD; a date too short for that form shows "-".
std::string DateCell(const std::string& date)
{
    // Eight characters are needed for all three parts: "20240315" gives "2024/03/15". The last
    // part runs to the end of the string, so anything after the day is shown as well.
    if (date.size() < 8)
        return "-";
    return date.substr(0, 4) + "/" + date.substr(4, 2) + "/" + date.substr(6);
}

// Whether the date (YYYYMMDD) lies after now; both are Taiwan wall-clock
// readings, compared without the machine's zone.
bool IsFuture(const std::string& date, const tm& now)
{
    const double number = DateNumber(date);
    // The negated test also rejects NaN, and the upper bound keeps the cast to int in range. A
    // rejected date counts as not in the future.
    if (!(number > 0) || number > 99999999)
        return false;
    // The digits are split arithmetically: 20240315 gives tm_year 124, tm_mon 2 (months count from
    // 0) and tm_mday 15. The time stays at midnight, so an event dated today is no longer in the
    // future.
    const int value = static_cast<int>(number);
    tm day{};
    day.tm_year = value / 10000 - 1900;
    day.tm_mon = value / 100 % 100 - 1;
    day.tm_mday = value % 100;
    return TimeUtil::DiffSeconds(now, day) < 0;
}

// One number carries either a day count or a status. Values above 240 are taken as string ids, so
// callers must replace a real count above 240 with kNotFilled before passing it in. Zero and
// negative values show "-".
std::string DayCountCell(double days)
{
    if (days > 240)
        return StringPreset::GetString(static_cast<int>(days));
    if (days > 0)
        return StringPreset::GetString(StringId::kFormatNumber, static_cast<int>(days));
    return "-";
}

std::string PositiveOrDash(double value) { return value > 0 ? AnalyseReportUI::NumberText(value) : "-"; }

}  // namespace

// Both builders call this first, so an early return leaves the tab empty instead of showing the
// rows of an earlier build.
void AnalyseReportUI::ClearDividendRows()
{
    ReportRows[2].clear();
    ReportRows[5].clear();
    ReportRows[3].clear();
    SetListItems(kYearDivid, {});
    SetListItems(kSeasonDivid, {});
}

// Makes two passes over the same snapshot: one row per year into ReportRows[5], then one row per
// slot into ReportRows[3]. The numeric rows and the flat cell lists are filled together, six cells
// to a row, and must stay in step.
void AnalyseReportUI::BuildDividendRows()
{
    ClearDividendRows();
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    const auto dividends = center->SeasonDividendList().Snapshot();
    const auto candles = center->CandleList(GameCenter::kCandleDay).Snapshot();
    if (dividends.empty() || candles.empty())
        return;
    const auto performance = center->PerformanceList().Snapshot();
    auto findPerformance = [&performance](const std::string& key) -> const GameCenter::PerformanceData* {
        for (const auto& record : performance)
            if (record->key == key)
                return record.Get();
        return nullptr;
    };
    const std::string symbol = GetSymbol();
    // A symbol starting with '0' is kept even without performance records, and its payout is never
    // computed. Other symbols need a matching record for each row.
    const bool zeroCode = !symbol.empty() && symbol[0] == '0';
    tm now{};
    TimeUtil::NowTaiwan(now);

    std::vector<std::string> yearCells;
    for (const auto& record : dividends) {
        const auto& d = *record;
        // Performance keys are the year key plus a two-digit slot, so year "2023" looks up
        // "202304".
        const GameCenter::PerformanceData* fourth = findPerformance(d.key + "04");
        if (!zeroCode && !fourth)
            continue;
        float xs = 0, ys = 0, ws = 0;
        for (int g = 0; g < GameCenter::SeasonDividendData::kGroups; ++g) {
            xs += d.groupValue3[g];
            ys += d.groupValue4[g];
            ws += d.groupValue7[g];
        }
        const float t = xs + ys;
        const float p4 = d.groupValue5[3];
        // The summed groupValue7 is only the fallback, kept when the fourth slot has no positive
        // groupValue5 to compute from.
        double yield = ws;
        double dp = 0;
        if (p4 > 0) {
            // With xs 5, ys 1 and p4 50 this gives 1.1 * 50 + 5 = 60, and the yield is 5 / 60 *
            // 100, about 8.33.
            dp = (ys * 0.1f + 1) * p4 + xs;
            if (dp > 0)
                yield = xs / dp * 100;
        }
        double payout = 0;
        const GameCenter::PerformanceData::Cell* c9 = fourth ? fourth->At(9) : nullptr;
        // Requiring a positive divisor avoids dividing by zero and a negative ratio; otherwise
        // payout stays 0 and shows "-". For example, 3 against 5 gives 60.
        if (!zeroCode && c9 && c9->value > 0)
            payout = xs / c9->value * 100;
        ReportRow row;
        row.Period = d.key;
        row.Values[0] = xs;
        row.Values[1] = ys;
        row.Values[2] = t;
        row.Values[3] = yield;
        row.Values[4] = payout;
        row.Values[5] = p4 > 0 ? dp : 0;
        ReportRows[5].push_back(row);
        yearCells.insert(yearCells.end(), {d.key, NumberText(xs), NumberText(ys), PositiveOrDash(t),
                                           PositiveOrDash(yield), PositiveOrDash(payout)});
    }

    std::vector<std::string> eventCells;
    for (const auto& record : dividends) {
        const auto& d = *record;
        // Slots run from 4 down to 1, so the latest slot of each year comes first.
        for (int slot = 4; slot >= 1; --slot) {
            char key[64];
            std::snprintf(key, sizeof key, "%s%02d", d.key.c_str(), slot);
            if (!zeroCode && !findPerformance(key))
                continue;
            const int g = slot - 1;
            const std::string& d1 = d.groupText1[g];
            const std::string& d2 = d.groupText2[g];
            if (d1.empty())
                continue;
            ReportRow row;
            // Slot 4 of "2023" becomes "4Q23"; a key of two characters or fewer leaves just "4Q".
            row.Period = std::to_string(slot) + "Q" + (d.key.size() > 2 ? d.key.substr(2) : std::string());
            row.Values[0] = DateNumber(d1);
            row.Values[1] = d.groupValue3[g];
            row.Values[2] = d.groupValue5[g];
            // Starts at 1 because the close is taken from the entry before the matching one. A
            // date that matches the first candle or none leaves Values[3] unset here.
            for (size_t c = 1; c < candles.size(); ++c) {
                if (candles[c]->key == d1) {
                    row.Values[3] = candles[c - 1]->close;
                    break;
                }
            }
            double days = d.groupValue6[g];
            // The first matching test wins, so the order matters: a missing dividend outranks
            // missing data, which outranks a future date. Of the remaining counts, 12 stays 12,
            // while 0 and 300 both become kNotFilled.
            if (d.groupValue3[g] <= 0)
                days = StringId::kNoDividend;
            else if (d.groupNull6[g])
                days = StringId::kNoFillData;
            else if (IsFuture(d1, now))
                days = StringId::kNotYetExDividend;
            else if (days == 0 || days > 240)
                days = StringId::kNotFilled;
            row.Values[4] = days;
            if (!d2.empty())
                row.Values[5] = DateNumber(d2);
            ReportRows[3].push_back(row);
            eventCells.insert(eventCells.end(), {row.Period, DateCell(d1), NumberText(row.Values[1]),
                                                 PositiveOrDash(row.Values[2]), DayCountCell(days), DateCell(d2)});
        }
    }
    // Copied only once the yearly rows are complete, so both tables hold the same rows.
    ReportRows[2] = ReportRows[5];
    SetListItems(kYearDivid, std::move(yearCells));
    SetListItems(kSeasonDivid, std::move(eventCells));
}

void AnalyseReportUI::BuildEtfDividendRows()
{
    ClearDividendRows();
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    const auto distributions = center->ETFDividendList().Snapshot();
    if (distributions.empty())
        return;
    // Groups the distributions by year key. The map holds raw pointers to records of the snapshot,
    // so the snapshot must outlive it.
    std::map<std::string, std::vector<const GameCenter::ETF_DividendData*>> years;
    int newest = 0;
    for (const auto& record : distributions) {
        years[record->key].push_back(record.Get());
        int year = 0;
        ParseValue<int>(record->key, &year);
        newest = std::max(newest, year);
    }
    // Taiwan time for ETFs as for stocks: the machine's zone must not move
    // an event day into the future.
    tm now{};
    TimeUtil::NowTaiwan(now);
    std::vector<std::string> yearCells;
    std::vector<std::string> eventCells;
    // Walks the map backwards for the newest year first. The order is that of strings, which
    // matches the numeric order while the keys have equal length.
    for (auto it = years.rbegin(); it != years.rend(); ++it) {
        int year = 0;
        ParseValue<int>(it->first, &year);
        // The limit counts from the newest year in the data, not from today: with 2024 as newest,
        // 2014 is still kept and 2013 is dropped.
        if (year < newest - 10)
            continue;
        float xs = 0, ws = 0;
        for (const auto* d : it->second) {
            xs += d->value4;
            ws += d->value5;
        }
        ReportRow yearRow;
        yearRow.Period = it->first;
        // The same sum fills Values[0] and Values[2], since the second component is shown as a
        // fixed 0. The yield is the sum of value5 rather than computed from a price, and the
        // payout cell is always "-".
        yearRow.Values[0] = xs;
        yearRow.Values[2] = xs;
        yearRow.Values[3] = ws;
        ReportRows[5].push_back(yearRow);
        yearCells.insert(yearCells.end(),
                         {it->first, NumberText(xs), NumberText(0), PositiveOrDash(xs), PositiveOrDash(ws), "-"});
        for (const auto* d : it->second) {
            if (d->text1.empty())
                continue;
            ReportRow row;
            row.Period = it->first;
            row.Values[0] = DateNumber(d->text1);
            row.Values[1] = d->value4;
            row.Values[2] = d->value6;
            // A value6 of 30 and a value4 of 0.5 give 30.5; without a positive value6 the sum
            // would mean nothing, so 0 is stored.
            row.Values[3] = d->value6 > 0 ? d->value6 + d->value4 : 0;
            double days = 0;
            if (d->value4 <= 0) {
                days = StringId::kNoDividend;
            } else if (IsFuture(d->text1, now)) {
                days = StringId::kNotYetExDividend;
            } else if (d->text7 == "null") {
                days = StringId::kNoFillData;
            } else {
                int n = 0;
                ParseValue<int>(d->text7, &n);
                // A zero count depends on position: the first event row built gets kNoFillData,
                // later ones kNotFilled. This relies on ReportRows[3] being cleared at the start
                // and on the current row being pushed only after this test.
                if (n == 0)
                    days = ReportRows[3].empty() ? StringId::kNoFillData : StringId::kNotFilled;
                else if (n > 240)
                    days = StringId::kNotFilled;
                else
                    days = n;
            }
            row.Values[4] = days;
            // An empty text3 leaves the number unset here, and DateCell shows "-" for it.
            if (!d->text3.empty())
                row.Values[5] = DateNumber(d->text3);
            ReportRows[3].push_back(row);
            eventCells.insert(eventCells.end(), {row.Period, DateCell(d->text1), NumberText(row.Values[1]),
                                                 PositiveOrDash(row.Values[2]), DayCountCell(days),
                                                 DateCell(d->text3)});
        }
    }
    ReportRows[2] = ReportRows[5];
    SetListItems(kYearDivid, std::move(yearCells));
    SetListItems(kSeasonDivid, std::move(eventCells));
}

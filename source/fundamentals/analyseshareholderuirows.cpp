// The weekly rows of the shareholder page: the join of candles, holding
// distribution and insiders' records, the week list, the axis ranges and
// the three summaries.
#include "source/fundamentals/analyseshareholderui.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace {


// A float as an int32: truncated, held to the range, NaN as 0.
int32_t ToInt32(double value)
{
    // NaN is the one value that differs from itself. It has to go first, as both bound tests below
    // are false for it.
    if (!(value == value))
        return 0;
    // Tested before the cast, because converting a double outside the int32 range is undefined.
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The subtraction is done in 64 bits and then held to the range: 2000000000 less -2000000000 gives
// 2147483647 instead of wrapping.
int32_t Difference(int32_t a, int32_t b) { return ToInt32(static_cast<double>(static_cast<int64_t>(a) - b)); }

// Reads a number out of the key: from 4, count 2 of "20240315" gives 3. The key must be at least
// from characters long, as substr throws otherwise; BuildWeekRows checks for 8 characters first.
int Digits(const std::string& key, size_t from, size_t count)
{
    int value = 0;
    ParseValue<int>(key.substr(from, count), &value);
    return value;
}

// A change coloured by its sign, marked up for a summary.
std::string Change(double d, bool count)
{
    std::string text = count ? StringPreset::GetString(StringId::kFormatNumber, ToInt32(d))
                             : StringPreset::GetString(StringId::kFormatTwoDecimals, d);
    const char* colour = "#ffffff";
    if (d > 0) {
        colour = "#ff3e27";
        text = StringPreset::GetString(StringId::kRiseArrow) + text;
    } else if (d < 0) {
        colour = "#31a931";
        text = StringPreset::GetString(StringId::kFallArrow) + text;
    }
    return StringPreset::GetString(StringId::kColourTag, colour, text);
}

void ShowBold(HTMLViewer* viewer, const std::string& text)
{
    if (!viewer)
        return;
    viewer->Document.Clear();
    viewer->Document.Add("<b>");
    viewer->Document.Add(text);
    viewer->Document.Add("</b>");
    viewer->LoadDocument();
}

using WeekRow = AnalyseShareholderUI::HoldingWeekRow;
using HoldingWeek = GameCenter::ShareHoldingDistribution;

// Records taken one at a time under their lists' locks; a reply replacing a
// list in between ends that walk.
std::vector<RefPtr<HoldingWeek>> TakeHoldingWeeks(GameCenter& center)
{
    // The list's order is kept; BuildWeekRows relies on it running newest first when it takes the
    // last record as the oldest.
    std::vector<RefPtr<HoldingWeek>> weeks;
    for (uint32_t i = 0;; ++i) {
        RefPtr<HoldingWeek> record = center.HoldingDistributionList().Get(i);
        if (!record)
            break;
        weeks.push_back(std::move(record));
    }
    return weeks;
}

std::unordered_map<std::string, RefPtr<GameCenter::SupervisorData>> TakeInsiders(GameCenter& center)
{
    std::unordered_map<std::string, RefPtr<GameCenter::SupervisorData>> insiders;
    for (uint32_t i = 0;; ++i) {
        RefPtr<GameCenter::SupervisorData> record = center.SupervisorList().Get(i);
        if (!record)
            break;
        insiders.emplace(record->key, std::move(record));  // the first of a key, as a search finds it
    }
    return insiders;
}

void SetInsiders(WeekRow& row, const GameCenter::SupervisorData& data)
{
    row.InsiderShares[0] = data.value2;
    row.InsiderShares[1] = data.value3;
    row.InsiderShares[2] = data.value4;
    row.TotalShares = data.value5;
    // Needs row.Close, which the caller sets beforehand. 1000000 total shares and a close of 100
    // give 10 + 75 - 6 = 79. SetHoldings later takes the result as the percentage of the insiders'
    // shares to deduct.
    const float score = static_cast<float>(row.TotalShares) / 100000.0f + 75.0f - row.Close * 3.0f / 50.0f;
    // clamp would pass a NaN on, so it is turned into 0 here.
    row.InsiderScore = score == score ? std::clamp(score, 0.0f, 100.0f) : 0.0f;
}

// The distribution week of a candle, searched from the last match (search)
// towards newer records; null when there is none.
const HoldingWeek* FindHoldingWeek(const std::vector<RefPtr<HoldingWeek>>& weeks, const std::string& key, size_t& search)
{
    // The last match is tried again, then the smaller indexes down to 0; testing before
    // decrementing keeps the unsigned j from wrapping inside the loop. Without a match search
    // stays where it was, so the next candle starts from the same record.
    for (size_t j = search + 1; j-- > 0;) {
        if (TimeUtil::SameWeek(weeks[j]->key, key)) {
            search = j;
            return weeks[j].Get();
        }
    }
    return nullptr;
}

// The holders of the week by threshold: the major levels and the minor,
// the major shares less the insiders', and the change from the last row.
void SetHoldings(WeekRow& row, const HoldingWeek& week, const WeekRow* last)
{
    // The row must be new, since the sums below add to what it holds, and SetInsiders has to come
    // first, since the adjusted shares use its figures. A null last leaves the changes at their
    // initial values.
    row.Holders = week.value3;
    // No holders, no shares per holder (rather than an infinite one).
    row.SharesPerHolder =
        week.value3 != 0 ? static_cast<float>(week.value4) / static_cast<float>(week.value3) : 0.0f;
    if (!std::isfinite(row.SharesPerHolder))
        row.SharesPerHolder = 0.0f;
    // Major sums run from the threshold's level up to the highest, minor sums from its level down
    // to 0. In a level, element 0 is added to the holders, 1 to the shares and 2 to the
    // percentage.
    for (int t = 0; t < AnalyseShareholderUI::kThresholds; ++t) {
        for (int k = AnalyseShareholderUI::kMajorLevels[t]; k < AnalyseShareholderUI::kLevels; ++k) {
            row.MajorPercent[t] += week.levels[k][2];
            row.MajorHolders[t] = ToInt32(static_cast<float>(row.MajorHolders[t]) + week.levels[k][0]);
            row.MajorShares[t] = ToInt32(static_cast<float>(row.MajorShares[t]) + week.levels[k][1]);
        }
        for (int k = AnalyseShareholderUI::kMinorLevels[t]; k >= 0; --k) {
            row.MinorPercent[t] += week.levels[k][2];
            row.MinorHolders[t] = ToInt32(static_cast<float>(row.MinorHolders[t]) + week.levels[k][0]);
            row.MinorShares[t] = ToInt32(static_cast<float>(row.MinorShares[t]) + week.levels[k][1]);
        }
        if (row.MajorShares[t] > 0) {
            // The insiders count by their score: 1000 shares at a score of 80 take 800 off, so
            // 5000 major shares become 4200, which is 42 percent of 10000 total shares.
            const float insiders = static_cast<float>(row.InsiderTotal()) * row.InsiderScore / 100.0f;
            row.AdjustedShares[t] = ToInt32(static_cast<float>(row.MajorShares[t]) - insiders);
            // The total comes from SetInsiders; without one the percentage keeps its initial value
            // instead of dividing by zero.
            if (row.TotalShares > 0)
                row.AdjustedPercent[t] =
                    static_cast<float>(row.AdjustedShares[t]) / static_cast<float>(row.TotalShares) * 100.0f;
        }
        if (last) {
            row.MajorChange[t] = Difference(row.MajorShares[t], last->MajorShares[t]);
            row.MinorChange[t] = Difference(row.MinorShares[t], last->MinorShares[t]);
        }
    }
}


} // namespace

const AnalyseShareholderUI::HoldingWeekRow* AnalyseShareholderUI::VisibleRow(int column) const
{
    const int position = scrollBar_ ? scrollBar_->Position : 0;
    // Column 5 at scroll position 30 is row 35. The sum is taken in 64 bits so that it can't wrap
    // before the range test.
    const int64_t index = static_cast<int64_t>(position) + column;
    if (column < 0 || index < 0 || index >= static_cast<int64_t>(weekRows_.size()))
        return nullptr;
    return &weekRows_[static_cast<size_t>(index)];
}

// Joins three lists into one row per weekly candle that has a distribution week, oldest first,
// then refreshes what depends on the rows: the week list, the column count, the cursor, the axes
// and the summaries.
void AnalyseShareholderUI::BuildWeekRows()
{
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    const std::vector<RefPtr<HoldingWeek>> weeks = TakeHoldingWeeks(*center);
    // Leaves the rows of the last build standing, along with the axes and texts made from them.
    if (weeks.empty())
        return;
    const auto insiders = TakeInsiders(*center);
    GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleWeek);

    const std::string& oldest = weeks.back()->key;
    // The walk expects candles oldest first and weeks newest first, so the search starts at the
    // end and moves to smaller indexes.
    size_t search = weeks.size() - 1;
    int monthMemory = 0;
    int yearMemory = 0;
    weekRows_.clear();
    weekRows_.reserve(static_cast<size_t>(std::max(0, candles.Count())));
    for (uint32_t c = 0;; ++c) {
        RefPtr<GameCenter::CandleChartData> candle = candles.Get(c);
        if (!candle)
            break;
        // The date leads the key as yyyymmdd, so comparing the strings with oldest compares the
        // dates.
        const std::string& key = candle->key;
        // A key too short to hold a date has no week.
        if (key.size() < 8 || key < oldest)
            continue;
        HoldingWeekRow row;
        const int year = Digits(key, 0, 4);
        const int month = Digits(key, 4, 2);
        const int day = Digits(key, 6, 2);
        // After 20241227 the key 20250103 changes both month and year and is labelled "2025"; a
        // new month within the year gets "02" and the like. The first candle gets its month, as
        // yearMemory is still 0.
        if (month != monthMemory) {
            row.AxisLabel = key.substr(4, 2);
            if (yearMemory > 0 && year != yearMemory)
                row.AxisLabel = key.substr(0, 4);
        }
        monthMemory = month;
        yearMemory = year;
        row.Key = key;
        row.ShortDate = StringPreset::GetString(StringId::kFormatMonthDay, month, day);
        row.Close = candle->close;
        row.High = candle->high;
        row.Low = candle->low;
        auto insider = insiders.find(key);
        if (insider != insiders.end())
            SetInsiders(row, *insider->second);
        const HoldingWeek* week = FindHoldingWeek(weeks, key, search);
        if (!week)
            continue;
        // Compared with the last row kept, which need not be the calendar week before when a
        // candle in between had no record. The pointer is used before push_back changes the
        // vector.
        SetHoldings(row, *week, weekRows_.empty() ? nullptr : &weekRows_.back());
        weekRows_.push_back(std::move(row));
    }
    FillWeekList();
    // Each rebuild starts from a full chart again, never from a column count
    // an earlier, shorter build left.
    SetVisibleWeeks(std::min(kWeeksShown, static_cast<int>(weekRows_.size())));
    cursorOn_ = cursorOn_ && !weekRows_.empty();
    // A row index from before the rebuild no longer points to the same week.
    pendingHintRow_ = -1;
    if (cursorOn_)
        ApplyCursor();
    // Has to follow SetVisibleWeeks, because the ranges are taken over the visible columns.
    ComputeAxes();
    WriteSummaries();
}

void AnalyseShareholderUI::FillWeekList()
{
    if (!distribList_)
        return;
    const int M = majorIndex_;
    const int m = minorIndex_;
    std::vector<std::string> cells;
    cells.reserve(weekRows_.size() * 6);
    // Newest first, stopping at index 1: a line shows differences from the row before, so the
    // oldest row has none. Three rows give lines for indexes 2 and 1.
    for (size_t i = weekRows_.size(); i-- > 1;) {
        const HoldingWeekRow& row = weekRows_[i];
        const HoldingWeekRow& before = weekRows_[i - 1];
        auto number = [](double value) { return StringPreset::GetString(StringId::kFormatTwoDecimals, value); };
        // The order of these six cells is a contract with DrawDistribItem, which colours cells 2
        // and 4 of a line as changes.
        cells.push_back(row.ShortDate);
        cells.push_back(number(row.MajorPercent[M]));
        cells.push_back(number(static_cast<double>(row.MajorPercent[M] - before.MajorPercent[M])));
        cells.push_back(number(row.AdjustedPercent[M]));
        cells.push_back(number(static_cast<double>(row.AdjustedPercent[M] - before.AdjustedPercent[M])));
        cells.push_back(number(row.MinorPercent[m]));
    }
    distribList_->SetItems(std::move(cells));
}

void AnalyseShareholderUI::WriteSummaries()
{
    const int M = majorIndex_;
    const int m = minorIndex_;
    // Stands in for both rows when there are fewer than two, so the texts show initial values and
    // no change.
    const HoldingWeekRow none;
    const bool two = weekRows_.size() >= 2;
    const HoldingWeekRow& L = two ? weekRows_.back() : none;
    const HoldingWeekRow& P = two ? weekRows_[weekRows_.size() - 2] : none;
    const double majorHolders = static_cast<double>(L.MajorHolders[M]) - P.MajorHolders[M];
    const double minorHolders = static_cast<double>(L.MinorHolders[m]) - P.MinorHolders[m];
    ShowBold(descriptions_[0],
             StringPreset::GetString(StringId::kHoldingsMajorPercent, kMajorThresholds[M],
                                     static_cast<double>(L.MajorPercent[M]),
                                     Change(static_cast<double>(L.MajorPercent[M] - P.MajorPercent[M]), false)) +
                 StringPreset::GetString(
                     StringId::kHoldingsMajorNetPercent, kMajorThresholds[M], static_cast<double>(L.AdjustedPercent[M]),
                     Change(static_cast<double>(L.AdjustedPercent[M] - P.AdjustedPercent[M]), false)) +
                 StringPreset::GetString(StringId::kHoldingsMajorCount, kMajorThresholds[M], L.MajorHolders[M],
                                         Change(majorHolders, true)));
    ShowBold(descriptions_[1],
             StringPreset::GetString(StringId::kHoldingsInsiders, L.InsiderTotal(),
                                     Change(static_cast<double>(L.InsiderTotal() - P.InsiderTotal()), true)));
    ShowBold(descriptions_[2],
             StringPreset::GetString(StringId::kHoldingsMinorPercent, kMinorThresholds[m],
                                     static_cast<double>(L.MinorPercent[m]),
                                     Change(static_cast<double>(L.MinorPercent[m] - P.MinorPercent[m]), false)) +
                 StringPreset::GetString(StringId::kHoldingsMinorCount, kMinorThresholds[m], L.MinorHolders[m],
                                         Change(minorHolders, true)));
    // Comes last, once the three texts are loaded.
    FitDescriptions();
}

void AnalyseShareholderUI::OnWeekScroll(Control*)
{
    // The rows in view follow the scroll position, so their ranges change with it.
    ComputeAxes();
}

void AnalyseShareholderUI::ComputeAxes()
{
    if (weekRows_.empty())
        return;
    const int M = majorIndex_;
    const int m = minorIndex_;
    const float width = ratioPanel_ ? static_cast<float>(ratioPanel_->Width) : 0.0f;
    float hi = 0.0f, lo = 999999.0f;
    int32_t majorMax = 0, majorMin = 999999999, minorMax = 0, minorMin = 999999999;
    int32_t majorChangeHi = -9999999, majorChangeLo = 9999999;
    int32_t minorChangeHi = -99999999, minorChangeLo = 99999999;
    float perHolderHi = -9999999.0f, perHolderLo = 9999999.0f;
    int32_t holdersMax = 0, holdersMin = 99999999;
    for (int i = 0; i < visibleWeeks_; ++i) {
        const HoldingWeekRow* row = VisibleRow(i);
        if (!row)
            break;
        const float centre = (static_cast<float>(i) + 0.5f) * columnWidth_ + 0.0005f;
        if (centre + columnWidth_ / 2.0f < 0.0f || centre - columnWidth_ / 2.0f > width)
            continue;
        if (row->High > 0.0f)
            hi = std::max(hi, row->High);
        // A low of 0 or less is left out, as it would drag the price axis down to it.
        if (row->Low > 0.0f)
            lo = std::min(lo, row->Low);
        majorMax = std::max(majorMax, row->MajorShares[M]);
        majorMin = std::min(majorMin, row->MajorShares[M]);
        minorMax = std::max(minorMax, row->MinorShares[m]);
        minorMin = std::min(minorMin, row->MinorShares[m]);
        majorChangeHi = std::max(majorChangeHi, row->MajorChange[M]);
        majorChangeLo = std::min(majorChangeLo, row->MajorChange[M]);
        minorChangeHi = std::max(minorChangeHi, row->MinorChange[m]);
        minorChangeLo = std::min(minorChangeLo, row->MinorChange[m]);
        perHolderHi = std::max(perHolderHi, row->SharesPerHolder);
        perHolderLo = std::min(perHolderLo, row->SharesPerHolder);
        holdersMax = std::max(holdersMax, row->Holders);
        holdersMin = std::min(holdersMin, row->Holders);
    }
    // Takes the larger distance from 0, since the change axis is symmetric: 500 and -300 give 500.
    // llabs works in 64 bits, where the lowest int32 still has a positive counterpart.
    auto magnitude = [](int32_t a, int32_t b) {
        return ToInt32(static_cast<double>(std::max(std::llabs(a), std::llabs(b))));
    };
    const float mid = (hi + lo) / 2.0f;
    // The span is laid evenly about the middle: for prices from 90 to 110, were NiceAxisMax to
    // return 24 for the span of 20, the axis would run from 88 to 112.
    const float half = NiceAxisMax(hi - lo) * 0.5f;
    axes_.PriceTop = mid + half;
    axes_.PriceBottom = mid - half;
    axes_.MajorSharesMax = NiceCeil(majorMax, 4);
    axes_.MajorSharesMin = NiceFloor(majorMin, 4);
    axes_.MinorSharesMax = NiceCeil(minorMax, 4);
    axes_.MinorSharesMin = NiceFloor(minorMin, 4);
    axes_.MajorChangeMax = NiceCeil(magnitude(majorChangeHi, majorChangeLo), 2);
    axes_.MinorChangeMax = NiceCeil(magnitude(minorChangeHi, minorChangeLo), 2);
    // One more than the truncated maximum keeps the axis from being flat: 3.4 throughout gives 4
    // over 3.
    axes_.PerHolderMax = static_cast<float>(ToInt32(perHolderHi)) + 1.0f;
    axes_.PerHolderMin = static_cast<float>(ToInt32(perHolderLo));
    axes_.HoldersMax = NiceCeil(holdersMax, 4);
    axes_.HoldersMin = NiceFloor(holdersMin, 4);
}

bool AnalyseShareholderUI::DrawDistribHeader(Control* list, int column, const ShapeRect& rect)
{
    auto* box = dynamic_cast<ListBox*>(list);
    if (!box || column < 0 || static_cast<size_t>(column) >= box->Headers.size())
        return false;
    DrawSplitText(box, box->Headers[static_cast<size_t>(column)], rect);
    return true;
}

void AnalyseShareholderUI::DrawSplitText(ListBox* list, const std::string& text, const ShapeRect& rect)
{
    DrawSplitHeaderText(list, text, rect);
}

bool AnalyseShareholderUI::DrawDistribItem(Control* list, int item, const ShapeRect& rect)
{
    auto* box = ListBoxWithItem(list, item);
    if (!box)
        return false;
    Canvas& canvas = box->GetCanvas();
    const std::string& text = box->Items[static_cast<size_t>(item)];
    // Covers both the colour and the size set below, so the next item starts from the list's own
    // style.
    const TextStyle saved = canvas.GetTextStyle();
    // The two change columns of FillWeekList: item 8 is cell 2 of the second line.
    if (item % 6 == 2 || item % 6 == 4) {
        float value = 0.0f;
        ParseValue<float>(text, &value);
        canvas.GetTextStyle().textColor = value > 0.0f ? kRiseDec3 : value < 0.0f ? kFallDec3 : kWhite;
    }
    // Where the page is narrower than its design (beside the broker grid or
    // the industry heat map), a figure wider than its cell is set smaller
    // rather than run into the next one.
    int width = 0;
    int height = 0;
    canvas.TextExtent(text, width, height);
    const int room = rect.Width() - 2 * std::max(0, box->TextPadding);
    if (width > room && room > 0 && canvas.GetTextStyle().size > 1) {
        TextStyle smaller = canvas.GetTextStyle();
        // A size of 14 for a text 65 wide in a room of 52 becomes 14 * 52 / 65 = 11, rounded down
        // and held to at least 1.
        smaller.size = std::max(1, static_cast<int>(static_cast<long long>(smaller.size) * room / width));
        canvas.SetTextStyle(smaller);
    }
    canvas.TextOut(text);
    canvas.SetTextStyle(saved);
    const Color pen = canvas.GetPenColor();
    canvas.SetPenColor(kGrid);
    canvas.MoveTo(rect.left, rect.top);
    canvas.LineTo(rect.right, rect.top);
    canvas.SetPenColor(pen);
    return true;
}

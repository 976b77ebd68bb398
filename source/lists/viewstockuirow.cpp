// The signal list's row: what it shows beside the quote.
#include "source/lists/viewstockui.h"

#include "source/frame/palette.h"
#include "source/frame/stringids.h"
#include "source/market/markethelpers.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"
#include "source/net/schoolstomp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The string table holds colours as hex text, so a colour is chosen by its entry id. The callers
// below add an offset to a first id, which works only while the entries of such a group have
// consecutive ids.
Color StringColor(int id) { return ParseHexColor(StringPreset::GetString(id)); }

// Through the string table's formatter: a value that rounds to zero is
// written without a minus sign.
std::string Printf(const char* format, double value) { return FormatText(format, value); }

// The argument's type picks the overload: a float or double goes to the one above, so a %d format
// must be given an int to land here.
std::string Printf(const char* format, int value)
{
    // A longer result is cut to 63 characters and a terminator instead of overrunning the buffer.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

Color SignColor(double value) { return value > 0 ? kRise : value < 0 ? kFall : kWhite; }

// Cell fill of a day's flow as a share of the previous day's volume.
void ColourFlowCell(ViewStockUI::MyStockInfo::Cell& cell, int value, float beforeVolume)
{
    cell.textColor = kWhite;
    // No flow is drawn black and leaves before the division. The caller has to pass a beforeVolume
    // above zero.
    if (value == 0) {
        cell.fillColor = kBlack;
        return;
    }
    // A flow of 1500 on a previous volume of 10000 gives 15, which takes the second fill; -1500
    // gives -15 and takes the sixth.
    const float p = static_cast<float>(value) * 100.0f / beforeVolume;
    // The seventh fill is the default for shares below -20, which fail every test below. The tests
    // run downwards and include their lower bound, so exactly 5 takes the third fill and exactly
    // -5 the middle one.
    int fill = StringId::kChipFillFirst + 6;
    if (p >= 20)
        fill = StringId::kChipFillFirst;
    else if (p >= 10)
        fill = StringId::kChipFillFirst + 1;
    else if (p >= 5)
        fill = StringId::kChipFillFirst + 2;
    else if (p >= -5) {
        // In the middle band the fill no longer tells the direction, so the text colour does.
        fill = StringId::kChipFillFirst + 3;
        cell.textColor = StringColor(p > 0 ? StringId::kPanelRiseColour : StringId::kPanelFallColour);
    } else if (p >= -10)
        fill = StringId::kChipFillFirst + 4;
    else if (p >= -20)
        fill = StringId::kChipFillFirst + 5;
    cell.fillColor = StringColor(fill);
}

void ColourHoldingCell(ViewStockUI::MyStockInfo::Cell& cell, int value, float beforeVolume)
{
    cell.textColor = kWhite;
    // Unlike a flow, a negative holding is not graded and shares the black cell with zero.
    if (value <= 0) {
        cell.fillColor = kBlack;
        return;
    }
    const float p = static_cast<float>(value) * 100.0f / beforeVolume;
    if (p >= 80)
        cell.fillColor = StringColor(StringId::kHoldingFillFirst);
    else if (p >= 50)
        cell.fillColor = StringColor(StringId::kHoldingFillFirst + 1);
    else if (p >= 20)
        cell.fillColor = StringColor(StringId::kHoldingFillFirst + 2);
    else {
        cell.fillColor = StringColor(StringId::kHoldingFillFirst + 3);
        cell.textColor = StringColor(StringId::kPanelVolumeColour);
    }
}

using SignalRow = ViewStockUI::MyStockInfo;
using SchoolAllInOne = SchoolStomp::StockBatteryWatchAllInOne;

// The watch and battery digits. With neither topic nor record, values kept
// from before a lost feed stay.
void RebuildLevels(SignalRow& row, const SchoolAllInOne* all, const SchoolStomp::SubInteger* codeTable,
                   const SchoolStomp::SubInteger* battery)
{
    // The old text survives only on a kept row that got no new source; otherwise it goes, so a row
    // without data shows no digit.
    if (!row.schoolKept || codeTable || all)
        row.watchText.clear();
    if (codeTable || all) {
        // The topic's value wins over the record's. watchLevel keeps the raw value; only the digit
        // is clamped.
        row.watchLevel = codeTable ? codeTable->value : all->codeTable;
        // Levels -3..3 become the digits 0..6; a level of -5 gives -2 and is shown as 0. The sum
        // is widened first so that a level near the int limit cannot overflow.
        const long long shifted = static_cast<long long>(row.watchLevel) + 3;
        row.watchText = std::to_string(std::max(0LL, std::min(6LL, shifted)));
    }
    if (!row.schoolKept || battery || all)
        row.batteryText.clear();
    if (battery || all) {
        row.batteryLevel = battery ? battery->value : all->battery;
        row.batteryText = std::to_string(std::max(0, std::min(8, row.batteryLevel)));
    }
}

// The H, L and HL2 cells and the volume ratio's cell.
void RebuildHighLowAndVolume(SignalRow& row, const SchoolAllInOne* all)
{
    SignalRow::Cell* cells = row.signalCells;
    cells[SignalRow::kH2].text = "H";
    cells[SignalRow::kL2].text = "L";
    cells[SignalRow::kHL2].text.clear();
    cells[SignalRow::kH2].textColor = cells[SignalRow::kL2].textColor = cells[SignalRow::kHL2].textColor = kWhite;
    // Without a record both letters stay white and the HL2 text stays empty; a value of zero also
    // leaves both letters white.
    if (all) {
        if (all->HL2Val > 0)
            cells[SignalRow::kH2].textColor = kRise;
        if (all->HL2Val < 0)
            cells[SignalRow::kL2].textColor = kFall;
        cells[SignalRow::kHL2].text = Printf("HL2 %d", TruncToInt(all->HL2Val));
    }
    float ratio = 0;
    if (all && all->beforeVolume > 0) {
        // Multiplied as doubles, and checked so that a volumeDivisor of zero gives ratio 0 instead
        // of a division by zero. With a total of 300000, a divisor of 100 and a previous volume of
        // 2000 the ratio is 1.5, shown as "V1.5" in the second colour.
        const double divisor = static_cast<double>(row.volumeDivisor) * all->beforeVolume;
        ratio = divisor > 0 ? static_cast<float>(static_cast<double>(row.totalVolume) / divisor) : 0.0f;
    }
    cells[SignalRow::kV].text = Printf("V%.1f", static_cast<double>(ratio));
    cells[SignalRow::kV].textColor = StringColor(ratio >= 2.0f   ? StringId::kVolumeColourFirst
                                           : ratio > 1.0f  ? StringId::kVolumeColourFirst + 1
                                           : ratio > 0.8f  ? StringId::kVolumeColourFirst + 2
                                                           : StringId::kVolumeColourFirst + 3);
}

// The fork, 5MA and robot cells.
void RebuildCrossCells(SignalRow& row, const SchoolAllInOne* all, const SchoolStomp::SubDeathCross* cross)
{
    SignalRow::Cell* cells = row.signalCells;
    // With neither source forkValue keeps its last value and is drawn again, whatever schoolKept
    // says.
    if (cross)
        row.forkValue = cross->deathCross;
    else if (all)
        row.forkValue = all->deathCrossKeyVal;
    // Only the magnitude is printed and the colour carries the sign: -2.5 reads "2.5" in the fall
    // colour.
    cells[SignalRow::kFork].text = Printf("%.1f", static_cast<double>(std::fabs(row.forkValue)));
    cells[SignalRow::kFork].textColor = StringColor(row.forkValue > 0 ? StringId::kForkRiseColour : row.forkValue < 0 ? StringId::kForkFallColour : StringId::kForkFlatColour);

    const int ma5 = all ? TruncToInt(all->MA5Val) : 0;
    // The smallest int has no positive counterpart, so std::abs would overflow; it is printed with
    // its sign instead.
    cells[SignalRow::kMA5].text = Printf("5MA %d", ma5 == std::numeric_limits<int>::min() ? ma5 : std::abs(ma5));
    cells[SignalRow::kMA5].textColor = SignColor(ma5);

    int trigger = 0;
    if (cross) {
        // The larger side wins and a short win is stored negative: long 3 against short 5 gives
        // -5, shown as "5" in the fall colour. A tie leaves 0, shown in white.
        if (cross->triggerLong > cross->triggerShort)
            trigger = cross->triggerLong;
        else if (cross->triggerLong < cross->triggerShort)
            trigger = -cross->triggerShort;
    }
    // A kept row without a new cross leaves the cell as it was; otherwise a missing cross resets
    // it to a white "0".
    if (cross || !row.schoolKept) {
        cells[SignalRow::kRobot].text = Printf("%d", trigger == std::numeric_limits<int>::min() ? trigger : std::abs(trigger));
        cells[SignalRow::kRobot].textColor = SignColor(trigger);
    }
}

void RebuildWindCell(SignalRow& row, const SignalSources& sources)
{
    SignalRow::Cell& cell = row.signalCells[SignalRow::kWind];
    RefPtr<SchoolStomp::StockWind> wind = sources.Wind(row.code);
    if (!wind) {
        cell.text.clear();
        cell.textColor = StringColor(StringId::kVolumeColourFirst + 2);
        return;
    }
    const float w = wind->wind;
    cell.text = Printf("%d%%", TruncToInt(w));
    // The colour tests w itself, not the printed whole number. Exactly 20 takes the first colour
    // and exactly -20 the last.
    cell.textColor = StringColor(w >= 20   ? StringId::kVolumeColourFirst
                                 : w > 0   ? StringId::kVolumeColourFirst + 1
                                 : w == 0  ? StringId::kVolumeColourFirst + 2
                                 : w > -20 ? StringId::kWindWeakColour
                                           : StringId::kWindFallingColour);
}

// The pool letter (a kept one while the feed is lost), the pool history's
// and the warnings' digit.
void RebuildSignLetters(SignalRow& row, const SignalSources& sources, SchoolStomp* school)
{
    const std::string& code = row.code;
    const std::string& letters = row.signLetters;
    // Must be read before the clear below, because letters refers to the very string being
    // emptied.
    const char keptPool =
        row.schoolKept && !letters.empty() && (letters[0] == 'a' || letters[0] == 'b') ? letters[0] : '\0';
    row.signLetters.clear();
    if (school && school->FindPoolItem(code, false))
        row.signLetters += 'a';
    else if (school && school->FindPoolItem(code, true))
        row.signLetters += 'b';
    else if (keptPool)
        row.signLetters += keptPool;
    if (sources.InPoolHistory(code, false))
        row.signLetters += 'c';
    else if (sources.InPoolHistory(code, true))
        row.signLetters += 'd';
    const int turns = sources.WarningCount(code, 2) + sources.WarningCount(code, 3);
    const int warnings = sources.WarningCount(code, 0) + sources.WarningCount(code, 1);
    // Turns give 1..5, capped at 5. Warnings give 6..9 for one to four and '0' from five up, so 2
    // turns against 3 warnings append '8'. Equal counts append no digit.
    if (turns > warnings)
        row.signLetters += static_cast<char>('0' + std::min(turns, 5));
    else if (turns < warnings)
        row.signLetters += warnings + 5 > 9 ? '0' : static_cast<char>('0' + warnings + 5);
}

void RebuildChipCells(SignalRow& row, const SignalSources& sources, const SchoolAllInOne* all)
{
    const SignalSources::Chips* chips = sources.ChipsOf(row.code);
    // Set before the early return, so the flag can be true while the cells keep their earlier
    // colours for want of a usable previous volume. That test also protects the division in both
    // colour functions.
    row.hasChipData = chips != nullptr;
    if (!chips || !all || !(all->beforeVolume > 0))
        return;
    for (int i = 0; i < 7; ++i)
        ColourFlowCell(row.chipCells[i], chips->flows[i], all->beforeVolume);
    ColourHoldingCell(row.chipCells[7], chips->holding, all->beforeVolume);
}


} // namespace

// The chip captions are set once here; RebuildChipCells later changes only the colours of these
// cells.
ViewStockUI::MyStockInfo::MyStockInfo(const std::string& code) : StockInfo(code)
{
    for (int i = 0; i < kChipCells; ++i)
        chipCells[i].text = StringPreset::GetString(StringId::kForeignCaption + i);
}

ViewStockUI::MyStockInfo::~MyStockInfo() = default;

// Raising schoolKept lets the next Rebuild hold on to the digits, the robot cell and the pool
// letter instead of blanking them.
void ViewStockUI::MyStockInfo::MarkFeedLost()
{
    StockInfo::MarkFeedLost();
    schoolKept = true;
}

void ViewStockUI::MyStockInfo::Clear(bool keepTexts)
{
    StockInfo::Clear(keepTexts);
    // Without this, the next Rebuild would treat the cleared row's old values as worth keeping.
    schoolKept = false;
}

void ViewStockUI::MyStockInfo::Rebuild(const SignalSources& sources)
{
    if (!preset)
        return;
    Refresh();

    // What follows the price in the full price text; a text shorter than
    // the price (no quote yet) has no change part.
    const std::string full = FormatPriceChange(static_cast<float>(referencePrice), static_cast<float>(lastPrice),
                                               true, false, false, LevelDecimals());
    // Cut by length, which relies on the full text beginning with the same characters as
    // priceText; both have to use the same decimals.
    changePart = full.size() > priceText.size() ? full.substr(priceText.size()) : std::string();
    changePart2 = changePart;
    // The second form breaks the line before the bracket: "+0.30(2.4%)" would become "+0.30" above
    // "(2.4%)".
    const size_t paren = changePart2.find('(');
    if (paren != std::string::npos)
        changePart2.insert(paren, "\n");

    // This reference holds the record while the helpers below work with the bare pointer.
    RefPtr<SchoolStomp::StockBatteryWatchAllInOne> all = sources.AllInOne(code);
    signs = preset->CollectSigns();
    SchoolStomp* school = SchoolStomp::Instance();

    const SchoolStomp::SubInteger* codeTable = school ? school->GetCodeTable(code) : nullptr;
    const SchoolStomp::SubInteger* battery = school ? school->GetBattery(code, false) : nullptr;
    const SchoolStomp::SubDeathCross* cross = school ? school->GetDeathCross(code) : nullptr;
    // Settled before the helpers run, since three of them read schoolKept. One topic is enough to
    // end the kept state for the whole row; with no topic and no reported loss the flag stays as
    // it was.
    if (codeTable || battery || cross)
        schoolKept = false;
    else if (school && school->DataLost())
        schoolKept = true;      // the feed dropped its topics; the lost-feed event may not be here yet

    RebuildLevels(*this, all.Get(), codeTable, battery);
    RebuildHighLowAndVolume(*this, all.Get());
    RebuildCrossCells(*this, all.Get(), cross);
    RebuildWindCell(*this, sources);
    RebuildSignLetters(*this, sources, school);
    RebuildChipCells(*this, sources, all.Get());
}

#pragma once
// What the figures of one drawn frame mean, checked against each other: a
// signed figure, and a bar beside its figure, takes the colour of its sign
// ("sign", "barsign"); bars of one column are as long as their figures say
// ("barscale"); parts shown beside their total add up to it ("sum"); the
// same figure of one stock shown in two places agrees ("twovalues").
#include "journeychecks.h"

#include <cstdint>
#include <string>

// A figure as a text shows it: "+1.25%", "-31.43億", "▲0.50", "1,234張".
struct JourneyFigure {
    double value = 0.0;  // signed, in the unit's base (億 and 萬 multiplied out)
    char sign = 0;       // '+', '-' as written (an arrow counts), 0 unsigned
    bool percent = false;
    // Half the last written digit's worth, in the base: what rounding hides.
    double rounding = 0.0;
};

// Reads text (a whole text, spaces around it allowed) as one figure; false
// when it is not one (words, dates, times, several figures).
bool ParseFigure(const std::string& text, JourneyFigure& figure);

// How a packed colour (R | G << 8 | B << 16 | A << 24) reads to a person.
enum class JourneyHue { Rise, Fall, Flat, Other };
JourneyHue HueOf(uint32_t packed);

// Signed figures (one figure alone in a text, or the last word of a label
// and its figure) drawn in the other sign's colour, or a rounded zero drawn
// in a rise or fall colour ("sign"). A signed figure in a plain colour (an
// axis of an oscillator, a label's own colour) says nothing of its sign.
void CheckSignColours(JourneyShot& shot);

// Rise- or fall-coloured horizontal bars whose figure (the signed figure
// text on the bar's row, over it or nearest beside it, not an axis's grey
// one) has the other sign
// ("barsign"); and, among the bars of one column (one left edge) with such
// figures, a bar shorter than one with a smaller figure ("barscale").
void CheckBars(JourneyShot& shot);

// Parts and their total on one screen ("sum"): the three institutional
// groups and their 合計, by label, either as column headers over rows of
// figures, as titles over boards of stocks (a stock on each group's board
// and on the total's, its lots on each), or as labels each beside its
// figure. A figure with no sign takes the sign its colour shows (a fall's
// green); rounding is allowed for.
void CheckPartsAddUp(JourneyShot& shot);

// A stock named by its code on two lines of one shot (a list's row and the
// page's header): the signed percentages each line shows beside the code
// differ ("twovalues"). A line's percentage is drawn in the panel its code is
// drawn in (or in a cell of the same row of a list), never in a panel beside
// it (a heat map's tile shows its sector's change), and a row's count with
// its unit ("24300 張") starts no row of its own.
void CheckOneValue(JourneyShot& shot);

// All of the above.
void CheckFigures(JourneyShot& shot);

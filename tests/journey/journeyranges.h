#pragma once
// Figures within what is possible, read from a shot's texts as a person reads
// them: each figure with what names it (the words before it in its text, the
// label on its left in its line, the heading of its column), each date with
// the day it falls on. Shares and ratios of holdings lie within 0-100 %;
// volumes, turnover, balances and open interest are never negative; a part
// is never above its whole; a stock's prices lie within its day's limits;
// dates fall on trading days, none after today, and a "newest" date is at
// most a few trading days old.
#include "journeychecks.h"

#include "Vexo/display/shapedisplay.h"

#include <ctime>
#include <string>
#include <vector>

// A figure drawn in a shot and what names it.
struct JourneyLabelledFigure {
    std::string text;     // as drawn
    double value = 0.0;   // with its unit (萬, 億 ...) applied
    bool percent = false;
    std::string label;    // the words before it in its text, or the label on its left
    std::string heading;  // the heading of its column, when it stands in one
    ShapeRect box;
};

// Reads a drawn text as optional label words, then one number with its unit
// ("外資 1,234張", "+1.23%", "7.28億"). False for a text that holds no number,
// more than one, or words after its unit (a sentence, a date, a time).
bool ReadFigure(const std::string& text, std::string& label, double& value, bool& percent);

// The figures of a shot in sight (not covered by a dialog), each with its
// label and its column's heading.
std::vector<JourneyLabelledFigure> FiguresWithLabels(const JourneyShot& shot);

// The day a text names, when it is a date: "YYYY/MM/DD", "YYYY-MM-DD",
// "YYYYMMDD", or "MM/DD" (the year is today's, or the one before when that
// day lies more than a week after today). The text may go on after the
// date with a space ("2026/12/14 10:30", "1215 更新" as "MMDD 更新").
bool ReadDate(const std::string& text, const tm& today, tm& day);

// "range": shares and ratios outside 0-100 %, negative volumes, turnover,
// balances and open interest, a part above its whole, a price outside its
// day's limits. "date": a date on a day the market does not trade, or after
// today (save what is to come: maturities, payments, meetings). "aged": a
// date that says it is the newest (更新, 最新) more than a few trading days
// before today. now: Taiwan time.
void CheckPossibleFigures(JourneyShot& shot, const tm& now);

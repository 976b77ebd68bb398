#pragma once
// What a screenshot of the real program can show, checked on one drawn frame:
// texts cut by their clip or the window, texts drawn over each other,
// controls outside the window, clickable controls a click cannot reach, and
// "no data" where the local services serve data.
#include "Vexo/display/shapedisplay.h"

#include <string>
#include <vector>

class Control;
class JourneySession;
class UI;

struct JourneyFinding {
    std::string kind;    // "clipped", "outside", "overlap", "unreachable", "nodata", "frozen"
    std::string detail;  // stable across runs: texts and names, not coordinates
    std::string where;   // coordinates and sizes, for a person
};

struct JourneyShot {
    std::string name;     // the walk's name for the step ("menu-03", ...)
    std::string screens;  // the visible screens, "A+B"
    std::string png;      // file name of the picture, relative to the report
    int width = 0;
    int height = 0;
    std::vector<ShapeDisplay::DrawnText> texts;
    // For each text, whether a dialog drawn after it covers it.
    std::vector<bool> covered;
    std::vector<JourneyFinding> findings;
};

// A list box in view: its rectangle in the window and its row height.
struct JourneyList {
    ShapeRect rect;
    int rowHeight = 0;
};

// The text checks of one drawn frame: cut texts ("clipped", "outside"),
// texts over texts ("overlap") and "no data". lists are the list boxes in
// view, whose partly shown last row is a list going on, not a cut text.
void CheckShotTexts(JourneyShot& shot, const std::vector<JourneyList>& lists);

// Draws one frame of the window, keeping its picture (png, a path) and the
// texts it drew, then checks them and the window's controls.
JourneyShot TakeShot(JourneySession& session, const std::string& name, const std::string& png);

// The texts that look like figures (digits with . , % + - and the like).
std::vector<std::string> FiguresOf(const JourneyShot& shot);

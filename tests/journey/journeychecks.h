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

// A view with scroll bars, in window coordinates: the view's rectangle and
// its whole content, the rectangle widened by as far as its bars can still
// move it each way. What lies in the content a scroll brings into sight.
struct JourneyScrollView {
    ShapeRect view;
    ShapeRect content;
};

// Whether r lies within the content of one of the views, and that view lies
// within the window: its bars bring r into sight, so it is not "outside".
bool ReachableByScrolling(const ShapeRect& r, int width, int height, const std::vector<JourneyScrollView>& views);

// The text checks of one drawn frame: cut texts ("clipped", "outside"),
// texts over texts ("overlap") and "no data". lists are the list boxes in
// view, whose partly shown last row is a list going on, not a cut text;
// views are the scrolling views, whose texts cut only where the view or the
// window ends are scrolled partly out of sight, not cut. A text wholly
// outside its clip is a row scrolled out of a list above or below it, but
// "clipped" when it lies beside its clip (pushed past its cell's side) or
// above or below a clip too short for a list (a line wrapped out of a
// one-line cell).
void CheckShotTexts(JourneyShot& shot, const std::vector<JourneyList>& lists,
                    const std::vector<JourneyScrollView>& views = {});

// Draws one frame of the window, keeping its picture (png, a path) and the
// texts it drew, then checks them and the window's controls.
JourneyShot TakeShot(JourneySession& session, const std::string& name, const std::string& png);

// The texts that look like figures (digits with . , % + - and the like).
std::vector<std::string> FiguresOf(const JourneyShot& shot);

#pragma once
// What a screenshot of the real program can show, checked on one drawn frame:
// texts cut by their clip or the window, texts drawn over each other,
// controls outside the window, clickable controls a click cannot reach,
// "no data" where the local services serve data, and tables or chart wall
// cells that hold their data yet draw none ("empty").
#include "Vexo/display/shapedisplay.h"

#include <ctime>
#include <functional>
#include <string>
#include <vector>

class Control;
class DecodedPicture;
class JourneySession;
class UI;

struct JourneyFinding {
    // "clipped", "outside", "overlap", "unreachable", "nodata", "frozen",
    // "empty", "unanswered", "stale", "tabs", "unmarked", "stuck", "negzero",
    // "band", "outdated", "bareid", "unreadable"; of ranges (journeyranges.h): "range", "date",
    // "aged"; of figures (journeyfigures.h): "sign", "barsign", "barscale",
    // "sum", "twovalues"
    std::string kind;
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
    // The rectangles filled while drawing it (bars, candles, tiles), in order.
    std::vector<ShapeDisplay::DrawnRect> rects;
    // For each text, whether a dialog drawn after it covers it.
    std::vector<bool> covered;
    // For each text, the box it belongs to among the dialogs, menus and
    // notices drawn over the pages (1, 2, ... in drawing order), or 0 for the
    // pages under them. Texts of different layers do not overlap: the upper
    // one hides the lower where they meet.
    std::vector<int> layer;
    std::vector<JourneyFinding> findings;
    // Wall time of the frame drawn for the shot (with its picture read and
    // written, when it has one) and of its checks.
    double drawSeconds = 0.0;
    double checkSeconds = 0.0;
};

// A list box or a text box of several lines in view: its rectangle in the
// window, its row height, whether it shows its first row at its top
// (nothing lies above to scroll into view), and how many rows it holds.
struct JourneyList {
    ShapeRect rect;
    int rowHeight = 0;
    bool atTop = false;
    int rowCount = 0;
};

// A view with scroll bars, in window coordinates: the view's rectangle and
// its whole content, the rectangle widened by as far as its bars can still
// move it each way. What lies in the content a scroll brings into sight.
struct JourneyScrollView {
    ShapeRect view;
    ShapeRect content;
};

// A table in view: the part of a list box's rows that the window shows, its
// name ("Screen.Control") and how many rows it holds.
struct JourneyTable {
    std::string name;
    ShapeRect rows;
    int rowCount = 0;
};

// Tables that hold rows but draw none of them ("empty"): the page took rows
// from its replies and shows an empty table. A table without rows has
// nothing to list (a page at rest with no rows), which is no finding.
void CheckTables(JourneyShot& shot, const std::vector<JourneyTable>& tables);

// A stock's cell of a chart wall: its chart's rectangle, the time of the
// stock's last trade as the cell holds it ("YYYY/MM/DD HH:MM:SS", empty
// before its first quote) and how many minute bars the cell draws.
struct JourneyChartCell {
    std::string name;
    ShapeRect chart;
    std::string matchTime;
    size_t bars = 0;
};

// Stock cells in view that draw no line ("empty") though their stock has
// traded today (today: "YYYY/MM/DD", Taiwan time) for a minute or more: the
// day so far has minute bars then. A cell before its first quote, or whose
// last trade is of an earlier day (before the open), is no finding.
void CheckChartCells(JourneyShot& shot, const std::vector<JourneyChartCell>& cells, const std::string& today);

// A tab of a row of tabs (selectable buttons side by side): its name
// ("Screen.Control"), whether it is the chosen one, and how it is drawn
// (its face, bevel and caption font, as text).
struct JourneyTab {
    std::string name;
    bool chosen = false;
    std::string look;
};
using JourneyTabRow = std::vector<JourneyTab>;

// Rows of tabs whose chosen tab is drawn just as one that is not chosen
// ("unmarked"): a person cannot tell which of them is on show. A row with
// no chosen tab, or of a single tab, is no finding.
void CheckChosenTabs(JourneyShot& shot, const std::vector<JourneyTabRow>& rows);

// The program's main frame as a shot shows it, in window coordinates: its
// top bar (the menu) and the page it shows under the bar. shown: the frame
// is on show (a second window may show a page alone, without it).
struct JourneyFrame {
    bool shown = false;
    ShapeRect topBar;
    bool hasPage = false;
    ShapeRect page;
};

// An empty band ("band") the frame leaves in its window: rows between the
// window's top and the top bar, or between the bottom of the page on show
// and the window's bottom. The frame fills its window at every size.
void CheckFrameFillsWindow(JourneyShot& shot, const JourneyFrame& frame);

// Texts in sight (not covered by a dialog, within their clip, half their
// height or more in sight, not blank)
// whose glyphs cannot be told from what lies under them ("unreadable"):
// over part of the text's box, the picture (the shot's pixels, top row
// first) is a solid fill of the text's own colour, so the glyphs drawn there
// vanish into it. A fill is a run of columns, as wide as two fifths of the
// text's height or more, each holding an unbroken run of the text's colour
// that tall: a glyph's stroke, an edit box's caret or a fill that only
// touches the box by a pixel or two never makes one, and an outline or a
// shadow around the glyphs breaks the runs. The detail names the screens,
// the text and the share of its width hidden.
void CheckTextsReadable(JourneyShot& shot, const DecodedPicture& picture);

// Whether r lies within the content of one of the views, and that view lies
// within the window: its bars bring r into sight, so it is not "outside".
bool ReachableByScrolling(const ShapeRect& r, int width, int height, const std::vector<JourneyScrollView>& views);

// The text checks of one drawn frame: cut texts ("clipped", "outside"),
// texts over texts ("overlap") and "no data". lists are the list boxes in
// view, whose partly shown last row is a list going on, not a cut text;
// views are the scrolling views, whose texts cut only where the view or the
// window ends are scrolled partly out of sight, not cut. A text cut by the
// top of a list at its top is cut: no row lies above it. A "no data" cell
// among the rows of a table of two rows or more is a figure its row lacks
// (a dividend not yet filled), not a page without data. A text wholly
// outside its clip is a row scrolled out of a list above or below it, but
// "clipped" when it lies beside its clip (pushed past its cell's side) or
// above or below a clip too short for a list (a line wrapped out of a
// one-line cell).
void CheckShotTexts(JourneyShot& shot, const std::vector<JourneyList>& lists,
                    const std::vector<JourneyScrollView>& views = {});

// The first figure of text that is a rounded zero with a minus sign ("-0",
// "-0.00", "-0%" reads "-0"), or empty. A minus joining words or figures
// ("A-0", "2026-01") is no sign, and a text that is only "-0" is a class's
// label (the up/down distribution's falls under 1 %), not a figure.
std::string NegativeZeroIn(const std::string& text);

// Texts in sight that show a negative zero ("negzero"): a rounded zero never
// carries a sign.
void CheckNegativeZeros(JourneyShot& shot);

// The name a broker branch's code has in the program's branch table, or
// empty for a text that is no branch code.
using JourneyBranchNames = std::function<std::string(const std::string& code)>;

// The first word of text that is a branch code of letters and digits
// ("50EE", "19VL") which names looks up, or empty. A code of digits alone
// reads as a stock's code or a figure and is left alone.
std::string BranchCodeIn(const std::string& text, const JourneyBranchNames& names);

// Texts in sight that show a branch by its bare code ("bareid"): a caption
// that names a branch names it by its name, and a code stands only beside
// its name in the same row of text ("19VL 霽璞-信義"). names: by default the
// program's branch table.
void CheckBareBranchCodes(JourneyShot& shot, const JourneyBranchNames& names = nullptr);

// The newest trading day whose day figures (the institutional groups' nets,
// margin) are out at Taiwan time now, "YYYY/MM/DD": today from 14:30 on a
// weekday, when the local services publish them, else the weekday before.
std::string NewestPublishedDay(const tm& now);

// Texts in sight that date a page's figures (label, such as "更新 ", then
// "YYYY/MM/DD") with a day before newest ("outdated"): the page shows an
// older day than the services publish. Other dates (a table's rows, a
// chart's axis) and a caption without a date are no finding.
void CheckFiguresDates(JourneyShot& shot, const std::string& label, const std::string& newest);

// Draws one frame of the window, keeping its picture (png, a path) and the
// texts it drew, then checks them and the window's controls.
JourneyShot TakeShot(JourneySession& session, const std::string& name, const std::string& png);

// The texts that look like figures (digits with . , % + - and the like).
std::vector<std::string> FiguresOf(const JourneyShot& shot);

// What the stock page frame shows of its stock in one shot: the words of
// its header (the description above the pages: code, name, price) and the
// texts of the page on show.
struct JourneyStockView {
    std::vector<std::string> headerTexts;
    std::vector<std::string> pageTexts;
};

// The view in a shot: the texts whose box's centre lies in header, and
// those in page.
JourneyStockView StockViewOf(const JourneyShot& shot, const ShapeRect& header, const ShapeRect& page);

// A stock as the frame names it: its code and its name.
struct JourneyStock {
    std::string code;
    std::string name;
};

// After the frame's stock changed from was to now, with tab on show: a
// "stale" finding for each way the shot still shows the old stock (before
// is the same tab's view of it): a header that does not name now's code or
// still names was's code or name, a page that shows was's name, and a page
// with no figures, or whose figures are all still those it showed for was.
void CheckStockChanged(JourneyShot& shot, const std::string& tab, const JourneyStockView& before,
                       const JourneyStockView& after, const JourneyStock& was, const JourneyStock& now);

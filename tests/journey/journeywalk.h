#pragma once
// What the walk sees across shots, as a person meets the program over time:
// a notice that arrives by itself while a page is in use, the same page
// before and after a resize (or after leaving it and coming back), the old
// stock's figures in the first frame after a change of stock, and the
// screens no walk reached.
#include "journeychecks.h"

#include <set>
#include <string>
#include <vector>

// A control or box in window coordinates, named "Screen.Control".
struct JourneyArea {
    std::string name;
    ShapeRect rect;
};

// Boxes that arrived by themselves (a notice) lying over clickable controls
// of the screens under them ("covers"): a person who reaches for the
// control hits the box. A control larger than the box both ways (a list, a
// chart) still answers beside it and is no finding.
void CheckNothingCovers(JourneyShot& shot, const std::vector<JourneyArea>& boxes,
                        const std::vector<JourneyArea>& controls);

// Whether a person reaches for the control under such a box: a control that
// answers a click, or a scroll bar (its arrows, and its thumb anywhere along
// its track), shown with an area, pickable and enabled.
bool ReachedFor(const Control& control);

// The boxes that arrive by themselves and the controls a person reaches for
// (ReachedFor) of every other visible screen below them, in the window now.
std::vector<JourneyArea> ArrivedBoxesInView(JourneySession& session);
std::vector<JourneyArea> ControlsUnderBoxes(JourneySession& session);

// Every figure a view showed before (a resize, or leaving the page and
// coming back) that the view after no longer shows ("lost"): the same text
// in the same colour. A figure shown after with the other sign or none is
// named as such, and so is a figure drawn red or green (a rise or a fall)
// that shows after only in another colour. Times of day ("10:31:05") move
// on with the clock and are no finding. The services' market stands still
// in between, so nothing else has a newer value.
void CheckFiguresKept(JourneyShot& shot, const std::string& change,
                      const std::vector<ShapeDisplay::DrawnText>& before,
                      const std::vector<ShapeDisplay::DrawnText>& after);

// The same for a page shown again after another (the market running on
// meanwhile): the same or newer. A figure whose place (its box) shows
// another figure of its form (its digits' runs, signs, point and unit as
// written) in its colour has moved on, and is no finding; one gone from
// its place, turned in sign or colour, or whose place shows another kind
// of figure is.
void CheckFiguresShownAgain(JourneyShot& shot, const std::string& change,
                            const std::vector<ShapeDisplay::DrawnText>& before,
                            const std::vector<ShapeDisplay::DrawnText>& after);

// The figures of the first frame after the stock changed from was to now
// that are the old stock's ("stale"): shown on the tab for was (before),
// shown again at first sight (first), and not among the new stock's own
// figures once its page has its data (settled). Prices, averages and the
// last trade carry a decimal point; a bare count or an axis step may
// belong to either stock and is no finding.
void CheckOldFigures(JourneyShot& shot, const std::string& tab, const JourneyStockView& before,
                     const JourneyStockView& first, const JourneyStockView& settled, const JourneyStock& was,
                     const JourneyStock& now);

// The screens of the program's own registry of pages and screens that no
// shot of a walk showed (shown: the class names the shots listed).
std::vector<std::string> ScreensNotShown(const std::vector<std::string>& registered,
                                         const std::set<std::string>& shown);

// The class names of a shot's screens ("A+B" in JourneyShot::screens).
std::set<std::string> ScreensOf(const JourneyShot& shot);

// A page no menu button shows, and where a person finds its link: the
// market page's tab (its number), the overview on that tab (a screen
// class), the control of the overview a click on which shows the page.
struct JourneyLink {
    int tab;
    const char* from;
    const char* control;
    const char* opens;
};

// The links of the market page's overviews to the pages no menu button
// shows: the sector list, the ranking, the rise/fall bands, the new highs
// and lows, and the warrant money-flow ranking.
const std::vector<JourneyLink>& JourneyMarketLinks();

// A click on link's control that showed the main frame's page of class
// shown: a "stuck" finding of the shot when that is not the page the link
// names (none: "none" or empty).
void CheckLinkOpened(JourneyShot& shot, const JourneyLink& link, const std::string& shown);

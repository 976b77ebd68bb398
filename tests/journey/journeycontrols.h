#pragma once
// What a person reads from the controls and charts of the real program,
// beyond their geometry: a chart draws nothing later than the clock
// ("future"), a press of a tab, mode, period or sort button changes what is
// drawn ("inert") and two buttons of one row never draw the same ("twin"),
// and a check box or an indicator button names the series it draws
// ("unnamed", "misnamed").
#include "journeychecks.h"

#include "Vexo/display/shaperect.h"

#include <cstdint>
#include <string>
#include <vector>

class DecodedPicture;
class JourneySession;

// A time as seconds of Taiwan's wall clock counted as if it were UTC, from
// "YYYY/MM/DD", "YYYY/MM/DD HH:MM" or "YYYY/MM/DD HH:MM:SS" (any one
// separator between the fields, "YYYYMMDD" too); -1 for a text that is no
// such time.
int64_t TaiwanSecondsOf(const std::string& text);

// Taiwan's wall clock now, as TaiwanSecondsOf counts it.
int64_t TaiwanSecondsNow();

// The points a chart draws: its name ("Screen.what"), each point's time
// (TaiwanSecondsOf) and how far a point may lie ahead of the clock and still
// be of the present (a bar named by the end of its span: the span, in
// seconds; 0 for points named by their start or a day).
struct JourneySeries {
    std::string name;
    std::vector<int64_t> times;
    int64_t span = 0;
};

// Series with a point later than now (plus its span): a point, bar or
// label of a time still to come ("future"). One finding a series.
void CheckNothingPastNow(JourneyShot& shot, const std::vector<JourneySeries>& series, int64_t now);

// The series one screen's chart draws: the K-line pages' bars, the
// intraday charts' minutes, the market pages' index and futures minutes (day
// and night sessions) and the 3- and 5-minute lines drawn over them; none
// for a screen that draws no chart.
std::vector<JourneySeries> ChartSeriesOf(UI* ui);

// The series of the screens on show.
std::vector<JourneySeries> ChartSeriesInView(JourneySession& session);

// What a shot draws in area, apart from the rectangles of skip (the
// pressed row's own buttons, whose look marks the choice): its texts with
// their places and, when picture is given, its pixels there.
std::string DrawnFingerprint(const JourneyShot& shot, const ShapeRect& area, const std::vector<ShapeRect>& skip,
                             const DecodedPicture* picture);

// A press of a button of a row (the row's name, as "Screen.FuncButton"),
// what was drawn before and after it (DrawnFingerprint), and whether the
// button was the chosen one already (a press on the tab on show may
// change nothing).
struct JourneyPress {
    std::string row;
    std::string button;
    std::string before;
    std::string after;
    bool wasChosen = false;
};

// A press that drew just what was drawn before ("inert"), or what another
// button of its row drew after its own press ("twin"): earlier holds the
// presses made before it in the same walk.
void CheckPress(JourneyShot& shot, const JourneyPress& press, const std::vector<JourneyPress>& earlier);

// A check box or a button that turns a series on (name, as
// "Screen.Control"), its caption, and the text the chart's caption line
// gained when it was turned on (empty when the chart names nothing of it).
struct JourneyLabel {
    std::string name;
    std::string caption;
    std::string drawn;
};

// The words of a caption that name something: runs of letters, digits and
// CJK characters that hold more than digits ("MA5-20" has "MA5"); arrows
// and other symbols are no part of a name.
std::vector<std::string> NameWordsOf(const std::string& caption);

// Labels without a name ("unnamed": a box or button with no caption, or a
// figure for one), and labels none of whose words the chart's caption line
// shows for the series they turn on ("misnamed").
void CheckLabelsName(JourneyShot& shot, const std::vector<JourneyLabel>& labels);

// The check boxes on show with the caption a person reads for each: its
// own, or the text drawn just to its right on its line when it has none.
std::vector<JourneyLabel> CheckBoxesInView(JourneySession& session, const JourneyShot& shot);

// The legend rows of the market pages' minute charts on show (a line or a
// level with its check box), each as a label whose caption is the row's text.
std::vector<JourneyLabel> LegendRowsInView(JourneySession& session);

// The text of an HTML read-out without its tags.
std::string PlainTextOf(const std::string& html);

// The K-line page's overlay boxes and indicator buttons in view, each
// turned on with a person's click in turn, with what the chart's caption
// lines then gained (an overlay box) or show (an indicator button): labels
// for CheckLabelsName. The page's choices are put back afterwards.
std::vector<JourneyLabel> KLineLabels(JourneySession& session);

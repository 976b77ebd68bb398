/*
 * Turns what the screens hold and draw into plain records, and compares those records to add
 * findings to a shot. Chart times are parsed from text into one count of seconds, gathered as
 * series and held against the clock. Drawn texts and pixels are folded into a fingerprint string,
 * so that the effect of a press is judged by comparing strings. Captions are paired with the text
 * a chart shows and compared word by word. Gathering and checking are separate steps: the checks
 * work on records alone, while KLineLabels clicks its way through the page and has to let frames
 * pass between a click and a read.
 */
#include "journeycontrols.h"

#include "journeysession.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/display/decodedpicture.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/button.h"
#include "source/charts/analysekui.h"
#include "source/charts/marketbigkui.h"
#include "source/frame/rtcontext.h"
#include "source/market/klinebar.h"
#include "source/realtime/customrealtimechartui.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <functional>
#include <iterator>
#include <set>

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // January and February count as the last months of the year before, so that a leap day falls
    // at the very end of the counted year.
    y -= m <= 2;
    // Division truncates towards zero, so a negative year is moved down by 399 first to land in
    // the right 400-year era.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months run from March as 0. The term (153 * month + 2) / 5 gives the days before a month: 31
    // for April, from 155 / 5.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 makes 1970-01-01 day 0. That date has year 1969 here, so era 4, yoe 369, doy 306 and
    // doe 135080; 4 * 146097 + 135080 is 719468.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The seconds are already Taiwan's wall clock counted as UTC, so they are split with gmtime_r; a
// local-time call would shift them by the machine's zone.
std::string Describe(int64_t seconds)
{
    const time_t t = static_cast<time_t>(seconds);
    tm fields{};
    gmtime_r(&t, &fields);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &fields);
    return text;
}

// Judges a box by its centre, so a text that straddles an edge belongs to one side only. The right
// and bottom edges are outside, which keeps adjoining areas from both claiming it.
bool CentreIn(const ShapeRect& box, const ShapeRect& area)
{
    const int x = (box.left + box.right) / 2;
    const int y = (box.top + box.bottom) / 2;
    return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
}

bool Skipped(int x, int y, const std::vector<ShapeRect>& skip)
{
    for (const ShapeRect& r : skip)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

// FNV-1a, 64 bits: enough to tell two pictures apart.
void Mix(uint64_t& hash, uint8_t byte)
{
    // The byte goes in before the multiplication, which is the order that makes this FNV-1a. The
    // product is meant to wrap at 64 bits.
    hash ^= byte;
    hash *= 1099511628211ull;
}

// True for a text such as "1,234.5%": at least one digit, and otherwise only signs from the list.
// A lone "-" or an empty text is no figure.
bool IsFigureText(const std::string& text)
{
    bool digit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (!std::strchr(".,%+-:/() ", c))
            return false;
    }
    return digit;
}

bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

ShapeRect RectOf(const Control& c) { return ShapeRect(c.Left, c.Top, c.Left + c.Width, c.Top + c.Height); }

// The controls of the window that are on show: visible, and their
// parents too.
std::set<const Control*> ShownControls(JourneySession& session)
{
    // Stays empty when there is no context or manager, and CheckBoxesInView then finds no box.
    std::set<const Control*> shown;
    RTContext* context = session.Context();
    UIManager* manager = context ? context->GetUIManager() : nullptr;
    if (!manager)
        return shown;
    // A std::function, since the lambda has to call itself. Returning at a hidden control leaves
    // out its whole subtree, whatever the children's own flags say.
    std::function<void(const Control*)> visit = [&](const Control* control) {
        if (!control->Visible)
            return;
        shown.insert(control);
        for (const RefPtr<Control>& child : control->GetChildren())
            visit(child.Get());
    };
    for (Control* control : manager->GetControlManager().GetControls())
        visit(control);
    return shown;
}

}  // namespace

int64_t TaiwanSecondsOf(const std::string& text)
{
    // The runs of digits: a date of 8 digits alone, or year, month, day,
    // then hour, minute and second when given.
    std::vector<std::string> runs;
    std::string run;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            run += c;
        } else if (!run.empty()) {
            runs.push_back(run);
            run.clear();
        }
    }
    if (!run.empty())
        runs.push_back(run);
    // Splits a joined date into three runs, so the checks below see the same shape for "20240102
    // 09:30" as for "2024/01/02 09:30".
    if (!runs.empty() && runs[0].size() == 8) {
        const std::string date = runs[0];
        runs.erase(runs.begin());
        runs.insert(runs.begin(), {date.substr(0, 4), date.substr(4, 2), date.substr(6, 2)});
    }
    // Three, five or six runs are accepted. Four would be an hour without its minute, and the year
    // needs its full four digits.
    if (runs.size() < 3 || runs.size() > 6 || runs.size() == 4 || runs[0].size() != 4)
        return -1;
    int fields[6] = {0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < runs.size(); ++i) {
        // The limit on length also keeps atoi well inside the range of int. Single digits pass, so
        // "2024/1/2" is read too.
        if (runs[i].size() > (i == 0 ? 4u : 2u))
            return -1;
        fields[i] = std::atoi(runs[i].c_str());
    }
    if (fields[1] < 1 || fields[1] > 12 || fields[2] < 1 || fields[2] > 31 || fields[3] > 23 || fields[4] > 59 ||
        fields[5] > 59)
        return -1;
    // Days, hours, minutes and seconds are summed with no zone offset: "1970/01/02 01:00" gives
    // 86400 + 3600 = 90000.
    return DaysFromCivil(fields[0], static_cast<unsigned>(fields[1]), static_cast<unsigned>(fields[2])) * 86400 +
           fields[3] * 3600 + fields[4] * 60 + fields[5];
}

int64_t TaiwanSecondsNow()
{
    // tm counts years from 1900 and months from 0, hence the additions below. The result can be
    // compared directly with a parsed chart time.
    tm now{};
    TimeUtil::NowTaiwan(now);
    return DaysFromCivil(now.tm_year + 1900, static_cast<unsigned>(now.tm_mon + 1), static_cast<unsigned>(now.tm_mday)) *
               86400 +
           now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec;
}

void CheckNothingPastNow(JourneyShot& shot, const std::vector<JourneySeries>& series, int64_t now)
{
    for (const JourneySeries& s : series) {
        // Only the latest point matters, which is what limits a series to one finding. An empty
        // series keeps -1 and so passes for a present-day clock.
        int64_t latest = -1;
        for (int64_t t : s.times)
            latest = std::max(latest, t);
        // With a span of 60 and a clock of 09:30:20, a bar named 09:31 passes, while one named
        // 09:32 lies beyond 09:31:20 and is reported.
        if (latest > now + s.span)
            shot.findings.push_back({"future", s.name + " draws a point of a time still to come",
                                     Describe(latest) + " at " + Describe(now)});
    }
}

std::vector<JourneySeries> ChartSeriesOf(UI* ui)
{
    std::vector<JourneySeries> found;
    // The casts are tried in turn and the first that fits decides. A null ui fits none and gives
    // an empty result.
    if (auto* kline = dynamic_cast<AnalyseKUI*>(ui)) {
        // Minute bars carry their date and time, day bars their day;
        // weeks and months are named by a day of their span.
        const int period = kline->GetPeriod();
        // The day that names a week or month may still lie ahead while its bar is already being
        // drawn, so these periods are not compared with the clock.
        if (period >= AnalyseKUI::kPeriodWeek)
            return found;
        JourneySeries s;
        s.name = std::string(ui->GetClassName()) + ".bars";
        // Only periods below 6 index the interval table. Its minutes become seconds here, so a
        // 5-minute bar may be named up to 300 seconds ahead.
        s.span = period < 6 ? AnalyseKUI::kMinuteIntervals[period] * 60 : 0;
        for (const KLineBar& bar : kline->GetBars()) {
            // Text 4 is used when it is filled, text 0 otherwise. A text that does not parse gives
            // -1 and is dropped, so it never counts as a point.
            const int64_t t = TaiwanSecondsOf(bar.texts[4].empty() ? bar.texts[0] : bar.texts[4]);
            if (t >= 0)
                s.times.push_back(t);
        }
        found.push_back(std::move(s));
    } else if (auto* market = dynamic_cast<MarketBigKUI*>(ui)) {
        // The index and the futures' day and night sessions: the rows
        // the minutes are folded from, each with its date and time.
        const std::string kind = std::to_string(market->GetKind());
        // The kind goes into the name so that findings from different kinds of market page can be
        // told apart.
        JourneySeries s;
        s.name = std::string(ui->GetClassName()) + ".minutes" + kind;
        s.span = 60;
        for (const MarketBigKUI::MarketMinute& row : market->GetRawRecords()) {
            const int64_t t = TaiwanSecondsOf(row.dateTime);
            if (t >= 0)
                s.times.push_back(t);
        }
        found.push_back(std::move(s));
        // The 3- and 5-minute lines over the minutes, from the data
        // service's histories: each point is a bar named by its start (the
        // closing bar by 13:30 itself), drawn while its legend row is ticked.
        for (int line : {MarketBigKUI::kSeries3, MarketBigKUI::kSeries5}) {
            if (!market->IsLegendChecked(line))
                continue;
            // The span stays 0 because these points are named by their start: one later than the
            // clock has no allowance.
            JourneySeries l;
            l.name = std::string(ui->GetClassName()) + ".line" + std::to_string(line) + "-" + kind;
            for (const MarketBigKUI::SeriesPoint& point : market->GetSeries(line)) {
                const int64_t t = TaiwanSecondsOf(point.bar.time);
                if (t >= 0)
                    l.times.push_back(t);
            }
            found.push_back(std::move(l));
        }
    } else if (auto* intraday = dynamic_cast<CustomRealtimeChartUI*>(ui)) {
        JourneySeries s;
        s.name = std::string(ui->GetClassName()) + ".minutes";
        s.span = 60;
        for (const CustomRealtimeChartUI::MinuteRecord& record : intraday->GetRecords()) {
            const int64_t t = TaiwanSecondsOf(record.time);
            if (t >= 0)
                s.times.push_back(t);
        }
        found.push_back(std::move(s));
    }
    return found;
}

std::vector<JourneySeries> ChartSeriesInView(JourneySession& session)
{
    std::vector<JourneySeries> found;
    for (UI* ui : session.VisibleScreens()) {
        std::vector<JourneySeries> more = ChartSeriesOf(ui);
        std::move(more.begin(), more.end(), std::back_inserter(found));
    }
    return found;
}

// Builds one line for each text and, with a usable picture, a last line holding a pixel hash. Two
// fingerprints compare fairly only when taken with the same area and skip list, and both with or
// both without a picture.
std::string DrawnFingerprint(const JourneyShot& shot, const ShapeRect& area, const std::vector<ShapeRect>& skip,
                             const DecodedPicture* picture)
{
    std::string print;
    for (const ShapeDisplay::DrawnText& t : shot.texts) {
        if (!CentreIn(t.box, area) || Skipped((t.box.left + t.box.right) / 2, (t.box.top + t.box.bottom) / 2, skip))
            continue;
        // The place is part of the line, so the same words drawn elsewhere count as a change.
        print += t.text + "@" + std::to_string(t.box.left) + "," + std::to_string(t.box.top) + "\n";
    }
    // The buffer must hold as many bytes as the picture's sizes call for, or the row arithmetic
    // below would read past its end. Otherwise the fingerprint has texts alone.
    if (picture && picture->width > 0 && picture->channels > 0 &&
        picture->pixels.size() >= picture->ByteCount()) {
        uint64_t hash = 1469598103934665603ull;
        // The area is clipped to the picture. If they do not overlap, the loops do nothing and the
        // hash keeps its starting value.
        const int top = std::max(0, area.top), bottom = std::min(picture->height, area.bottom);
        const int left = std::max(0, area.left), right = std::min(picture->width, area.right);
        for (int y = top; y < bottom; ++y) {
            const uint8_t* row = picture->pixels.data() + static_cast<size_t>(y) * picture->RowBytes();
            for (int x = left; x < right; ++x) {
                if (Skipped(x, y, skip))
                    continue;
                // At most three channels are hashed, so a difference in a fourth one alone does
                // not count. A picture of one channel gives one byte a pixel.
                for (int c = 0; c < std::min(3, picture->channels); ++c)
                    Mix(hash, row[static_cast<size_t>(x) * static_cast<size_t>(picture->channels) + c]);
            }
        }
        char text[32];
        std::snprintf(text, sizeof text, "pixels %016llx", static_cast<unsigned long long>(hash));
        print += text;
    }
    return print;
}

void CheckPress(JourneyShot& shot, const JourneyPress& press, const std::vector<JourneyPress>& earlier)
{
    // The button already chosen is exempt, since pressing it again may rightly change nothing.
    if (!press.wasChosen && press.before == press.after)
        shot.findings.push_back({"inert", press.row + ": a press on " + press.button + " changed nothing drawn", ""});
    // Another press of the same button is no twin. A press can earn both findings: if B changes
    // nothing after A, what it leaves drawn is also what A drew.
    for (const JourneyPress& other : earlier)
        if (other.row == press.row && other.button != press.button && other.after == press.after) {
            shot.findings.push_back(
                {"twin", press.row + ": " + press.button + " draws just what " + other.button + " draws", ""});
            break;
        }
}

std::vector<std::string> NameWordsOf(const std::string& caption)
{
    std::vector<std::string> words;
    std::string word;
    // Set once the current run holds a letter. A run of digits alone is dropped when it ends,
    // while "5日" is kept whole.
    bool named = false;
    auto end = [&] {
        if (named)
            words.push_back(word);
        word.clear();
        named = false;
    };
    // Steps by whole UTF-8 characters, taking the length from the lead byte; stepping by bytes
    // would judge the later bytes of a character as leads.
    for (size_t i = 0; i < caption.size();) {
        const auto u = static_cast<unsigned char>(caption[i]);
        const size_t bytes = u < 0x80 ? 1 : u < 0xE0 ? 2 : u < 0xF0 ? 3 : 4;
        // Letters, digits and the CJK characters (U+3000 on: leads E3 to
        // ED); arrows, signs and other symbols (lead E2) end a word.
        const bool letter = u < 0x80 ? std::isalpha(u) != 0 : (u >= 0xE3 && u <= 0xED) || (u >= 0xC3 && u < 0xE0);
        if (letter || (u < 0x80 && std::isdigit(u))) {
            word += caption.substr(i, bytes);
            named = named || letter;
        } else {
            end();
        }
        i += bytes;
    }
    // A caption can end inside a word, which no separator has closed yet.
    end();
    return words;
}

void CheckLabelsName(JourneyShot& shot, const std::vector<JourneyLabel>& labels)
{
    for (const JourneyLabel& label : labels) {
        const std::vector<std::string> words = NameWordsOf(label.caption);
        if (Blank(label.caption) || words.empty()) {
            shot.findings.push_back({"unnamed", label.name + " names no series", label.caption});
            continue;
        }
        // Without a drawn text there is nothing to compare. Labels from CheckBoxesInView and
        // LegendRowsInView leave it empty, so they are only tested for having a name.
        if (Blank(label.drawn))
            continue;
        // The caption's name in the chart's line, or the line's shorter
        // name in the caption ("成交量" over "量 1234").
        const std::vector<std::string> drawnWords = NameWordsOf(label.drawn);
        // One shared word is enough, looked for as a substring in either direction.
        const bool named = std::any_of(words.begin(), words.end(),
                                       [&](const std::string& word) {
                                           return label.drawn.find(word) != std::string::npos;
                                       }) ||
                           std::any_of(drawnWords.begin(), drawnWords.end(), [&](const std::string& word) {
                               return label.caption.find(word) != std::string::npos;
                           });
        if (!named)
            shot.findings.push_back(
                {"misnamed", label.name + " reads " + label.caption + " but turns on " + label.drawn, ""});
    }
}

std::vector<JourneyLabel> CheckBoxesInView(JourneySession& session, const JourneyShot& shot)
{
    std::vector<JourneyLabel> found;
    const std::set<const Control*> shown = ShownControls(session);
    for (UI* ui : session.VisibleScreens()) {
        const YRProject& project = ui->GetProject();
        for (int i = 0; i < project.ObjectCount(); ++i) {
            const YRObject* object = project.GetObject(i);
            // The cast gives null for a control of another type, and the test below passes over
            // it.
            auto* box = object ? dynamic_cast<CheckBox*>(object->GetControl()) : nullptr;
            if (!box || !shown.count(box) || box->Width <= 0 || box->Height <= 0)
                continue;
            JourneyLabel label;
            label.name = std::string(ui->GetClassName()) + "." + object->GetName();
            label.caption = box->Caption;
            if (Blank(label.caption)) {
                // The text drawn nearest to its right on its line.
                const ShapeRect r = RectOf(*box);
                // Larger than a gap on a real screen, so the first text that qualifies is taken.
                // On equal gaps the earlier text stays.
                int nearest = 1 << 30;
                for (const ShapeDisplay::DrawnText& t : shot.texts) {
                    const int y = (t.box.top + t.box.bottom) / 2;
                    // A text is on the box's line when its vertical centre lies within the box's
                    // height. It may start inside the box, which gives a negative gap and wins
                    // over texts further right.
                    if (y < r.top || y >= r.bottom || t.box.left < r.left || Blank(t.text))
                        continue;
                    if (t.box.left - r.right < nearest) {
                        nearest = t.box.left - r.right;
                        label.caption = t.text;
                    }
                }
                // A figure is a value and no name, so the caption is emptied and CheckLabelsName
                // reports the box as unnamed. This follows the search: a name standing beyond the
                // nearest figure is not taken instead.
                if (IsFigureText(label.caption))
                    label.caption.clear();
            }
            found.push_back(std::move(label));
        }
    }
    return found;
}

std::vector<JourneyLabel> LegendRowsInView(JourneySession& session)
{
    std::vector<JourneyLabel> found;
    for (UI* ui : session.VisibleScreens()) {
        auto* market = dynamic_cast<MarketBigKUI*>(ui);
        if (!market)
            continue;
        for (int row = 0; row < MarketBigKUI::kLegendRows; ++row) {
            const std::string& text = market->GetLegendText(row);
            // A row without its figure yet is not drawn.
            if (text.empty())
                continue;
            // The drawn text is left empty because the row is itself what the chart shows;
            // CheckLabelsName then only asks whether it has a name.
            found.push_back({std::string(ui->GetClassName()) + ".legend" + std::to_string(row), text, ""});
        }
    }
    return found;
}

std::string PlainTextOf(const std::string& html)
{
    // Tags vanish without leaving a space, so "<b>MA5</b>10" becomes "MA510". Entities such as
    // &amp; stay as they are written.
    std::string text;
    bool inTag = false;
    for (char c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            text += c;
    }
    return text;
}

namespace {

std::string ViewerText(UI* screen, const char* name)
{
    // A control that is not an HTMLViewer gives an empty text, which the label check treats as
    // nothing drawn.
    auto* viewer = dynamic_cast<HTMLViewer*>(JourneySession::Named(screen, name));
    return viewer ? PlainTextOf(viewer->Document.GetText(false)) : std::string();
}

// The part of after that before lacks: after less its longest common
// start and end with before.
std::string Gained(const std::string& before, const std::string& after)
{
    // From "MA5 10" to "MA5 10 MA20 9" the common start is 6 bytes, and the result is " MA20 9".
    size_t start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start])
        ++start;
    // Back to a character's first byte.
    while (start > 0 && (static_cast<unsigned char>(after[start]) & 0xC0) == 0x80)
        --start;
    // The common end is counted only within what the start has left over, so the two never overlap
    // and the length below cannot go negative.
    size_t end = 0;
    while (end < before.size() - start && end < after.size() - start &&
           before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    return after.substr(start, after.size() - start - end);
}

}  // namespace

std::vector<JourneyLabel> KLineLabels(JourneySession& session)
{
    std::vector<JourneyLabel> found;
    auto* page = dynamic_cast<AnalyseKUI*>(session.FindScreen("AnalyseKUI"));
    if (!page)
        return found;
    const std::string screen = page->GetClassName();
    // The chart's caption lines follow the newest bar while no cursor
    // stands on one.
    auto settle = [&] { session.Frames(3); };
    // Only visible boxes of row 0 are tried, since the caption text compared below is read from
    // SubDescriptionViewer0 alone.
    for (int i = 0; i < AnalyseKUI::kOverlays; ++i) {
        CheckBox* box = page->GetOverlayBox(i);
        if (!box || !box->Visible || !page->IsOverlayBoxInRow(*box, 0))
            continue;
        const bool was = box->Checked;
        // A ticked box is cleared first, so that the text read as "off" lacks its series. The next
        // click ticks it again, which is also its old state.
        if (was) {
            session.Click(box);
            settle();
        }
        const std::string off = ViewerText(page, "SubDescriptionViewer0");
        session.Click(box);
        settle();
        const std::string on = ViewerText(page, "SubDescriptionViewer0");
        found.push_back({screen + ".CheckBox" + std::to_string(i), box->Caption, Gained(off, on)});
        // The box was clear at the start and is ticked now, so one more click puts it back.
        if (!was) {
            session.Click(box);
            settle();
        }
    }
    // Read before the loop, because each click below changes the selection and the old choice
    // would be lost.
    const int chosen = AnalyseKUI::GetSelectedIndicator();
    for (int i = 0; i < AnalyseKUI::kIndicators; ++i) {
        Button* button = page->GetFunctionButton(i);
        if (!button || !button->Visible)
            continue;
        session.Click(button);
        settle();
        // The whole line is taken here, not what it gained, as a press puts one indicator in place
        // of another instead of adding to the line.
        found.push_back({screen + ".FuncButton" + std::to_string(i), button->Caption,
                         ViewerText(page, "SubDescriptionViewer1")});
    }
    // Pressing the button that was selected at the start restores the page, and the frames after
    // it let the change take effect before the caller goes on.
    if (Button* back = page->GetFunctionButton(chosen)) {
        session.Click(back);
        settle();
    }
    return found;
}

#include "journeywalk.h"

#include "journeyfigures.h"
#include "journeysession.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/rtcontext.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The screens that come by themselves, not from a click: the School's
// notice, and the panel of it that a person sees.
constexpr const char* kArrivingScreen = "NotePopupUI";
constexpr const char* kArrivingPanel = "BgPanel";

std::string Where(const ShapeRect& r)
{
    char text[96];
    std::snprintf(text, sizeof text, "%dx%d at %d,%d", r.Width(), r.Height(), r.left, r.top);
    return text;
}

ShapeRect RectOf(const Control& c) { return ShapeRect(c.Left, c.Top, c.Left + c.Width, c.Top + c.Height); }

bool Overlap(const ShapeRect& a, const ShapeRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A figure as a person reads one: digits with signs and separators, and a
// unit of a character or two right after them ("12.35億"). A name with a
// code in it ("2330 台積電") is no figure.
bool IsFigureText(const std::string& text)
{
    constexpr size_t kLongestUnit = 6;  // two characters of UTF-8
    bool digit = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const char last = i > 0 ? text[i - 1] : ' ';
            const bool unitAfterFigure = (std::isdigit(static_cast<unsigned char>(last)) || last == '%');
            const bool restIsUnit = std::all_of(text.begin() + static_cast<long>(i), text.end(),
                                                [](char u) { return static_cast<unsigned char>(u) >= 0x80; });
            return digit && unitAfterFigure && restIsUnit && text.size() - i <= kLongestUnit;
        }
        if (c >= '0' && c <= '9')
            digit = true;
        else if (!std::strchr(".,%+-/() ", static_cast<char>(c)))
            return false;
    }
    return digit;
}

bool IsTimeOfDay(const std::string& text) { return text.find(':') != std::string::npos; }

// The figure without its sign: "+1.25" and "-1.25" read "1.25".
std::string Unsigned(const std::string& text)
{
    const size_t start = text.find_first_not_of("+- ");
    return start == std::string::npos ? std::string() : text.substr(start);
}

// A figure's colour as a person names it.
const char* HueName(JourneyHue hue)
{
    switch (hue) {
    case JourneyHue::Rise:
        return "red";
    case JourneyHue::Fall:
        return "green";
    case JourneyHue::Flat:
        return "white";
    case JourneyHue::Other:
        break;
    }
    return "in another colour";
}

bool HasDecimalPoint(const std::string& text)
{
    const size_t dot = text.find('.');
    return dot != std::string::npos && dot > 0 && dot + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[dot - 1])) &&
           std::isdigit(static_cast<unsigned char>(text[dot + 1]));
}

}  // namespace

void CheckNothingCovers(JourneyShot& shot, const std::vector<JourneyArea>& boxes,
                        const std::vector<JourneyArea>& controls)
{
    for (const JourneyArea& box : boxes) {
        if (box.rect.IsEmpty())
            continue;
        for (const JourneyArea& control : controls) {
            if (control.rect.IsEmpty() || !Overlap(box.rect, control.rect))
                continue;
            if (control.rect.Width() > box.rect.Width() && control.rect.Height() > box.rect.Height())
                continue;
            shot.findings.push_back({"covers", box.name + " over " + control.name,
                                     "box " + Where(box.rect) + ", control " + Where(control.rect)});
        }
    }
}

std::vector<JourneyArea> ArrivedBoxesInView(JourneySession& session)
{
    std::vector<JourneyArea> boxes;
    // A screen is listed once on its own and once among its parent's children.
    std::set<const UI*> seen;
    for (UI* ui : session.VisibleScreens()) {
        if (std::strcmp(ui->GetClassName(), kArrivingScreen) != 0 || !seen.insert(ui).second)
            continue;
        const Control* panel = JourneySession::Named(ui, kArrivingPanel);
        if (panel && panel->Visible)
            boxes.push_back({std::string(kArrivingScreen) + "." + kArrivingPanel, RectOf(*panel)});
    }
    return boxes;
}

bool ReachedFor(const Control& control)
{
    const bool reached = control.handlers.onClick || control.handlers.onMouseUp ||
                         dynamic_cast<const ScrollBar*>(&control) != nullptr;
    return reached && control.Visible && control.Pickable && control.Enabled && control.Width > 0 &&
           control.Height > 0;
}

std::vector<JourneyArea> ControlsUnderBoxes(JourneySession& session)
{
    std::vector<JourneyArea> found;
    RTContext* context = session.Context();
    UIManager* manager = context ? context->GetUIManager() : nullptr;
    if (!manager)
        return found;
    const std::vector<UI*> screens = session.VisibleScreens();
    std::set<const Control*> listed;
    std::function<void(Control*)> visit = [&](Control* control) {
        if (!control->Visible || !listed.insert(control).second)
            return;
        UI* owner = ReachedFor(*control) ? manager->FindUIOfControl(control) : nullptr;
        if (owner && owner->IsVisible() && std::strcmp(owner->GetClassName(), kArrivingScreen) != 0 &&
            std::find(screens.begin(), screens.end(), owner) != screens.end()) {
            const YRObject* object = owner->GetProject().FindObjectByControl(control);
            found.push_back({std::string(owner->GetClassName()) + "." + (object ? object->GetName() : "?"),
                             RectOf(*control)});
        }
        for (const RefPtr<Control>& child : control->GetChildren())
            visit(child.Get());
    };
    for (Control* control : manager->GetControlManager().GetControls())
        visit(control);
    return found;
}

namespace {

// A figure's form: its digits (with their thousands separators) each run
// one '#', its signs, points, brackets and unit as written: "+1,234.50億"
// reads "+#.#億".
std::string FormOf(const std::string& text)
{
    std::string form;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) ||
                           (text[i] == ',' && i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1])));
        if (!digit)
            form += text[i];
        else if (form.empty() || form.back() != '#')
            form += '#';
    }
    return form;
}

}  // namespace

void CheckFiguresShownAgain(JourneyShot& shot, const std::string& change,
                            const std::vector<ShapeDisplay::DrawnText>& before,
                            const std::vector<ShapeDisplay::DrawnText>& after)
{
    // A figure whose place shows another figure of its form in its colour
    // has moved on (a live index, a count of trades): it is shown newer.
    std::vector<ShapeDisplay::DrawnText> kept;
    for (const ShapeDisplay::DrawnText& t : before) {
        const bool newer = std::any_of(after.begin(), after.end(), [&](const ShapeDisplay::DrawnText& a) {
            return a.text != t.text && Overlap(a.box, t.box) && IsFigureText(a.text) &&
                   FormOf(a.text) == FormOf(t.text) && HueOf(a.color) == HueOf(t.color);
        });
        if (!newer)
            kept.push_back(t);
    }
    CheckFiguresKept(shot, change, kept, after);
}

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The code of four to six digits a text starts with (a list's row), or "".
std::string LeadingCode(const std::string& text)
{
    size_t begin = 0;
    while (begin < text.size() && text[begin] == ' ')
        ++begin;
    size_t end = begin;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    if (end - begin < 4 || end - begin > 6 || (end < text.size() && text[end] != ' '))
        return std::string();
    return text.substr(begin, end - begin);
}

// A trade list's row starts with its time, "10:29:45": the time, or "".
std::string LeadingTime(const std::string& text)
{
    const bool time = text.size() >= 8 && IsDigit(text[0]) && IsDigit(text[1]) && text[2] == ':' &&
                      IsDigit(text[3]) && IsDigit(text[4]) && text[5] == ':' && IsDigit(text[6]) &&
                      IsDigit(text[7]) && (text.size() == 8 || text[8] == ' ');
    return time ? text.substr(0, 8) : std::string();
}

// Whether text holds figure as a figure of its own: not as a part of a
// longer number ("0.7" is not in "10.75").
bool HoldsFigure(const std::string& text, const std::string& figure)
{
    for (size_t at = text.find(figure); at != std::string::npos; at = text.find(figure, at + 1)) {
        const size_t end = at + figure.size();
        const bool clearBefore = at == 0 || (!IsDigit(text[at - 1]) && text[at - 1] != '.');
        const bool clearAfter = end >= text.size() || (!IsDigit(text[end]) && text[end] != '.');
        if (clearBefore && clearAfter)
            return true;
    }
    return false;
}

// The texts of before that belong to a list's row the view after no longer
// shows at all: a list of the same rows holds fewer of them at another
// size, and its last row goes below its edge. A row is the text that starts
// with its code, down to the next such text of the list, from the code's
// left edge across sixteen of its lines.
std::set<const ShapeDisplay::DrawnText*> RowsNotShown(const std::vector<ShapeDisplay::DrawnText>& before,
                                                      const std::vector<ShapeDisplay::DrawnText>& after)
{
    // A list draws the row under its edge too, clipped out of view: that row
    // is not shown.
    // A trade list's rows are keyed by their times: new trades push the
    // oldest rows below its edge. Only while the list still shows trades
    // (times at the same left edge after): a list gone whole is no list
    // that moved on.
    std::set<std::string> codesAfter;
    std::vector<int> timeColumnsAfter;
    for (const ShapeDisplay::DrawnText& t : after) {
        const int shownTop = t.clipping ? std::max(t.box.top, t.clip.top) : t.box.top;
        const int shownBottom = t.clipping ? std::min(t.box.bottom, t.clip.bottom) : t.box.bottom;
        if (2 * (shownBottom - shownTop) < t.box.Height())
            continue;
        const std::string code = LeadingCode(t.text);
        if (!code.empty())
            codesAfter.insert(code);
        const std::string time = LeadingTime(t.text);
        if (!time.empty()) {
            codesAfter.insert(time);
            timeColumnsAfter.push_back(t.box.left);
        }
    }
    auto keyOf = [&timeColumnsAfter](const ShapeDisplay::DrawnText& t) {
        const std::string code = LeadingCode(t.text);
        if (!code.empty())
            return code;
        const std::string time = LeadingTime(t.text);
        const int near = std::max(1, t.box.Height()) / 2;
        for (const int left : timeColumnsAfter)
            if (!time.empty() && std::abs(left - t.box.left) <= near)
                return time;
        return std::string();
    };
    std::set<const ShapeDisplay::DrawnText*> gone;
    for (const ShapeDisplay::DrawnText& row : before) {
        const std::string code = keyOf(row);
        if (code.empty() || codesAfter.count(code))
            continue;
        const int line = std::max(1, row.box.Height());
        const int left = row.box.left - line / 2, right = row.box.left + 16 * line;
        // A row's figures may stand a little above its code (a price beside
        // the name's first line). A list clips each cell to its own visible
        // part: the row ends where the next code's row begins, or four lines
        // down.
        const int lead = (3 * line) / 4;
        int bottom = row.box.top - lead + 4 * line;
        for (const ShapeDisplay::DrawnText& next : before)
            if (&next != &row && std::abs(next.box.left - row.box.left) <= line / 2 &&
                next.box.top > row.box.top && !keyOf(next).empty())
                bottom = std::min(bottom, next.box.top - lead);
        for (const ShapeDisplay::DrawnText& t : before) {
            const int cy = (t.box.top + t.box.bottom) / 2;
            if (t.box.left >= left && t.box.left < right && cy >= row.box.top - lead && cy < bottom)
                gone.insert(&t);
        }
    }
    return gone;
}

}  // namespace

void CheckFiguresKept(JourneyShot& shot, const std::string& change,
                      const std::vector<ShapeDisplay::DrawnText>& before,
                      const std::vector<ShapeDisplay::DrawnText>& after)
{
    const std::set<const ShapeDisplay::DrawnText*> rowsGone = RowsNotShown(before, after);
    // The texts after, in the order drawn, run together by colour: a line
    // wrapped at another place may cut a figure in two ("達7.73", "%。").
    std::map<JourneyHue, std::string> runTogether;
    for (const ShapeDisplay::DrawnText& a : after)
        runTogether[HueOf(a.color)] += a.text;
    // How often each figure shows after, in all and in each colour, and
    // each figure's sign by its unsigned body.
    std::map<std::string, int> shown;
    std::map<std::pair<std::string, JourneyHue>, int> shownIn;
    std::map<std::string, std::string> bySign;
    for (const ShapeDisplay::DrawnText& t : after) {
        if (!IsFigureText(t.text) || IsTimeOfDay(t.text))
            continue;
        ++shown[t.text];
        ++shownIn[{t.text, HueOf(t.color)}];
        bySign.emplace(Unsigned(t.text), t.text);
    }
    // Figures shown again in their colour first: a figure drawn twice, once
    // signed and once plain, keeps both where it shows in both again.
    std::vector<const ShapeDisplay::DrawnText*> unmatched;
    for (const ShapeDisplay::DrawnText& t : before) {
        if (!IsFigureText(t.text) || IsTimeOfDay(t.text))
            continue;
        int& inColour = shownIn[{t.text, HueOf(t.color)}];
        if (inColour > 0) {
            --inColour;
            --shown[t.text];
        } else {
            unmatched.push_back(&t);
        }
    }
    std::set<std::string> named;
    for (const ShapeDisplay::DrawnText* t : unmatched) {
        if (rowsGone.count(t))
            continue;
        // A line wrapped at another place: the figure now stands inside a
        // longer text ("達7.73%。") or across two lines, or a piece of one
        // ("(-0.76") is now whole, in its colour.
        const auto same = runTogether.find(HueOf(t->color));
        const bool rewrapped = t->text.size() >= 5 && same != runTogether.end() && HoldsFigure(same->second, t->text);
        if (rewrapped)
            continue;
        auto kept = shown.find(t->text);
        if (kept != shown.end() && kept->second > 0) {
            --kept->second;
            // The same text in another colour: a rise or fall that lost its
            // colour (or turned) no longer says its sign.
            const JourneyHue was = HueOf(t->color);
            if ((was == JourneyHue::Rise || was == JourneyHue::Fall) && named.insert(t->text).second)
                shot.findings.push_back({"lost", t->text + " loses its " + HueName(was) + " " + change,
                                         Where(t->box)});
            continue;
        }
        // Once only for a figure the view shows several times.
        if (kept != shown.end() || !named.insert(t->text).second)
            continue;
        const auto other = bySign.find(Unsigned(t->text));
        const std::string detail = other != bySign.end() && other->second != t->text
                                       ? t->text + " reads " + other->second + " " + change
                                       : t->text + " is gone " + change;
        shot.findings.push_back({"lost", detail, Where(t->box)});
    }
}

void CheckOldFigures(JourneyShot& shot, const std::string& tab, const JourneyStockView& before,
                     const JourneyStockView& first, const JourneyStockView& settled, const JourneyStock& was,
                     const JourneyStock& now)
{
    std::set<std::string> old, own;
    for (const std::string& text : before.pageTexts)
        if (IsFigureText(text) && !IsTimeOfDay(text) && HasDecimalPoint(text))
            old.insert(text);
    for (const std::string& text : settled.pageTexts)
        own.insert(text);
    std::set<std::string> named;
    for (const std::string& text : first.pageTexts) {
        if (!old.count(text) || own.count(text) || !named.insert(text).second)
            continue;
        shot.findings.push_back({"stale",
                                 tab + ": the first frame after " + was.code + " changed to " + now.code +
                                     " shows " + was.code + "'s figures",
                                 text});
    }
}

std::vector<std::string> ScreensNotShown(const std::vector<std::string>& registered,
                                         const std::set<std::string>& shown)
{
    std::vector<std::string> missing;
    for (const std::string& name : registered)
        if (!shown.count(name) && std::find(missing.begin(), missing.end(), name) == missing.end())
            missing.push_back(name);
    std::sort(missing.begin(), missing.end());
    return missing;
}

std::set<std::string> ScreensOf(const JourneyShot& shot)
{
    std::set<std::string> names;
    size_t start = 0;
    while (start <= shot.screens.size()) {
        const size_t end = std::min(shot.screens.find('+', start), shot.screens.size());
        if (end > start)
            names.insert(shot.screens.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

const std::vector<JourneyLink>& JourneyMarketLinks()
{
    // The listed market's overview (the first tab) and the OTC market's
    // (the second). The counts' panel takes a press on its labels: its
    // second and third show the new highs and lows.
    static const std::vector<JourneyLink> links = {
        {0, "Market1UI", "FullButton", "IndustryListUI"},
        {0, "Market1UI", "ViewRankButton", "StockRankingUI"},
        {0, "Market1UI", "ViewButton", "RiseFallUI"},
        {0, "Market1UI", "CountLabel1", "NewHighLowListUI"},
        {1, "Market2UI", "RankViewButton1", "WarrantFlowRankingUI"},
    };
    return links;
}

void CheckLinkOpened(JourneyShot& shot, const JourneyLink& link, const std::string& shown)
{
    if (shown == link.opens)
        return;
    shot.findings.push_back({"stuck",
                             std::string(link.from) + "'s " + link.control + " showed " +
                                 (shown.empty() || shown == "none" ? std::string("no page") : shown) + ", not " +
                                 link.opens,
                             shown});
}

#include "journeychecks.h"

#include "journeyfigures.h"
#include "journeyranges.h"
#include "journeysession.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/display/decodedpicture.h"
#include "Vexo/display/glesdisplay.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/memo.h"
#include "Vexo/widgets/memovscrollbar.h"
#include "Vexo/widgets/scrollbar.h"
#include "platform/gameform.h"
#include "source/charts/marketbigkui.h"
#include "source/charts/warrantchartframeui.h"
#include "source/charts/warrantkchartui.h"
#include "source/frame/rtcontext.h"
#include "source/market/brokerpreset.h"
#include "source/market/stockinfo.h"
#include "source/market/stringpreset.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/viewblockui.h"
#include "source/realtime/viewchartui.h"
#include "source/realtime/warrantrealtimechartui.h"
#include "source/shell/mainframeui.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <typeinfo>

namespace {

// How far a text's box may pass its clip before it counts as cut: a pixel
// sideways; up and down the box holds the font's whole line height, whose
// outer rows are mostly empty.
constexpr int kSideSlack = 1;

int VerticalSlack(const ShapeRect& box) { return std::max(2, box.Height() / 4); }

// A clip this many of a text's lines tall is a scrolling view, not a label.
constexpr int kListLines = 3;

// "更新 ": the label before the date of a page's day figures.
constexpr int kFiguresDateLabel = 10010;

std::string Where(const ShapeRect& r)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", r.left, r.top, r.right, r.bottom);
    return text;
}

ShapeRect Intersect(const ShapeRect& a, const ShapeRect& b)
{
    return ShapeRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom));
}

bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// What the viewer can see of a text: its box within its clip and the window.
ShapeRect Seen(const ShapeDisplay::DrawnText& t, int width, int height)
{
    ShapeRect seen = Intersect(t.box, ShapeRect(0, 0, width, height));
    if (t.clipping)
        seen = Intersect(seen, t.clip);
    return seen;
}

// The last row of a list box several rows tall, cut only by the list's
// bottom edge: the rows go on below, as a scrolling list's do. A list clips
// each cell to its own visible part, so the clip alone does not tell.
bool PartlyShownLastRow(const ShapeDisplay::DrawnText& t, const std::vector<JourneyList>& lists)
{
    if (!t.clipping)
        return false;
    for (const JourneyList& list : lists) {
        const ShapeRect& r = list.rect;
        if (list.rowHeight <= 0 || r.Height() < kListLines * list.rowHeight)
            continue;
        // The list's cells end a pixel past its bottom edge, so a row that
        // starts right at that edge shows that pixel alone.
        const bool inside = t.clip.left >= r.left - kSideSlack && t.clip.right <= r.right + kSideSlack &&
                            t.clip.top >= r.top && t.clip.top <= r.bottom;
        const bool atBottom = std::abs(t.clip.bottom - r.bottom) <= 2;
        const bool topShown = t.box.top >= t.clip.top - VerticalSlack(t.box);
        if (inside && atBottom && topShown && t.box.bottom > t.clip.bottom)
            return true;
    }
    return false;
}

// A text cut by the top edge of a list or text box that shows its first
// row there: nothing is scrolled out above, so its top half is simply lost
// (a text box's first line drawn centred on its top edge).
bool CutByATopAtRest(const ShapeDisplay::DrawnText& t, const std::vector<JourneyList>& lists)
{
    if (!t.clipping || t.box.top >= t.clip.top - VerticalSlack(t.box))
        return false;
    for (const JourneyList& list : lists) {
        const ShapeRect& r = list.rect;
        if (list.atTop && std::abs(t.clip.top - r.top) <= 2 && t.clip.left >= r.left - kSideSlack &&
            t.clip.right <= r.right + kSideSlack)
            return true;
    }
    return false;
}

// A text wholly outside its own clip that is no row of a list scrolled out
// of view: it lies beside the clip (level with it), or above or below a clip
// too short to be a list.
bool PushedOutOfItsClip(const ShapeDisplay::DrawnText& t, const ShapeRect& window,
                        const std::vector<JourneyList>& lists)
{
    if (!t.clipping || t.clip.Width() <= 0 || t.clip.Height() <= 0)
        return false;
    // A clip or a text the window does not show is scrolled out of view.
    const ShapeRect shown = Intersect(t.clip, window);
    const ShapeRect boxShown = Intersect(t.box, window);
    if (shown.Width() <= 0 || shown.Height() <= 0 || boxShown.Width() <= 0 || boxShown.Height() <= 0)
        return false;
    const bool left = t.box.right <= t.clip.left;
    const bool right = t.box.left >= t.clip.right;
    const bool level = t.box.bottom > t.clip.top && t.box.top < t.clip.bottom;
    const bool aboveOrBelow = t.box.bottom <= t.clip.top || t.box.top >= t.clip.bottom;
    if ((left || right) && level) {
        // A list clips each cell to its visible part: a column scrolled
        // sideways past the list's edge keeps a cell no wider than a sliver.
        for (const JourneyList& list : lists) {
            const ShapeRect& r = list.rect;
            const bool inside = t.clip.top >= r.top - 2 && t.clip.bottom <= r.bottom + 2 &&
                                t.clip.left >= r.left - 2 && t.clip.right <= r.right + 2;
            if (inside && ((right && std::abs(t.clip.right - r.right) <= 2) ||
                           (left && std::abs(t.clip.left - r.left) <= 2)))
                return false;
        }
        return true;
    }
    return aboveOrBelow && !left && !right && t.clip.Height() < kListLines * t.box.Height();
}

bool Within(const ShapeRect& r, const ShapeRect& area, int slack)
{
    return r.left >= area.left - slack && r.top >= area.top - slack && r.right <= area.right + slack &&
           r.bottom <= area.bottom + slack;
}

ShapeRect RectOf(const Control& c) { return ShapeRect(c.Left, c.Top, c.Left + c.Width, c.Top + c.Height); }

// A text in a scrolling view's content whose every cut edge is where the
// view or the window ends: the view scrolls the rest of it into sight.
bool ScrolledPartlyOut(const ShapeDisplay::DrawnText& t, const ShapeRect& limit, const ShapeRect& window,
                       const std::vector<JourneyScrollView>& views)
{
    const int vertical = VerticalSlack(t.box);
    auto endsSight = [](int edge, int view, int win) {
        return std::abs(edge - view) <= 2 || std::abs(edge - win) <= 2;
    };
    for (const JourneyScrollView& v : views) {
        if (!Within(v.view, window, 2) || !Within(t.box, v.content, 2))
            continue;
        if (t.box.left < limit.left - kSideSlack && !endsSight(limit.left, v.view.left, window.left))
            continue;
        if (t.box.right > limit.right + kSideSlack && !endsSight(limit.right, v.view.right, window.right))
            continue;
        if (t.box.top < limit.top - vertical && !endsSight(limit.top, v.view.top, window.top))
            continue;
        if (t.box.bottom > limit.bottom + vertical && !endsSight(limit.bottom, v.view.bottom, window.bottom))
            continue;
        return true;
    }
    return false;
}

int LayerOf(const JourneyShot& shot, size_t text) { return text < shot.layer.size() ? shot.layer[text] : 0; }

void CheckTexts(JourneyShot& shot, const std::vector<JourneyList>& lists, const std::vector<JourneyScrollView>& views)
{
    const ShapeRect window(0, 0, shot.width, shot.height);
    struct Shown {
        ShapeRect first;
        const ShapeDisplay::DrawnText* second;
        size_t index;
    };
    std::vector<Shown> shown;
    for (size_t i = 0; i < shot.texts.size(); ++i) {
        const ShapeDisplay::DrawnText& t = shot.texts[i];
        if (Blank(t.text) || (i < shot.covered.size() && shot.covered[i]))
            continue;
        ShapeRect seen = Seen(t, shot.width, shot.height);
        const ShapeRect limit = t.clipping ? Intersect(t.clip, window) : window;
        const int vertical = VerticalSlack(t.box);
        if (seen.Width() <= 0 || seen.Height() <= 0) {
            // Wholly clipped away: a list's row scrolled out of view above or
            // below, unless it was pushed out of its own clip sideways or out
            // of a clip one or two lines tall (a line too long for its cell,
            // wrapped onto a line the cell has no room for).
            if (PushedOutOfItsClip(t, window, lists) && !ScrolledPartlyOut(t, limit, window, views))
                shot.findings.push_back({"clipped", t.text, "text " + Where(t.box) + " clip " + Where(t.clip)});
            continue;
        }
        const bool cutSide = t.box.left < limit.left - kSideSlack || t.box.right > limit.right + kSideSlack;
        const bool cutEnd = t.box.top < limit.top - vertical || t.box.bottom > limit.bottom + vertical;
        // A row cut only by the top or bottom edge of a view several lines
        // tall is a list's row scrolled half into view: the list goes on past
        // the edge, as lists do.
        const bool scrolledRow = !cutSide && !CutByATopAtRest(t, lists) &&
                                 ((t.clipping && limit.Height() >= kListLines * t.box.Height()) ||
                                  PartlyShownLastRow(t, lists));
        if ((cutSide || (cutEnd && !scrolledRow)) && !ScrolledPartlyOut(t, limit, window, views)) {
            const bool byWindow = t.box.left < -kSideSlack || t.box.right > shot.width + kSideSlack ||
                                  t.box.top < -vertical || t.box.bottom > shot.height + vertical;
            shot.findings.push_back({byWindow ? "outside" : "clipped", t.text,
                                     "text " + Where(t.box) + " clip " + Where(limit)});
        }
        shown.push_back({seen, &t, i});
    }
    // Texts over texts: more than a sliver of two visible boxes shared.
    std::set<std::string> reported;
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const ShapeRect& a = shown[i].first;
            const ShapeRect& b = shown[j].first;
            ShapeRect both = Intersect(a, b);
            if (both.Width() <= 2 || both.Height() <= 0)
                continue;
            const ShapeDisplay::DrawnText& ta = *shown[i].second;
            const ShapeDisplay::DrawnText& tb = *shown[j].second;
            // A notice or dialog over a page hides what lies under it: a
            // line of the page reaching in under its edge is covered there,
            // not overlapped (whether the box covers a control is a check of
            // its own).
            if (LayerOf(shot, shown[i].index) != LayerOf(shot, shown[j].index))
                continue;
            // Against the texts' whole heights: a row scrolled all but a
            // sliver out of view does not cover the row next to it.
            const int lower = std::min(ta.box.Height(), tb.box.Height());
            if (both.Height() * 2 < lower)
                continue;
            // The same text drawn twice in nearly one place is a shadow or an
            // outline, not an overlap.
            if (ta.text == tb.text && std::abs(ta.box.left - tb.box.left) <= 2 && std::abs(ta.box.top - tb.box.top) <= 2)
                continue;
            std::string key = ta.text + "|" + tb.text;
            if (!reported.insert(key).second)
                continue;
            shot.findings.push_back({"overlap", ta.text + " / " + tb.text, Where(a) + " " + Where(b)});
        }
    }
    for (const auto& entry : shown) {
        const std::string& text = entry.second->text;
        const bool cell = std::any_of(lists.begin(), lists.end(), [&](const JourneyList& list) {
            return list.rowCount > 1 && Within(entry.second->box, list.rect, 2);
        });
        if (!cell && (text.find("無資料") != std::string::npos || text.find("查無資料") != std::string::npos))
            shot.findings.push_back({"nodata", text, Where(entry.first)});
    }
}

// A screen that lies over the page it was opened from: a dialog, the filter
// and clipboard menus, the School's signal box, and a warrant's own page,
// which covers the whole content area of the main frame while it is up.
bool OverPageByDesign(UI* ui)
{
    if (!ui)
        return false;
    if (ui->IsModal() || ui->HasDialogButtons())
        return true;
    static const std::set<std::string> kOverlays = {"NotePopupUI", "ClipboardMenuUI", "FilterUI",
                                                    "WarrantChartFrameUI"};
    return kOverlays.count(ui->GetClassName()) > 0;
}

// The pages a shown warrant page holds (its two intraday charts with their
// order books, or its K-line chart): they stand at the top level beside the
// page frame they are drawn in, and the intraday view shows two of each.
std::set<const UI*> WarrantPagesShown(UIManager& manager)
{
    std::set<const UI*> pages;
    for (UI* ui : manager.Snapshot()) {
        auto* frame = dynamic_cast<WarrantChartFrameUI*>(ui);
        if (!frame || !frame->IsVisible())
            continue;
        for (WarrantRealtimeChartUI* chart : {frame->GetWarrantPage(), frame->GetUnderlyingPage()})
            if (chart) {
                pages.insert(chart);
                if (const UI* book = chart->GetFivePrice())
                    pages.insert(book);
            }
        if (frame->GetKLinePage())
            pages.insert(frame->GetKLinePage());
    }
    return pages;
}

// Such a screen, or a page inside one (the warrant page's charts).
bool WithinOverPage(UI* ui, const std::set<const UI*>& warrantPages)
{
    for (; ui; ui = ui->GetParent())
        if (OverPageByDesign(ui) || warrantPages.count(ui))
            return true;
    return false;
}

// Texts of other screens that a dialog, menu or notice was drawn over: its
// body hides them.
void MarkCovered(JourneySession& session, JourneyShot& shot, const std::vector<const Control*>& painters)
{
    shot.covered.assign(shot.texts.size(), false);
    shot.layer.assign(shot.texts.size(), 0);
    RTContext* context = session.Context();
    UIManager* manager = context ? context->GetUIManager() : nullptr;
    if (!manager)
        return;
    std::map<const Control*, UI*> owners;
    std::vector<UI*> ownerOf(painters.size(), nullptr);
    for (size_t i = 0; i < painters.size(); ++i) {
        if (!painters[i])
            continue;
        auto found = owners.find(painters[i]);
        if (found == owners.end())
            found = owners.emplace(painters[i], manager->FindUIOfControl(painters[i])).first;
        ownerOf[i] = found->second;
    }
    int layer = 0;
    for (UI* cover : session.VisibleScreens()) {
        if (!OverPageByDesign(cover))
            continue;
        ++layer;
        for (size_t i = 0; i < ownerOf.size() && i < shot.layer.size(); ++i)
            if (ownerOf[i] == cover)
                shot.layer[i] = layer;
        // Where the dialog's own drawing begins, and what its top controls span.
        size_t first = ownerOf.size();
        for (size_t i = 0; i < ownerOf.size() && first == ownerOf.size(); ++i)
            if (ownerOf[i] == cover)
                first = i;
        ShapeRect body(0, 0, 0, 0);
        bool any = false;
        for (Control* control : manager->GetControlManager().GetControls()) {
            if (!control->Visible || !cover->ContainsControl(control))
                continue;
            const ShapeRect r(control->Left, control->Top, control->Left + control->Width,
                              control->Top + control->Height);
            body = any ? ShapeRect(std::min(body.left, r.left), std::min(body.top, r.top),
                                   std::max(body.right, r.right), std::max(body.bottom, r.bottom))
                       : r;
            any = true;
        }
        if (!any)
            continue;
        for (size_t i = 0; i < first && i < shot.texts.size(); ++i) {
            const ShapeRect& b = shot.texts[i].box;
            const int cx = (b.left + b.right) / 2;
            const int cy = (b.top + b.bottom) / 2;
            if (ownerOf[i] != cover && cx >= body.left && cx < body.right && cy >= body.top && cy < body.bottom)
                shot.covered[i] = true;
        }
    }
}

// The layout name of a control among the visible screens' objects, else "".
std::string NameOf(const std::vector<UI*>& screens, const Control* control, std::string* screenName)
{
    for (UI* ui : screens) {
        if (const YRObject* object = ui->GetProject().FindObjectByControl(control)) {
            if (screenName)
                *screenName = ui->GetClassName();
            return object->GetName();
        }
    }
    return std::string();
}

// Calls each for every visible control of the window, a parent before its
// children; answers the window's UI manager, or null when there is none.
UIManager* VisitShownControls(JourneySession& session, const std::function<void(const Control*)>& each)
{
    RTContext* context = session.Context();
    UIManager* manager = context ? context->GetUIManager() : nullptr;
    if (!manager)
        return nullptr;
    std::function<void(const Control*)> visit = [&](const Control* control) {
        if (!control->Visible)
            return;
        each(control);
        for (const RefPtr<Control>& child : control->GetChildren())
            visit(child.Get());
    };
    for (Control* control : manager->GetControlManager().GetControls())
        visit(control);
    return manager;
}

// The scrolling views in the window: for each scroll bar with a range, the
// largest panel of its screen that ends where the bar begins (left of a
// vertical bar, above a horizontal one) and lies along it, its content
// widened by as far as the bar can still move it.
std::vector<JourneyScrollView> ScrollViewsInView(JourneySession& session)
{
    std::vector<JourneyScrollView> views;
    std::vector<const ScrollBar*> bars;
    UIManager* manager = VisitShownControls(session, [&](const Control* control) {
        if (const auto* bar = dynamic_cast<const ScrollBar*>(control); bar && bar->Max > bar->Min)
            bars.push_back(bar);
    });
    if (!manager)
        return views;
    std::map<const Control*, size_t> byView;
    for (const ScrollBar* bar : bars) {
        UI* screen = manager->FindUIOfControl(bar);
        if (!screen)
            continue;
        const ShapeRect b = RectOf(*bar);
        const bool horizontal = bar->IsHorizontal();
        const Control* view = nullptr;
        long long largest = 0;
        const YRProject& project = screen->GetProject();
        for (int i = 0; i < project.ObjectCount(); ++i) {
            const Control* c = project.GetObject(i)->GetControl();
            if (!c || !c->Visible || dynamic_cast<const ScrollBar*>(c))
                continue;
            const ShapeRect r = RectOf(*c);
            const bool along = horizontal ? std::abs(r.bottom - b.top) <= 2 && r.left >= b.left - 2 &&
                                                r.right <= b.right + 2 && r.Width() * 2 >= b.Width()
                                          : std::abs(r.right - b.left) <= 2 && r.top >= b.top - 2 &&
                                                r.bottom <= b.bottom + 2 && r.Height() * 2 >= b.Height();
            const long long area = static_cast<long long>(r.Width()) * r.Height();
            if (along && area > largest) {
                view = c;
                largest = area;
            }
        }
        if (!view)
            continue;
        auto found = byView.find(view);
        if (found == byView.end()) {
            found = byView.emplace(view, views.size()).first;
            views.push_back({RectOf(*view), RectOf(*view)});
        }
        ShapeRect& content = views[found->second].content;
        const int before = bar->Position - bar->Min;
        const int after = bar->Max - bar->Position;
        if (horizontal) {
            content.left = std::min(content.left, views[found->second].view.left - before);
            content.right = std::max(content.right, views[found->second].view.right + after);
        } else {
            content.top = std::min(content.top, views[found->second].view.top - before);
            content.bottom = std::max(content.bottom, views[found->second].view.bottom + after);
        }
    }
    return views;
}

void CheckControls(JourneySession& session, JourneyShot& shot, const std::vector<JourneyScrollView>& views)
{
    RTContext* context = session.Context();
    UIManager* manager = context ? context->GetUIManager() : nullptr;
    if (!manager)
        return;
    ControlManager& controls = manager->GetControlManager();
    const std::vector<UI*> screens = session.VisibleScreens();
    const std::set<const UI*> warrantPages = WarrantPagesShown(*manager);
    std::function<void(Control*)> visit = [&](Control* control) {
        if (!control->Visible)
            return;
        std::string screen;
        const std::string name = NameOf(screens, control, &screen);
        const ShapeRect r(control->Left, control->Top, control->Left + control->Width,
                          control->Top + control->Height);
        if (!name.empty() && control->Width > 0 && control->Height > 0) {
            // Lies wholly or partly outside the window. A panel over the
            // whole window is a background scaled to cover it (its picture
            // keeps its proportions) or a modal cover: its overhang is cut
            // off on purpose.
            const bool wholeWindow = r.left <= 0 && r.top <= 0 && r.right >= shot.width && r.bottom >= shot.height;
            // A School signal box that has just come slides up from below
            // the window: until it reaches the window it is not seen at all.
            const bool arrivingNotice = screen == "NotePopupUI" && r.top >= shot.height;
            // A control in a scrolling view's content is scrolled out of
            // sight: the view's bars bring it back.
            if (!wholeWindow && !arrivingNotice && !ReachableByScrolling(r, shot.width, shot.height, views) &&
                (r.left < -2 || r.top < -2 || r.right > shot.width + 2 || r.bottom > shot.height + 2))
                shot.findings.push_back({"outside", screen + "." + name, "control " + Where(r)});
            // A clickable control in the window that a click at its centre
            // does not reach.
            const int cx = control->Left + control->Width / 2;
            const int cy = control->Top + control->Height / 2;
            if (control->handlers.onClick && control->Pickable && control->Enabled && cx >= 0 && cy >= 0 &&
                cx < shot.width && cy < shot.height) {
                Control* hit = controls.ControlAtPoint(cx, cy);
                // A panel over the whole window is a modal dialog's cover: what
                // lies under it is out of reach on purpose while it is up.
                const bool cover = hit && hit->Left <= 0 && hit->Top <= 0 && hit->Left + hit->Width >= shot.width &&
                                   hit->Top + hit->Height >= shot.height;
                if (hit && !cover && hit != control && !control->IsOrContains(hit) && !hit->IsOrContains(control)) {
                    std::string hitScreen;
                    std::string hitName = NameOf(screens, hit, &hitScreen);
                    // The screen opened last, and a dialog, menu or notice
                    // whenever it came (the School's signal boxes arrive at any
                    // time), lie over the page on purpose: what they cover is
                    // hidden, not lost.
                    const bool opened =
                        hitScreen != screen && (WithinOverPage(manager->FindUIOfControl(hit), warrantPages) ||
                                                (!screens.empty() && hitScreen == screens.back()->GetClassName()));
                    if (!opened)
                        shot.findings.push_back({"unreachable", screen + "." + name + " under " + hitScreen + "." +
                                                                (hitName.empty() ? "?" : hitName),
                                             "control " + Where(r)});
                }
            }
        }
        for (const RefPtr<Control>& child : control->GetChildren())
            visit(child.Get());
    };
    for (Control* control : controls.GetControls())
        visit(control);
}

// The cells of a shown chart wall: screens of their own beside the wall, a
// grid of charts of one kind by design.
std::set<const UI*> WallCellsShown(UIManager& manager)
{
    std::set<const UI*> cells;
    for (UI* ui : manager.Snapshot()) {
        auto* wall = dynamic_cast<ViewBlockUI*>(ui);
        if (!wall || !wall->IsVisible())
            continue;
        for (int i = 0; UI* cell = wall->GetCells().Get(i); ++i)
            cells.insert(cell);
    }
    return cells;
}

// A screen that stands at the top level more than once is a hidden page's
// panel that stayed on show: only one of each can belong to the page in view.
// The manager lists child screens too; a child of a shown screen is a part
// of it (the browse chart shows its order book and its trade list, two of a
// kind), while one whose parent is hidden stayed on show by itself.
void CheckStrays(JourneySession& session, JourneyShot& shot)
{
    RTContext* context = session.Context();
    UIManager* manager = context ? context->GetUIManager() : nullptr;
    if (!manager)
        return;
    const std::set<const UI*> warrantPages = WarrantPagesShown(*manager);
    const std::set<const UI*> wallCells = WallCellsShown(*manager);
    std::map<std::string, int> shown;
    for (UI* ui : manager->Snapshot()) {
        if (!ui || !ui->IsVisible() || ui->IsClosing() || warrantPages.count(ui) || wallCells.count(ui))
            continue;
        if (const UI* parent = ui->GetParent(); parent && parent->IsVisible() && !parent->IsClosing())
            continue;
        ++shown[ui->GetClassName()];
    }
    for (const auto& entry : shown)
        if (entry.second > 1)
            shot.findings.push_back({"showthrough", entry.first, std::to_string(entry.second) + " on show"});
}

// The list boxes in view, in window coordinates.
std::vector<JourneyList> ListsInView(JourneySession& session)
{
    std::vector<JourneyList> lists;
    VisitShownControls(session, [&](const Control* control) {
        if (const auto* list = dynamic_cast<const ListBox*>(control))
            lists.push_back({ShapeRect(list->Left, list->Top, list->Left + list->Width, list->Top + list->Height),
                             list->ItemHeight, false, list->GetRowCount()});
        // A text box of several lines is a list of its lines.
        if (const auto* memo = dynamic_cast<const Memo*>(control)) {
            const ScrollBar* bar = memo->GetVScrollBar();
            lists.push_back({ShapeRect(memo->Left, memo->Top, memo->Left + memo->Width, memo->Top + memo->Height),
                             memo->LineHeight, !bar || bar->Position <= bar->Min});
        }
    });
    return lists;
}

// The list boxes in view that hold rows: the part of their rows area (below
// the header) inside the window.
std::vector<JourneyTable> TablesInView(JourneySession& session, int width, int height)
{
    std::vector<JourneyTable> tables;
    const std::vector<UI*> screens = session.VisibleScreens();
    VisitShownControls(session, [&](const Control* control) {
        const auto* list = dynamic_cast<const ListBox*>(control);
        if (!list || list->Items.empty())
            return;
        const ShapeRect rows = Intersect(ShapeRect(list->Left, list->Top + list->GetHeaderShown(),
                                                   list->Left + list->Width, list->Top + list->Height),
                                         ShapeRect(0, 0, width, height));
        if (rows.Width() <= 0 || rows.Height() <= 0)
            return;
        std::string screen;
        const std::string name = NameOf(screens, list, &screen);
        tables.push_back({(screen.empty() ? "?" : screen) + "." + (name.empty() ? "?" : name), rows,
                          list->GetRowCount()});
    });
    return tables;
}

// The stock cells of a shown chart wall (not its index and futures cells),
// and the market page's minute charts.
std::vector<JourneyChartCell> ChartCellsInView(JourneySession& session)
{
    std::vector<JourneyChartCell> cells;
    RTContext* context = session.Context();
    UIManager* manager = context ? context->GetUIManager() : nullptr;
    if (!manager)
        return cells;
    for (const UI* ui : WallCellsShown(*manager)) {
        const auto* cell = dynamic_cast<const ViewChartUI*>(ui);
        if (!cell || !cell->IsVisible() || std::strcmp(cell->GetClassName(), "ViewChartUI") != 0 || !cell->GetStock())
            continue;
        const Control* chart = JourneySession::Named(const_cast<ViewChartUI*>(cell), "ChartPanel");
        if (!chart || !chart->Visible)
            continue;
        cells.push_back({"ViewChartUI " + cell->GetStock()->code, RectOf(*chart), cell->GetStock()->matchTime,
                         cell->GetBars().size()});
    }
    // The market page's minute charts: an instrument that has traded draws
    // its day, however few its minutes.
    for (UI* ui : session.VisibleScreens()) {
        const auto* market = dynamic_cast<const MarketBigKUI*>(ui);
        const Control* chart = market ? market->GetRealTimePanel() : nullptr;
        if (!chart || !chart->Visible)
            continue;
        const std::string& t = market->GetLastTrade();
        std::string matchTime;
        if (t.size() == 14)
            matchTime = t.substr(0, 4) + "/" + t.substr(4, 2) + "/" + t.substr(6, 2) + " " + t.substr(8, 2) + ":" +
                        t.substr(10, 2) + ":" + t.substr(12, 2);
        cells.push_back({"MarketBigKUI " + market->GetSymbol(), RectOf(*chart), matchTime, market->GetMinutes().size()});
    }
    return cells;
}

std::string TodayInTaiwan()
{
    tm now{};
    TimeUtil::NowTaiwan(now);
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    return text;
}

std::string DescribeScreens(JourneySession& session)
{
    std::string text;
    for (UI* ui : session.VisibleScreens()) {
        if (std::string(ui->GetClassName()) == "LoadingUI")
            continue;
        if (!text.empty())
            text += "+";
        text += ui->GetClassName();
    }
    return text;
}

}  // namespace

bool ReachableByScrolling(const ShapeRect& r, int width, int height, const std::vector<JourneyScrollView>& views)
{
    const ShapeRect window(0, 0, width, height);
    for (const JourneyScrollView& v : views)
        if (Within(v.view, window, 2) && Within(r, v.content, 2))
            return true;
    return false;
}

void CheckTables(JourneyShot& shot, const std::vector<JourneyTable>& tables)
{
    for (const JourneyTable& table : tables) {
        if (table.rowCount <= 0 || table.rows.Width() <= 0 || table.rows.Height() <= 0)
            continue;
        bool drawn = false;
        for (const ShapeDisplay::DrawnText& t : shot.texts) {
            if (Blank(t.text))
                continue;
            const ShapeRect seen = Intersect(Seen(t, shot.width, shot.height), table.rows);
            if (seen.Width() > 0 && seen.Height() > 0) {
                drawn = true;
                break;
            }
        }
        if (!drawn)
            shot.findings.push_back({"empty", table.name,
                                     std::to_string(table.rowCount) + " rows, none drawn in " + Where(table.rows)});
    }
}

void CheckChartCells(JourneyShot& shot, const std::vector<JourneyChartCell>& cells, const std::string& today)
{
    for (const JourneyChartCell& cell : cells) {
        const ShapeRect seen = Intersect(cell.chart, ShapeRect(0, 0, shot.width, shot.height));
        if (cell.bars > 0 || seen.Width() <= 0 || seen.Height() <= 0)
            continue;
        // "YYYY/MM/DD HH:MM:SS": a trade of today at 09:01 or later.
        const std::string& t = cell.matchTime;
        if (t.size() < 16 || t.compare(0, 10, today) != 0 || t.compare(11, 5, "09:01") < 0)
            continue;
        shot.findings.push_back({"empty", cell.name, "no line, last trade " + t + " " + Where(cell.chart)});
    }
}

std::string NegativeZeroIn(const std::string& text)
{
    // A label of its own, such as the up/down distribution's "-0" (the
    // falls under 1 %) beside its "+0", names a class, not a figure.
    if (text == "-0")
        return std::string();
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '-' || !std::isdigit(static_cast<unsigned char>(text[i + 1])))
            continue;
        // A minus after a letter, a digit or a point joins words or figures
        // ("A-0", "2026-01", "1e-0"): no sign.
        if (i > 0) {
            const unsigned char before = static_cast<unsigned char>(text[i - 1]);
            if (before < 0x80 && (std::isalnum(before) || before == '.' || before == '_'))
                continue;
        }
        size_t end = i + 1;
        bool zero = true;
        while (end < text.size()) {
            const char c = text[end];
            if (c >= '1' && c <= '9')
                zero = false;
            else if (c != '0' && !((c == '.' || c == ',') && end + 1 < text.size() &&
                                   std::isdigit(static_cast<unsigned char>(text[end + 1]))))
                break;
            ++end;
        }
        if (zero)
            return text.substr(i, end - i);
    }
    return std::string();
}

std::string NewestPublishedDay(const tm& now)
{
    tm day = now;
    day.tm_hour = 12;
    day.tm_min = day.tm_sec = 0;
    day.tm_isdst = 0;
    const bool weekday = now.tm_wday >= 1 && now.tm_wday <= 5;
    int back = 0;
    if (!weekday || now.tm_hour * 60 + now.tm_min < 14 * 60 + 30) {
        // The weekday before, back over a weekend.
        int wday = now.tm_wday;
        do {
            wday = (wday + 6) % 7;
            ++back;
        } while (wday == 0 || wday == 6);
    }
    day.tm_mday -= back;
    timegm(&day);  // brings the day into its month
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
    return text;
}

void CheckFiguresDates(JourneyShot& shot, const std::string& label, const std::string& newest)
{
    if (label.empty())
        return;
    for (size_t i = 0; i < shot.texts.size(); ++i) {
        const ShapeDisplay::DrawnText& t = shot.texts[i];
        if (i < shot.covered.size() && shot.covered[i])
            continue;
        const ShapeRect seen = Seen(t, shot.width, shot.height);
        if (seen.Width() <= 0 || seen.Height() <= 0 || t.text.compare(0, label.size(), label) != 0)
            continue;
        const std::string date = t.text.substr(label.size());
        int year = 0, month = 0, day = 0;
        char end = 0;
        if (date.size() != 10 || std::sscanf(date.c_str(), "%4d/%2d/%2d%c", &year, &month, &day, &end) != 3)
            continue;
        if (date < newest)
            shot.findings.push_back({"outdated", t.text, "the newest published day is " + newest + " at " + Where(t.box)});
    }
}

namespace {

// Calls each with every text of a shot a person sees: inside the window and
// not under a dialog.
template <class Each>
void ForEachSeenText(JourneyShot& shot, Each each)
{
    for (size_t i = 0; i < shot.texts.size(); ++i) {
        const ShapeDisplay::DrawnText& t = shot.texts[i];
        if (i < shot.covered.size() && shot.covered[i])
            continue;
        const ShapeRect seen = Seen(t, shot.width, shot.height);
        if (seen.Width() > 0 && seen.Height() > 0)
            each(t);
    }
}

}  // namespace

void CheckNegativeZeros(JourneyShot& shot)
{
    ForEachSeenText(shot, [&shot](const ShapeDisplay::DrawnText& t) {
        const std::string zero = NegativeZeroIn(t.text);
        if (!zero.empty())
            shot.findings.push_back({"negzero", t.text, zero + " at " + Where(t.box)});
    });
}

std::string BranchCodeIn(const std::string& text, const JourneyBranchNames& names)
{
    if (!names)
        return std::string();
    auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (size_t i = 0; i < text.size();) {
        if (!alnum(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        bool letter = false, digit = false;
        for (; end < text.size() && alnum(text[end]); ++end) {
            letter = letter || std::isalpha(static_cast<unsigned char>(text[end]));
            digit = digit || std::isdigit(static_cast<unsigned char>(text[end]));
        }
        const std::string word = text.substr(i, end - i);
        if (letter && digit && !names(word).empty())
            return word;
        i = end;
    }
    return std::string();
}

void CheckBareBranchCodes(JourneyShot& shot, const JourneyBranchNames& names)
{
    const JourneyBranchNames lookup = names ? names : [](const std::string& code) {
        const BrokerPreset* branch = BrokerPreset::Find(code);
        return branch ? branch->Name : std::string();
    };
    ForEachSeenText(shot, [&shot, &lookup](const ShapeDisplay::DrawnText& t) {
        const std::string code = BranchCodeIn(t.text, lookup);
        if (code.empty())
            return;
        // Its name in the same text, or in another text of the same row.
        const std::string name = lookup(code);
        bool named = false;
        for (const ShapeDisplay::DrawnText& other : shot.texts)
            if (other.text.find(name) != std::string::npos && other.box.top < t.box.bottom &&
                t.box.top < other.box.bottom)
                named = true;
        if (!named)
            shot.findings.push_back({"bareid", t.text, code + " (" + name + ") at " + Where(t.box)});
    });
}

namespace {

// A colour as text, for comparing looks.
std::string ColorText(const Color& c)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.3f,%.3f,%.3f,%.3f", c.r, c.g, c.b, c.a);
    return text;
}

// How a button is drawn as it stands: its face, its bevel (a raised
// button's is sunk while down), its caption's font (the pressed one while
// down, when it has one). A button of its own kind, or with a painter of
// its own, is taken to draw its down state its own way.
std::string LookOf(const Button& button)
{
    if (typeid(button) != typeid(Button) || button.handlers.onPaint)
        return std::string("own:") + (button.Down ? "down" : "up");
    const TextStyle& font = button.Down && button.UseDownFont ? button.DownFont : button.Font;
    std::string look = "face " + ColorText(button.Color);
    if (!button.Flat && button.Color.a > 0.0f && button.BevelStyle == Button::BEVEL_RAISED)
        look += button.Down ? " sunk" : " raised";
    look += " font " + font.face + " " + std::to_string(font.size) + " " + ColorText(font.textColor) +
            (font.bold ? " bold" : "") + (font.underline ? " underline" : "");
    return look;
}

// The rows of tabs in view: the visible selectable buttons of a screen
// with the same top and height, two or more side by side.
std::vector<JourneyTabRow> TabRowsInView(JourneySession& session)
{
    const std::vector<UI*> screens = session.VisibleScreens();
    std::map<std::tuple<std::string, int, int>, JourneyTabRow> rows;
    VisitShownControls(session, [&](const Control* control) {
        const auto* button = dynamic_cast<const Button*>(control);
        if (!button || !button->Selectable || button->Width <= 0 || button->Height <= 0)
            return;
        std::string screen;
        const std::string name = NameOf(screens, control, &screen);
        if (name.empty())
            return;
        rows[{screen, control->Top, control->Height}].push_back(
            {screen + "." + name, button->Down, LookOf(*button)});
    });
    std::vector<JourneyTabRow> found;
    for (auto& row : rows)
        if (row.second.size() > 1)
            found.push_back(std::move(row.second));
    return found;
}

} // namespace

void CheckChosenTabs(JourneyShot& shot, const std::vector<JourneyTabRow>& rows)
{
    for (const JourneyTabRow& row : rows)
        for (const JourneyTab& chosen : row) {
            if (!chosen.chosen)
                continue;
            for (const JourneyTab& other : row)
                if (!other.chosen && other.look == chosen.look) {
                    shot.findings.push_back(
                        {"unmarked", chosen.name + " is chosen but drawn as " + other.name, chosen.look});
                    break;
                }
        }
}

void CheckFrameFillsWindow(JourneyShot& shot, const JourneyFrame& frame)
{
    if (!frame.shown)
        return;
    if (frame.topBar.top > 0)
        shot.findings.push_back({"band", "an empty band above the menu", Where(ShapeRect(0, 0, shot.width, frame.topBar.top))});
    if (frame.hasPage && frame.page.bottom < shot.height)
        shot.findings.push_back({"band", "an empty band below the page",
                                 Where(ShapeRect(0, frame.page.bottom, shot.width, shot.height))});
}

namespace {

// The main frame on show in the shot's window, its top bar and its page.
JourneyFrame FrameInView(JourneySession& session)
{
    JourneyFrame frame;
    for (UI* screen : session.VisibleScreens()) {
        auto* main = dynamic_cast<MainFrameUI*>(screen);
        if (!main)
            continue;
        Control* bar = main->GetWidget("TopPanel");
        if (!bar)
            return frame;
        frame.shown = true;
        frame.topBar = ShapeRect(bar->Left, bar->Top, bar->Left + bar->Width, bar->Top + bar->Height);
        if (CustomUI* page = main->GetActivePage(); page && page->IsVisible()) {
            const Point at = page->GetPosition();
            const Point size = page->GetClientSize();
            frame.hasPage = true;
            frame.page = ShapeRect(at.x, at.y, at.x + size.x, at.y + size.y);
        }
        return frame;
    }
    return frame;
}

} // namespace

void CheckShotTexts(JourneyShot& shot, const std::vector<JourneyList>& lists,
                    const std::vector<JourneyScrollView>& views)
{
    CheckTexts(shot, lists, views);
}

namespace {

// How far a pixel's channels may stray from the text's colour and still
// count as it: a fill drawn with the same packed colour comes back exact, an
// anti-aliased glyph edge over another colour strays far more.
constexpr int kSameColourSlack = 24;

bool NearTextColour(const uint8_t* pixel, uint32_t colour)
{
    for (int c = 0; c < 3; ++c) {
        const int want = static_cast<int>((colour >> (8 * c)) & 0xFFu);
        if (std::abs(static_cast<int>(pixel[c]) - want) > kSameColourSlack)
            return false;
    }
    return true;
}

}  // namespace

void CheckTextsReadable(JourneyShot& shot, const DecodedPicture& picture)
{
    if (picture.width <= 0 || picture.height <= 0 || picture.channels < 3 ||
        picture.pixels.size() < picture.ByteCount())
        return;
    const ShapeRect inPicture(0, 0, picture.width, picture.height);
    const size_t channels = static_cast<size_t>(picture.channels);
    for (size_t i = 0; i < shot.texts.size(); ++i) {
        const ShapeDisplay::DrawnText& t = shot.texts[i];
        // A text drawn see-through is meant to show what lies under it.
        if (Blank(t.text) || (i < shot.covered.size() && shot.covered[i]) || (t.color >> 24) < 0x80u)
            continue;
        const ShapeRect seen = Intersect(Seen(t, shot.width, shot.height), inPicture);
        const int height = seen.Height();
        const int width = seen.Width();
        // A text cut to less than half its height (a row scrolled mostly out
        // of its view, under the view's scroll bar) is not there to be read:
        // the clip checks judge it.
        if (height < 4 || width < 4 || 2 * height < t.box.Height())
            continue;
        // A column is filled where a run of the text's colour stands two
        // fifths of the text's height tall (never under 3 pixels); a fill is
        // filled columns three quarters of the text's height wide: a solid
        // glyph of the text (▲, ▼, ■) is narrower at its full height.
        const int tall = std::max(3, (2 * height + 4) / 5);
        const int wide = std::max(tall, (3 * t.box.Height() + 2) / 4);
        std::vector<bool> filled(static_cast<size_t>(width), false);
        for (int x = seen.left; x < seen.right; ++x) {
            int run = 0, longest = 0;
            for (int y = seen.top; y < seen.bottom; ++y) {
                const uint8_t* pixel = picture.pixels.data() + static_cast<size_t>(y) * picture.RowBytes() +
                                       static_cast<size_t>(x) * channels;
                run = NearTextColour(pixel, t.color) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            filled[static_cast<size_t>(x - seen.left)] = longest >= tall;
        }
        int hidden = 0, from = -1, to = -1;
        for (int x = 0; x <= width;) {
            if (x == width || !filled[static_cast<size_t>(x)]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < width && filled[static_cast<size_t>(end)])
                ++end;
            if (end - x >= wide) {
                hidden += end - x;
                from = from < 0 ? x : from;
                to = end;
            }
            x = end;
        }
        if (hidden == 0)
            continue;
        const int share = (100 * hidden + width / 2) / width;
        // In tens, so a pixel more or less of a fill leaves the detail alone.
        const int tens = std::max(10, (share + 5) / 10 * 10);
        char colour[16];
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X", t.color & 0xFFu, (t.color >> 8) & 0xFFu,
                      (t.color >> 16) & 0xFFu);
        shot.findings.push_back({"unreadable",
                                 shot.screens + ": \"" + t.text + "\" " + colour + " on its own colour, about " +
                                     std::to_string(tens) + "% hidden",
                                 "text " + Where(t.box) + " seen " + Where(seen) + ", columns " +
                                     std::to_string(seen.left + from) + "-" + std::to_string(seen.left + to) + " (" +
                                     std::to_string(share) + "%)"});
    }
}

JourneyShot TakeShot(JourneySession& session, const std::string& name, const std::string& png)
{
    JourneyShot shot;
    shot.name = name;
    session.WindowSize(shot.width, shot.height);
    shot.screens = DescribeScreens(session);
    RTContext* context = session.Context();
    GameForm* form = session.Form();
    if (!context || !form)
        return shot;
    const ShapeDisplay* display = context->GetDisplay();
    std::vector<const Control*> painters;
    ShapeDisplay::SetTextObserver([&shot, &painters, display](const ShapeDisplay::DrawnText& text) {
        if (text.display == display) {
            shot.texts.push_back(text);
            painters.push_back(ControlManager::Painting());
        }
    });
    ShapeDisplay::SetRectObserver([&shot, display](const ShapeDisplay::DrawnRect& rect) {
        if (rect.display == display)
            shot.rects.push_back(rect);
    });
    if (!png.empty())
        context->RequestScreenshot(0, 0, shot.width, shot.height, png);
    // Drawn for real even when nothing changed since the last picture.
    const auto drawn = std::chrono::steady_clock::now();
    context->RequestFrame();
    form->Frame();
    ShapeDisplay::SetTextObserver(nullptr);
    ShapeDisplay::SetRectObserver(nullptr);
    const auto checked = std::chrono::steady_clock::now();
    shot.drawSeconds = std::chrono::duration<double>(checked - drawn).count();
    shot.png = png;
    MarkCovered(session, shot, painters);
    const std::vector<JourneyScrollView> views = ScrollViewsInView(session);
    CheckTexts(shot, ListsInView(session), views);
    CheckNegativeZeros(shot);
    CheckBareBranchCodes(shot);
    CheckControls(session, shot, views);
    CheckStrays(session, shot);
    CheckTables(shot, TablesInView(session, shot.width, shot.height));
    CheckChartCells(shot, ChartCellsInView(session), TodayInTaiwan());
    tm now{};
    TimeUtil::NowTaiwan(now);
    CheckFiguresDates(shot, StringPreset::GetString(kFiguresDateLabel), NewestPublishedDay(now));
    CheckPossibleFigures(shot, now);
    CheckChosenTabs(shot, TabRowsInView(session));
    CheckFrameFillsWindow(shot, FrameInView(session));
    CheckFigures(shot);
    shot.checkSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - checked).count();
    return shot;
}

namespace {

// Digits with . , % + - and the like, nothing else.
bool IsFigure(const std::string& text)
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

// The runs of letters and digits of a text: "1109 珩璞電子" has the word "1109".
std::vector<std::string> WordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

bool Names(const std::vector<std::string>& words, const std::string& code)
{
    return std::find(words.begin(), words.end(), code) != words.end();
}

bool CentreIn(const ShapeRect& box, const ShapeRect& area)
{
    const int x = (box.left + box.right) / 2;
    const int y = (box.top + box.bottom) / 2;
    return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
}

}  // namespace

std::vector<std::string> FiguresOf(const JourneyShot& shot)
{
    std::vector<std::string> figures;
    for (const ShapeDisplay::DrawnText& t : shot.texts)
        if (IsFigure(t.text))
            figures.push_back(t.text);
    return figures;
}

JourneyStockView StockViewOf(const JourneyShot& shot, const ShapeRect& header, const ShapeRect& page)
{
    JourneyStockView view;
    for (const ShapeDisplay::DrawnText& t : shot.texts) {
        if (CentreIn(t.box, header))
            view.headerTexts.push_back(t.text);
        else if (CentreIn(t.box, page))
            view.pageTexts.push_back(t.text);
    }
    return view;
}

void CheckStockChanged(JourneyShot& shot, const std::string& tab, const JourneyStockView& before,
                       const JourneyStockView& after, const JourneyStock& was, const JourneyStock& now)
{
    const std::string change = " after " + was.code + " changed to " + now.code;
    std::vector<std::string> headerWords;
    bool headerName = false;
    for (const std::string& text : after.headerTexts) {
        for (const std::string& word : WordsOf(text))
            headerWords.push_back(word);
        headerName = headerName || (!was.name.empty() && text.find(was.name) != std::string::npos);
    }
    if (!Names(headerWords, now.code))
        shot.findings.push_back({"stale", tab + ": the header does not name " + now.code + change, ""});
    if (Names(headerWords, was.code) || headerName)
        shot.findings.push_back({"stale", tab + ": the header still names " + was.code + change, ""});
    for (const std::string& text : after.pageTexts)
        if (!was.name.empty() && text.find(was.name) != std::string::npos) {
            shot.findings.push_back({"stale", tab + ": the page still names " + was.code + change, text});
            break;
        }
    std::vector<std::string> figuresWere, figuresNow;
    for (const std::string& text : before.pageTexts)
        if (IsFigure(text))
            figuresWere.push_back(text);
    for (const std::string& text : after.pageTexts)
        if (IsFigure(text))
            figuresNow.push_back(text);
    if (figuresNow.empty())
        shot.findings.push_back({"stale", tab + ": the page shows no figures of " + now.code + change, ""});
    else if (!figuresWere.empty() && figuresWere == figuresNow)
        shot.findings.push_back({"stale", tab + ": the page shows the figures it showed for " + was.code + change,
                                 std::to_string(figuresNow.size()) + " figures"});
}

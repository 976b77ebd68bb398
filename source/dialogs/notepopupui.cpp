#include "source/dialogs/notepopupui.h"

#include "Vexo/display/shapedisplay.h"
#include "Vexo/files/stringlist.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/dialoghelpers.h"
#include "source/frame/pagejumps.h"
#include "source/frame/rowsinview.h"
#include "source/frame/ui_slidectrl.h"
#include "source/frame/userprofile.h"
#include "source/net/schoolstomp.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <tuple>
#include <string>
#include <utility>

namespace {

// Shown on the screen: the screen and every screen it belongs to visible.
bool Shown(const UI* ui)
{
    for (; ui; ui = ui->GetParent())
        if (!ui->IsVisible() || ui->IsClosing())
            return false;
    return true;
}

long long OverlapArea(const ShapeRect& a, const ShapeRect& b)
{
    const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? static_cast<long long>(w) * h : 0;
}

// The places worth trying along one axis: both ends, and just clear of each
// control on either side, within [0, last].
std::vector<int> Stops(int last, int size, const std::vector<ShapeRect>& inUse, const std::vector<ShapeRect>& rows,
                       bool horizontal)
{
    std::vector<int> stops = {last, 0};
    for (const std::vector<ShapeRect>* list : {&inUse, &rows})
        for (const ShapeRect& r : *list) {
            stops.push_back(std::clamp(horizontal ? r.right : r.bottom, 0, last));
            stops.push_back(std::clamp((horizontal ? r.left : r.top) - size, 0, last));
        }
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    return stops;
}

} // namespace

NotePopupUI::NotePopupUI() : CustomUI("NotePopupUI") {}

NotePopupUI::~NotePopupUI() = default;

std::unique_ptr<UI> NotePopupUI::CreateInstance() const { return std::make_unique<NotePopupUI>(); }

void NotePopupUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    title_ = Bind<Label>("TitleLabel");
    ok_ = Bind("OkButton");
    cancel_ = Bind("CancelButton");
    BindClick(ok_, this, &NotePopupUI::OnOkButton);
    BindClick(cancel_, this, &NotePopupUI::OnCancelButton);
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
    SetStyle(kStyleTopmost, true);
}

void NotePopupUI::SetText(const std::string& text)
{
    if (!title_)
        return;
    title_->Caption = text;
    title_->CaptionAutoScale = false;
    // Broken again at the label's current width, also for the same caption.
    title_->Relayout();
    title_->Update();
    const StringList& lines = title_->GetLines();
    if (lines.Count() <= kMaxLines)
        return;
    std::string cut;
    for (int i = 0; i < kMaxLines; ++i)
        cut += lines[static_cast<size_t>(i)];
    title_->Caption = cut;
    title_->Update();
}

void NotePopupUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // At the window's right edge where it covers none of the controls shown
    // at this moment, else wherever it covers the fewest: at the top right it
    // lay over the top bar's buttons (法人 to 登出) and took the clicks meant
    // for them, in the bottom right corner over the order book's trade list,
    // the boards' lists and the K-line's indicator buttons. It slides in from
    // the window's right edge along the row it rests in, so that on its way
    // it lies only beyond the edge and where it comes to rest: sliding in
    // from above or below it crossed the controls next to that place (the
    // stock frame's tabs, a list's rows) and took a click meant for one of
    // them that came as it passed.
    const Point rest = MoveToRest();
    int width = 0, height = 0;
    if (ShapeDisplay* display = ShapeDisplay::Current())
        display->GetSize(width, height);
    // Resting away from the right edge with a control between its place and
    // the edge, it would lie over that control on its way in: it shows at
    // its place at once instead (a way of no length ends at once).
    const ShapeRect box = BoxRect();
    const ShapeRect way(box.left, box.top, std::max(box.right, width), box.bottom);
    bool clearWay = true;
    for (const ShapeRect& r : lookedAt_) {
        const bool larger = r.Width() > box.Width() && r.Height() > box.Height();
        if (!larger && OverlapArea(way, r) > 0 && OverlapArea(box, r) == 0)
            clearWay = false;
    }
    const int enter = width > box.left ? width - box.left : GetClientSize().x;
    Slide(0, 3, 1.0f, false);
    UI_SlideCtrl* slide = GetSlideCtrl();
    slide->SetPath(clearWay ? Point(rest.x + enter, rest.y) : rest, rest);
    slide->Update(0.0f);
}

Point NotePopupUI::MoveToRest()
{
    int width = 0, height = 0;
    if (ShapeDisplay* display = ShapeDisplay::Current())
        display->GetSize(width, height);
    InUse(lookedAt_, rowsLookedAt_);
    sinceLook_ = 0.0f;
    restCost_ = Cost();
    // Its size first: smaller when only a smaller box finds a place clear of
    // the controls (the institutional boards' four lists side by side are
    // each narrower than the full box).
    if (width > 0 && height > 0) {
        const Point full = FullSize();
        const float share = RestingShare(full.x, full.y, width, height, lookedAt_, rowsLookedAt_);
        if (share != share_) {
            share_ = share;
            Fit();
        }
    }
    // Aligned to the bottom right first: that gives the box's size and its
    // offset from the screen's origin at the window's scale.
    SetAlign(kAlignEnd, kAlignEnd);
    Point rest = GetPosition();
    const YRObject* anchor = GetCreateContext().Anchor;
    const Control* box = anchor ? ControlOf(anchor) : nullptr;
    if (box && width > 0 && height > 0) {
        const Point place =
            RestingPlace(box->Width, box->Height, width, height, lookedAt_, rowsLookedAt_, &restCost_);
        rest.x += place.x - box->Left;
        rest.y += place.y - box->Top;
    }
    // Kept where it was placed when the window's size changes, until it is
    // placed again.
    SetAlign(kAlignNone, kAlignNone);
    MoveTo(rest.x, rest.y);
    return rest;
}

ShapeRect NotePopupUI::BoxRect() const
{
    const YRObject* anchor = GetCreateContext().Anchor;
    const Control* box = anchor ? ControlOf(anchor) : nullptr;
    if (!box)
        return ShapeRect();
    return ShapeRect(box->Left, box->Top, box->Left + box->Width, box->Top + box->Height);
}


bool NotePopupUI::Cost::operator<(const Cost& o) const
{
    return std::tie(controls, rows, hidden) < std::tie(o.controls, o.rows, o.hidden);
}

bool NotePopupUI::Cost::operator==(const Cost& o) const
{
    return controls == o.controls && rows == o.rows && hidden == o.hidden;
}

NotePopupUI::Cost NotePopupUI::CostOf(const ShapeRect& box, const std::vector<ShapeRect>& inUse,
                                      const std::vector<ShapeRect>& rows)
{
    Cost cost;
    for (const ShapeRect& r : inUse) {
        const long long area = OverlapArea(box, r);
        if (area == 0)
            continue;
        if (r.Width() > box.Width() && r.Height() > box.Height())
            cost.hidden += area;
        else
            ++cost.controls;
    }
    for (const ShapeRect& r : rows)
        if (OverlapArea(box, r) > 0)
            ++cost.rows;
    return cost;
}

Point NotePopupUI::RestingPlace(int width, int height, int screenWidth, int screenHeight,
                                const std::vector<ShapeRect>& inUse, const std::vector<ShapeRect>& rows, Cost* cost)
{
    const int right = std::max(0, screenWidth - width);
    const std::vector<int> tops = Stops(std::max(0, screenHeight - height), height, inUse, rows, false);
    // Of equal places, the lowest, then the rightmost.
    Cost best;
    best.controls = INT_MAX;
    Point place(right, tops.back());
    auto consider = [&](int x, int y) {
        const Cost c = CostOf(ShapeRect(x, y, x + width, y + height), inUse, rows);
        if (c < best || (c == best && (y > place.y || (y == place.y && x > place.x)))) {
            best = c;
            place = Point(x, y);
        }
    };
    // From the bottom right, so that the first place clear of everything
    // is the one wanted and ends the search.
    const Cost none;
    // The window's right edge, where the notice belongs, when some place
    // there is clear.
    for (auto y = tops.rbegin(); y != tops.rend() && best != none; ++y)
        consider(right, *y);
    if (!best.Clear()) {
        // Otherwise anywhere in the window.
        const std::vector<int> lefts = Stops(right, width, inUse, rows, true);
        for (auto y = tops.rbegin(); y != tops.rend() && best != none; ++y)
            for (auto x = lefts.rbegin(); x != lefts.rend() && best != none; ++x)
                consider(*x, *y);
    }
    if (cost)
        *cost = best;
    return place;
}

float NotePopupUI::RestingShare(int width, int height, int screenWidth, int screenHeight,
                                const std::vector<ShapeRect>& inUse, const std::vector<ShapeRect>& rows)
{
    float clearOfControls = 0.0f;
    for (const float share : kShares) {
        Cost cost;
        RestingPlace(std::max(1, static_cast<int>(static_cast<float>(width) * share + 0.5f)),
                     std::max(1, static_cast<int>(static_cast<float>(height) * share + 0.5f)), screenWidth,
                     screenHeight, inUse, rows, &cost);
        if (cost.Clear())
            return share;
        if (cost.controls == 0 && clearOfControls == 0.0f)
            clearOfControls = share;
    }
    return clearOfControls > 0.0f ? clearOfControls : kShares[0];
}

std::vector<ShapeRect> NotePopupUI::ControlsInUse() const
{
    std::vector<ShapeRect> controls, rows;
    InUse(controls, rows);
    return controls;
}

void NotePopupUI::InUse(std::vector<ShapeRect>& controls, std::vector<ShapeRect>& rows) const
{
    controls.clear();
    rows.clear();
    UIManager* manager = GetManager();
    if (!manager)
        return;
    std::set<const UI*> screens;
    std::function<void(Control*)> visit = [&](Control* control) {
        if (!control->Visible)
            return;
        // A scroll bar answers no click handler, yet a person drags its
        // thumb anywhere along its track and presses its arrows: its whole
        // length counts (the institutional boards' bars run down the foot
        // of each list, where the notice otherwise found room).
        const bool reached = control->handlers.onClick || control->handlers.onMouseUp ||
                             control->handlers.onMouseDown || dynamic_cast<const ScrollBar*>(control);
        const bool pressable =
            reached && control->Pickable && control->Enabled && control->Width > 0 && control->Height > 0;
        if (pressable) {
            const UI* owner = manager->FindUIOfControl(control);
            if (owner && owner != this && Shown(owner)) {
                controls.emplace_back(control->Left, control->Top, control->Left + control->Width,
                                      control->Top + control->Height);
                screens.insert(owner);
            }
        }
        for (const RefPtr<Control>& child : control->GetChildren())
            visit(child.Get());
    };
    for (Control* control : manager->GetControlManager().GetControls())
        visit(control);
    for (const UI* screen : screens)
        if (const auto* drawn = dynamic_cast<const RowsInView*>(screen))
            drawn->AddRowsInView(rows);
}

void NotePopupUI::OnEvent(const UIEvent& event, bool* handled)
{
    PageJumps* main = event.id == SchoolStomp::kNotificationEvent ? PageJumps::Current() : nullptr;
    if (main && main->GetFrameScreen()->IsVisible()) {
        *handled = true;
        SchoolStomp* feed = SchoolStomp::Instance();
        if (!feed || !feed->FindSubscription(event.text))
            return;
        // Everything unread goes at once and the newest shows: notices that
        // queued up (while the frame was hidden, or faster than the user
        // closes them) do not come back one by one.
        bool any = false;
        std::string text;
        while (SchoolStomp::Notification* notification = SchoolStomp::TakeUnreadNotification(true)) {
            text = notification->content;
            any = true;
        }
        if (!any)
            return;
        SetText(text);
        const UserProfile* profile = UserProfile::Get();
        if (!profile || profile->ShowNotif)
            SetActive(true);
        return;
    }
    if (IsVisible() && !*handled)
        CustomUI::OnEvent(event, handled);
}

Point NotePopupUI::FullSize() const
{
    // The notice keeps the scale of the window's full-size screens in its
    // corner; fitted to the whole window it would cover most of it.
    const Point design = GetDesignSize();
    const float scale = ContextScale();
    const int w = std::max(1, static_cast<int>(static_cast<float>(design.x) * scale + 0.5f));
    const int h = std::max(1, static_cast<int>(static_cast<float>(design.y) * scale + 0.5f));
    return Point(std::min(w, std::max(1, given_.x)), std::min(h, std::max(1, given_.y)));
}

void NotePopupUI::Fit()
{
    const Point full = FullSize();
    CustomUI::OnSize(std::max(1, static_cast<int>(static_cast<float>(full.x) * share_ + 0.5f)),
                     std::max(1, static_cast<int>(static_cast<float>(full.y) * share_ + 0.5f)));
    if (title_)
        SetText(title_->Caption);
}

void NotePopupUI::OnSize(int width, int height)
{
    given_ = Point(width, height);
    Fit();
    // A notice at rest finds its place (and its size) again in the window's
    // new size.
    if (IsVisible() && GetSlideCtrl()->GetRunningSpeed() == 0.0f)
        MoveToRest();
}

void NotePopupUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (!IsVisible() || IsClosing() || GetSlideCtrl()->GetRunningSpeed() != 0.0f)
        return;
    sinceLook_ += dt;
    if (sinceLook_ < kLookSeconds)
        return;
    sinceLook_ = 0.0f;
    std::vector<ShapeRect> inUse, rows;
    InUse(inUse, rows);
    if (inUse == lookedAt_ && rows == rowsLookedAt_)
        return;
    // The controls or rows shown changed (another page, a list that
    // filled): it moves on when one more of them now lies under it than when
    // it was placed, and a notice made smaller looks again for a place at
    // its full size. Where no place was clear it stays while nothing new
    // comes under it, rather than search the window again for nothing.
    const Cost now = CostOf(BoxRect(), inUse, rows);
    if (now.controls > restCost_.controls || now.rows > restCost_.rows || share_ < kShares[0]) {
        MoveToRest();
        return;
    }
    restCost_ = now;
    lookedAt_ = std::move(inUse);
    rowsLookedAt_ = std::move(rows);
}

void NotePopupUI::OnOkButton(Control*)
{
    SetVisible(false);
    if (PageJumps* main = PageJumps::Current())
        main->ShowPageByName("NoteListUI", true);
}

void NotePopupUI::OnCancelButton(Control*) { SetVisible(false); }

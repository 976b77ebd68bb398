/*
 * Gives a layout-based screen its fit to the window, its background, its fades and slides, and its
 * scrolling by drag and wheel. Open loads the layout; OnCreate resets the state of the previous
 * one, and OnSize scales the controls, with opened_ telling the first fit from later ones. Update
 * drives everything that moves: the slide, the fade, a pending change of screen, then the two
 * scrollers. GoBack and FadeOutAndShow just note a target and start a fade-out; FinishTransition
 * shows the target once the screen is hidden. Controllers are built on first use, so a screen that
 * needs none carries none.
 */
#include "source/frame/customui.h"

#include "Vexo/display/image.h"
#include "Vexo/display/shapedisplay.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/bitlabel.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/checkbox.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/cmessageboxui.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/mainframehost.h"
#include "source/frame/palette.h"
#include "source/frame/resultcodes.h"
#include "source/frame/rtcontext.h"
#include "source/frame/tabletexts.h"
#include "source/frame/ui_fadectrl.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/frame/ui_slidectrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The text colour of a control that draws its text in a font of its own
// (labels and buttons, check boxes); null for other controls.
Color* CodeTextColour(Control* control)
{
    if (auto* label = dynamic_cast<Label*>(control))
        return &label->Font.textColor;
    if (auto* box = dynamic_cast<CheckBox*>(control))
        return &box->Font.textColor;
    return nullptr;
}

// Fade speeds (alpha units per second) of the transitions.
constexpr float kDefaultFadeSpeed = 2.0f;
// At 2.0 a fade over one whole unit takes half a second; at 5.0 it takes a fifth of one, so going
// back is quicker than going forward.
constexpr float kBackFadeSpeed = 5.0f;
constexpr float kScrollerFriction = 2.0f;
constexpr float kBounceShare = 0.2f;

// Points on the edge count as outside: with left 0 and right 2, x = 1 is the one whole number that
// passes. An empty rectangle holds no point.
bool StrictlyInside(const ShapeRect& rect, Point p)
{
    return p.x > rect.left && p.x < rect.right && p.y > rect.top && p.y < rect.bottom;
}

void HideChildren(UI& ui)
{
    // The loop runs over a snapshot, so hiding a child cannot upset it if the child list changes.
    // Deeper levels are hidden before the child that holds them.
    for (UI* child : ui.GetChildren().Snapshot()) {
        HideChildren(*child);
        child->SetVisible(false);
    }
}

// The main frame's screen when there is one, else null.
CustomUI* MainFrameScreen()
{
    MainFrameHost* host = MainFrameHost::Current();
    return host ? host->GetFrameScreen() : nullptr;
}

} // namespace

CustomUI::CustomUI(const std::string& name) : UI(name) {}

CustomUI::~CustomUI()
{
    wheelPanels_.clear();
}

// Callers divide by this scale, so a missing context and a zero, negative or non-finite scale all
// give 1.
float CustomUI::ContextScale()
{
    RTContext* context = RTContext::Current();
    const float scale = context ? context->GetScaleX() : 1.0f;
    return scale > 0.0f && std::isfinite(scale) ? scale : 1.0f;
}

void CustomUI::ScreenSize(int& w, int& h) const
{
    // Without a manager the size stays 0 x 0, so callers must cope with a zero width and height.
    w = 0;
    h = 0;
    if (UIManager* manager = GetManager())
        manager->GetScreenSize(w, h);
}

// One scroller serves all the lists of the screen and is attached to whichever was pressed last
// through PressDragOn. OnCreate drops it, so callers should ask for it again rather than keep the
// pointer across a load.
UI_ScrollCtrl* CustomUI::GetDragScroller()
{
    if (!dragScroller_)
        dragScroller_ = MakeDragScroller();
    return dragScroller_.get();
}

std::unique_ptr<UI_ScrollCtrl> CustomUI::MakeDragScroller()
{
    int w = 0;
    int h = 0;
    ScreenSize(w, h);
    auto scroller = std::make_unique<UI_ScrollCtrl>(this);
    scroller->SetFriction(kScrollerFriction);
    // The bounce range is fixed when the scroller is made: a screen 1024 high gives 204, the
    // fraction of 204.8 being cut off.
    scroller->SetBounceRange(static_cast<int>(kBounceShare * static_cast<float>(h)));
    return scroller;
}

void CustomUI::BindDragScrolling(Control* control)
{
    if (!control)
        return;
    // The handlers ask for the scroller when they run, not when they are bound, so they still work
    // after OnCreate has reset it. No release is bound here; that comes through ReleaseDrag or
    // HandlePointer.
    control->handlers.onMouseDown = [this](Control*, int, int x, int y) {
        GetDragScroller()->Press(static_cast<float>(x), static_cast<float>(y));
    };
    control->handlers.onMouseMove = [this](Control*, int x, int y) {
        GetDragScroller()->Drag(static_cast<float>(x), static_cast<float>(y));
    };
}

void CustomUI::BindDragScrolling(Control* control, ScrollBar* bar)
{
    if (!control)
        return;
    // The shared binding supplies the move handler; its press handler is then replaced by one that
    // first attaches this bar.
    BindDragScrolling(control);
    control->handlers.onMouseDown = [this, bar](Control*, int, int x, int y) { PressDragOn(bar, x, y); };
}

void CustomUI::PressDragOn(ScrollBar* bar, int x, int y)
{
    if (!bar)
        return;
    UI_ScrollCtrl* scroller = GetDragScroller();
    // Attaching comes before the press, so that the drag starts on this bar and not on the one
    // used before.
    scroller->Attach(bar, false, true);
    scroller->Press(static_cast<float>(x), static_cast<float>(y));
}

bool CustomUI::ReleaseDrag(int x, int y)
{
    UI_ScrollCtrl* scroller = GetDragScroller();
    scroller->Release(static_cast<float>(x), static_cast<float>(y));
    // The release has to come first: the answer tells whether the gesture just ended was a tap,
    // which lets a list choose between picking a row and ending a scroll.
    return scroller->IsTap();
}

UI_FadeCtrl* CustomUI::GetFadeCtrl()
{
    if (!fade_) {
        fade_ = std::make_unique<UI_FadeCtrl>(this);
        fade_->SetSpeed(kDefaultFadeSpeed);
    }
    return fade_.get();
}

UI_SlideCtrl* CustomUI::GetSlideCtrl()
{
    if (!slide_) {
        int w = 0;
        int h = 0;
        ScreenSize(w, h);
        slide_ = std::make_unique<UI_SlideCtrl>(this);
        // These speeds are defaults from the screen size; Slide sets its own before it gives a
        // path.
        slide_->SetSpeeds(4.0f * static_cast<float>(w), static_cast<float>(h));
    }
    return slide_.get();
}

void CustomUI::RegisterWheelPanel(Control* area, ScrollBar* bar)
{
    // HandleWheel follows both pointers unchecked, so incomplete pairs are kept out here. The
    // order of registration counts: where areas overlap, the first visible one that holds the
    // pointer takes the wheel.
    if (area && bar)
        wheelPanels_.push_back({area, bar});
}

void CustomUI::SetPanelScrollLocked(bool locked)
{
    if (panelScroller_)
        panelScroller_->SetLocked(locked);
}

bool CustomUI::PanelScrolledFrom(int position) const
{
    if (!panelScroller_ || !panelScroller_->GetBar())
        return false;
    const long long moved = std::llabs(static_cast<long long>(panelScroller_->GetBar()->Position) - position);
    // The bar must have moved at least twice the drag threshold from the given position. With a
    // threshold of 10, a move from 100 to 119 is no scroll and one to 120 is. The difference is
    // taken in 64 bits so that far-apart positions cannot overflow.
    return moved >= 2LL * RTContext::DragThresholdY();
}

void CustomUI::ShiftControlsInRect(const ShapeRect& rect, int dy)
{
    YRProject& project = GetProject();
    for (int i = 0; i < project.ObjectCount(); ++i) {
        Control* c = project.GetObject(i)->GetControl();
        if (!c)
            continue;
        const long long right = static_cast<long long>(c->Left) + c->Width;
        const long long bottom = static_cast<long long>(c->Top) + c->Height;
        // A control moves only if it lies wholly inside; the left and top edges count as inside,
        // the right and bottom ones do not. With rect.bottom at 100, a control at Top 80 moves
        // when it is 19 high and stays when it is 20 high.
        if (c->Left >= rect.left && right < rect.right && c->Top >= rect.top && bottom < rect.bottom)
            c->Top = ClampToInt(static_cast<double>(c->Top) + dy);
    }
}

void CustomUI::ResizeTo(int w, int h)
{
    // Set even before the layout is loaded, so that the first OnSize already treats the screen as
    // sized by its host. The width and height themselves are not kept for later in that case.
    resized_ = true;
    if (IsLoaded())
        OnSize(w, h);
}

void CustomUI::MoveToAndRemember(int x, int y)
{
    remembered_ = Point(x, y);
    MoveTo(x, y);
}

void CustomUI::MoveToDefaultPosition()
{
    const Point p = GetDefaultPosition();
    MoveTo(p.x, p.y);
}

// Returns the main frame's screen, not the owner. Passing that same screen leaves the earlier
// owner in place, so a screen is not placed below the main frame as its owner.
CustomUI* CustomUI::SetOwnerFrame(CustomUI* frame)
{
    CustomUI* main = MainFrameScreen();
    if (frame != main)
        ownerFrame_ = frame;
    return main;
}

void CustomUI::GoBack()
{
    // The parent may be null or gone by the time the fade ends; FinishTransition checks this and
    // then falls back to the host's active page.
    target_ = GetParent();
    pending_ = kPendingBack;
    FadeOut(true);
}

void CustomUI::FadeOutAndShow(UI* target)
{
    target_ = target;
    pending_ = kPendingShow;
    // The fade has to hide the screen, since Update takes a hidden screen as the sign that the
    // transition can be finished.
    FadeOut(true);
}

// Codes that ShowErrorCode passes over without a message box: zero and negative ones, and the
// listed session, transport and refusal results.
bool CustomUI::IsSilentErrorCode(int code)
{
    return code <= 0 || code == ResultCode::kUnauthorized || code == ResultCode::kSignedOutElsewhere ||
           code == ResultCode::kSessionEnded || code == ResultCode::kTransport || code == ResultCode::kRefused;
}

void CustomUI::ShowErrorCode(int code)
{
    if (IsSilentErrorCode(code))
        return;
    // The error code is the id of its text; codes without one share a text.
    std::string text = TableTexts::TextOf(code);
    if (text.empty())
        text = TableTexts::ErrorFallbackOf(code);
    // The last resort is the number itself, so the box is not empty even when neither table has a
    // text for the code.
    if (text.empty())
        text = std::to_string(code);
    ShowMessageBox(text, "error", MessageBoxRequest::kOk, 0, true);
}

// Clears what belongs to the previous layout and takes the background from "BasePanel", if there
// is one. That panel also becomes the anchor by which OnSize places and sizes the screen; without
// it the default design size and the recorded design rectangle are used.
void CustomUI::OnCreate(CreateContext* context)
{
    background_ = nullptr;
    backgroundImage_ = nullptr;
    backgroundColor_ = kBlack;
    designSize_ = Point(kLayoutDesignWidth, kLayoutDesignHeight);
    YRObject* base = GetProject().FindObject("BasePanel");
    Control* panel = base ? base->GetControl() : nullptr;
    if (panel) {
        if (context)
            context->Anchor = base;
        background_ = panel;
        auto* bitPanel = dynamic_cast<BitPanel*>(panel);
        // The image is taken only if the layout sets the Glyph property itself; otherwise the
        // colour is painted.
        if (bitPanel && base->FindProperty("Glyph") != -1)
            backgroundImage_ = bitPanel->Glyph.image;
        if (auto* colored = dynamic_cast<Panel*>(panel)) {
            // The colour must be copied before the panel's alpha is cleared, or PaintBackground
            // would find it transparent and draw nothing.
            backgroundColor_ = colored->Color;
            // The panel paints nothing itself; the background covers the window.
            colored->Color.a = 0.0f;
        }
        // A listener that is already set is left alone.
        if (!panel->handlers.listener)
            panel->handlers.listener = this;
        panel->handlers.onPaint = [this](Control* sender) { PaintBackground(sender); };
        // A panel of no size keeps the design size: it would divide by zero.
        if (panel->Width > 0 && panel->Height > 0)
            designSize_ = Point(panel->Width, panel->Height);
    }
    // The controllers hold speeds, ranges and bars from the earlier layout and screen size, so
    // they are dropped and made anew on demand. A transition still pending is given up along with
    // them.
    slide_.reset();
    fade_.reset();
    dragScroller_.reset();
    panelScroller_.reset();
    fadeState_ = kFadeNone;
    pending_ = kPendingNone;
    target_ = nullptr;
    scrollLimit_ = kNoScrollLimit;
    // The keys are pointers to the earlier layout's objects and mean nothing for the new one.
    indexPaddings_.clear();
    if (GetName().empty())
        SetName(GetClassName());
}

bool CustomUI::Open(bool activate)
{
    // A failed load closes the screen, so the caller must not go on using it as open after false.
    if (!Load(GetLayoutFile())) {
        opened_ = false;
        Close();
        return false;
    }
    SetActive(activate);
    // Set after the load, so that an OnSize run while loading still counts as the first fit and
    // records the design measures.
    opened_ = true;
    return true;
}

void CustomUI::OnSize(int width, int height)
{
    // Position, size and content height are recorded before anything is scaled, since later fits
    // work from these unscaled values.
    if (!opened_) {
        const Point position = GetPosition();
        const Point size = GetClientSize();
        designRect_ = ShapeRect(position.x, position.y, position.x + size.x, position.y + size.y);
        contentHeight_ = DesignContentHeight();
    }
    const float designW = static_cast<float>(std::max(1, designSize_.x));
    const float designH = static_cast<float>(std::max(1, designSize_.y));
    const ShapeRect window(0, 0, std::max(0, width), std::max(0, height));
    ShapeRect box = window;
    bool stretched = false;
    if (scaleLayout_) {
        ComputeLetterbox(&box, &window, designW / designH, fitWidth_);
        // A screen its host gives an exact size (a page in a page area) must
        // fit inside it: when its width-fitted controls would run past the
        // bottom, it is stretched on both axes instead, as chart screens are;
        // so is one that must fill its host's area, when it would fall short.
        const double fittedContent = static_cast<double>(contentHeight_) * box.Width() / designW;
        // For a design 1920 wide, a box 960 x 512 halves a content height of 1000 to 500. In a
        // window 480 high that overruns, and a screen sized by its host is stretched instead. The
        // half unit of slack keeps rounding from causing a stretch.
        const bool overruns = box.Height() > window.Height() && fittedContent > window.Height() + 0.5;
        const bool leavesBand = fillHostArea_ && box.Height() < window.Height();
        if (resized_ && (overruns || leavesBand)) {
            box = window;
            stretched = true;
        }
    }

    // The scale runs from design units to the box: a 960 x 512 box for a 1920 x 1024 design gives
    // 0.5 on both axes. When stretched, the box is the window and the axes may differ.
    LayoutScale scale;
    scale.sx = static_cast<float>(box.Width()) / designW;
    scale.sy = static_cast<float>(box.Height()) / designH;
    scale.dx = box.left;
    scale.dy = box.top;
    // In a screen stretched to its page area the rows follow the height:
    // text scaled by the width would outgrow them, so it follows the tighter
    // axis.
    scale.fontScale = (stretched ? std::min(scale.sx, scale.sy) : scale.sx) / ContextScale();

    YRProject& project = GetProject();
    for (int i = 0; i < project.ObjectCount(); ++i) {
        YRObject* object = project.GetObject(i);
        Control* control = object->GetControl();
        if (!control)
            continue;
        // A later fit puts the layout's own properties back first, so the scale applies to design
        // values. Otherwise two fits at 0.5 would shrink a control to a quarter.
        if (opened_) {
            // The layout's fonts go on again for their new size; a text
            // colour the screen set (a rise in red, a fall in green) stays.
            Color* textColour = CodeTextColour(control);
            const Color kept = textColour ? *textColour : Color{};
            object->ApplyProperties();
            if (textColour)
                *textColour = kept;
        } else {
            // On the first fit the layout values are still unscaled, so they are kept now,
            // together with the labels' index padding, which is handed to FitLayoutObject on later
            // fits too.
            KeepLayoutProperties(object);
            if (auto* label = dynamic_cast<BitLabel*>(control))
                indexPaddings_[object] = label->IndexTextPadding;
        }
        auto padding = indexPaddings_.find(object);
        FitLayoutObject(*object, scale, padding != indexPaddings_.end() ? &padding->second : nullptr);
    }

    Point size;
    // The anchor has been fitted by the loop above, so its measures are used as they are; the
    // recorded design rectangle still has to be scaled.
    if (Control* anchor = ControlOf(GetCreateContext().Anchor)) {
        SetOrigin(anchor->Left, anchor->Top);
        size = Point(anchor->Width, anchor->Height);
    } else {
        SetOrigin(ScalePosition(designRect_.left, scale.sx), ScalePosition(designRect_.top, scale.sy));
        size = Point(ScaleExtent(designRect_.Width(), scale.sx), ScaleExtent(designRect_.Height(), scale.sy));
    }
    SetClientSize(size.x, size.y);
    MoveTo(scale.dx, scale.dy);
    // Kept as the starting point for GetDefaultPosition, since the screen may be moved away from
    // here.
    letterbox_ = Point(scale.dx, scale.dy);

    // A host's size wins over the fitted one: anchor and client area take the full width and
    // height, even where the fitted box is smaller. The origin is already set from the fitted
    // anchor and stays.
    if (resized_) {
        if (Control* anchor = ControlOf(GetCreateContext().Anchor)) {
            anchor->Width = width;
            anchor->Height = height;
        }
        SetClientSize(width, height);
    }
    // The alignment is set again to its own value as the last step, when position and size are
    // final.
    int h = 0;
    int v = 0;
    GetAlign(h, v);
    SetAlign(h, v);
}

// Hidden controls count too. The lowest edge starts at the top, so the result is not negative and
// a layout without other controls gives 0, which OnSize does not take as an overrun. A control at
// Top 900 and 100 high below an anchor at 0 gives 1000.
int CustomUI::DesignContentHeight() const
{
    // From the top of the control the screen is placed by (the design
    // rectangle without one) to the lowest control but the background.
    const Control* anchor = ControlOf(GetCreateContext().Anchor);
    const int top = anchor ? anchor->Top : designRect_.top;
    long long bottom = top;
    const YRProject& project = GetProject();
    for (int i = 0; i < project.ObjectCount(); ++i) {
        const Control* control = project.GetObject(i)->GetControl();
        if (!control || control == background_)
            continue;
        bottom = std::max(bottom, static_cast<long long>(control->Top) + control->Height);
    }
    return ClampToInt(static_cast<double>(bottom - top));
}

// Draws over the whole window although it is called for one panel: the viewport and clip are
// lifted first, and the saved viewport is put back at the end so that later drawing keeps its
// place.
void CustomUI::PaintBackground(Control* panel)
{
    ShapeDisplay* display = ShapeDisplay::Current();
    if (!display || !panel)
        return;
    int w = 0;
    int h = 0;
    display->GetSize(w, h);
    const ShapeRect saved = display->GetViewport();
    display->Resize(nullptr);
    display->SetClipRect(nullptr);
    Canvas& canvas = panel->GetCanvas();
    // The canvas draws relative to the panel; the background is the window's.
    if (backgroundImage_) {
        ShapeRect box;
        const ShapeRect window(0, 0, w, h);
        ComputeCoverBox(&box, &window, static_cast<float>(std::max(1, designSize_.x)) /
                                           static_cast<float>(std::max(1, designSize_.y)));
        const Color pen = canvas.GetPenColor();
        canvas.SetPenColor(kWhite);
        // The panel's own place is taken off: with the box at -20 and the panel at 100, the pen
        // goes to -120, which is -20 in the window.
        canvas.MoveTo(box.left - panel->Left, box.top - panel->Top);
        canvas.StretchDraw(box.Width(), box.Height(), backgroundImage_);
        canvas.SetPenColor(pen);
    } else if (backgroundColor_.a > 0.0f) {
        canvas.SetPenColor(backgroundColor_);
        canvas.MoveTo(-panel->Left, -panel->Top);
        canvas.FillRect(w, h);
    }
    display->Resize(&saved);
}

void CustomUI::Update(float dt)
{
    if (slide_)
        slide_->Update(dt);
    if (fade_) {
        fade_->Update(dt);
        if (fade_->GetRunningSpeed() == 0.0f)
            fadeState_ = kFadeNone;
    }
    if (pending_ != kPendingNone) {
        // While the fade-out still shows the screen, scrolling below is skipped. The fade's update
        // above can be what hides it, in which case the transition finishes in this same call.
        if (IsVisible())
            return;
        FinishTransition();
        return;
    }
    if (dragScroller_)
        dragScroller_->Update(dt);
    if (panelScroller_ && panelScroller_->GetBar()) {
        panelScroller_->Update(dt);
        ScrollBar* bar = panelScroller_->GetBar();
        // The screen moves against the bar: at position -80 its top is at 80, at 500 it is at
        // -500. On the vertical axis scrollLimit_ caps how low the top may be.
        const int p = bar->Position;
        const Point position = GetPosition();
        if (bar->Orientation == ScrollBar::VERTICAL)
            MoveTo(position.x, std::min(ClampToInt(-static_cast<double>(p)), scrollLimit_));
        else
            MoveTo(ClampToInt(-static_cast<double>(p)), position.y);
    }
}

// Runs once the leaving screen is hidden. It puts that screen back at its home place, then shows
// the target, or the host's active page when the target is null, gone or closing.
void CustomUI::FinishTransition()
{
    const bool back = pending_ == kPendingBack;
    // The pending state and, further down, the target are cleared before another screen is shown,
    // so that the transition cannot be finished twice.
    pending_ = kPendingNone;
    Point home;
    MainFrameHost* host = MainFrameHost::Current();
    CustomUI* frame = host ? host->GetFrameScreen() : nullptr;
    if (frame && frame->IsVisible()) {
        const ShapeRect content = host->GetContentRect();
        // Centred across the content area and set at its top: a screen 1600 wide in an area from 0
        // to 1920 starts at 160.
        home = Point((content.left + content.right - GetClientSize().x) / 2, content.top);
    } else {
        ShapeRect box;
        ComputeLetterbox(&box, nullptr, kLayoutAspect, true);
        home = Point(box.left, box.top);
    }
    MoveTo(home.x, home.y);

    UI* target = target_;
    target_ = nullptr;
    UIManager* manager = GetManager();
    // The test for a live target must stay before IsClosing, which follows the pointer; the target
    // may have been destroyed during the fade.
    if (target && manager && manager->IsLive(target) && !target->IsClosing()) {
        if (target->IsVisible()) {
            // Hidden and shown again: it comes to the front.
            target->SetVisible(false);
            target->SetVisible(true);
            return;
        }
        target->SetActive(true);
        if (!target->IsVisible())
            target->SetVisible(true);
        if (auto* screen = dynamic_cast<CustomUI*>(target)) {
            // The speed is set on the target's own fade controller and stays there for its later
            // fades until it is set again.
            screen->GetFadeCtrl()->SetSpeed(back ? kBackFadeSpeed : kDefaultFadeSpeed);
            screen->FadeIn(false);
        }
        return;
    }
    if (host)
        host->ReshowActivePage();
}

// For each axis 1 and 3 bring the screen in from the left or top and from the right or bottom; 2
// and 4 take it out the same ways. Other values leave that axis still. With a width of 1920 and
// the box at 0, horizontal 1 runs from -1920 to 0, while 2 runs from the present place to -1920.
void CustomUI::Slide(int horizontal, int vertical, float speed, bool hideWhenDone)
{
    int w = 0;
    int h = 0;
    if (ShapeDisplay* display = ShapeDisplay::Current())
        display->GetSize(w, h);
    if (w <= 0 || h <= 0)
        ScreenSize(w, h);
    ShapeRect box;
    // Without a height the layout's aspect stands in, which avoids a division by zero.
    const float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : kLayoutAspect;
    ComputeLetterbox(&box, nullptr, aspect, fitWidth_);
    Point start = GetPosition();
    Point end = start;
    switch (horizontal) {
    case 1: start.x = box.left - w; end.x = box.left; break;
    case 2: end.x = box.left - w; break;
    case 3: start.x = box.left + w; end.x = box.left; break;
    case 4: end.x = box.left + w; break;
    default: break;
    }
    switch (vertical) {
    case 1: start.y = box.top - h; end.y = box.top; break;
    case 2: end.y = box.top - h; break;
    case 3: start.y = box.top + h; end.y = box.top; break;
    case 4: end.y = box.top + h; break;
    default: break;
    }
    // A vertical move sets the distance even when a horizontal one is asked for too. At speed 1 a
    // box 1920 wide gives speeds of 7680 and 1920.
    const float distance = static_cast<float>(vertical != 0 ? box.Height() : box.Width());
    UI_SlideCtrl* slide = GetSlideCtrl();
    slide->SetSpeeds(4.0f * distance * speed, distance * speed);
    slide->SetPath(start, end);
    slide->SetHideWhenDone(hideWhenDone);
    slide->Update(0.0f);
}

void CustomUI::FadeIn(bool hideWhenDone)
{
    UI_FadeCtrl* fade = GetFadeCtrl();
    fade->SetHideWhenDone(hideWhenDone);
    fade->FadeIn();
    // A step of no time applies the fade at once instead of at the next Update. The state set
    // below lasts until Update finds the fade no longer running.
    fade->Update(0.0f);
    fadeState_ = kFadingIn;
}

void CustomUI::FadeOut(bool hideWhenDone)
{
    UI_FadeCtrl* fade = GetFadeCtrl();
    fade->SetHideWhenDone(hideWhenDone);
    fade->FadeOut();
    fade->Update(0.0f);
    fadeState_ = kFadingOut;
}

bool CustomUI::IsSliding() const
{
    return slide_ && slide_->GetRunningSpeed() != 0.0f;
}

void CustomUI::HideAllChildren()
{
    HideChildren(*this);
}

// Lets the bar scroll the whole screen, where the drag scroller moves lists inside it. Null ends
// this scrolling. It reads the client size, so it has to run again when that size changes.
void CustomUI::AttachScroller(ScrollBar* bar)
{
    if (!bar) {
        panelScroller_.reset();
        return;
    }
    int w = 0;
    int h = 0;
    ScreenSize(w, h);
    ShapeRect rect(0, 0, w, h);
    MainFrameHost* host = MainFrameHost::Current();
    // A modal screen scrolls over the whole window; others keep to the main frame's content area
    // when there is one.
    if (host && host->GetFrameScreen() && !IsModal())
        rect = host->GetContentRect();
    if (!panelScroller_) {
        panelScroller_ = std::make_unique<UI_ScrollCtrl>(this);
        panelScroller_->SetFriction(kScrollerFriction);
        panelScroller_->SetBounceRange(static_cast<int>(kBounceShare * static_cast<float>(h)));
        bar->Position = bar->Min;
    }
    int c = 0;
    if (bar->Orientation == ScrollBar::VERTICAL) {
        bar->Min = -rect.top;
        c = GetClientSize().y - rect.bottom;
    } else {
        bar->Min = -rect.left;
        c = GetClientSize().x - rect.right;
    }
    bar->Position = bar->Min;
    // For an area from 80 to 1000 and a screen 1500 high the bar runs from -80 to 500, where the
    // screen's bottom meets the area's. A screen 600 high would give -400, so the maximum is
    // raised to -80 and nothing scrolls.
    bar->Max = std::max(c, bar->Min);
    panelScroller_->Attach(bar, false, true);
}

// Later rules override earlier ones: the letterbox corner, then the main frame's content area,
// then a place right below a visible owner frame, which ends the search. Without an owner the
// vertical alignment may still replace y; x is not aligned here.
Point CustomUI::GetDefaultPosition()
{
    Point p = letterbox_;
    MainFrameHost* host = MainFrameHost::Current();
    CustomUI* frame = host ? host->GetFrameScreen() : nullptr;
    if (frame && frame != this && frame->IsVisible()) {
        const ShapeRect content = host->GetContentRect();
        p = Point((content.left + content.right - GetClientSize().x) / 2, content.top);
    }
    UIManager* manager = GetManager();
    // An owner at y 80 and 60 high puts this screen at y 140. The owner is checked to be live
    // before it is followed.
    if (ownerFrame_ && manager && manager->IsLive(ownerFrame_) && ownerFrame_->IsVisible()) {
        p = ownerFrame_->GetPosition();
        p.y += ownerFrame_->GetClientSize().y;
        return p;
    }
    int h = 0;
    int v = 0;
    GetAlign(h, v);
    int screenW = 0;
    int screenH = 0;
    ScreenSize(screenW, screenH);
    if (v == kAlignCenter)
        p.y = (screenH - GetClientSize().y) / 2;
    else if (v == kAlignEnd)
        p.y = screenH - GetClientSize().y;
    return p;
}

int CustomUI::GetFocusedTextHeight() const
{
    // The pointer is only followed while the layout still holds the control.
    if (!focusedText_ || !ContainsControl(focusedText_))
        return 0;
    return 2 * focusedText_->Height;
}

// Runs on gaining and on losing activation alike, so neither a scroll limit nor a focused text
// outlasts the change.
void CustomUI::OnActivate(bool)
{
    scrollLimit_ = kNoScrollLimit;
    focusedText_ = nullptr;
}

void CustomUI::OnChildClosed(UI* child, int result)
{
    UI::OnChildClosed(child, result);
    scrollLimit_ = kNoScrollLimit;
}

// Gives null when the layout cannot be loaded, so callers must check before they use the box.
std::unique_ptr<MessageBoxUI> CustomUI::CreateMessageBoxUI()
{
    auto box = std::make_unique<CMessageBoxUI>();
    if (!box->Load(box->GetLayoutFile()))
        return nullptr;
    return box;
}

void CustomUI::OnEvent(const UIEvent& event, bool* handled)
{
    // A hidden or disabled screen takes no events. Below, handled is set to true but not back to
    // false, so an answer given earlier stands.
    if (!IsVisible() || !IsEnabled() || !handled)
        return;
    switch (event.id) {
    case RTContext::kEventPointerDown:
    case RTContext::kEventPointerMove:
    case RTContext::kEventPointerUp:
        if (HandlePointer(event))
            *handled = true;
        return;
    case RTContext::kEventWheel:
        if (HandleWheel(event))
            *handled = true;
        return;
    case RTContext::kEventKeyboardShown:
    case RTContext::kEventKeyboardHidden:
    case RTContext::kEventTextFocus:
        if (HandleTextFocus(event))
            *handled = true;
        return;
    case RTContext::kEventBack:
        if (CancelOnBack())
            *handled = true;
        return;
    default:
        return;
    }
}

bool CustomUI::CancelOnBack()
{
    if (!IsModal())
        return false;
    const YRObject* object = GetProject().FindObject("CancelButton");
    Control* cancel = object ? object->GetControl() : nullptr;
    if (!cancel || !cancel->Visible || !cancel->Enabled)
        return false;
    // Back acts as a click on the cancel button, so the screen's own cancel handling runs. Without
    // a modal screen and a visible, enabled button the event stays unhandled.
    cancel->OnClick();
    return true;
}

// The area in which a press may start scrolling the screen. A topmost screen uses its own
// rectangle; others use the window or content area, less the part above the owner frame's lower
// edge.
ShapeRect CustomUI::PanelHitRect() const
{
    if (HasStyle(kStyleTopmost)) {
        const Point p = GetPosition();
        const Point s = GetClientSize();
        return ShapeRect(p.x, p.y, p.x + s.x, p.y + s.y);
    }
    int w = 0;
    int h = 0;
    ScreenSize(w, h);
    ShapeRect rect(0, 0, w, h);
    MainFrameHost* host = MainFrameHost::Current();
    if (host && host->GetFrameScreen())
        rect = host->GetContentRect();
    UIManager* manager = GetManager();
    if (ownerFrame_ && manager && manager->IsLive(ownerFrame_))
        rect.top = ownerFrame_->GetPosition().y + ownerFrame_->GetClientSize().y;
    return rect;
}

bool CustomUI::HandlePointer(const UIEvent& event)
{
    if (!panelScroller_ || panelScroller_->IsLocked() || event.value != 0)
        return false;
    const int threshold = RTContext::DragThresholdY();
    if (dragScroller_ && dragScroller_->IsPressed() && dragScroller_->GetBar()) {
        // The inner list wins.
        ScrollBar* inner = dragScroller_->GetBar();
        ScrollBar* outer = panelScroller_->GetBar();
        // A pressed list keeps the drag if it scrolls along the same axis as the screen, or once
        // it has moved past the threshold. Until then a list on the other axis shares the gesture
        // with the screen.
        if ((outer && inner->Orientation == outer->Orientation) || dragScroller_->GetTravelled() > threshold)
            return false;
    }
    const Point p = RTContext::UnpackPoint(event.data);
    const float x = static_cast<float>(p.x);
    const float y = static_cast<float>(p.y);
    switch (event.id) {
    case RTContext::kEventPointerDown:
        if (StrictlyInside(PanelHitRect(), p))
            panelScroller_->Press(x, y);
        // The press stays unhandled so that the control under the pointer gets it as well; it may
        // turn out to be a click.
        return false;
    case RTContext::kEventPointerMove:
        if (!panelScroller_->IsPressed())
            return false;
        panelScroller_->Drag(x, y);
        return panelScroller_->GetTravelled() > threshold;
    case RTContext::kEventPointerUp: {
        const bool wasPressed = panelScroller_->IsPressed();
        if (wasPressed)
            panelScroller_->Release(x, y);
        if (dragScroller_ && dragScroller_->IsPressed())
            dragScroller_->Release(x, y);
        // Passing the threshold marks the gesture as a scroll, and its release is taken so that it
        // does not also count as a click. Shorter moves go on to the controls.
        return wasPressed && panelScroller_->GetTravelled() > threshold;
    }
    default:
        return false;
    }
}

bool CustomUI::HandleWheel(const UIEvent& event)
{
    // Wheel events carry the point in value and the amount in data; pointer events carry their
    // point in data.
    const Point p = RTContext::UnpackPoint(event.value);
    const double amount = static_cast<double>(event.data) / 100.0;
    for (const WheelPanel& panel : wheelPanels_) {
        Control* area = panel.area;
        ScrollBar* bar = panel.bar;
        if (!area->Visible || !bar->Visible)
            continue;
        const ShapeRect rect(area->Left, area->Top, ClampToInt(static_cast<double>(area->Left) + area->Width),
                             ClampToInt(static_cast<double>(area->Top) + area->Height));
        if (!StrictlyInside(rect, p))
            continue;
        // A full step of 100 moves an eighth of the area: 100 units for an area 800 high. Positive
        // amounts move towards the start.
        bar->PageSize = bar->Orientation == ScrollBar::HORIZONTAL ? area->Width / 8 : area->Height / 8;
        UI_ScrollCtrl* drag = GetDragScroller();
        if (drag->GetBar() == bar) {
            // While a scroll is running, the next step counts from its target, so quick steps add
            // up. At position 300 with target 400, one more step down gives 500, and the distance
            // of 200 at four times its length per second takes a quarter second.
            const double from = drag->GetAnimationSpeed() > 0.0f ? drag->GetAnimationTarget() : bar->Position;
            const int target = ClampToInt(from - bar->PageSize * amount);
            const double distance = std::fabs(static_cast<double>(target) - bar->Position);
            drag->ScrollTo(target, static_cast<float>(std::min(distance * 4.0, 1.0e9)));
        } else {
            const int moved = ClampToInt(static_cast<double>(bar->Position) - bar->PageSize * amount);
            // Without the drag scroller on this bar the position jumps, held between Min and Max.
            // If Max were below Min, Min would win.
            bar->Position = std::max(bar->Min, std::min(bar->Max, moved));
        }
        return true;
    }
    return false;
}

bool CustomUI::HandleTextFocus(const UIEvent& event)
{
    switch (event.id) {
    case RTContext::kEventTextFocus: {
        // The control is compared, never followed, until the layout is
        // known to hold it.
        auto* control = reinterpret_cast<Control*>(event.data);
        if (!ContainsControl(control))
            return false;
        // A value other than zero means the control gained the focus, zero that it lost it; losing
        // it also lifts the scroll limit.
        if (event.value != 0) {
            focusedText_ = control;
        } else {
            focusedText_ = nullptr;
            scrollLimit_ = kNoScrollLimit;
        }
        return true;
    }
    case RTContext::kEventKeyboardShown:
        return focusedText_ != nullptr;
    case RTContext::kEventKeyboardHidden: {
        if (!focusedText_)
            return false;
        // Hiding the keyboard is passed on as a lost text focus, so that it takes the same path as
        // any other loss, and then the control manager's focus is dropped as well.
        SendEvent(RTContext::kEventTextFocus, 0, reinterpret_cast<intptr_t>(focusedText_));
        if (UIManager* manager = GetManager())
            manager->GetControlManager().SetFocus(nullptr);
        return true;
    }
    default:
        return false;
    }
}

Control* CustomUI::GetWidget(const char* name) const
{
    const YRObject* object = GetProject().FindObject(name);
    return object ? object->GetControl() : nullptr;
}

// For widgets the screen expects: a missing one is logged with the layout's name and gives null,
// which the caller still has to handle. BindIfFound does the same without the log.
Control* CustomUI::BindWidget(const char* name)
{
    Control* control = BindIfFound(name);
    if (!control)
        std::fprintf(stderr, "%s: no widget %s\n", GetLayoutFile().c_str(), name);
    return control;
}

void CustomUI::ReportMistyped(const char* name) const
{
    std::fprintf(stderr, "%s: widget %s is not of the expected type\n", GetLayoutFile().c_str(), name);
}

Control* CustomUI::HideFound(Control* control)
{
    // The control is handed back, null included, so that a lookup can be wrapped in this call.
    if (control)
        control->Hide();
    return control;
}

Control* CustomUI::BindIfFound(const char* name)
{
    Control* control = GetWidget(name);
    if (control)
        control->handlers.listener = this;
    return control;
}

// Refits a host-sized screen by its width on both axes when the height is the tighter one, so that
// it keeps its proportions and runs past the bottom. A 1920 x 1024 design in 1920 x 800 gets scale
// 1 instead of 0.78 in height and stays 1024 high. False means nothing was changed.
bool CustomUI::FitToWidthWhenLow(int width, int height)
{
    const Point design = GetDesignSize();
    if (!GetScaleLayout() || !IsSizedByHost() || design.x <= 0 || design.y <= 0 || width <= 0 || height <= 0)
        return false;
    const float sx = static_cast<float>(width) / static_cast<float>(design.x);
    const float sy = static_cast<float>(height) / static_cast<float>(design.y);
    if (!(sy < sx))
        return false;
    LayoutScale scale;
    scale.sx = sx;
    scale.sy = sx;
    scale.fontScale = sx / ContextScale();
    RefitProject(GetProject(), scale);
    return true;
}

/*
 * Shows a message with its answer buttons, fitted to the text and faded in and out. OnCreate finds
 * the layout's controls, OnSize scales them and records the distances between them, and
 * OnVisibleChanged sets title, buttons and fade for the current request and passes the text to
 * SetText, which stacks the panels around it. SetText relies on the recorded distances, so OnSize
 * has to come before it. Clicks, Back and Enter all answer through OnControlClick, which starts
 * the fade-out and records the answer.
 */
#include "source/frame/cmessageboxui.h"

#include "Vexo/display/shapedisplay.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/html/htmlviewervscrollbar.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/keycodes.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/panel.h"
#include "source/frame/appconfig.h"
#include "source/frame/appevents.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/frame/tabletexts.h"
#include "source/frame/ui_fadectrl.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr float kFadeInSpeed = 8.0f;
constexpr float kFadeOutSpeed = 5.0f;

// The box scales each axis by itself: positions round half away from zero,
// sizes add 0.5.
int BoxPosition(int value, double scale)
{
    // 3 at scale 1.5 is 4.5 and goes in as 5.0, and -3 goes in as -5.0; adding 0.5 to both would
    // pull the negative one to -4.0.
    return ClampToInt(static_cast<double>(value) * scale + (value >= 1 ? 0.5 : -0.5));
}

int BoxExtent(int value, double scale)
{
    return ClampToInt(static_cast<double>(value) * scale + 0.5);
}

} // namespace

CMessageBoxUI::CMessageBoxUI() : fade_(std::make_unique<UI_FadeCtrl>(this)) {}

CMessageBoxUI::~CMessageBoxUI()
{
    // The fade was given a pointer to this box, so it goes first, while the box's other members
    // and its base still exist.
    fade_.reset();
}

std::unique_ptr<UI> CMessageBoxUI::CreateInstance() const
{
    return std::make_unique<CMessageBoxUI>();
}

std::string CMessageBoxUI::EscapeMarkup(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // One pass over the source characters, so the ampersand that begins a replacement is not
    // escaped again. Text escaped before the call is escaped twice, so it must come in plain.
    // UTF-8 survives the bytewise copy, since its multi-byte sequences contain no ASCII bytes.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

HTMLViewer* CMessageBoxUI::GetTextViewer() const
{
    return viewer_;
}

Control* CMessageBoxUI::GetPanel(const char* name) const
{
    const YRObject* object = GetProject().FindObject(name);
    return object ? object->GetControl() : nullptr;
}

void CMessageBoxUI::OnCreate(CreateContext* context)
{
    YRProject& project = GetProject();
    auto find = [&project](const char* name) -> Control* {
        const YRObject* object = project.FindObject(name);
        return object ? object->GetControl() : nullptr;
    };
    // The box's panels report to the box unless they have a listener already.
    using Self = CMessageBoxUI;
    const std::pair<const char*, Control* Self::*> panels[] = {
        {"BoardPanel", &Self::boardPanel_},       {"TopPanel", &Self::topPanel_},
        {"BottomPanel", &Self::bottomPanel_},     {"BasePanel", &Self::backdrop_},
        {"SeperatorPanel1", &Self::separator1_}, {"SeperatorPanel2", &Self::separator2_},
    };
    for (const auto& [name, member] : panels) {
        Control* panel = this->*member = find(name);
        if (panel && !panel->handlers.listener)
            panel->handlers.listener = this;
    }
    viewer_ = dynamic_cast<HTMLViewer*>(find("HTMLViewer"));
    title_ = dynamic_cast<Label*>(find("TitleLabel"));
    okControl_ = nullptr;
    sized_ = false;
    if (auto* backdrop = dynamic_cast<Panel*>(backdrop_)) {
        // The backdrop dims the whole window, not just its own rectangle.
        backdropColor_ = backdrop->Color;
        // Transparent from here on, so the panel's own fill does not add to PaintBackdrop's. The
        // colour is copied first because PaintBackdrop needs its original alpha.
        backdrop->Color.a = 0.0f;
        backdrop->handlers.onPaint = [this](Control* sender) { PaintBackdrop(sender); };
    }
    if (context) {
        context->Anchor = project.FindObject("TopPanel");
        context->Ok = project.FindObject("OkButton");
        context->Cancel = project.FindObject("CancelButton");
        context->Yes = project.FindObject("YesButton");
        context->No = project.FindObject("NoButton");
    }
    SetStyle(kStyleTopmost, true);
}

void CMessageBoxUI::PaintBackdrop(Control* panel)
{
    ShapeDisplay* display = ShapeDisplay::Current();
    if (!display || !panel || !(backdropColor_.a > 0.0f))
        return;
    int w = 0;
    int h = 0;
    display->GetSize(w, h);
    // Painting is widened to the full display for this one fill; the saved viewport is put back at
    // the end so that what is painted next keeps its own.
    const ShapeRect saved = display->GetViewport();
    display->Resize(nullptr);
    display->SetClipRect(nullptr);
    Canvas& canvas = panel->GetCanvas();
    canvas.SetPenColor(backdropColor_);
    // Canvas coordinates start at the panel's corner: for a panel at 40, 30 the pen goes to -40,
    // -30, the window's corner.
    canvas.MoveTo(-panel->Left, -panel->Top);
    canvas.FillRect(w, h);
    display->Resize(&saved);
}

void CMessageBoxUI::OnSize(int width, int height)
{
    const double sx = static_cast<double>(width) / kLayoutDesignWidth;
    const double sy = static_cast<double>(height) / kLayoutDesignHeight;
    YRProject& project = GetProject();
    for (int i = 0; i < project.ObjectCount(); ++i) {
        YRObject* object = project.GetObject(i);
        Control* c = object->GetControl();
        if (!c)
            continue;
        // Scaling multiplies the current values, so later passes first put the layout's values
        // back; without that, two passes at factor 2 would enlarge the controls fourfold.
        if (sized_)
            object->ApplyProperties();
        else
            KeepLayoutProperties(object, false);
        c->Left = BoxPosition(c->Left, sx);
        c->Top = BoxPosition(c->Top, sy);
        c->Width = BoxExtent(c->Width, sx);
        c->Height = BoxExtent(c->Height, sy);
    }
    const CreateContext& context = GetCreateContext();
    if (viewer_ && topPanel_)
        textOffset_ = viewer_->Top - topPanel_->Top;
    if (title_ && topPanel_)
        titleOffset_ = title_->Top - topPanel_->Top;
    okControl_ = Role(context.Ok);
    Control* cancel = Role(context.Cancel);
    if (okControl_ && cancel)
        SetButtonSpacing(cancel->Left - okControl_->Width - okControl_->Left);
    if (okControl_)
        okOffset_ = okControl_->Left - (topPanel_ ? topPanel_->Left : 0);
    sized_ = true;
    // The scaling has just undone the text layout and button places of a box on screen, so it is
    // set up again, which also restarts its fade-in.
    if (IsVisible())
        OnVisibleChanged(true);
}

void CMessageBoxUI::OnVisibleChanged(bool visible)
{
    const int top = topPanel_ ? topPanel_->Left : 0;
    if (!visible) {
        if (okControl_)
            okControl_->Left = top + okOffset_;
        return;
    }
    // The program's title from the string table, which may be read after
    // the window's box is made.
    if (title_ && title_->Caption.empty()) {
        // A caption set by the layout wins, and one filled in here is kept for later showings;
        // AppConfig's title serves when the table has no text.
        title_->Caption = TableTexts::TextOf(StringId::kAppTitle);
        if (title_->Caption.empty())
            title_->Caption = AppConfig::GetAppTitle();
    }
    const int mode = GetRequest().mode;
    if (mode == MessageBoxRequest::kOk) {
        if (separator2_) {
            separator2_->Hide();
            // A lone OK button is centred on the separator's left edge: a separator at 200 and a
            // button 80 wide put it at 160.
            if (okControl_)
                okControl_->Left = separator2_->Left - okControl_->Width / 2;
        } else if (okControl_) {
            okControl_->Left = top + okOffset_;
        }
    } else {
        if (separator2_)
            separator2_->Show();
        if (okControl_)
            okControl_->Left = top + okOffset_;
    }

    fade_->SetSpeed(kFadeInSpeed);
    fade_->SetHideWhenDone(false);
    fade_->Start(0.0f, 1.0f);
    fade_->Update(0.0f);

    const CreateContext& context = GetCreateContext();
    Control* ok = Role(context.Ok);
    Control* cancel = Role(context.Cancel);
    Control* yes = Role(context.Yes);
    Control* no = Role(context.No);
    // The box is reused, so buttons shown for an earlier request have to go before those of the
    // current mode appear.
    for (Control* button : {ok, cancel, yes, no}) {
        if (button)
            button->Hide();
    }
    auto show = [](Control* button) {
        if (button)
            button->Show();
    };
    switch (mode) {
    case MessageBoxRequest::kOk: show(ok); break;
    case MessageBoxRequest::kOkCancel: show(ok); show(cancel); break;
    case MessageBoxRequest::kYesNo: show(yes); show(no); break;
    default: break;
    }
    SetText(GetRequest().text);
}

// The text goes into the document as markup, so plain text has to pass through EscapeMarkup first.
// Places are worked out upwards from the bottom panel, whose own Top stays put.
void CMessageBoxUI::SetText(const std::string& text)
{
    int screenW = 0;
    int screenH = 0;
    if (UIManager* manager = GetManager())
        manager->GetScreenSize(screenW, screenH);
    int viewerHeight = 0;
    if (viewer_) {
        viewer_->Document.Clear();
        viewer_->Document.Add("<center>");
        viewer_->Document.Add(text);
        viewer_->Document.Add("</center>");
        viewer_->LoadDocument();
        // The content height counts the margins on both sides.
        viewerHeight = viewer_->GetContentHeight();
        const int room = (backdrop_ ? backdrop_->Height : screenH) - (topPanel_ ? topPanel_->Height : 0) -
                         (bottomPanel_ ? bottomPanel_->Height : 0);
        // Text taller than the free room gets only that room and is scrolled; the outer max keeps
        // the height from going negative when the panels alone exceed the window.
        viewerHeight = std::max(0, std::min(viewerHeight, room));
        viewer_->Height = viewerHeight;
        viewer_->UpdateScrollRange();
    }
    if (!topPanel_ || !bottomPanel_)
        return;
    // Never lower than a quarter of the box width.
    const int area = std::max(viewerHeight, topPanel_->Width / 4);
    // With a box 400 wide, text 40 high and bottomPanel_ at 500, area is 100; a textOffset_ of 50
    // puts topPanel_ at 350 and the viewer at 350 + 50 + 30 = 430, leaving 30 free above and below
    // the text.
    topPanel_->Top = bottomPanel_->Top - area - textOffset_;
    if (boardPanel_) {
        boardPanel_->Top = topPanel_->Top + topPanel_->Height;
        boardPanel_->Height = bottomPanel_->Top - boardPanel_->Top;
    }
    if (viewer_)
        viewer_->Top = topPanel_->Top + textOffset_ + (area - viewerHeight) / 2;
    if (title_)
        title_->Top = topPanel_->Top + titleOffset_;
    SetOrigin(topPanel_->Left, topPanel_->Top);
    SetClientSize(topPanel_->Width, bottomPanel_->Top + bottomPanel_->Height - topPanel_->Top);
    SetAlign(kAlignCenter, kAlignCenter);
    if (backdrop_) {
        backdrop_->Left = 0;
        backdrop_->Top = 0;
    }
}

void CMessageBoxUI::Update(float dt)
{
    fade_->Update(dt);
    if (backdrop_) {
        backdrop_->Left = 0;
        backdrop_->Top = 0;
    }
}

void CMessageBoxUI::OnActivate(bool active)
{
    if (active)
        BringToFront(nullptr);
}

void CMessageBoxUI::OnControlClick(Control* control)
{
    fade_->SetSpeed(kFadeOutSpeed);
    fade_->SetHideWhenDone(true);
    fade_->Start(1.0f, 0.0f);
    // The answer is recorded now; the fade-out hides the box and the owner
    // hears of it then.
    RecordDialogClick(control);
}

void CMessageBoxUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!handled)
        return;
    // Only a box without a parent takes this event. Its text is treated as plain and escaped, and
    // a box already visible is set up again directly so that the new message replaces the old one.
    if (event.id == kEventShowText && !GetParent() && !event.text.empty()) {
        MessageBoxRequest request;
        request.text = EscapeMarkup(event.text);
        request.mode = MessageBoxRequest::kOk;
        SetRequest(request);
        if (IsVisible())
            OnVisibleChanged(true);
        SetActive(true);
        *handled = true;
        return;
    }
    if (!IsVisible() || !IsEnabled())
        return;
    if (event.id == RTContext::kEventBack) {
        const CreateContext& context = GetCreateContext();
        YRObject* answer = nullptr;
        // Back gives the declining answer where the mode has one, No or Cancel, and OK when that
        // is the only choice. The event counts as handled even when the button is missing.
        switch (GetRequest().mode) {
        case MessageBoxRequest::kOk: answer = context.Ok; break;
        case MessageBoxRequest::kOkCancel:
        case MessageBoxRequest::kYesNoCancel: answer = context.Cancel; break;
        case MessageBoxRequest::kYesNo: answer = context.No; break;
        default: break;
        }
        if (Control* button = Role(answer))
            OnControlClick(button);
        *handled = true;
        return;
    }
    if (event.id == RTContext::kEventKeyDown && event.value == kKeyReturn) {
        // Enter answers as the first button does (Ok, or Yes). Not in the
        // frame the box came up in: the Enter that raised it (typed into a
        // dialog under it) reaches it afterwards and would answer it unseen.
        const CreateContext& context = GetCreateContext();
        const int mode = GetRequest().mode;
        YRObject* answer =
            mode == MessageBoxRequest::kYesNo || mode == MessageBoxRequest::kYesNoCancel ? context.Yes : context.Ok;
        Control* button = Role(answer);
        if (!IsFirstFrame() && button && button->Visible)
            OnControlClick(button);
        *handled = true;
        return;
    }
    if (event.id == RTContext::kEventWheel) {
        const Point p = RTContext::UnpackPoint(event.value);
        // The viewer's own rectangle: its bars are placed only when it updates.
        const bool inside = viewer_ && p.x >= viewer_->Left && p.x <= viewer_->Left + viewer_->Width &&
                            p.y >= viewer_->Top && p.y <= viewer_->Top + viewer_->Height;
        if (inside) {
            if (HTMLViewerVScrollBar* bar = viewer_->GetVScrollBar()) {
                // An eighth of the viewer's height per 100 units, in whole pixels first: height
                // 204 gives 25, data 120 makes the step 30, and position 50 becomes 20. Positive
                // data moves towards Min.
                const double step = static_cast<double>(viewer_->Height / 8) * static_cast<double>(event.data) / 100.0;
                const int moved = ClampToInt(static_cast<double>(bar->Position) - step);
                bar->Position = std::max(bar->Min, std::min(bar->Max, moved));
            }
        }
        *handled = true;
    }
}

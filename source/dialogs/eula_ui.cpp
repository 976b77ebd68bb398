/*
 * Shows a scrollable HTML agreement and reports the user's answer as the dialog's result. OnCreate
 * routes the viewer's mouse events to the shared drag scroller and its links to OnLink; each
 * showing reloads the document and attaches the scroller to the viewer's bar. Both buttons set the
 * result and hide the dialog.
 */
#include "source/dialogs/eula_ui.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/html/htmlviewervscrollbar.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "platform/shellopen.h"
#include "source/frame/layoutfitting.h"
#include "source/frame/ui_scrollctrl.h"

namespace {

// One opener serves every instance; as a function-local static it is constructed on first use.
std::function<bool(const std::string&)>& LinkOpener()
{
    static std::function<bool(const std::string&)> opener;
    return opener;
}

} // namespace

EULA_UI::EULA_UI() : CustomUI("EULA_UI") {}

EULA_UI::~EULA_UI() = default;

std::unique_ptr<UI> EULA_UI::CreateInstance() const { return std::make_unique<EULA_UI>(); }

void EULA_UI::SetLinkOpener(std::function<bool(const std::string&)> opener) { LinkOpener() = std::move(opener); }

void EULA_UI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    YRProject& project = GetProject();
    background_ = Bind("BgPanel");
    viewer_ = Bind<HTMLViewer>("DescHTML");
    if (viewer_) {
        // The viewer's handlers are copied, changed and written back, so those not replaced here
        // stay in place.
        ControlHandlers h = viewer_->handlers;
        h.listener = this;
        // The mouse point is relative to the control, so Left and Top are added: x 5 in a viewer
        // at 20 becomes 25. Press, drag and release must all use the same coordinates for the
        // distances to agree.
        h.onMouseDown = [this](Control* sender, int, int x, int y) {
            GetDragScroller()->Press(static_cast<float>(sender->Left + x), static_cast<float>(sender->Top + y));
        };
        h.onMouseMove = [this](Control* sender, int x, int y) {
            GetDragScroller()->Drag(static_cast<float>(sender->Left + x), static_cast<float>(sender->Top + y));
        };
        h.onMouseUp = [this](Control* sender, int, int x, int y) {
            GetDragScroller()->Release(static_cast<float>(sender->Left + x), static_cast<float>(sender->Top + y));
        };
        h.onLink = ControlHandlers::Bind(this, &EULA_UI::OnLink);
        viewer_->handlers = h;
    }
    if (Control* ok = Bind("OkButton"))
        ok->handlers.onClick = ControlHandlers::Bind(this, &EULA_UI::OnOkButton);
    if (Control* cancel = Bind("CancelButton"))
        cancel->handlers.onClick = ControlHandlers::Bind(this, &EULA_UI::OnCancelButton);
    if (context)
        context->Anchor = project.FindObject("BasePanel");
    if (viewer_)
        RegisterWheelPanel(viewer_, viewer_->GetVScrollBar());
}

void EULA_UI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible || !viewer_)
        return;
    // Loading comes before the bar is read, so the range and position set below apply to the new
    // document.
    viewer_->LoadDocument();
    ScrollBar* bar = viewer_->GetVScrollBar();
    if (!bar)
        return;
    // A negative range, say -120, is raised to 0 so that position 0 is valid.
    if (bar->Max < 0)
        bar->Max = 0;
    bar->Position = 0;
    GetDragScroller()->Attach(bar, false, true);
}

void EULA_UI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    // Takes the same path as the decline button; the null sender is fine because OnCancelButton
    // ignores its argument.
    if (event.id == 1) {
        OnCancelButton(nullptr);
        if (handled)
            *handled = true;
        return;
    }
    CustomUI::OnEvent(event, handled);
}

void EULA_UI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    if (!background_)
        return;
    CoverDisplay(background_);
    background_->Left = 0;
    background_->Top = 0;
}

void EULA_UI::OnOkButton(Control*)
{
    // Set before hiding, so that code reacting to the hide already finds the answer.
    SetResult(kResultOk);
    SetVisible(false);
}

void EULA_UI::OnCancelButton(Control*)
{
    SetResult(kResultCancel);
    SetVisible(false);
}

void EULA_UI::OnLink(Control*, const std::string& link)
{
    // An installed opener replaces the desktop one entirely, and its return value is ignored.
    // Setting an empty function brings ShellOpen back.
    if (LinkOpener()) {
        LinkOpener()(link);
        return;
    }
    ShellOpen::Open(link);
}

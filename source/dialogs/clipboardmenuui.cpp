/*
 * Offers clipboard actions for one control at a time. ShowFor stores the target, picks a mask of
 * action bits, and passes through LayoutButtons and PlaceNear; the caller then makes the menu
 * visible. A button's release reaches OnAction, which works on the target and hides the menu, and
 * hiding drops the target. The mask stays in shown_, so OnSize can repeat the layout while a
 * target is held.
 */
#include "source/dialogs/clipboardmenuui.h"

#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "source/frame/appevents.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"

#include <cstdint>

ClipboardMenuUI::ClipboardMenuUI() : CustomUI("ClipboardMenuUI") {}

ClipboardMenuUI::~ClipboardMenuUI() = default;

ClipboardMenuUI* ClipboardMenuUI::CreateForWindow()
{
    auto* menu = new ClipboardMenuUI;
    if (!menu->Open(false))
        return nullptr;  // closed; its manager deletes it
    // Opening comes first because it loads the layout and binds the controls ShowFor needs; the
    // menu then waits hidden.
    menu->SetVisible(false);
    menu->SetStyle(kStyleTopmost, true);
    return menu;
}

// Takes a single bit; a combined mask such as kPaste | kCopy (5) gives null.
Control* ClipboardMenuUI::GetButton(int bit) const
{
    switch (bit) {
    case kPaste: return paste_;
    case kSelect: return select_;
    case kCopy: return copy_;
    case kCut: return cut_;
    default: return nullptr;
    }
}

void ClipboardMenuUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    YRProject& project = GetProject();
    base_ = Bind("BasePanel");
    panel_ = Bind("BgPanel");
    paste_ = Bind("PasteButton");
    select_ = Bind("SelectButton");
    copy_ = Bind("CopyButton");
    cut_ = Bind("CutButton");
    // The base panel covers the window, so a click that lands on it dismisses the menu without an
    // action.
    if (base_)
        base_->handlers.onClick = [this](Control*) { SetVisible(false); };
    if (panel_)
        panel_->handlers.onPaint = ControlHandlers::Bind(this, &ClipboardMenuUI::PaintPanel);
    const struct {
        Control* button;
        int bit;
    } buttons[] = {{paste_, kPaste}, {select_, kSelect}, {copy_, kCopy}, {cut_, kCut}};
    for (const auto& b : buttons) {
        if (!b.button)
            continue;
        // Each handler captures its own copy of the bit, because the table is gone when OnCreate
        // returns.
        int bit = b.bit;
        b.button->handlers.onMouseUp = [this, bit](Control*, int, int, int) { OnAction(bit); };
    }
    if (context)
        context->Anchor = project.FindObject("BgPanel");
}

void ClipboardMenuUI::ShowFor(Control* target)
{
    // A null target is stored too, which clears the old one but leaves the last layout as it was.
    target_ = RefPtr<Control>(target);
    if (!target)
        return;
    auto* edit = dynamic_cast<Edit*>(target);
    // Selected text gives paste, copy and cut (1 + 4 + 8 = 13); unselected text gives paste and
    // select (3); an empty edit or a control that is not an Edit gives paste alone.
    int mask = kPaste;
    if (edit && edit->HasSelection())
        mask = kPaste | kCopy | kCut;
    else if (edit && !edit->GetText().empty())
        mask = kPaste | kSelect;
    LayoutButtons(mask);
    PlaceNear(target->Left + (edit ? edit->GetCaretX() : 0), target->Top);
}

void ClipboardMenuUI::LayoutButtons(int mask)
{
    shown_ = mask;
    separators_.clear();
    if (!panel_)
        return;
    // Packs the shown buttons from left to right and records each right edge relative to the
    // panel. Three buttons 60 wide give 60, 120 and 180; the last is the panel's own edge and is
    // dropped, leaving separators at 60 and 120 and a width of 180.
    int x = panel_->Left;
    for (int bit : {kPaste, kCopy, kCut, kSelect}) {
        Control* button = GetButton(bit);
        if (!button)
            continue;
        if ((mask & bit) == 0) {
            button->Hide();
            continue;
        }
        button->Show();
        button->Left = x;
        x += button->Width;
        separators_.push_back(x - panel_->Left);
    }
    if (!separators_.empty())
        separators_.pop_back();
    panel_->Width = x - panel_->Left;
    SetClientSize(panel_->Width, panel_->Height);
}

void ClipboardMenuUI::PlaceNear(int x, int y)
{
    if (!panel_)
        return;
    const int w = panel_->Width;
    const int h = panel_->Height;
    // Centres the menu on x and lifts it by its height plus a tenth. For a menu 180 by 40 at point
    // 300,200, left is 210 and top is 156; on a screen 320 wide, left is pulled back to 140.
    int left = x - w / 2;
    int top = static_cast<int>(y - (h * 0.1 + h));
    int screenWidth = 0, screenHeight = 0;
    if (UIManager* manager = GetManager())
        manager->GetScreenSize(screenWidth, screenHeight);
    if (left < 0)
        left = 0;
    else if (left + w > screenWidth)
        left = screenWidth - w;
    MoveTo(left, top);
    // The base panel keeps covering the window, wherever the menu went.
    if (base_) {
        base_->Left = 0;
        base_->Top = 0;
    }
}

void ClipboardMenuUI::OnAction(int bit)
{
    chosen_ = bit;
    // Hiding forgets the target: act on a held copy.
    RefPtr<Control> target = target_;
    auto* edit = dynamic_cast<Edit*>(target.Get());
    // The reference keeps the edit alive but not necessarily in use, so it must still be visible
    // and belong to a manager before it is changed.
    if (edit && edit->Visible && edit->GetManager()) {
        switch (bit) {
        case kPaste: edit->Paste(); break;
        case kSelect: edit->SelectAtCaret(); break;
        case kCopy: edit->Copy(); break;
        case kCut: edit->Cut(); break;
        default: break;
        }
    }
    SetVisible(false);
    // Posted even when no edit was there to act on. chosen_ outlives the hiding and is cleared at
    // the next showing.
    if (UIManager* manager = GetManager())
        manager->PostMessage(kEventAction, bit, 0, nullptr);
}

void ClipboardMenuUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (visible)
        chosen_ = 0;
    else
        target_.Reset();
}

void ClipboardMenuUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (IsVisible()) {
        // A press outside the panel closes the menu and is consumed; one inside is left unhandled
        // for the buttons. While visible, the menu passes no event on to CustomUI.
        if (event.id == RTContext::kEventPointerDown && panel_) {
            Point p = RTContext::UnpackPoint(event.data);
            if (!panel_->HitTest(p.x, p.y)) {
                SetVisible(false);
                if (handled)
                    *handled = true;
            }
        }
        return;
    }
    UIManager* manager = GetManager();
    // While hidden, with some control focused, a right-button release is fed to the manager as
    // ordinary input at the unpacked point. Other events are ignored here, and CustomUI sees them
    // only when nothing has the focus.
    if (manager && manager->GetControlManager().GetFocused()) {
        if (event.id == RTContext::kEventRightUp) {
            Point p = RTContext::UnpackPoint(event.data);
            manager->OnInput(UIManager::kRightUp, &p, nullptr);
            if (handled)
                *handled = true;
        }
        return;
    }
    CustomUI::OnEvent(event, handled);
}

void ClipboardMenuUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    Control* target = target_.Get();
    // Hiding resets the target, so a resize moves the menu only between ShowFor and the next hide.
    if (!target)
        return;
    auto* edit = dynamic_cast<Edit*>(target);
    LayoutButtons(shown_);
    PlaceNear(target->Left + (edit ? edit->GetCaretX() : 0), target->Top);
}

void ClipboardMenuUI::PaintPanel(Control* panel)
{
    if (!panel)
        return;
    Canvas& canvas = panel->GetCanvas();
    canvas.SetClipRect(nullptr);
    const Color fill(65 / 255.0f, 82 / 255.0f, 99 / 255.0f, 1.0f);
    const Color line(0.0f, 0.0f, 0.0f, 1.0f);
    DrawRoundRect(panel->Left, panel->Top, panel->Width, panel->Height, panel->Height * 0.1f, &fill, &line, 1.0f);
    // Half-transparent white is the fallback; when the paste button is a Label, its text colour is
    // used at the same opacity.
    Color separator(1.0f, 1.0f, 1.0f, 0.5f);
    if (auto* paste = dynamic_cast<Label*>(paste_)) {
        separator = paste->Font.textColor;
        separator.a = 0.5f;
    }
    canvas.SetPenColor(separator);
    // The lines stop 5% short of each edge: on a panel 40 high they run from 2 to 38.
    const int top = static_cast<int>(panel->Height * 0.05);
    const int bottom = static_cast<int>(panel->Height * 0.95);
    for (int s : separators_) {
        canvas.MoveTo(s, top);
        canvas.LineTo(s, bottom);
    }
}

#include "source/dialogs/viewnewui.h"

#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/viewblockhost.h"
#include "source/frame/rtcontext.h"
#include "source/market/stockmatch.h"

#include <algorithm>

ViewNewUI::ViewNewUI() : CustomUI("ViewNewUI") {}

ViewNewUI::~ViewNewUI() = default;

std::unique_ptr<UI> ViewNewUI::CreateInstance() const { return std::make_unique<ViewNewUI>(); }

void ViewNewUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    YRProject& project = GetProject();
    background_ = Bind("BgPanel");
    if (background_)
        SetDesignSize(background_->Width, background_->Height);
    minPanel_ = Bind("MinPanel");
    if (minPanel_)
        minPanel_->handlers.onClick = [this](Control*) { Dismiss(); };
    for (int i = 0; i < kFramePieces; ++i)
        frame_[i] = Bind("MainPanel" + std::to_string(i));
    title_ = Bind<Label>("TitleLabel");
    list_ = Bind<ListBox>("StockListBox");
    if (list_) {
        ShowList(false);
        list_->handlers.onMouseUp = ControlHandlers::Bind(this, &ViewNewUI::OnStockListRelease);
    }
    edit_ = Bind<Edit>("StockEdit");
    if (edit_) {
        edit_->handlers.onChange = ControlHandlers::Bind(this, &ViewNewUI::OnStockTextChanged);
        edit_->handlers.onMouseDown = ControlHandlers::Bind(this, &ViewNewUI::OnStockEditPress);
        // Enter in the edit confirms, as OK does.
        edit_->handlers.onKeyDown = [this](Control* sender, int key) {
            if (key == kEnterKey)
                OnOkButton(sender);
        };
    }
    ok_ = Bind("OkButton");
    if (ok_)
        ok_->handlers.onClick = ControlHandlers::Bind(this, &ViewNewUI::OnOkButton);
    if (context)
        context->Anchor = project.FindObject("BgPanel");
    if (list_)
        RegisterWheelPanel(list_, list_->GetVScrollBar());
    // A dialog in the middle of the window, not a page over all of it.
    SetAlign(kAlignCenter, kAlignCenter);
}

void ViewNewUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (visible && background_)
        SetClientSize(background_->Width, background_->Height);
    // The wall's button that opened the dialog keeps no focus behind it, so
    // the first Escape closes the dialog rather than only taking that focus.
    UIManager* manager = GetManager();
    if (visible && manager && !ContainsControl(manager->GetControlManager().GetFocused()))
        manager->GetControlManager().SetFocus(nullptr);
}

void ViewNewUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    CustomUI::OnEvent(event, handled);
    if (!handled || *handled || !IsEnabled())
        return;
    switch (event.id) {
    case RTContext::kEventBack:
        Dismiss();
        *handled = true;
        return;
    case RTContext::kEventKeyDown: {
        if (event.value != kEnterKey)
            return;
        // A focused button of the dialog clicks itself when the key comes up.
        UIManager* manager = GetManager();
        const Control* focused = manager ? manager->GetControlManager().GetFocused() : nullptr;
        if (focused && (focused == ok_ || focused == minPanel_))
            return;
        OnOkButton(ok_);
        *handled = true;
        return;
    }
    default:
        return;
    }
}

void ViewNewUI::Dismiss()
{
    ShowList(false);
    // Hiding a modal dialog gives its wall the input back.
    SetVisible(false);
}

void ViewNewUI::OnSize(int width, int height)
{
    // The dialog keeps the scale of the window's full-size screens; fitted
    // to the whole window it would fill it in giant type. Its alignment then
    // puts it in the middle.
    const Point design = GetDesignSize();
    const float scale = ContextScale();
    const int w = std::max(1, static_cast<int>(static_cast<float>(design.x) * scale + 0.5f));
    const int h = std::max(1, static_cast<int>(static_cast<float>(design.y) * scale + 0.5f));
    CustomUI::OnSize(std::min(w, std::max(1, width)), std::min(h, std::max(1, height)));
    Control* b = background_;
    Control** p = frame_;
    if (!b || !title_ || !edit_ || !ok_ || !list_ || std::any_of(p, p + kFramePieces, [](Control* c) { return !c; }))
        return;
    const int m = p[0]->Left - b->Left;
    // The right column, the top and bottom edges, the bottom row, the middle.
    p[1]->Left = p[4]->Left = b->Left + b->Width - p[1]->Width - m;
    p[2]->Width = p[5]->Width = p[1]->Left - p[2]->Left + m;
    p[3]->Top = p[4]->Top = p[5]->Top = b->Top + b->Height - p[3]->Height - m;
    p[6]->Height = p[5]->Top - p[6]->Top + m;
    p[6]->Width = b->Left + b->Width - p[6]->Left - m;
    // Title, a gap of one title height, edit, a gap, OK: a centred block.
    title_->Left = edit_->Left = b->Left + (b->Width - title_->Width) / 2;
    ok_->Left = b->Left + (b->Width - ok_->Width) / 2;
    title_->Top = b->Top + (b->Height - 3 * title_->Height - edit_->Height - ok_->Height) / 2;
    edit_->Top = title_->Top + 2 * title_->Height;
    ok_->Top = edit_->Top + edit_->Height + title_->Height;
    // The drop-down hangs under the edit.
    list_->Left = edit_->Left;
    list_->Top = edit_->Top + edit_->Height;
    if (list_->Top < 0) {
        list_->Top = 0;
        // Only ever the case when the edit's top is above the window too.
        list_->Height = std::max(0, edit_->Top);
    }
    if (ScrollBar* bar = list_->GetVScrollBar())
        bar->PageSize = list_->Height;
}

void ViewNewUI::OnStockTextChanged(Control*)
{
    // Filling the edit with the single match reports a change of its own.
    if (filling_ || !edit_ || !list_)
        return;
    const std::string text = edit_->GetText();
    if (text.empty()) {
        ShowList(false);
        return;
    }
    list_->Items = StockMatch::Find(text);
    list_->RowIndex = -1;
    ShowList(true);
    if (list_->Items.size() != 1)
        return;
    const std::string only = list_->Items[0];
    PutIntoEdit(only);
    ShowList(false);
}

void ViewNewUI::ShowList(bool show)
{
    if (!list_)
        return;
    if (show)
        list_->Show();
    else
        list_->Hide();
    // The drop-down hangs over the OK button: the button steps aside while
    // the list is open (Enter still confirms) and is back once a row is taken.
    if (ok_ && show)
        ok_->Hide();
    else if (ok_)
        ok_->Show();
}

void ViewNewUI::PutIntoEdit(const std::string& text)
{
    if (!edit_)
        return;
    filling_ = true;
    edit_->SetText(text);
    filling_ = false;
}

void ViewNewUI::OnStockEditPress(Control*, int, int, int)
{
    if (edit_)
        PutIntoEdit(std::string());
    ShowList(false);
}

void ViewNewUI::OnStockListRelease(Control*, int, int, int)
{
    if (!list_ || list_->RowIndex < 0 || size_t(list_->RowIndex) >= list_->Items.size())
        return;
    const std::string row = list_->Items[size_t(list_->RowIndex)];
    PutIntoEdit(row);
    ShowList(false);
}

void ViewNewUI::OnOkButton(Control*)
{
    auto* wall = dynamic_cast<ViewBlockHost*>(GetParent());
    if (!wall || !edit_)
        return;
    const std::string& text = edit_->GetText();
    // A click leaves the focus on OK, where the first Escape would only take
    // it away: the dialog closes at the first Escape, as before the click.
    UIManager* manager = GetManager();
    if (manager && ok_ && manager->GetControlManager().GetFocused() == ok_)
        manager->GetControlManager().SetFocus(nullptr);
    wall->AddStock(text.substr(0, text.find(' ')));
}

/*
 * Makes four check boxes behave as one radio group and turns the checked one's caption into a
 * digit. Each showing sets the checks anew from the profile, a click moves the check, and OK or
 * Cancel only records a result and hides the dialog. The choice is not kept apart: GetChoice reads
 * it from the boxes.
 */
#include "source/dialogs/rowpickui.h"

#include "Vexo/base/cslock.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/checkbox.h"
#include "source/frame/userprofile.h"

RowPickUI::RowPickUI() : CustomUI("RowPickUI") {}

RowPickUI::~RowPickUI() = default;

std::unique_ptr<UI> RowPickUI::CreateInstance() const { return std::make_unique<RowPickUI>(); }

void RowPickUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    YRProject& project = GetProject();
    for (int i = 0; i < kBoxCount; ++i) {
        // The layout names them CheckBox0 to CheckBox3; one it lacks stays null, which later loops
        // skip.
        boxes_[i] = Bind<CheckBox>("CheckBox" + std::to_string(i));
        if (boxes_[i])
            boxes_[i]->handlers.onClick = ControlHandlers::Bind(this, &RowPickUI::OnCheckBox);
    }
    ok_ = Bind("OkButton");
    cancel_ = Bind("CancelButton");
    if (ok_)
        ok_->handlers.onClick = ControlHandlers::Bind(this, &RowPickUI::OnOkButton);
    if (cancel_)
        cancel_->handlers.onClick = ControlHandlers::Bind(this, &RowPickUI::OnCancelButton);
    if (context)
        context->Anchor = project.FindObject("BasePanel");
}

void RowPickUI::OnActivate(bool) {}

void RowPickUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    CustomUI::OnEvent(event, handled);
}

int RowPickUI::CaptionDigit(const std::string& caption)
{
    // Only the first character counts: "3 rows" gives 3, and "12" gives 1.
    if (caption.empty() || caption[0] < '0' || caption[0] > '9')
        return -1;
    return caption[0] - '0';
}

int RowPickUI::GetChoice() const
{
    for (const CheckBox* box : boxes_) {
        if (box && box->Checked)
            return CaptionDigit(box->Caption);
    }
    return -1;
}

void RowPickUI::OnCheckBox(Control* clicked)
{
    for (CheckBox* box : boxes_) {
        if (box)
            box->Checked = box == clicked;
    }
}

void RowPickUI::OnOkButton(Control*)
{
    // Set before hiding, so the result is already in place when the dialog closes.
    SetResult(kResultOk);
    SetVisible(false);
}

void RowPickUI::OnCancelButton(Control*)
{
    SetResult(kResultCancel);
    SetVisible(false);
}

void RowPickUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    int wanted = -1;
    if (UserProfile* profile = UserProfile::Get()) {
        // The lock is held just for the copy, not while the boxes are changed.
        CS_Lock::Guard guard(profile->lock);
        wanted = profile->ShowBrowseNum;
    }
    bool any = false;
    for (CheckBox* box : boxes_) {
        if (!box)
            continue;
        const int digit = CaptionDigit(box->Caption);
        // Without a profile wanted stays -1, the same value a caption without a digit gives; the
        // test for digit >= 0 keeps those two from matching.
        box->Checked = digit >= 0 && digit == wanted;
        any = any || box->Checked;
    }
    // Keeps the group from opening with nothing checked, where GetChoice would answer -1.
    if (!any && boxes_[0])
        boxes_[0]->Checked = true;
}

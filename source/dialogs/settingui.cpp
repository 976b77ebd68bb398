/*
 * Shows two switches of the user profile as check boxes and opens the password dialog.
 * OnVisibleChanged copies the profile into the boxes at each showing, and SaveSwitch carries a
 * click the other way and saves at once, so there is no separate step to apply changes. Both hold
 * the profile's lock while they touch its fields.
 */
#include "source/dialogs/settingui.h"

#include "Vexo/widgets/checkbox.h"
#include "source/dialogs/changepasswordui.h"
#include "source/dialogs/dialoghelpers.h"
#include "source/frame/userprofile.h"

namespace {

// Writes the box's state into the profile's switch and saves the profile.
void SaveSwitch(const CheckBox* box, bool UserProfile::*field)
{
    UserProfile* profile = UserProfile::Get();
    if (!box || !profile)
        return;
    {
        // The inner block ends the lock before Save is called. The member pointer lets this one
        // function serve both switches.
        CS_Lock::Guard guard(profile->lock);
        profile->*field = box->Checked;
    }
    profile->Save();
}

} // namespace

SettingUI::SettingUI() : CustomUI("SettingUI") {}

SettingUI::~SettingUI() = default;

std::unique_ptr<UI> SettingUI::CreateInstance() const { return std::make_unique<SettingUI>(); }

ChangePasswordUI* SettingUI::GetChangePasswordDialog() const { return changePasswordDialog_.Peek(*this); }

void SettingUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    background_ = Bind("BgPanel");
    notifCheckBox_ = Bind<CheckBox>("NotifCheckBox");
    fxCheckBox_ = Bind<CheckBox>("FxCheckBox");
    changePwdButton_ = Bind("ChangePwdButton");
    BindClick(notifCheckBox_, this, &SettingUI::OnNotifCheckBox);
    BindClick(fxCheckBox_, this, &SettingUI::OnFxCheckBox);
    BindClick(changePwdButton_, this, &SettingUI::OnChangePwdButton);
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
    if (background_)
        SetDesignSize(background_->Width, background_->Height);
}

void SettingUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    UserProfile* profile = UserProfile::Get();
    // Hiding changes nothing, and without a profile the boxes keep the state they have.
    if (!visible || !profile)
        return;
    CS_Lock::Guard guard(profile->lock);
    if (notifCheckBox_)
        notifCheckBox_->Checked = profile->ShowNotif;
    if (fxCheckBox_)
        fxCheckBox_->Checked = profile->ShowFX;
}

void SettingUI::OnNotifCheckBox(Control*) { SaveSwitch(notifCheckBox_, &UserProfile::ShowNotif); }

void SettingUI::OnFxCheckBox(Control*) { SaveSwitch(fxCheckBox_, &UserProfile::ShowFX); }

void SettingUI::OnChangePwdButton(Control*)
{
    // Get makes the dialog on first use, whereas Peek in GetChangePasswordDialog only reports one
    // that exists.
    if (ChangePasswordUI* dialog = changePasswordDialog_.Get(*this))
        dialog->ShowModal(true);
}

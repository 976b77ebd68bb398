/*
 * Asks for a group name and lets OK through only when CheckName accepts it. The opener calls
 * SetName first; the showing moves that text into the edit. OnOk then either reports a bad name
 * and stays open, or sets the result, hides and shows the parent. CheckName is static, so other
 * dialogs can apply the same rule to their own edits.
 */
#include "source/dialogs/addgroupui.h"

#include "Vexo/base/textutil.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/messageboxrequest.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "source/market/stringpreset.h"

namespace {

// Spelled out as ranges because isalnum depends on the locale and is undefined for negative char
// values.
bool IsAsciiAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

} // namespace

AddGroupUI::AddGroupUI() : CustomUI("AddGroupUI") {}

AddGroupUI::~AddGroupUI() = default;

std::unique_ptr<UI> AddGroupUI::CreateInstance() const { return std::make_unique<AddGroupUI>(); }

// Walks the text by characters, not bytes: a three-byte character moves pos by 3 and passes
// unexamined, while in "A1-" the walk stops at the hyphen. Lengths of zero or less return early,
// so pos grows at each step and the loop ends.
AddGroupUI::NameCheck AddGroupUI::CheckName(const std::string& name)
{
    if (name.empty())
        return kNameEmpty;
    int clean = 0;
    const int size = static_cast<int>(name.size());
    for (int pos = 0; pos < size;) {
        int length = TextUtil::CharLength(name, pos, clean);
        // An invalid sequence (or a NUL) is one byte that is no letter or digit.
        if (length <= 0)
            return kNameBadCharacter;
        if (length == 1 && !IsAsciiAlnum(name[pos]))
            return kNameBadCharacter;
        pos += length;
    }
    return kNameOk;
}

void AddGroupUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    edit_ = Bind<Edit>("CodeEdit");
    title_ = Bind<Label>("MainLabel");
    ok_ = Bind("OkButton");
    cancel_ = Bind("CancelButton");
    // Through the virtual slots, so that a subclass may replace them.
    if (ok_)
        ok_->handlers.onClick = [this](Control*) { OnOk(); };
    if (cancel_)
        cancel_->handlers.onClick = [this](Control*) { OnCancel(); };
    if (context)
        context->Anchor = GetProject().FindObject("BoardPanel");
}

// Overrides the base class's slot with nothing, so activation has no effect here.
void AddGroupUI::OnActivate(bool) {}

void AddGroupUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible)
        return;
    // The pending name serves one showing: it is cleared below, so the next showing without a
    // SetName starts with an empty edit.
    if (edit_)
        edit_->SetText(pendingName_);
    pendingName_.clear();
    SetAlign(kAlignCenter, kAlignCenter);
}

void AddGroupUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    CustomUI::OnEvent(event, handled);
}

void AddGroupUI::SetTitle(const std::string& title)
{
    if (title_)
        title_->Caption = title;
}

std::string AddGroupUI::GetName() const { return edit_ ? edit_->GetText() : std::string(); }

void AddGroupUI::OnOk()
{
    // The failing values are themselves string ids, so each goes straight to StringPreset. Both
    // cases return with the dialog still open and the typed text kept.
    switch (CheckName(GetName())) {
    case kNameEmpty:
        ShowMessageBox(StringPreset::GetString(kNameEmpty), "error", MessageBoxRequest::kOk, 0, true);
        return;
    case kNameBadCharacter:
        ShowMessageBox(StringPreset::GetString(kNameBadCharacter), "err", MessageBoxRequest::kOk, 0, true);
        return;
    case kNameOk:
        break;
    }
    // Set before hiding, so the result is in place when the dialog closes.
    SetResult(kResultOk);
    SetVisible(false);
    if (UI* parent = GetParent())
        parent->SetVisible(true);
}

void AddGroupUI::OnCancel()
{
    SetResult(kResultCancel);
    SetVisible(false);
}

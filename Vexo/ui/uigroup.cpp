/*
 * Applies a group's visibility rules to its members and saves or restores the group as markup. The
 * SetVisible calls in OnMemberShown can re-enter it for other members. Members are saved by name
 * only, so loading looks them up through the manager, which must already list those screens.
 */
#include "Vexo/ui/uigroup.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/uimanager.h"

UIGroup::UIGroup(uint32_t behaviors, const std::string& name)
    : name_(name), behaviors_(behaviors), manager_(UIManager::GetCurrent())
{
}

void UIGroup::SetBehavior(uint32_t bit, bool on)
{
    if (on)
        behaviors_ |= bit;
    else
        behaviors_ &= ~bit;
}

void UIGroup::OnMemberShown(UI* ui, bool visible)
{
    // Showing or hiding a member from here comes back through the manager for
    // that member; members whose visibility does not change stop at once.
    const std::vector<UI*> members = Snapshot();
    // Tested before the exclusive rule, so with both bits set (1 + 4 = 5) a shown member brings up
    // the rest and hides none.
    if (visible && HasBehavior(kShowTogether)) {
        for (UI* member : members)
            member->SetVisible(true);
        return;
    }
    if (visible && HasBehavior(kExclusive)) {
        for (UI* member : members) {
            if (member == ui || !member->IsVisible())
                continue;
            bool refuse = false;
            member->OnGroupPeerShown(ui, &refuse);
            // One refusal hides the newcomer and ends the loop; peers hidden earlier in the loop
            // are not shown again here.
            if (refuse) {
                ui->SetVisible(false);
                return;
            }
            member->SetVisible(false);
        }
        return;
    }
    if (!visible && HasBehavior(kHideTogether)) {
        for (UI* member : members)
            member->SetVisible(false);
    }
}

bool UIGroup::Serialize(MarkupNode& node, bool save)
{
    if (save) {
        node.SetName("Group");
        node.Child("Name")->SetValue(name_);
        std::string behaviors;
        node.Child("Behaviors")->SetValue(AppendValue(behaviors, static_cast<unsigned>(behaviors_)));
        for (UI* member : Snapshot())
            node.AddChild("UI", member->GetName());
        return true;
    }
    Clear(false);
    if (const MarkupNode* name = node.FindChild("Name"))
        name_ = name->Value();
    if (const MarkupNode* behaviors = node.FindChild("Behaviors")) {
        unsigned value = behaviors_;
        ParseValue(behaviors->Value(), &value);
        behaviors_ = value;
    }
    // Names that match no screen, or all names without a manager, are skipped and the load still
    // returns true.
    for (const MarkupNode& child : node.Children()) {
        if (child.Name() != "UI" || !manager_)
            continue;
        if (UI* member = manager_->FindByName(child.Value()))
            Add(member);
    }
    return true;
}

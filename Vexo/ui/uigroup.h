#pragma once
#include "Vexo/ui/uilist.h"

#include <cstdint>
#include <string>

class MarkupNode;
class UIManager;

// A named set of screens with show and hide rules that the manager applies
// whenever one of them is shown or hidden. Membership does not change a
// screen's parent.
class UIGroup : public UIList {
public:
    enum Behavior : uint32_t {
        kShowTogether = 1,  // showing one member shows them all
        kHideTogether = 2,  // hiding one member hides them all
        kExclusive = 4,     // showing one member hides the others (they may refuse)
    };

    // Belongs to the current manager until UIManager::AddGroup says otherwise.
    UIGroup(uint32_t behaviors, const std::string& name);

    // save: the element "Group" with "Name", "Behaviors" and one "UI" child
    // per member, valued with its name. Load: forgets the members (without
    // closing them), reads the name and behaviours and adds each listed
    // screen of the manager that bears a member's name.
    bool Serialize(MarkupNode& node, bool save) override;

    // Applies the rules after ui (a member) was shown or hidden.
    void OnMemberShown(UI* ui, bool visible);

    bool HasBehavior(uint32_t bit) const { return (behaviors_ & bit) != 0; }
    void SetBehavior(uint32_t bit, bool on);
    uint32_t GetBehaviors() const { return behaviors_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    UIManager* GetManager() const { return manager_; }
    void SetManager(UIManager* manager) { manager_ = manager; }

private:
    std::string name_;
    uint32_t behaviors_ = 0;
    UIManager* manager_ = nullptr;
};

/*
 * Owns a screen's expanders in adding order and has them return their objects before it deletes
 * them.
 */
#include "source/frame/panelexpanderlist.h"

#include "source/frame/panelexpander.h"

// Defined here because deleting through unique_ptr needs the complete PanelExpander, which the
// header only declares.
PanelExpanderList::PanelExpanderList() = default;

PanelExpanderList::~PanelExpanderList()
{
    // Objects go back through each expander's owner, so that owner's project must still exist.
    Clear();
}

void PanelExpanderList::Add(std::unique_ptr<PanelExpander> expander)
{
    if (expander)
        expanders_.push_back(std::move(expander));
}

bool PanelExpanderList::Remove(PanelExpander* expander)
{
    for (auto it = expanders_.begin(); it != expanders_.end(); ++it) {
        if (it->get() == expander) {
            (*it)->Release();
            expanders_.erase(it);
            return true;
        }
    }
    return false;
}

PanelExpander* PanelExpanderList::FindByControl(const Control* control) const
{
    for (const auto& expander : expanders_) {
        if (expander->Holds(control))
            return expander.get();
    }
    return nullptr;
}

void PanelExpanderList::Clear()
{
    for (auto& expander : expanders_)
        expander->Release();
    expanders_.clear();
}

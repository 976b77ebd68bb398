#pragma once
#include <memory>
#include <vector>

class Control;
class PanelExpander;

// A screen's expanders, owned.
class PanelExpanderList {
public:
    PanelExpanderList();
    ~PanelExpanderList();

    void Add(std::unique_ptr<PanelExpander> expander);
    // Releases and deletes it; false when it is not listed.
    bool Remove(PanelExpander* expander);
    // The first expander holding the control, or null.
    PanelExpander* FindByControl(const Control* control) const;
    // Releases and deletes every expander.
    void Clear();
    size_t Count() const { return expanders_.size(); }

private:
    std::vector<std::unique_ptr<PanelExpander>> expanders_;
};

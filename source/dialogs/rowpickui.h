#pragma once
#include "source/frame/customui.h"

#include <memory>
#include <string>

class CheckBox;
class Control;

// A modal choice among four check boxes that act as one radio group; each
// caption starts with the digit it stands for. Showing preselects the box of
// the profile's ShowBrowseNum (the first box when none carries it); the
// opener reads GetChoice after result 1 and saves it itself. Main thread
// only.
class RowPickUI : public CustomUI {
public:
    static constexpr int kBoxCount = 4;

    RowPickUI();
    ~RowPickUI() override;

    const char* GetClassName() const override { return "RowPickUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "rowpickui.xml"; }

    // The digit of the first checked box; -1 when no box is checked or its
    // caption does not start with a digit.
    int GetChoice() const;
    CheckBox* GetBox(int i) const { return i >= 0 && i < kBoxCount ? boxes_[i] : nullptr; }

    // Leaves exactly the clicked box checked.
    void OnCheckBox(Control* box);
    void OnOkButton(Control* button);
    void OnCancelButton(Control* button);

    void OnCreate(CreateContext* context) override;
    // The choice is kept across activations.
    void OnActivate(bool active) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    // The digit a caption starts with, or -1.
    static int CaptionDigit(const std::string& caption);

    Control* cancel_ = nullptr;
    Control* ok_ = nullptr;
    CheckBox* boxes_[kBoxCount] = {};
};

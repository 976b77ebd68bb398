#pragma once
#include "source/dialogs/addgroupui.h"

// The group-name dialog as the screens use it to rename a group: the same
// dialog and layout under its own class name.
class EditGroupUI : public AddGroupUI {
public:
    EditGroupUI();
    ~EditGroupUI() override;

    const char* GetClassName() const override { return "EditGroupUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
};

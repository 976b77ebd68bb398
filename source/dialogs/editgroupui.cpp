/*
 * Adds only construction and cloning; all behaviour comes from AddGroupUI.
 */
#include "source/dialogs/editgroupui.h"

EditGroupUI::EditGroupUI() = default;

EditGroupUI::~EditGroupUI() = default;

std::unique_ptr<UI> EditGroupUI::CreateInstance() const { return std::make_unique<EditGroupUI>(); }

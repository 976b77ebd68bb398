#include "Vexo/ui/yrtypename.h"

namespace {

// A constant table, so it is ready before any static code asks for a name.
// The long names keep their historic spellings ("YR_Scrollbar", ...).
struct TypeNames {
    const char* shortName;
    const char* longName;
};

constexpr TypeNames kNames[YRTypeName::kCount] = {
    {"Button", "YR_Button"},
    {"BitButton", "YR_BitButton"},
    {"Panel", "YR_Panel"},
    {"BitPanel", "YR_BitPanel"},
    {"CheckBox", "YR_CheckBox"},
    {"BitCheckBox", "YR_BitCheckBox"},
    {"ScrollBar", "YR_Scrollbar"},
    {"TrackBar", "YR_Trackbar"},
    {"ListBox", "YR_Listbox"},
    {"Memo", "YR_Memo"},
    {"Label", "YR_Label"},
    {"Edit", "YR_Edit"},
    {"Picture", "YR_Picture"},
    {"RichEdit", "YR_RichEdit"},
    {"PopupMenu", "YR_PopupMenu"},
    {"BitLabel", "YR_BitLabel"},
    {"Marquee", "YR_Marquee"},
    {"HTMLViewer", "YR_HTMLViewer"},
    {"Animation", "YR_Animation"},
};

} // namespace

std::string YRTypeName::Short(int type)
{
    return IsValid(type) ? kNames[type].shortName : std::string();
}

std::string YRTypeName::Long(int type)
{
    return IsValid(type) ? kNames[type].longName : std::string();
}

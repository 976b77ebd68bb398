/*
 * Converts between an enumerated value's names and positions by linear search, so a duplicated
 * name resolves to its lowest position.
 */
#include "Vexo/ui/propertyenum.h"

int32_t PropertyEnum::IndexOf(const std::string& name) const
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::string PropertyEnum::SelectedName() const
{
    if (index < 0 || static_cast<size_t>(index) >= names.size())
        return {};
    return names[static_cast<size_t>(index)];
}

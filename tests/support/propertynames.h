#pragma once
// The property names a design object lists, for checking a widget's
// registration order.
#include <algorithm>
#include <string>
#include <vector>

#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"

// Up to count names in list order, from the first property named first
// (none when there is no such property).
inline std::vector<std::string> PropertyNamesFrom(const YRObject& object, const std::string& first, size_t count)
{
    std::vector<std::string> names;
    for (const Property& p : object.Properties()) {
        if (names.empty() && p.GetName() != first) continue;
        if (names.size() == count) break;
        names.push_back(p.GetName());
    }
    return names;
}

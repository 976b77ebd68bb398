#pragma once
#include <string>

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"

// Reading the description keys of terrain, river and water: a child
// element's text is the value; a missing key leaves the value alone.
namespace worldxml {

template <class T>
inline void ReadKey(MarkupNode& node, const char* key, T* value)
{
    if (MarkupNode* child = node.FindChild(key))
        ParseValue(child->Value(), value);
}

inline void ReadText(MarkupNode& node, const char* key, std::string* value)
{
    if (MarkupNode* child = node.FindChild(key))
        *value = child->Value();
}

// Two blank-separated numbers.
inline void ReadPair(MarkupNode& node, const char* key, float* first, float* second)
{
    if (MarkupNode* child = node.FindChild(key)) {
        const std::string rest = ParseValue(child->Value(), first);
        ParseValue(rest, second);
    }
}

}  // namespace worldxml

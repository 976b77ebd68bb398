#pragma once
#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"

#include <string>

// Reading a record's fields from the members of an opened reply, and
// writing them back. A field whose member is missing keeps what it held, so
// a reply that sends only some members updates only those. FindChild moves
// the node's cursor, as any lookup does.
namespace NodeFields {

// The member's text; false (out untouched) when there is no such member.
inline bool ReadText(MarkupNode& node, const char* name, std::string& out)
{
    MarkupNode* child = node.FindChild(name);
    if (!child)
        return false;
    out.assign(child->ValueView());
    return true;
}

// The first name's text when that member is there, else the second's.
inline bool ReadText(MarkupNode& node, const char* name, const char* alternative, std::string& out)
{
    return ReadText(node, name, out) || ReadText(node, alternative, out);
}

// The member read as a T (ParseValue's rules; text that does not read gives
// T's zero); false (out untouched) when there is no such member.
template <class T>
bool ReadValue(MarkupNode& node, const char* name, T& out)
{
    MarkupNode* child = node.FindChild(name);
    if (!child)
        return false;
    T value{};
    ParseValue<T>(child->Value(), &value);
    out = value;
    return true;
}

// Sets the member's text, adding the member when there is none.
inline void SetText(MarkupNode& node, const char* name, const std::string& value)
{
    if (MarkupNode* child = node.FindChild(name))
        child->SetValue(value);
    else
        node.AddChild(name, value);
}

}  // namespace NodeFields

#pragma once
#include <string>

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"

// Scene-object properties are child elements whose text is the value. A
// missing key leaves the value alone; a malformed one gives what the text
// form reads (fields before the fault are kept).
//
// Animation feeds every playing object's properties through these texts
// each frame, so plain numbers take a quick path; anything else (signs,
// words, overflow, junk) goes to ParseValue, and both give the same value.
namespace scenexml {

// True when text is plain numbers that the quick path read into *value;
// false leaves *value untouched.
bool QuickParse(const std::string& text, float* value);
bool QuickParse(const std::string& text, int* value);
bool QuickParse(const std::string& text, bool* value);
bool QuickParse(const std::string& text, Vec3* value);
bool QuickParse(const std::string& text, Vec4* value);
// Any other type has no quick path.
template <class T>
bool QuickParse(const std::string&, T*)
{
    return false;
}

// The text form of AppendValue for floats (6 significant digits), appended
// without a separator.
void AppendFloat(std::string& text, float value);

template <class T>
void ParseText(const std::string& text, T* value)
{
    if (!QuickParse(text, value))
        ParseValue(text, value);
}

template <class T>
bool Read(MarkupNode& node, const char* key, T* value)
{
    MarkupNode* child = node.FindChild(key);
    if (!child)
        return false;
    ParseText(child->Value(), value);
    return true;
}

inline bool ReadText(MarkupNode& node, const char* key, std::string* value)
{
    MarkupNode* child = node.FindChild(key);
    if (!child)
        return false;
    *value = child->Value();
    return true;
}

template <class T>
void Write(MarkupNode& node, const char* key, const T& value)
{
    std::string text;
    AppendValue(text, value);
    node.AddChild(key, std::move(text));
}

inline void WriteText(MarkupNode& node, const char* key, const std::string& value)
{
    node.AddChild(key, value);
}

}  // namespace scenexml

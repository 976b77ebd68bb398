#pragma once
// Helpers for the document tree's tests and fuzzers: one-line pictures of a
// tree for table-driven expectations, exact comparison, and the model of how
// a JSON string is stepped through.
#include "Vexo/base/textutil.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"

#include <algorithm>
#include <cctype>
#include <string>

// name=value{grandchildren} per child, separated by ';'. The value part is
// left out when empty, the braces when there are no children.
inline std::string DumpChildren(const MarkupNode& node)
{
    std::string out;
    for (size_t i = 0; i < node.ChildCount(); ++i) {
        const MarkupNode& child = node.ChildAt(i);
        if (i) out += ';';
        out += child.Name();
        if (!child.Value().empty()) out += "=" + child.Value();
        if (child.ChildCount()) out += "{" + DumpChildren(child) + "}";
    }
    return out;
}

// The same for the node itself, comments included, so two trees compare in one
// expectation with a readable difference.
inline std::string DumpTree(const MarkupNode& node)
{
    std::string out = node.Name();
    if (!node.Comment().empty()) out += "<!--" + node.Comment() + "-->";
    if (!node.Value().empty()) out += "=" + node.Value();
    if (node.ChildCount()) {
        out += "{";
        for (size_t i = 0; i < node.ChildCount(); ++i) {
            if (i) out += ';';
            out += DumpTree(node.ChildAt(i));
        }
        out += "}";
    }
    return out;
}

// Name, value, comment and children alike, whatever characters they hold.
inline bool SameTree(const MarkupNode& a, const MarkupNode& b)
{
    if (a.Name() != b.Name() || a.Value() != b.Value() || a.Comment() != b.Comment() ||
        a.ChildCount() != b.ChildCount())
        return false;
    for (size_t i = 0; i < a.ChildCount(); ++i)
        if (!SameTree(a.ChildAt(i), b.ChildAt(i))) return false;
    return true;
}

// One row of a reader's table: the input, whether the read succeeds, and a
// picture of the node afterwards.
struct ReadCase {
    const char* what;
    std::string input;
    bool reads;
    const char* tree;
};

// Names parameterised cases after their "what" text.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    }
};

// The JSON string reader checks characters eight bytes at a time. It must
// accept exactly the strings that stepping character by character accepts:
// a step of length 0 ends the string, and no step swallows an ASCII byte.
inline bool StepsThrough(const std::string& bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        size_t len = static_cast<size_t>(std::max(TextUtil::CharLengthAt(bytes.c_str() + i), 0));
        if (len == 0 || i + len > bytes.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if (static_cast<unsigned char>(bytes[i + k]) < 0x80) len = std::min(len, k);
        i += len;
    }
    return true;
}

// Whether bytes (without quotes or backslashes) are read whole as the string
// value of a member.
inline bool ReadsAsJsonString(const std::string& bytes)
{
    MarkupNode node;
    JsonDocument(&node).Parse("{\"a\":\"" + bytes + "\"}");
    return node.ChildCount() == 1 && node.ChildAt(0).Value() == bytes;
}

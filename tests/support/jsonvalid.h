#pragma once
// A strict JSON checker for the writer's tests and fuzzers, written apart from
// the program's lenient reader: one value with optional blanks around it
// (RFC 8259), strings without raw control characters and with the standard
// escapes only, numbers in JSON's own form, and well-formed UTF-8 (RFC 3629)
// throughout: at least as strict as Python's json.loads, which also takes
// encoded surrogates. With it, the tree comparison for a document written and
// read back.
#include "Vexo/markup/markupnode.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class StrictJson {
public:
    static bool Valid(std::string_view text)
    {
        StrictJson check(text);
        check.Blanks();
        if (!check.Value(0)) return false;
        check.Blanks();
        return check.pos_ == text.size();
    }

private:
    explicit StrictJson(std::string_view text) : text_(text) {}

    int Peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }
    bool Take(char c)
    {
        if (Peek() != static_cast<unsigned char>(c)) return false;
        ++pos_;
        return true;
    }
    bool Word(std::string_view word)
    {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }
    void Blanks()
    {
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r') ++pos_;
    }
    bool Digits()
    {
        const size_t start = pos_;
        while (Peek() >= '0' && Peek() <= '9') ++pos_;
        return pos_ > start;
    }

    bool Value(int depth)
    {
        if (depth > 10000) return false;
        switch (Peek()) {
        case '{': return Object(depth);
        case '[': return Array(depth);
        case '"': return String();
        case 't': return Word("true");
        case 'f': return Word("false");
        case 'n': return Word("null");
        default: return Number();
        }
    }

    bool Object(int depth)
    {
        Take('{');
        Blanks();
        if (Take('}')) return true;
        for (;;) {
            Blanks();
            if (!String()) return false;
            Blanks();
            if (!Take(':')) return false;
            Blanks();
            if (!Value(depth + 1)) return false;
            Blanks();
            if (Take('}')) return true;
            if (!Take(',')) return false;
        }
    }

    bool Array(int depth)
    {
        Take('[');
        Blanks();
        if (Take(']')) return true;
        for (;;) {
            Blanks();
            if (!Value(depth + 1)) return false;
            Blanks();
            if (Take(']')) return true;
            if (!Take(',')) return false;
        }
    }

    bool Number()
    {
        Take('-');
        if (!Take('0') && !(Peek() >= '1' && Peek() <= '9' && Digits())) return false;
        if (Take('.') && !Digits()) return false;
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos_;
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
        }
        return true;
    }

    bool String()
    {
        if (!Take('"')) return false;
        for (;;) {
            const int c = Peek();
            if (c < 0x20) return false;  // the end of the text, or a raw control character
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c == '\\') {
                ++pos_;
                const int e = Peek();
                if (e < 0 || std::string_view("\"\\/bfnrtu").find(static_cast<char>(e)) == std::string_view::npos)
                    return false;
                ++pos_;
                if (e == 'u') {
                    for (int k = 0; k < 4; ++k, ++pos_) {
                        const int h = Peek();
                        if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F')))
                            return false;
                    }
                }
                continue;
            }
            if (c < 0x80) {
                ++pos_;
                continue;
            }
            if (!Utf8Character()) return false;
        }
    }

    // One well-formed multi-byte UTF-8 character at pos_.
    bool Utf8Character()
    {
        const int b0 = Peek();
        const size_t n = b0 >= 0xF5 ? 0 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
        if (n == 0 || text_.size() - pos_ < n) return false;
        unsigned cp = static_cast<unsigned>(b0) & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            const unsigned b = static_cast<unsigned char>(text_[pos_ + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = cp << 6 | (b & 0x3F);
        }
        const unsigned least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
        if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        pos_ += n;
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

// Whether a tree read back from what the writer wrote is the written tree:
// names, values, comments and children alike, except that the writer puts
// children sharing a name together (as one array, where the first of them
// stands), so they are compared in that order.
inline bool SameTreeAsWritten(const MarkupNode& written, const MarkupNode& back)
{
    if (written.Name() != back.Name() || written.Value() != back.Value() ||
        written.Comment() != back.Comment() || written.ChildCount() != back.ChildCount())
        return false;
    // Each name's children in order, the names in order of first use.
    std::unordered_map<std::string_view, std::vector<size_t>> byName;
    std::vector<std::string_view> names;
    for (size_t i = 0; i < written.ChildCount(); ++i) {
        auto& list = byName[written.ChildAt(i).Name()];
        if (list.empty()) names.push_back(written.ChildAt(i).Name());
        list.push_back(i);
    }
    size_t at = 0;
    for (std::string_view name : names)
        for (size_t i : byName[name])
            if (!SameTreeAsWritten(written.ChildAt(i), back.ChildAt(at++))) return false;
    return true;
}

/*
 * Turns plain text into HTML that shows it as written, with web addresses made into links.
 * EscapeHtml rewrites one range in place, while LinkifyHtml builds a second string from left to
 * right, escaping the stretches between addresses and wrapping the addresses in anchors. Both
 * share one escaping routine, and IsUrlChar decides where an address may begin and where it ends.
 */
#include "source/dialogs/notemarkup.h"

#include "Vexo/base/asciicase.h"

#include <algorithm>
#include <array>

namespace {

// The escaping of one range, appended to out.
void AppendEscaped(std::string& out, const std::string& text, size_t start, size_t end)
{
    for (size_t i = start; i < end; ++i) {
        const char c = text[i];
        switch (c) {
        case '\r': break;
        case '\n': out += "<br>"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
}

// Only the text is lower-cased, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (at + i >= text.size() || AsciiLower(text[at + i]) != prefix[i])
            return false;
    return true;
}

} // namespace

// Bytes of 0x80 and above are refused, so a UTF-8 character outside ASCII ends an address.
bool IsUrlChar(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '#': case '%': case '&': case '+': case '-': case '.': case '/':
    case ':': case '=': case '?': case '_': case '~':
        return true;
    default:
        return false;
    }
}

size_t EscapeHtml(std::string& text, size_t start, size_t end)
{
    end = std::min(end, text.size());
    if (start >= end)
        return std::max(start, end);
    std::string escaped;
    AppendEscaped(escaped, text, start, end);
    text.replace(start, end - start, escaped);
    // The range may have grown: escaping [1, 2) of "a<b" gives "a&lt;b" and answers 5, where the
    // caller can go on.
    return start + escaped.size();
}

void LinkifyHtml(std::string& text)
{
    if (text.empty())
        return;
    // The text is lower-cased once and every prefix's next place remembered,
    // so a long text with many addresses is read a bounded number of times.
    const std::string lower = AsciiLower(text);
    static const std::array<const char*, 3> kPrefixes = {"http://", "https://", "www."};
    std::array<size_t, 3> next = {0, 0, 0};
    std::array<bool, 3> searched = {false, false, false};

    std::string out;
    out.reserve(text.size() + text.size() / 4);
    size_t start = 0;
    while (start < text.size()) {
        size_t pos = std::string::npos;
        for (size_t k = 0; k < kPrefixes.size(); ++k) {
            // A place is looked up again only once start has passed it; npos stays, as no later
            // match can exist.
            if (!searched[k] || (next[k] != std::string::npos && next[k] < start)) {
                next[k] = lower.find(kPrefixes[k], start);
                searched[k] = true;
            }
            pos = std::min(pos, next[k]);
        }
        if (pos == std::string::npos)
            break;
        if (pos > 0 && IsUrlChar(static_cast<unsigned char>(text[pos - 1]))) {
            // Part of a longer word: the prefix stays text.
            AppendEscaped(out, text, start, pos + 4);
            // Four characters fit within every prefix, so "xwww.a" resumes at "a" and the loop
            // always advances.
            start = pos + 4;
            continue;
        }
        size_t end = pos;
        while (end < text.size() && IsUrlChar(static_cast<unsigned char>(text[end])))
            ++end;
        const std::string address = text.substr(pos, end - pos);
        AppendEscaped(out, text, start, pos);
        out += "<a href=\"";
        if (StartsWithNoCase(text, pos, "www."))
            out += "https://";
        // Copied unescaped: no quote or angle bracket is an address character, so none can end the
        // attribute.
        out += address;
        out += "\">";
        out += address;
        out += "</a>";
        start = end;
    }
    AppendEscaped(out, text, start, text.size());
    text.swap(out);
}

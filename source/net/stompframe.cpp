/*
 * Turns STOMP text into a command, headers and body, and back. Parse skips line ends, reads the
 * command line, then header lines up to a blank one, and uses Header on what it has just stored to
 * decide how the body ends. Names and values sit alternately in one flat vector, which Parse,
 * Serialize, Header and AddHeader all step through in twos. Passing the same position to Parse
 * again reads the next frame of a text that holds several.
 */
#include "source/net/stompframe.h"

#include <cstdlib>

namespace {

// CONNECT and CONNECTED keep their header texts as written (STOMP 1.2).
bool Escapes(const std::string& command)
{
    return command != "CONNECT" && command != "CONNECTED";
}

// An unknown escape or a lone backslash at the end is kept as it stands, so nothing is lost from
// the text.
std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            char next = text[i + 1];
            // 0 marks an escape that isn't known.
            char resolved = next == 'r' ? '\r' : next == 'n' ? '\n' : next == 'c' ? ':' : next == '\\' ? '\\' : 0;
            if (resolved) {
                out += resolved;
                // Steps over the second character too, so that two backslashes followed by n give
                // a backslash and an n, not a line feed.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Works in a single pass, so the backslashes it adds are not escaped again: "a:b" becomes "a\cb".
void AppendEscaped(std::string& out, const std::string& text)
{
    for (char c : text) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case ':': out += "\\c"; break;
        case '\\': out += "\\\\"; break;
        default: out += c; break;
        }
    }
}

// One line from position, without its LF and an optional CR before it;
// false when no LF follows.
bool NextLine(std::string_view text, size_t& position, std::string_view& line)
{
    size_t end = text.find('\n', position);
    if (end == std::string_view::npos)
        return false;
    size_t stop = end;
    // The check against position keeps an empty line from looking at the character before it,
    // which belongs to the previous line or lies before the text.
    if (stop > position && text[stop - 1] == '\r')
        --stop;
    line = text.substr(position, stop - position);
    position = end + 1;
    return true;
}

void SkipEols(std::string_view text, size_t& position)
{
    while (position < text.size()) {
        if (text[position] == '\n') {
            ++position;
        } else if (text[position] == '\r' && position + 1 < text.size() && text[position + 1] == '\n') {
            position += 2;
        } else {
            break;
        }
    }
}

}  // namespace

bool StompFrame::Parse(std::string_view text, size_t* position)
{
    size_t at = position ? *position : 0;
    command.clear();
    headers.clear();
    body.clear();
    // On failure the position jumps to the end, so a caller looping over the text stops instead of
    // meeting the same broken frame again.
    auto finish = [&](bool ok) {
        if (position)
            *position = ok ? at : text.size();
        return ok;
    };
    // Keeps the later size() - at from wrapping round and substr from throwing.
    if (at > text.size())
        at = text.size();
    SkipEols(text, at);
    // Zero bytes between frames are stray terminators.
    while (at < text.size() && text[at] == '\0') {
        ++at;
        SkipEols(text, at);
    }
    if (at >= text.size())
        return finish(true);

    std::string_view line;
    if (!NextLine(text, at, line)) {
        // A frame of a command alone, cut short: nothing usable.
        at = text.size();
        return finish(false);
    }
    command.assign(line);
    bool escapes = Escapes(command);
    for (;;) {
        if (!NextLine(text, at, line))
            return finish(false);
        if (line.empty())
            break;
        // Split before unescaping, so an escaped \c inside a name can't pass for the separator. A
        // line without a colon becomes a name with an empty value.
        size_t colon = line.find(':');
        std::string_view key = line.substr(0, colon);
        std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
        if (escapes) {
            headers.push_back(Unescape(key));
            headers.push_back(Unescape(value));
        } else {
            headers.emplace_back(key);
            headers.emplace_back(value);
        }
    }

    bool hasLength = false;
    std::string lengthText = Header("content-length", &hasLength);
    if (hasLength) {
        char* end = nullptr;
        unsigned long long length = std::strtoull(lengthText.c_str(), &end, 10);
        // Rejects trailing characters such as "12x", and a minus sign, which strtoull would turn
        // into a huge number. An invalid length falls through to the search for a zero byte.
        bool valid = !lengthText.empty() && end && *end == 0 && lengthText[0] != '-';
        if (valid) {
            // Compared with what remains, because at + length could overflow; the casts below are
            // also in range after this check.
            if (length > text.size() - at)
                return finish(false);
            body.assign(text.substr(at, static_cast<size_t>(length)));
            at += static_cast<size_t>(length);
            if (at < text.size() && text[at] == '\0')
                ++at;
            SkipEols(text, at);
            return finish(true);
        }
    }
    size_t nul = text.find('\0', at);
    if (nul == std::string_view::npos) {
        body.assign(text.substr(at));
        at = text.size();
    } else {
        body.assign(text.substr(at, nul - at));
        at = nul + 1;
    }
    SkipEols(text, at);
    return finish(true);
}

std::string StompFrame::Serialize() const
{
    std::string out;
    out.reserve(command.size() + body.size() + 64);
    out += command;
    out += '\n';
    bool escapes = Escapes(command);
    // A last name without its value is left out.
    for (size_t i = 0; i + 1 < headers.size(); i += 2) {
        if (escapes) {
            AppendEscaped(out, headers[i]);
            out += ':';
            AppendEscaped(out, headers[i + 1]);
        } else {
            out += headers[i];
            out += ':';
            out += headers[i + 1];
        }
        out += '\n';
    }
    out += '\n';
    out += body;
    return out;
}

std::string StompFrame::Header(std::string_view key, bool* found) const
{
    for (size_t i = 0; i + 1 < headers.size(); i += 2) {
        if (headers[i] == key) {
            if (found)
                *found = true;
            return headers[i + 1];
        }
    }
    if (found)
        *found = false;
    return {};
}

// Takes the plain texts; Serialize does the escaping, so a value escaped beforehand would be
// escaped twice.
void StompFrame::AddHeader(std::string key, std::string value)
{
    headers.push_back(std::move(key));
    headers.push_back(std::move(value));
}

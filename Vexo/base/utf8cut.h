#pragma once
#include <cstddef>
#include <string>

// At most limit bytes of text, never ending inside a UTF-8 character (the
// continuation bytes at the cut are left out with their lead byte).
inline std::string CutAtCharacter(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

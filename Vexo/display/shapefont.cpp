/*
 * Tests the style flags first and walks the text's characters only without outline or shadow; the
 * base PrepareText ignores both colours.
 */
#include "Vexo/display/shapefont.h"

#include "Vexo/base/textutil.h"

bool ShapeFont::NeedsBakedColors(const std::string& text, int flags)
{
    if (flags & (Outline | Shadow))
        return true;
    int clean = 0;
    for (int pos = 0;;) {
        int n = TextUtil::CharLength(text, pos, clean);
        if (n <= 0)
            break;
        // U+5FAE takes three bytes and scanning goes on; U+1F600 takes four and ends it.
        if (n > 3)
            return true;
        pos += n;
    }
    return false;
}

bool ShapeFont::PrepareText(const std::string& text, int flags, uint32_t, uint32_t)
{
    return NeedsBakedColors(text, flags);
}

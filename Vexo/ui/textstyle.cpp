/*
 * Converts a font record's style fields to and from the packed layout word, and one way into the
 * display's font bits. The two bit orders differ: underline is 0x2 in the packed word but 4 for
 * the display.
 */
#include "Vexo/ui/textstyle.h"

#include "Vexo/display/shapedisplay.h"

void TextStyle::SetFlags(uint32_t flags)
{
    bold = (flags & 0x1) != 0;
    underline = (flags & 0x2) != 0;
    italic = (flags & 0x4) != 0;
    outline = (flags & 0x8) != 0;
    // Alignments are two-bit fields: flags 0x251 give bold, hAlign 1, shadow and vAlign 2.
    hAlign = static_cast<int32_t>((flags >> 4) & 0x3);
    shadow = (flags & 0x40) != 0;
    vAlign = static_cast<int32_t>((flags >> 8) & 0x3);
}

uint32_t TextStyle::GetFlags() const
{
    uint32_t flags = 0;
    if (bold) flags |= 0x1;
    if (underline) flags |= 0x2;
    if (italic) flags |= 0x4;
    if (outline) flags |= 0x8;
    // The mask keeps an out-of-range alignment from spilling into neighbouring flags; -1 is
    // written as 3.
    flags |= (static_cast<uint32_t>(hAlign) & 0x3) << 4;
    if (shadow) flags |= 0x40;
    flags |= (static_cast<uint32_t>(vAlign) & 0x3) << 8;
    return flags;
}

int TextStyle::MeasureFlags() const
{
    int flags = 0;
    if (bold) flags |= ShapeDisplay::FontBold;
    if (italic) flags |= ShapeDisplay::FontItalic;
    if (underline) flags |= ShapeDisplay::FontUnderline;
    return flags;
}

int TextStyle::DisplayFlags() const
{
    int flags = MeasureFlags();
    if (outline) flags |= ShapeDisplay::FontOutline;
    if (shadow) flags |= ShapeDisplay::FontShadow;
    return flags;
}

bool TextStyle::operator==(const TextStyle& o) const
{
    return face == o.face && bold == o.bold && underline == o.underline && italic == o.italic &&
           outline == o.outline && shadow == o.shadow && hAlign == o.hAlign && textColor == o.textColor &&
           shadowColor == o.shadowColor && size == o.size && vAlign == o.vAlign;
}

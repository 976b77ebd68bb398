#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/color.h"

// The font record shared by canvases, label-like widgets and font
// properties: face, style flags, alignment, colours and size.
struct TextStyle {
    // Horizontal alignment, relative to the pen.
    enum { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };
    // Vertical alignment.
    enum { VAlignNone = 0, VAlignTop = 1, VAlignBottom = 2, VAlignCenter = 3 };

    // The packed form that layout files store: bit 0 bold, 1 underline,
    // 2 italic, 3 outline, bits 4-5 horizontal alignment, bit 6 shadow,
    // bits 8-9 vertical alignment. Other bits are ignored on reading and 0
    // on writing.
    void SetFlags(uint32_t flags);
    uint32_t GetFlags() const;

    // The display's font flags (1 bold, 2 italic, 4 underline, 8 outline,
    // 16 shadow). Measuring leaves outline and shadow out: they do not
    // change the extent.
    int DisplayFlags() const;
    int MeasureFlags() const;

    bool operator==(const TextStyle& o) const;
    bool operator!=(const TextStyle& o) const { return !(*this == o); }

    std::string face;  // empty: the display's default face
    bool bold = false;
    bool underline = false;
    bool italic = false;
    bool outline = false;
    bool shadow = false;
    int32_t hAlign = AlignLeft;
    Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color shadowColor{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t size = 12;
    int32_t vAlign = VAlignNone;
};

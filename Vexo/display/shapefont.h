#pragma once
#include <cstdint>
#include <string>

// A text rasteriser: selects a font, measures text and paints it into a
// pixel surface one surface-wide strip at a time; the display uploads the
// strips as textures.
//
// The display's calling order for one text: SetFont, PrepareText,
// MeasureColored, GetSurfaceSize, then per strip Render(0), Render(-SW),
// Render(-2 SW) ... each followed by GetBits, and finally EndRender.
//
// Surface memory: surface width x surface height pixels of R, G, B, A bytes,
// rows bottom-up (the first row in memory is the surface's bottom row). The
// text's bottom row sits on the surface's bottom row, so the text occupies the
// first |text height| rows of memory. MeasureColored answers the height
// negative to say so.
class ShapeFont {
public:
    // Font flags, as the display's.
    enum { Bold = 1, Italic = 2, Underline = 4, Outline = 8, Shadow = 16 };

    ShapeFont() = default;
    virtual ~ShapeFont() = default;
    ShapeFont(const ShapeFont&) = delete;
    ShapeFont& operator=(const ShapeFont&) = delete;

    // Pixel height of the em for a point size: size * -16 / 12, truncated
    // toward zero (negative, as a character height).
    static int FontHeight(int size) { return size * -16 / 12; }
    // True when colours must be baked into the pixels: outline or shadow,
    // or a character of four UTF-8 bytes.
    static bool NeedsBakedColors(const std::string& text, int flags);

    // Overridable operations.
    // Resizes the surface unless w or h is not positive or either equals the
    // current one; answers whether a surface exists.
    virtual bool SetSurfaceSize(int w, int h) = 0;
    virtual bool SetFont(const std::string& face, int size, int flags) = 0;
    // Base rule: NeedsBakedColors. True means the colours are baked into the
    // pixels; otherwise the pixels are white coverage the display tints.
    virtual bool PrepareText(const std::string& text, int flags, uint32_t textColor, uint32_t shadowColor);
    // Remembers the text for Render; h is negative (rows top-down).
    virtual bool MeasureColored(const std::string& text, int& w, int& h) = 0;
    // Paints the remembered text with its left edge at x.
    virtual bool Render(int x) = 0;
    virtual void EndRender() = 0;
    // Size of the text, h positive; independent of the render sequence.
    virtual bool TextExtent(const std::string& text, int& w, int& h) = 0;
    virtual bool AcceptsFont(const std::string& face, int size) = 0;
    virtual const uint8_t* GetBits() = 0;
    virtual bool GetSurfaceSize(int& w, int& h) = 0;
    // Drops what is kept to make later texts faster (rendered glyphs); it is
    // made again as texts need it. Base: nothing kept.
    virtual void ReleaseKept() {}
};

#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/display/shapefont.h"

// The program's rasteriser. It keeps the name callers know it by, but paints
// with FreeType, choosing files through fontconfig: "微軟正黑體" resolves
// to Noto Sans CJK TC, the private font's
// family (PrivateFont) to that file, and characters the chosen face lacks to
// a fontconfig fallback face.
//
// It paints like the GDI original: text coverage in the alpha byte with the
// text colour's RGB, an outline made of the text moved one pixel in each of
// the four directions (coverages ORed) under the text, or a shadow one pixel
// right and up, composed as described in Render.
class ShapeFontWin32 : public ShapeFont {
public:
    ShapeFontWin32();
    ~ShapeFontWin32() override;

    // Loads the system's font configuration ahead of the first font (the
    // first SetFont would), so that start-up can do it on a spare thread.
    static void PrepareFontConfiguration();

    // The font made by the last successful SetFont: em height in pixels
    // (negative, as GDI's character height), weight (400, 700, ...), the
    // face file; 0 / empty without a font.
    int GetFontHeight() const { return height_; }
    int GetFontWeight() const { return weight_; }
    std::string GetFontFile() const;
    std::string GetFontFamily() const;
    // Bytes of rendered glyphs kept for reuse (every size and style seen,
    // within a fixed budget).
    size_t GetGlyphCacheBytes() const;

    // Overridable operations.
    bool SetSurfaceSize(int w, int h) override;
    // The face must have 1 to 31 bytes; height size * -16 / 12, weight 700
    // for bold else 400, italic and underline from the flags.
    bool SetFont(const std::string& face, int size, int flags) override;
    bool PrepareText(const std::string& text, int flags, uint32_t textColor, uint32_t shadowColor) override;
    bool MeasureColored(const std::string& text, int& w, int& h) override;
    // Clears the surface and paints the measured text with its left edge at x.
    bool Render(int x) override;
    void EndRender() override;
    bool TextExtent(const std::string& text, int& w, int& h) override;
    bool AcceptsFont(const std::string& face, int size) override;
    const uint8_t* GetBits() override;
    bool GetSurfaceSize(int& w, int& h) override;
    // Empties the glyph cache.
    void ReleaseKept() override;

protected:
    // Selects the font: any previous font is dropped first; true when made.
    bool CreateFont(const std::string& face, int height, int weight, bool italic, bool underline);
    void SetFlags(int flags) { flags_ = flags; }

private:
    struct Engine;
    struct Layout;

    bool LayoutText(const std::string& text, Layout& layout);
    // Paints the laid-out text into a top-down coverage buffer of surface
    // width and `rows` rows, its cell's top-left corner at (x, y) of the
    // buffer, clearing the cell first as an opaque GDI background would.
    void PaintCoverage(const Layout& layout, int x, int y, std::vector<uint8_t>& coverage, int rows);

    std::unique_ptr<Engine> engine_;
    int height_ = 0;
    int weight_ = 0;
    // The style the selected face was set up for.
    bool madeItalic_ = false;
    bool madeUnderline_ = false;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    std::vector<uint32_t> pixels_;  // bottom-up rows of R | G << 8 | B << 16 | A << 24
    // Rows from this one up hold blankColor_ in every pixel: a text's band
    // is a small part of the surface, and the rest need not be written again
    // while it still holds the blank of the colour the next text wants.
    int blankFromRow_ = 0;
    uint32_t blankColor_ = 0;
    int textWidth_ = 0;
    int textHeight_ = 0;
    std::string text_;
    std::unique_ptr<Layout> layout_;
    // Set between a successful MeasureColored and EndRender (the GDI
    // original's saved font).
    bool measuring_ = false;
    uint32_t textColor_ = 0xFFFFFF;
    uint32_t shadowColor_ = 0;
    int flags_ = 0;
};

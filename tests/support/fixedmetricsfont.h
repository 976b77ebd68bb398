#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Vexo/display/shapefont.h"

// A rasteriser with fixed metrics that does not depend on installed fonts:
// every byte of text is CellWidth() pixels wide and every text CellHeight()
// pixels high (8 x 16 by default; the font size is ignored). A byte other
// than a blank paints its cell fully covered except a one-pixel border, so
// tests can find each character's pixels. It counts its calls so tests can
// tell cache hits from rasterisations.
//
// Pixels follow the ShapeFont contract: R, G, B, A rows bottom-up, the text's
// bottom row first, height reported negative; baked colours for outline,
// shadow and four-byte characters, white coverage otherwise.
class FixedMetricsFont : public ShapeFont {
public:
    struct Counts {
        int setFont = 0;
        int measure = 0;
        int render = 0;
        int textExtent = 0;
        // Bytes of all the texts TextExtent measured.
        int64_t textExtentBytes = 0;
    };

    explicit FixedMetricsFont(int cellWidth = 8, int cellHeight = 16)
        : cellWidth_(cellWidth), cellHeight_(cellHeight)
    {
    }

    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    const Counts& GetCounts() const { return counts_; }
    // When false, AcceptsFont refuses every font.
    void SetAccepts(bool accepts) { accepts_ = accepts; }
    const std::string& LastFace() const { return face_; }
    int LastSize() const { return size_; }
    int LastFlags() const { return flags_; }

    bool SetSurfaceSize(int w, int h) override;
    bool SetFont(const std::string& face, int size, int flags) override;
    bool PrepareText(const std::string& text, int flags, uint32_t textColor, uint32_t shadowColor) override;
    bool MeasureColored(const std::string& text, int& w, int& h) override;
    bool Render(int x) override;
    void EndRender() override;
    bool TextExtent(const std::string& text, int& w, int& h) override;
    bool AcceptsFont(const std::string& face, int size) override;
    const uint8_t* GetBits() override;
    bool GetSurfaceSize(int& w, int& h) override;

private:
    int cellWidth_ = 8;
    int cellHeight_ = 16;
    bool accepts_ = true;
    std::string face_;
    int size_ = 0;
    int flags_ = 0;
    uint32_t textColor_ = 0xFFFFFF;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    std::vector<uint8_t> pixels_;
    std::string text_;
    bool measured_ = false;
    Counts counts_;
};

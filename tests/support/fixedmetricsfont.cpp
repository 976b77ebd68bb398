#include "support/fixedmetricsfont.h"

#include <algorithm>
#include <cstddef>

bool FixedMetricsFont::SetSurfaceSize(int w, int h)
{
    if (w <= 0 || h <= 0 || w == surfaceWidth_ || h == surfaceHeight_)
        return !pixels_.empty();
    surfaceWidth_ = w;
    surfaceHeight_ = h;
    pixels_.assign(static_cast<size_t>(w) * h * 4, 0);
    return true;
}

bool FixedMetricsFont::SetFont(const std::string& face, int size, int flags)
{
    ++counts_.setFont;
    face_ = face;
    size_ = size;
    flags_ = flags;
    return true;
}

bool FixedMetricsFont::PrepareText(const std::string& text, int flags, uint32_t textColor, uint32_t)
{
    const bool baked = ShapeFont::PrepareText(text, flags, textColor, 0);
    textColor_ = baked ? (textColor & 0xFFFFFFu) : 0xFFFFFFu;
    return baked;
}

bool FixedMetricsFont::MeasureColored(const std::string& text, int& w, int& h)
{
    ++counts_.measure;
    if (text.empty() || pixels_.empty())
        return false;
    text_ = text;
    measured_ = true;
    w = static_cast<int>(text.size()) * cellWidth_;
    h = -cellHeight_;
    return true;
}

bool FixedMetricsFont::Render(int x)
{
    ++counts_.render;
    const int textWidth = static_cast<int>(text_.size()) * cellWidth_;
    if (!measured_ || text_.empty() || cellWidth_ <= 0 || x >= surfaceWidth_ || x + textWidth < 0)
        return false;
    // Only the rows a line of text covers are ever drawn; the rest of the
    // surface stays as cleared when it was made.
    const int rows = std::min(cellHeight_, surfaceHeight_);
    std::fill(pixels_.begin(), pixels_.begin() + static_cast<ptrdiff_t>(rows) * surfaceWidth_ * 4, 0);
    // Only the cells that can reach the surface: a text many pieces wide
    // costs each piece its own cells, as with the real fonts.
    const size_t first = x < 0 ? static_cast<size_t>(-x / cellWidth_) : 0;
    const size_t end = std::min(text_.size(), static_cast<size_t>((surfaceWidth_ - x) / cellWidth_ + 1));
    if (rows < 3)
        return true;
    // Every drawn row of a line is the same: row 1 is filled cell by cell,
    // then copied to the rows above it.
    const uint8_t colour[4] = {static_cast<uint8_t>(textColor_), static_cast<uint8_t>(textColor_ >> 8),
                               static_cast<uint8_t>(textColor_ >> 16), 255};
    const size_t stride = static_cast<size_t>(surfaceWidth_) * 4;
    uint8_t* const row1 = &pixels_[stride];
    for (size_t i = first; i < end; ++i) {
        if (text_[i] == ' ')
            continue;
        const int left = x + static_cast<int>(i) * cellWidth_;
        const int from = std::max(left + 1, 0);
        const int to = std::min(left + cellWidth_ - 1, surfaceWidth_);
        for (int col = from; col < to; ++col)
            std::copy(colour, colour + 4, row1 + static_cast<size_t>(col) * 4);
    }
    for (int row = 2; row < rows - 1; ++row)
        std::copy(row1, row1 + stride, row1 + static_cast<size_t>(row - 1) * stride);
    return true;
}

void FixedMetricsFont::EndRender()
{
    measured_ = false;
}

bool FixedMetricsFont::TextExtent(const std::string& text, int& w, int& h)
{
    ++counts_.textExtent;
    counts_.textExtentBytes += static_cast<int64_t>(text.size());
    w = static_cast<int>(text.size()) * cellWidth_;
    h = cellHeight_;
    return true;
}

bool FixedMetricsFont::AcceptsFont(const std::string&, int)
{
    return accepts_;
}

const uint8_t* FixedMetricsFont::GetBits()
{
    return pixels_.empty() ? nullptr : pixels_.data();
}

bool FixedMetricsFont::GetSurfaceSize(int& w, int& h)
{
    if (pixels_.empty())
        return false;
    w = surfaceWidth_;
    h = surfaceHeight_;
    return true;
}

/*
 * Decides whether a cached text can be reused, and draws one by laying its pieces side by side.
 * Uncoloured text matches whatever colours are asked for, because Draw applies the current colour
 * as a tint.
 */
#include "Vexo/display/shapetext.h"

#include <algorithm>
#include <cstdlib>

#include "Vexo/display/shapedisplay.h"

bool ShapeText::Matches(const std::string& t, const std::string& f, int s, int fl, uint32_t textRgb,
                        uint32_t shadowRgb) const
{
    if (flags != fl || size != s || text != t || face != f)
        return false;
    if (!coloured)
        return true;
    return textColor == (textRgb & 0xFFFFFFu) && shadowColor == (shadowRgb & 0xFFFFFFu);
}

void ShapeText::Draw(int x, int y) const
{
    uint32_t textRgba = 0, shadowRgba = 0;
    display_->GetTextColors(textRgba, shadowRgba);
    // Coloured pixels carry their colour; only the alpha tints them.
    display_->SetColor(coloured ? (textRgba | 0xFFFFFFu) : textRgba);

    const int rows = std::abs(height);
    int remaining = width;
    for (const auto& piece : pieces) {
        if (remaining <= 0)
            break;
        const int pieceWidth = piece->GetWidth();
        // The last piece is drawn whole: its columns past the text are transparent.
        const int w = std::min(pieceWidth, width);
        ShapeRect dst(x, y, x + w, y + rows);
        // A positive height means the rows run from the bottom up, so the source rectangle is
        // inverted: for height 20 in a piece 32 high, top is 31 and bottom is 11.
        ShapeRect src = height < 0 ? ShapeRect(0, 0, w, rows)
                                   : ShapeRect(0, piece->GetHeight() - 1, w, piece->GetHeight() - 1 - height);
        display_->DrawTexture(piece.get(), &src, &dst);
        x += w;
        remaining -= pieceWidth;
    }
}

#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/display/shapetexture.h"

class ShapeDisplay;

// One rasterised text in the display's text cache: the textures of its
// surface-wide pieces, left to right, and the font it was made with. A text
// wider than could show where it was drawn holds only its first pieces
// (covered columns); the display makes the rest when a later draw shows more.
class ShapeText {
public:
    explicit ShapeText(ShapeDisplay* display) : display_(display) {}

    // Draws the pieces side by side with the top-left corner at (x, y),
    // tinted by the display's text colour (only its alpha for coloured text).
    void Draw(int x, int y) const;

    // True when this entry serves the text in the given font; coloured
    // entries must also match the colours' RGB.
    bool Matches(const std::string& text, const std::string& face, int size, int flags,
                 uint32_t textColor, uint32_t shadowColor) const;

    std::string text;
    std::string face;
    int flags = 0;
    int size = 0;
    uint32_t textColor = 0xFFFFFF;
    uint32_t shadowColor = 0;
    int width = 0;
    // Negative when the rasteriser delivers rows from the top of the text down.
    int height = 0;
    std::vector<std::unique_ptr<ShapeTexture>> pieces;
    // Columns from the left that the pieces hold: the width, or less for a
    // text cut where it could no longer show.
    int covered = 0;
    bool coloured = false;
    // Recency stamp: picks the most recent of several entries sharing a key.
    uint64_t lastUse = 0;
    // The display's text frame in which the entry was last drawn.
    uint64_t frameMark = 0;
    // The clock (milliseconds) of that frame.
    uint32_t drawnMs = 0;

private:
    ShapeDisplay* display_ = nullptr;
};

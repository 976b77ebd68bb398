/*
 * Shows one cell of a gridded image at a time. The inherited animation supplies the frame number,
 * and this class turns it into a part of the glyph and keeps the frame range within the grid.
 */
#include "Vexo/widgets/picture.h"

#include <algorithm>

#include "Vexo/display/pixelmath.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"

Picture::Picture() = default;

Picture::~Picture() = default;

void Picture::ApplyProperties(YRObject& object, const std::string& prefix)
{
    FrameAnimation::ApplyProperties(object, prefix);
    object.GetValue(prefix + "Glyph", Glyph);
    object.GetValue(prefix + "Columns", Columns);
    object.GetValue(prefix + "Rows", Rows);
    // Raised to 1 before the product is taken, so the range is fitted to at least one cell. The
    // product is 64-bit because two large loaded values could overflow 32 bits.
    Columns = std::max(Columns, 1);
    Rows = std::max(Rows, 1);
    FitRange(PixelMath::Clamp(static_cast<int64_t>(Columns) * Rows));
}

void Picture::RegisterProperties(YRObject& object, const std::string& prefix)
{
    FrameAnimation::RegisterProperties(object, prefix);
    object.AddProperty(Property(prefix + "Glyph", Glyph));
    object.AddProperty(Property(prefix + "Columns", Columns));
    object.AddProperty(Property(prefix + "Rows", Rows));
}

void Picture::Paint() { PaintFrames(); }

void Picture::DrawFrame(int frame)
{
    // A grid set in code may be empty; it counts as one cell.
    const int columns = std::max(Columns, 1);
    const int rows = std::max(Rows, 1);
    ::Glyph cell = Glyph;
    // The remainder gives the column and the quotient the row. Frame 6 in a 4 x 2 grid over a 256
    // x 128 glyph is column 2, row 1: offset (128, 64), size 64 x 64.
    cell.x = Glyph.x + static_cast<float>(frame % columns) * Glyph.width / static_cast<float>(columns);
    cell.y = Glyph.y + static_cast<float>(frame / columns) * Glyph.height / static_cast<float>(rows);
    cell.width = Glyph.width / static_cast<float>(columns);
    cell.height = Glyph.height / static_cast<float>(rows);
    Canvas& canvas = GetCanvas();
    canvas.MoveTo(0, 0);
    canvas.DrawGlyph(cell, false);
}

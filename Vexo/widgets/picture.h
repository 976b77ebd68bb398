#pragma once
#include <cstdint>
#include <string>

#include "Vexo/widgets/frameanimation.h"

// A frame animation over one glyph cut into Columns x Rows equal cells
// (layout type 12). Cells count left to right, then top to bottom; the
// range is held inside the grid when the properties are applied.
//
//     picture->Glyph.image = cache->Acquire("spinner.png");
//     picture->Columns = 4;
//     picture->Rows = 2;
//     picture->FrameCount = 8;
//     picture->FPS = 12;
class Picture : public FrameAnimation {
public:
    Picture();

    // The animation's properties, then "Glyph", "Columns", "Rows"; the range
    // is then made to fit the grid.
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // The current cell (or the glyph whole without a range), then the children.
    void Paint() override;

    int32_t Columns = 1;
    int32_t Rows = 1;

protected:
    ~Picture() override;
    // The cell's part of the glyph at (0, 0).
    void DrawFrame(int frame) override;
};

#pragma once
#include <cstdint>
#include <string>

#include "Vexo/ui/glyph.h"
#include "Vexo/widgets/label.h"

// A label that draws its caption from a strip image (layout type 15): each
// byte of Caption is looked up in IndexText, and the strip cell of that
// index is drawn (digit strips for prices and clocks). The strip is Glyph's
// source rectangle cut into as many equal cells as IndexText has bytes,
// along Orientation. A byte missing from IndexText leaves an empty cell.
//
//     digits->IndexText = "0123456789.,";
//     digits->Glyph.image = cache->Acquire("digits.png");
//     digits->Caption = "1,234.5";
//
// Without an image it is a plain Label.
class BitLabel : public Label {
public:
    // Where the run of cells sits along the orientation.
    enum { DA_LEFT = 0, DA_TOP = 0, DA_RIGHT = 1, DA_BOTTOM = 1, DA_CENTER = 2 };
    // Note the order: the scroll bar's enum of the same name is the reverse.
    enum { HORIZONTAL = 0, VERTICAL = 1 };

    BitLabel();

    // The label's properties, then "IndexText", "Glyph", "Align",
    // "Orientation", "IndexTextPadding".
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // With an image neither wrapping nor auto scaling applies.
    void Update() override;
    // With an image and AutoSize: the cells' natural size times the caption
    // length along the orientation (IndexTextPadding not counted).
    void FitToText() override;
    // With an image: one cell per caption byte; without: the label's text.
    void DrawCaption() override;

    // The strip's characters in cell order, one byte per cell.
    std::string IndexText;
    ::Glyph Glyph;
    int32_t Align = DA_LEFT;
    int32_t Orientation = HORIZONTAL;
    // Pixels by which consecutive cells overlap.
    float IndexTextPadding = 0.0f;

protected:
    ~BitLabel() override;
};

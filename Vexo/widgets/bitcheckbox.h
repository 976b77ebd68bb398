#pragma once
#include <string>

#include "Vexo/ui/glyph.h"
#include "Vexo/widgets/checkbox.h"

// A check box whose box and mark are glyphs (layout type 5); a glyph without
// an image falls back to the plain check box's drawing.
class BitCheckBox : public CheckBox {
public:
    BitCheckBox();

    // The check box's properties, then "Box", "Mark", "ApplyColor".
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // Box, mark when checked, caption.
    void Paint() override;
    void DrawMark() override;
    // The Box glyph tinted by Color when ApplyColor; without a box image the
    // panel (fill, bevel, children).
    virtual void DrawBox();

    ::Glyph Box;
    ::Glyph Mark;
    // Modulate the glyphs by Color (box) and MarkColor (mark).
    bool ApplyColor = false;

protected:
    ~BitCheckBox() override;
};

#pragma once
#include <string>

#include "Vexo/ui/glyph.h"
#include "Vexo/widgets/button.h"

// A button whose face is one of four glyphs (layout type 1): Glyph,
// EnterGlyph while hovered, DisableGlyph when disabled, DownGlyph while
// down. A glyph without an image falls back to Glyph; pressed without a
// DownGlyph image, the face is drawn one pixel right and down (not when Flat).
class BitButton : public Button {
public:
    BitButton();

    // The button's properties, then "Glyph", "DownGlyph", "DisableGlyph",
    // "EnterGlyph".
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // The fill, then the chosen glyph.
    void DrawFace() override;

    ::Glyph Glyph;
    ::Glyph DownGlyph;
    ::Glyph DisableGlyph;
    ::Glyph EnterGlyph;

protected:
    ~BitButton() override;
};

#include "Vexo/widgets/bitbutton.h"

#include "Vexo/ui/property.h"
#include "Vexo/ui/propertywalk.h"
#include "Vexo/ui/yrobject.h"

BitButton::BitButton() = default;

BitButton::~BitButton() = default;

namespace {

// BitButton's own design properties, after its base's, in the order they are
// registered and applied.
void BitButtonProperties(BitButton& w, PropertyWalk walk)
{
    walk("Glyph", w.Glyph)("DownGlyph", w.DownGlyph)("DisableGlyph", w.DisableGlyph)
        ("EnterGlyph", w.EnterGlyph);
}

}  // namespace

void BitButton::ApplyProperties(YRObject& object, const std::string& prefix)
{
    Button::ApplyProperties(object, prefix);
    BitButtonProperties(*this, {object, prefix, PropertyWalk::Apply});
}

void BitButton::RegisterProperties(YRObject& object, const std::string& prefix)
{
    Button::RegisterProperties(object, prefix);
    BitButtonProperties(*this, {object, prefix, PropertyWalk::Register});
}

void BitButton::DrawFace()
{
    Button::DrawFace();
    const ::Glyph* chosen = &Glyph;
    if (IsHovered())
        chosen = Enabled ? &EnterGlyph : &DisableGlyph;
    else if (!Enabled)
        chosen = &DisableGlyph;
    if (!chosen->image) chosen = &Glyph;

    Canvas& canvas = GetCanvas();
    canvas.MoveTo(0, 0);
    if (Down) {
        // Without a pressed glyph the face itself sinks by one pixel.
        if (!DownGlyph.image && !Flat) canvas.MoveTo(1, 1);
        if (DownGlyph.image) chosen = &DownGlyph;
    }
    canvas.DrawGlyph(*chosen, false);
}

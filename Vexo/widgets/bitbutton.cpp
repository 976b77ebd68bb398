#include "Vexo/widgets/bitbutton.h"

#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"

BitButton::BitButton() = default;

BitButton::~BitButton() = default;

void BitButton::ApplyProperties(YRObject& object, const std::string& prefix)
{
    Button::ApplyProperties(object, prefix);
    object.GetValue(prefix + "Glyph", Glyph);
    object.GetValue(prefix + "DownGlyph", DownGlyph);
    object.GetValue(prefix + "DisableGlyph", DisableGlyph);
    object.GetValue(prefix + "EnterGlyph", EnterGlyph);
}

void BitButton::RegisterProperties(YRObject& object, const std::string& prefix)
{
    Button::RegisterProperties(object, prefix);
    object.AddProperty(Property(prefix + "Glyph", Glyph));
    object.AddProperty(Property(prefix + "DownGlyph", DownGlyph));
    object.AddProperty(Property(prefix + "DisableGlyph", DisableGlyph));
    object.AddProperty(Property(prefix + "EnterGlyph", EnterGlyph));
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

#include "Vexo/widgets/bitpanel.h"

#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"

BitPanel::BitPanel() = default;

BitPanel::~BitPanel() = default;

void BitPanel::ApplyProperties(YRObject& object, const std::string& prefix)
{
    Panel::ApplyProperties(object, prefix);
    object.GetValue(prefix + "Glyph", Glyph);
}

void BitPanel::RegisterProperties(YRObject& object, const std::string& prefix)
{
    Panel::RegisterProperties(object, prefix);
    object.AddProperty(Property(prefix + "Glyph", Glyph));
}

void BitPanel::DrawBackground()
{
    Panel::DrawBackground();
    Canvas& canvas = GetCanvas();
    canvas.MoveTo(0, 0);
    canvas.DrawGlyph(Glyph, false);
}

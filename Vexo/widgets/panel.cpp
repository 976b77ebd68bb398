/*
 * Paints back to front, fill first, then the bevel over its edges, then whatever Control::Paint
 * draws on top. Both layers are virtual and take their shade or opacity from Color, so a subclass
 * can replace one and keep the order.
 */
#include "Vexo/widgets/panel.h"

#include "Vexo/ui/property.h"
#include "Vexo/ui/propertyenum.h"
#include "Vexo/ui/yrobject.h"

namespace {

// The names stand in the order of the BEVEL_ values, since the stored integer selects one by
// position.
PropertyEnum BevelStyles(int32_t index)
{
    return PropertyEnum({"BEVEL_NONE", "BEVEL_RAISED", "BEVEL_LOWERED", "BEVEL_FLAT"}, index);
}

}  // namespace

Panel::Panel() = default;

Panel::~Panel() = default;

void Panel::ApplyProperties(YRObject& object, const std::string& prefix)
{
    Control::ApplyProperties(object, prefix);
    object.GetValue(prefix + "Color", Color);
    object.GetEnumIndex(prefix + "BevelStyle", BevelStyle);
}

void Panel::RegisterProperties(YRObject& object, const std::string& prefix)
{
    Control::RegisterProperties(object, prefix);
    object.AddProperty(Property(prefix + "Color", Color));
    object.AddProperty(Property(prefix + "BevelStyle", BevelStyles(BevelStyle)));
}

void Panel::Paint()
{
    DrawBackground();
    DrawBevel();
    Control::Paint();
}

void Panel::DrawBackground()
{
    // Written as a negated comparison so that a NaN alpha also counts as invisible.
    if (!(Color.a > 0.0f)) return;
    Canvas& canvas = GetCanvas();
    canvas.MoveTo(0, 0);
    canvas.SetPenColor(Color);
    canvas.FillRect(Width, Height);
}

void Panel::DrawBevel()
{
    if (!(Color.a > 0.0f) || BevelStyle == BEVEL_NONE) return;
    Canvas& canvas = GetCanvas();
    canvas.SetPenColor(Color);
    switch (BevelStyle) {
    case BEVEL_RAISED:
        canvas.DrawBevel(Width, Height, false);
        break;
    case BEVEL_LOWERED:
        canvas.DrawBevel(Width, Height, true);
        break;
    case BEVEL_FLAT:
        // Replaces the pen set above: the outline is black and takes only its opacity from Color,
        // so an alpha of 0.5 gives 0.4.
        canvas.SetPenColor(::Color(0.0f, 0.0f, 0.0f, Color.a * 0.8f));
        canvas.MoveTo(0, 0);
        canvas.Rectangle(Width, Height);
        break;
    default:
        break;
    }
}

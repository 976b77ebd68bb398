#include "Vexo/widgets/bitcheckbox.h"

#include "Vexo/ui/property.h"
#include "Vexo/ui/yrobject.h"

BitCheckBox::BitCheckBox() = default;

BitCheckBox::~BitCheckBox() = default;

void BitCheckBox::ApplyProperties(YRObject& object, const std::string& prefix)
{
    CheckBox::ApplyProperties(object, prefix);
    object.GetValue(prefix + "Box", Box);
    object.GetValue(prefix + "Mark", Mark);
    object.GetValue(prefix + "ApplyColor", ApplyColor);
}

void BitCheckBox::RegisterProperties(YRObject& object, const std::string& prefix)
{
    CheckBox::RegisterProperties(object, prefix);
    object.AddProperty(Property(prefix + "Box", Box));
    object.AddProperty(Property(prefix + "Mark", Mark));
    object.AddProperty(Property(prefix + "ApplyColor", ApplyColor));
}

void BitCheckBox::Paint()
{
    DrawBox();
    if (Checked) DrawMark();
    DrawCaption();
}

void BitCheckBox::DrawBox()
{
    if (!Box.image) {
        Panel::Paint();
        return;
    }
    Canvas& canvas = GetCanvas();
    canvas.MoveTo(0, 0);
    canvas.SetPenColor(Color);
    canvas.DrawGlyph(Box, ApplyColor);
}

void BitCheckBox::DrawMark()
{
    if (!Mark.image) {
        CheckBox::DrawMark();
        return;
    }
    Canvas& canvas = GetCanvas();
    canvas.MoveTo(0, 0);
    canvas.SetPenColor(MarkColor);
    canvas.DrawGlyph(Mark, ApplyColor);
}

#include "source/flow/flowstamps.h"

#include "Vexo/ui/control.h"
#include "source/frame/screendrawing.h"

#include <algorithm>

void FlowStamps::AddRect(std::vector<ColoredVertex>& out, float x, float y, float w, float h, const Color& color)
{
    const ColoredVertex a = MakeColoredVertex(x, y, color);
    const ColoredVertex b = MakeColoredVertex(x + w, y, color);
    const ColoredVertex c = MakeColoredVertex(x + w, y + h, color);
    const ColoredVertex d = MakeColoredVertex(x, y + h, color);
    out.insert(out.end(), {a, b, c, a, c, d});
}

void FlowStamps::PaintDateTag(Control* tag, Control* label, Control* panel, int x)
{
    if (!tag || !label || !panel)
        return;
    const int oldTagLeft = tag->Left, oldTagTop = tag->Top, oldLabelLeft = label->Left, oldLabelTop = label->Top;
    int left = x - tag->Width / 2;
    left = std::max(panel->Left, std::min(panel->Left + panel->Width - tag->Width, left));
    tag->Left = label->Left = left;
    tag->Top = panel->Top + panel->Height;
    label->Top = tag->Top + tag->Height - label->Height;
    tag->Paint();
    label->Paint();
    tag->Left = oldTagLeft;
    tag->Top = oldTagTop;
    label->Left = oldLabelLeft;
    label->Top = oldLabelTop;
}

/*
 * Paints a date tag under a chart panel by moving two controls, painting them and moving them
 * back.
 */
#include "source/flow/flowstamps.h"

#include "Vexo/ui/control.h"
#include "source/frame/screendrawing.h"

#include <algorithm>

void FlowStamps::PaintDateTag(Control* tag, Control* label, Control* panel, int x)
{
    if (!tag || !label || !panel)
        return;
    const int oldTagLeft = tag->Left, oldTagTop = tag->Top, oldLabelLeft = label->Left, oldLabelTop = label->Top;
    int left = x - tag->Width / 2;
    // With a panel at 100, 200 wide, and a tag 60 wide, x 110 gives 80, held to 100, and x 290
    // gives 260, held to 240.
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

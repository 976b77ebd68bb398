#pragma once
#include <vector>

class Control;
struct Color;
struct ColoredVertex;

// Drawing pieces the flow chart pages share: bars and bodies gathered as
// coloured triangles for one draw call, and the cursor's date tag stamped
// under a chart panel.
class FlowStamps {
public:
    // The rectangle as two triangles (six vertices) of the colour.
    static void AddRect(std::vector<ColoredVertex>& out, float x, float y, float w, float h, const Color& color);
    // Paints the hidden tag panel and its label centred on x (screen
    // pixels) in the strip under the panel, held inside the panel's width;
    // the label sits on the tag's bottom edge. Both are put back.
    static void PaintDateTag(Control* tag, Control* label, Control* panel, int x);
};

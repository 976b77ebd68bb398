#pragma once

class Control;

// The cursor's date tag the flow chart pages stamp under a chart panel.
class FlowStamps {
public:
    // Paints the hidden tag panel and its label centred on x (screen
    // pixels) in the strip under the panel, held inside the panel's width;
    // the label sits on the tag's bottom edge. Both are put back.
    static void PaintDateTag(Control* tag, Control* label, Control* panel, int x);
};

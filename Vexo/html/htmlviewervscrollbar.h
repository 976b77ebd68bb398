#pragma once
#include "Vexo/widgets/childscrollbar.h"

class HTMLViewer;

// The HTML viewer's vertical bar. Its range is set by the viewer
// (HTMLViewer::UpdateScrollRange); in lines while the viewer scrolls by
// line, else in pixels.
class HTMLViewerVScrollBar : public ChildScrollBar {
public:
    explicit HTMLViewerVScrollBar(HTMLViewer* owner);

    // Position pulled into the range, shown when the viewer's AutoScroll
    // finds a range or its ScrollType asks for this bar, placed against the
    // viewer, then the scroll bar's layout.
    void Update() override;

protected:
    ~HTMLViewerVScrollBar() override;
};

#pragma once
#include "Vexo/widgets/childscrollbar.h"

class HTMLViewer;

// The HTML viewer's horizontal bar, in pixels; its range is set by the
// viewer (HTMLViewer::UpdateScrollRange).
class HTMLViewerHScrollBar : public ChildScrollBar {
public:
    explicit HTMLViewerHScrollBar(HTMLViewer* owner);

    // As the vertical bar's, for the horizontal direction.
    void Update() override;

protected:
    ~HTMLViewerHScrollBar() override;
};

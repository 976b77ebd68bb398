/*
 * Lets the viewer fit the vertical bar before placing and layout.
 */
#include "Vexo/html/htmlviewervscrollbar.h"

#include "Vexo/html/htmlviewer.h"

HTMLViewerVScrollBar::HTMLViewerVScrollBar(HTMLViewer* owner) : ChildScrollBar(owner, VERTICAL)
{
    PageSize = 20;
}

HTMLViewerVScrollBar::~HTMLViewerVScrollBar() = default;

void HTMLViewerVScrollBar::Update()
{
    // A bar can outlive its viewer, so the owner may be null.
    if (auto* viewer = static_cast<HTMLViewer*>(GetOwner()))
        viewer->FitScrollBar(*this, HTMLViewer::SCROLL_VERTICAL);
    FollowOwner();
    ChildScrollBar::Update();
}

/*
 * Has the viewer fit the horizontal bar's position and visibility to its range before the bar is
 * placed against the viewer and laid out.
 */
#include "Vexo/html/htmlviewerhscrollbar.h"

#include "Vexo/html/htmlviewer.h"

HTMLViewerHScrollBar::HTMLViewerHScrollBar(HTMLViewer* owner) : ChildScrollBar(owner, HORIZONTAL)
{
    PageSize = 20;
}

HTMLViewerHScrollBar::~HTMLViewerHScrollBar() = default;

void HTMLViewerHScrollBar::Update()
{
    if (auto* viewer = static_cast<HTMLViewer*>(GetOwner()))
        viewer->FitScrollBar(*this, HTMLViewer::SCROLL_HORIZONTAL);
    FollowOwner();
    ChildScrollBar::Update();
}

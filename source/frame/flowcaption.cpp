#include "source/frame/flowcaption.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/html/htmlviewerhscrollbar.h"
#include "Vexo/html/htmlviewervscrollbar.h"
#include "Vexo/widgets/childscrollbar.h"

void FlowCaption::Load(HTMLViewer* viewer, HTMLDocument* document, const std::vector<std::string>& lines)
{
    if (!viewer || !document)
        return;
    HTMLDocument* own = viewer->GetDocument();
    viewer->BuildLayout(document, true);
    viewer->Document.Clear();
    for (const std::string& line : lines)
        viewer->Document.Add(line);
    viewer->LoadDocument(false, 0);
    viewer->BuildLayout(own, true);
}

void FlowCaption::Paint(HTMLViewer* viewer, HTMLDocument* document, int top)
{
    if (!viewer || !document)
        return;
    HTMLDocument* own = viewer->GetDocument();
    const int oldTop = viewer->Top;
    viewer->Top = top;
    viewer->BuildLayout(document, true);
    // A caption shows whole from its first line wherever it is lent: the
    // viewer's bars and scroll belong to its own document and its own place
    // (a bar of the stamp's last update would stand over the caption's row).
    ChildScrollBar* bars[] = {viewer->GetVScrollBar(), viewer->GetHScrollBar()};
    bool shown[2] = {};
    int position[2] = {};
    for (int i = 0; i < 2; ++i) {
        if (!bars[i])
            continue;
        shown[i] = bars[i]->Visible;
        position[i] = bars[i]->Position;
        bars[i]->Visible = false;
        bars[i]->Position = 0;
    }
    viewer->Paint();
    for (int i = 0; i < 2; ++i) {
        if (!bars[i])
            continue;
        bars[i]->Visible = shown[i];
        bars[i]->Position = position[i];
    }
    viewer->BuildLayout(own, true);
    viewer->Top = oldTop;
}

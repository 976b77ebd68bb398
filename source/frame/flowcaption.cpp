#include "source/frame/flowcaption.h"

#include "Vexo/html/htmlviewer.h"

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
    viewer->Paint();
    viewer->BuildLayout(own, true);
    viewer->Top = oldTop;
}

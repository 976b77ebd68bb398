#pragma once
#include "Vexo/html/htmlformcontrol.h"
#include "Vexo/widgets/richedit.h"

class HTMLViewer;
struct HTMLItem;

// The multi-line text field of an HTML page: its lines start as the item's
// value wrapped to the item's width, with a vertical bar; every change
// writes the lines, joined without separators, back into the item.
class HTMLTextArea : public HTMLFormControl<RichEdit> {
public:
    HTMLTextArea(HTMLViewer* viewer, HTMLItem* item);

    // The item's value becomes the joined lines, then onChange.
    void OnTextChanged() override;

protected:
    ~HTMLTextArea() override;
};

#pragma once
#include "Vexo/html/htmlformcontrol.h"
#include "Vexo/widgets/edit.h"

class HTMLViewer;
struct HTMLItem;

// The text field of an HTML page: starts with the item's value and writes
// every change back into the item (AutoSize off: the item gives the size).
class HTMLTextInput : public HTMLFormControl<Edit> {
public:
    HTMLTextInput(HTMLViewer* viewer, HTMLItem* item);

    // The item's value becomes Text, then the edit's own handling.
    void OnTextChanged() override;

protected:
    ~HTMLTextInput() override;
};

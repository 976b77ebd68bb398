#pragma once
#include "Vexo/html/htmlformcontrol.h"
#include "Vexo/widgets/checkbox.h"

class HTMLViewer;
struct HTMLItem;

// The check box of an HTML page. It starts unchecked whatever the page
// says; each click sets the item's value to "on" or "off".
class HTMLCheckBox : public HTMLFormControl<CheckBox> {
public:
    HTMLCheckBox(HTMLViewer* viewer, HTMLItem* item);

    // The item's value follows the new state, then the check box's click.
    void OnClick() override;

protected:
    ~HTMLCheckBox() override;
};

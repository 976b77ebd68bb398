#include "Vexo/html/htmlcheckbox.h"

HTMLCheckBox::HTMLCheckBox(HTMLViewer* viewer, HTMLItem* item) : HTMLFormControl(viewer, item) { JoinPage(); }

HTMLCheckBox::~HTMLCheckBox() = default;

void HTMLCheckBox::OnClick()
{
    RefPtr<Control> keep(this);
    // This click checks the box when it was clear.
    field_.SetValue(this, Checked ? "off" : "on");
    CheckBox::OnClick();
}

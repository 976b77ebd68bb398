#include "Vexo/html/htmltextinput.h"

HTMLTextInput::HTMLTextInput(HTMLViewer* viewer, HTMLItem* item) : HTMLFormControl(viewer, item)
{
    AutoSize = false;
    // Stored as it is: the item already holds this value.
    Text = field_.GetInitialValue();
    JoinPage();
}

HTMLTextInput::~HTMLTextInput() = default;

void HTMLTextInput::OnTextChanged()
{
    RefPtr<Control> keep(this);
    field_.SetValue(this, Text);
    Edit::OnTextChanged();
}

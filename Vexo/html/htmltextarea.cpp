/*
 * Turns a page's form item into a multi-line editor and copies each edit back through field_.
 */
#include "Vexo/html/htmltextarea.h"

#include "Vexo/widgets/richeditline.h"

HTMLTextArea::HTMLTextArea(HTMLViewer* viewer, HTMLItem* item) : HTMLFormControl(viewer, item)
{
    ScrollType = SCROLL_VERTICAL;
    // Over the item first: the lines wrap to its width less 4.
    JoinPage();
    Lines.SetText(field_.GetInitialValue(), false);
    ApplyEditorSettings();
    WrapAll();
    GetLineEditor()->ClearSelection();
    SetCurrentLine(0, 0);
}

HTMLTextArea::~HTMLTextArea() = default;

void HTMLTextArea::OnTextChanged()
{
    // Holds this control until the end, since a change handler may release it.
    RefPtr<Control> keep(this);
    field_.SetValue(this, Lines.GetText(false));
    RichEdit::OnTextChanged();
}

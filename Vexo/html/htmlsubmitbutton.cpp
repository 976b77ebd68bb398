#include "Vexo/html/htmlsubmitbutton.h"

#include "Vexo/html/htmlitem.h"
#include "Vexo/html/htmlviewer.h"

HTMLSubmitButton::HTMLSubmitButton(HTMLViewer* viewer, HTMLItem* item) : HTMLFormControl(viewer, item)
{
    Caption = field_.GetInitialValue();
    if (item) formKey_ = item->link;
    JoinPage();
}

HTMLSubmitButton::~HTMLSubmitButton() = default;

void HTMLSubmitButton::OnClick()
{
    RefPtr<Control> keep(this);
    if (field_.IsLinked(this)) {
        // The viewer's handler may load another page, which drops this
        // button and the items: nothing of the page is read after it.
        RefPtr<Control> viewer(field_.GetViewer());
        const std::string link = formKey_ + "?" + field_.BuildQuery(formKey_);
        viewer->Fire(viewer->handlers.onLink, link);
    }
    BitButton::OnClick();
}

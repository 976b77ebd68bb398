#pragma once
#include <string>

#include "Vexo/html/htmlformcontrol.h"
#include "Vexo/widgets/bitbutton.h"

class HTMLViewer;
struct HTMLItem;

// The submit button of an HTML page: its caption is the item's value.
// Pressing it gathers the page's form items into a query and reports
// formKey + "?" + query through the viewer's onLink, as a pressed link is
// reported (the form key, the item's link text, is empty for form items).
class HTMLSubmitButton : public HTMLFormControl<BitButton> {
public:
    HTMLSubmitButton(HTMLViewer* viewer, HTMLItem* item);

    const std::string& GetFormKey() const { return formKey_; }

    // Sends the form (onLink of the viewer), then the button's click.
    void OnClick() override;

protected:
    ~HTMLSubmitButton() override;

private:
    std::string formKey_;
};

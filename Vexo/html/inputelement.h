#pragma once
#include "Vexo/html/htmlelement.h"

// <input type=... name=... value=... size=...>: a form item (submit button,
// check box, hidden field or text field) sized from the page's font.
class InputElement : public HTMLElement {
public:
    explicit InputElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;
    bool IsContainer() const override { return false; }

protected:
    const char* const* TagNames() const override;
    void Open(const std::string& tag, int nameIndex) override;
};

#pragma once
#include "Vexo/html/htmlelement.h"

// <title>: its characters make the document's title (up to 4 kB); as page
// text they take no space.
class TitleElement : public HTMLElement {
public:
    explicit TitleElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;
    void Apply(HTMLItem& item) override;

protected:
    const char* const* TagNames() const override;
};

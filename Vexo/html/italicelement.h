#pragma once
#include "Vexo/html/htmlelement.h"

// <i> and <em>; either closing tag ends either.
class ItalicElement : public HTMLElement {
public:
    explicit ItalicElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;
    void Apply(HTMLItem& item) override;

protected:
    const char* const* TagNames() const override;
};

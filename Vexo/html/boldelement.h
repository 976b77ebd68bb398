#pragma once
#include "Vexo/html/htmlelement.h"

// <b> and <strong>; either closing tag ends either.
class BoldElement : public HTMLElement {
public:
    explicit BoldElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;
    void Apply(HTMLItem& item) override;

protected:
    const char* const* TagNames() const override;
};

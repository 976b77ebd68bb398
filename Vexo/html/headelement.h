#pragma once
#include "Vexo/html/htmlelement.h"

// <head>: characters styled inside it are hidden, and stay hidden after it
// until a body element shows them again.
class HeadElement : public HTMLElement {
public:
    explicit HeadElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;
    void Apply(HTMLItem& item) override;

protected:
    const char* const* TagNames() const override;
};

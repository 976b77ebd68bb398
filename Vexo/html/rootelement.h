#pragma once
#include "Vexo/html/htmlelement.h"

// <html>: recognised so that it is not mistaken for text; no effect.
class RootElement : public HTMLElement {
public:
    explicit RootElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;

protected:
    const char* const* TagNames() const override;
};

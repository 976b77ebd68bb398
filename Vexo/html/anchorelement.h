#pragma once
#include "Vexo/html/htmlelement.h"

// <a href=...>: the items inside carry the link text. Taking any anchor off
// the open stack ends the link in force.
class AnchorElement : public HTMLElement {
public:
    explicit AnchorElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;
    void Apply(HTMLItem& item) override;
    void OnRemoved() override;

protected:
    const char* const* TagNames() const override;
    void Open(const std::string& tag, int nameIndex) override;
};

#pragma once
#include "Vexo/html/htmlelement.h"

// <center>: ends the line in progress; the lines its characters land on
// are centred.
class CenterElement : public HTMLElement {
public:
    explicit CenterElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;
    void Apply(HTMLItem& item) override;

protected:
    const char* const* TagNames() const override;
    void Open(const std::string& tag, int nameIndex) override;
};

#pragma once
#include "Vexo/html/htmlelement.h"

// <br>: ends the line (even an empty one) and starts the next. "<br/>" is
// no br: its name includes the slash.
class BreakElement : public HTMLElement {
public:
    explicit BreakElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;
    bool IsContainer() const override { return false; }

protected:
    const char* const* TagNames() const override;
    void Open(const std::string& tag, int nameIndex) override;
};

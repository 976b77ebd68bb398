#pragma once
#include "Vexo/html/htmlelement.h"

// <li>: the current list's marker after two spaces, offered to the line
// only if it fits; without a current list no marker.
class ListItemElement : public HTMLElement {
public:
    explicit ListItemElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;

protected:
    const char* const* TagNames() const override;
    void Open(const std::string& tag, int nameIndex) override;
    void Close(const std::string& tag) override;
};

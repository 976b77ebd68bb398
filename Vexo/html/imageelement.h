#pragma once
#include <cstdint>

#include "Vexo/html/htmlelement.h"

// <img src=... width=... height=... left=... top=... color=... align=...>:
// an image item; left, top, width and height pick a part of the picture.
// align center, top or bottom sets the line's vertical alignment; other
// values leave it as it is.
class ImageElement : public HTMLElement {
public:
    explicit ImageElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;
    bool IsContainer() const override { return false; }

protected:
    const char* const* TagNames() const override;
    void Open(const std::string& tag, int nameIndex) override;

private:
    int32_t vAlign_ = -1;
};

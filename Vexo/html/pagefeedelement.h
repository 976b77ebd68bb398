#pragma once
#include "Vexo/html/htmlelement.h"

// <pf>: the next line starts on the next page (a multiple of the
// document's page height).
class PageFeedElement : public HTMLElement {
public:
    explicit PageFeedElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;
    bool IsContainer() const override { return false; }

protected:
    const char* const* TagNames() const override;
    void Open(const std::string& tag, int nameIndex) override;
};

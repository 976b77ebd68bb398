#pragma once
#include <cstdint>

#include "Vexo/html/htmlelement.h"

// <h1> to <h6>: bold text at a multiple of the base font size, with a gap
// line above and below. Any heading's closing tag ends any heading.
class HeadingElement : public HTMLElement {
public:
    explicit HeadingElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;
    void Apply(HTMLItem& item) override;

    int32_t Size() const { return size_; }
    int32_t Spacing() const { return spacing_; }

protected:
    const char* const* TagNames() const override;
    void Open(const std::string& tag, int nameIndex) override;
    void Close(const std::string& tag) override;

private:
    int32_t size_ = 0;
    int32_t spacing_ = 0;
};

#pragma once
#include <cstdint>
#include <string>

#include "Vexo/html/htmlelement.h"

// <textarea name=... cols=... rows=...>text</textarea>: the text inside
// becomes the field's value, not page text. The item is added when the
// closing tag ends the element; a text area never closed adds nothing.
class TextAreaElement : public HTMLElement {
public:
    explicit TextAreaElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;
    void Apply(HTMLItem& item) override;

protected:
    const char* const* TagNames() const override;
    void Open(const std::string& tag, int nameIndex) override;
    void Close(const std::string& tag) override;

private:
    std::string name_;
    std::string content_;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
};

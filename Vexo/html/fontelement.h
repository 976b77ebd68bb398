#pragma once
#include <cstdint>
#include <string>

#include "Vexo/html/htmlelement.h"

// <font face=... size=... color=...>; the document's base font too. A size
// with '+' adds to the size in force, one with '-' subtracts, others set it.
class FontElement : public HTMLElement {
public:
    enum { SIZE_SET = 0, SIZE_ADD = 1, SIZE_SUBTRACT = 2 };

    explicit FontElement(HTMLDocument* document) : HTMLElement(document) {}
    FontElement(HTMLDocument* document, std::string face, int32_t size, int32_t color, int32_t sizeMode);

    std::unique_ptr<HTMLElement> Clone() const override;
    void Apply(HTMLItem& item) override;

    const std::string& Face() const { return face_; }
    int32_t Size() const { return size_; }
    int32_t ColorValue() const { return color_; }
    int32_t SizeMode() const { return sizeMode_; }

protected:
    const char* const* TagNames() const override;
    void Open(const std::string& tag, int nameIndex) override;

private:
    std::string face_;
    int32_t size_ = 0;
    int32_t color_ = -1;
    int32_t sizeMode_ = SIZE_SET;
};

/*
 * Holds the parsed style of one span between Open, which fills the fields, and Apply, which reads
 * them. Each field has a value that stands for "not given": an empty string, 0 or -1.
 */
#pragma once
#include <cstdint>
#include <string>

#include "Vexo/html/htmlelement.h"

// <span style="font-family:...; font-size:...; color:...; line-height:...;
// font-style:italic; text-decoration:underline">.
class SpanElement : public HTMLElement {
public:
    explicit SpanElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;
    void Apply(HTMLItem& item) override;

protected:
    const char* const* TagNames() const override;
    void Open(const std::string& tag, int nameIndex) override;

private:
    std::string face_;
    int32_t size_ = 0;
    // Unset is -1 because 0 is a real colour.
    int32_t color_ = -1;
    int32_t lineHeight_ = 0;
    std::string fontStyle_;
    std::string decoration_;
};

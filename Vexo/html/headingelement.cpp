/*
 * Works out a size and a gap at the opening tag, then styles the items inside with that size in
 * bold.
 */
#include "Vexo/html/headingelement.h"

#include "Vexo/display/pixelmath.h"
#include "Vexo/html/fontelement.h"
#include "Vexo/html/htmldocument.h"

namespace {

// Size factor and gap factor by level 1 to 6.
const float kSizeFactor[6] = {2.0f, 1.5f, 1.17f, 1.0f, 0.83f, 0.67f};
const float kGapFactor[6] = {0.67f, 0.83f, 1.0f, 1.33f, 1.67f, 2.33f};

}  // namespace

std::unique_ptr<HTMLElement> HeadingElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new HeadingElement(*this));
}

const char* const* HeadingElement::TagNames() const
{
    // The order matters, as the name's index picks the factors in Open.
    static const char* const names[] = {"h1", "h2", "h3", "h4", "h5", "h6", nullptr};
    return names;
}

void HeadingElement::Open(const std::string&, int nameIndex)
{
    const FontElement* base = document_->BaseFont();
    const float b = static_cast<float>(base ? base->Size() : document_->fontSize);
    const float size = b * kSizeFactor[nameIndex];
    size_ = PixelMath::Trunc(size);
    // For h1 on a base of 12, the size is 24 and the gap 24 * 0.67 = 16.08, kept as 16.
    spacing_ = PixelMath::Trunc(size * kGapFactor[nameIndex]);
    // An empty last line is raised to the gap instead of gaining a second one.
    document_->NewLine(spacing_, true);
}

void HeadingElement::Close(const std::string&)
{
    document_->NewLine(spacing_, true);
}

void HeadingElement::Apply(HTMLItem& item)
{
    item.fontSize = size_;
    item.bold = true;
}

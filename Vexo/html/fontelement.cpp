/*
 * Reads face, colour and size from a font tag and lays them over the item being styled. The
 * document applies its base font first and then the open elements in the order they were opened,
 * so relative sizes build on one another.
 */
#include "Vexo/html/fontelement.h"

#include "Vexo/display/pixelmath.h"
#include "Vexo/html/htmldocument.h"

FontElement::FontElement(HTMLDocument* document, std::string face, int32_t size, int32_t color, int32_t sizeMode)
    : HTMLElement(document), face_(std::move(face)), size_(size), color_(color), sizeMode_(sizeMode)
{
}

std::unique_ptr<HTMLElement> FontElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new FontElement(*this));
}

const char* const* FontElement::TagNames() const
{
    static const char* const names[] = {"font", nullptr};
    return names;
}

void FontElement::Open(const std::string& tag, int)
{
    face_ = HTMLDocument::GetAttribute(tag, "face");
    color_ = HTMLDocument::ParseColor(HTMLDocument::GetAttribute(tag, "color"));
    const std::string size = HTMLDocument::GetAttribute(tag, "size");
    // A sign anywhere makes the size relative, and its number skips the ParseFontSize table: "+2"
    // turns 12 into 14, while a plain "2" sets 10.
    size_t sign = size.find('+');
    if (sign != std::string::npos) {
        sizeMode_ = SIZE_ADD;
        size_ = HTMLDocument::ParseInt(size.substr(sign + 1));
        return;
    }
    sign = size.find('-');
    if (sign != std::string::npos) {
        sizeMode_ = SIZE_SUBTRACT;
        size_ = HTMLDocument::ParseInt(size.substr(sign + 1));
        return;
    }
    sizeMode_ = SIZE_SET;
    size_ = HTMLDocument::ParseFontSize(size);
}

void FontElement::Apply(HTMLItem& item)
{
    if (!face_.empty())
        item.face = face_;
    if (color_ >= 0)
        item.color = color_;
    // A missing or unreadable size is 0 and keeps the size in force, after face and colour have
    // been applied.
    if (size_ <= 0)
        return;
    switch (sizeMode_) {
    case SIZE_ADD:
        item.fontSize = PixelMath::Add(item.fontSize, size_);
        break;
    case SIZE_SUBTRACT:
        item.fontSize = PixelMath::Add(item.fontSize, -static_cast<int64_t>(size_));
        break;
    default:
        item.fontSize = size_;
        break;
    }
}

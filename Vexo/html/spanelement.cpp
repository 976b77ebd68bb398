/*
 * Applies the inline style of a span to the items inside it. Open parses the style attribute once
 * into fields, and Apply copies onto each item just the properties that were given, so the rest
 * keep the values they arrived with.
 */
#include "Vexo/html/spanelement.h"

#include <algorithm>

#include "Vexo/html/htmldocument.h"

std::unique_ptr<HTMLElement> SpanElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new SpanElement(*this));
}

const char* const* SpanElement::TagNames() const
{
    static const char* const names[] = {"span", nullptr};
    return names;
}

void SpanElement::Open(const std::string& tag, int)
{
    const std::string style = HTMLDocument::GetAttribute(tag, "style");
    face_ = HTMLDocument::GetStyleValue(style, "font-family");
    size_ = HTMLDocument::ParseFontSize(HTMLDocument::GetStyleValue(style, "font-size"));
    color_ = HTMLDocument::ParseColor(HTMLDocument::GetStyleValue(style, "color"));
    lineHeight_ = HTMLDocument::ParseFontSize(HTMLDocument::GetStyleValue(style, "line-height"));
    fontStyle_ = HTMLDocument::GetStyleValue(style, "font-style");
    decoration_ = HTMLDocument::GetStyleValue(style, "text-decoration");
}

void SpanElement::Apply(HTMLItem& item)
{
    if (!face_.empty())
        item.face = face_;
    if (size_ > 0)
        item.fontSize = size_;
    // Zero is black and counts as a colour, hence >= 0 here where the sizes need > 0.
    if (color_ >= 0)
        item.color = color_;
    if (lineHeight_ > 0)
        item.height = std::max(item.height, lineHeight_);
    if (fontStyle_ == "italic")
        item.italic = true;
    // Only this exact value has an effect; other decorations do not clear an underline already
    // set.
    if (decoration_ == "underline")
        item.underline = true;
}

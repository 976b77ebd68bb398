#include "Vexo/html/textareaelement.h"

#include "Vexo/display/pixelmath.h"
#include "Vexo/html/htmldocument.h"

#include <algorithm>

std::unique_ptr<HTMLElement> TextAreaElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new TextAreaElement(*this));
}

const char* const* TextAreaElement::TagNames() const
{
    static const char* const names[] = {"textarea", nullptr};
    return names;
}

void TextAreaElement::Open(const std::string& tag, int)
{
    columns_ = HTMLDocument::ParseInt(HTMLDocument::GetAttribute(tag, "cols"));
    rows_ = HTMLDocument::ParseInt(HTMLDocument::GetAttribute(tag, "rows"));
    name_ = HTMLDocument::GetAttribute(tag, "name");
    content_.clear();
}

void TextAreaElement::Apply(HTMLItem& item)
{
    content_ += item.text;
    item.fontSize = 0;
}

void TextAreaElement::Close(const std::string&)
{
    int32_t w = 0;
    int32_t h = 0;
    document_->MeasureW(w, h);
    HTMLItem item;
    item.kind = HTMLItem::ITEM_TEXT_AREA;
    // A page may ask for any size; a box taller or wider than a few
    // thousand characters serves no reader and would push everything after
    // it to the end of the coordinate range.
    constexpr int32_t kMaxCells = 1000;
    item.width = PixelMath::MulDiv(columns_ > 0 ? std::min(columns_, kMaxCells) : 20, w, 1);
    item.height = PixelMath::MulDiv(rows_ > 0 ? std::min(rows_, kMaxCells) : 5, h, 1);
    item.text = name_ + "=" + content_;
    document_->AddItem(std::move(item));
}

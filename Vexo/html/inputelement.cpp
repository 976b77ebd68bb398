/*
 * Builds one form item from an input tag and adds it to the document. The type attribute picks the
 * item's kind and how its box is sized; name and value are joined into the item's text for every
 * kind.
 */
#include "Vexo/html/inputelement.h"

#include "Vexo/display/pixelmath.h"
#include "Vexo/html/htmldocument.h"

std::unique_ptr<HTMLElement> InputElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new InputElement(*this));
}

const char* const* InputElement::TagNames() const
{
    static const char* const names[] = {"input", nullptr};
    return names;
}

void InputElement::Open(const std::string& tag, int)
{
    const std::string type = HTMLDocument::GetAttribute(tag, "type");
    HTMLItem item;
    item.text = HTMLDocument::GetAttribute(tag, "name") + "=" + HTMLDocument::GetAttribute(tag, "value");

    bool closing = false;
    // MatchTag serves here as a plain comparison of the type; closing is only there to receive its
    // output and is not read.
    if (HTMLDocument::MatchTag(type, "submit", closing)) {
        item.kind = HTMLItem::ITEM_SUBMIT;
        HTMLLine::TextSize(document_->fontFace, document_->fontSize, 0, item.text, item.width, item.height);
        item.height = PixelMath::Add(item.height, 8);
    } else if (HTMLDocument::MatchTag(type, "checkbox", closing)) {
        item.kind = HTMLItem::ITEM_CHECK_BOX;
        item.width = 24;
        item.height = 20;
    } else if (HTMLDocument::MatchTag(type, "hidden", closing)) {
        // A hidden field is given no width or height here.
        item.kind = HTMLItem::ITEM_HIDDEN;
    } else {
        // Types not matched above, including a missing one, become text fields.
        item.kind = HTMLItem::ITEM_TEXT_INPUT;
        int32_t w = 0;
        int32_t h = 0;
        document_->MeasureW(w, h);
        const int32_t size = HTMLDocument::ParseInt(HTMLDocument::GetAttribute(tag, "size"));
        // The width is the column count times the measured width w, with 20 columns when size is
        // zero or negative: size 10 at w = 7 gives 70.
        item.width = PixelMath::MulDiv(size > 0 ? size : 20, w, 1);
        item.height = PixelMath::Add(h, 8);
    }
    document_->AddItem(std::move(item));
}

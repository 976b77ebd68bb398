/*
 * Turns an img tag into one image item. Open reads the tag's attributes, fills the item with the
 * source, the document's current link and a colour, may set the line's vertical alignment, and
 * then hands the item to the document. The picture rectangle travels as text in the item's face
 * field.
 */
#include "Vexo/html/imageelement.h"

#include <cstdio>

#include "Vexo/html/htmldocument.h"

std::unique_ptr<HTMLElement> ImageElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new ImageElement(*this));
}

const char* const* ImageElement::TagNames() const
{
    static const char* const names[] = {"img", nullptr};
    return names;
}

void ImageElement::Open(const std::string& tag, int)
{
    const int32_t width = HTMLDocument::ParseInt(HTMLDocument::GetAttribute(tag, "width"));
    const int32_t height = HTMLDocument::ParseInt(HTMLDocument::GetAttribute(tag, "height"));
    const int32_t left = HTMLDocument::ParseInt(HTMLDocument::GetAttribute(tag, "left"));
    const int32_t top = HTMLDocument::ParseInt(HTMLDocument::GetAttribute(tag, "top"));
    const int32_t color = HTMLDocument::ParseColor(HTMLDocument::GetAttribute(tag, "color"));
    const std::string align = HTMLDocument::GetAttribute(tag, "align");

    HTMLItem item;
    item.kind = HTMLItem::ITEM_IMAGE;
    item.text = HTMLDocument::GetAttribute(tag, "src");
    item.link = document_->CurrentLink();
    // A negative parse result means no usable colour and becomes white; 0 is kept, since black is
    // a valid colour.
    item.color = color < 0 ? 0xFFFFFF : color;

    // The comparison is exact, so "Center" gives -1 and the line is left alone.
    vAlign_ = align == "center" ? HTMLLine::VALIGN_CENTER
              : align == "top"  ? HTMLLine::VALIGN_TOP
              : align == "bottom" ? HTMLLine::VALIGN_BOTTOM
                                  : -1;
    if (vAlign_ >= 0)
        document_->SetLineVAlign(vAlign_);

    // One nonzero value is enough to write all four, in the order left, top, width, height: left
    // 10, width 32 and height 16 give "10 0 32 16". Four 32-bit numbers need at most 47 characters
    // with their spaces, so 64 bytes hold them.
    if (left != 0 || top != 0 || width != 0 || height != 0) {
        char rect[64];
        std::snprintf(rect, sizeof rect, "%d %d %d %d", left, top, width, height);
        item.face = rect;
    }
    document_->AddItem(std::move(item));
}

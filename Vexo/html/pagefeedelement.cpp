/*
 * Marks a page break by adding an invisible item that carries the pageFeed flag.
 */
#include "Vexo/html/pagefeedelement.h"

#include "Vexo/html/htmldocument.h"

std::unique_ptr<HTMLElement> PageFeedElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new PageFeedElement(*this));
}

const char* const* PageFeedElement::TagNames() const
{
    static const char* const names[] = {"pf", nullptr};
    return names;
}

void PageFeedElement::Open(const std::string&, int)
{
    HTMLItem item;
    item.kind = HTMLItem::ITEM_HIDDEN;
    item.color = 0;
    item.pageFeed = true;
    // The flagged item is added before the line break, so the break follows the mark.
    document_->AddItem(std::move(item));
    document_->NewLine(0, false);
}

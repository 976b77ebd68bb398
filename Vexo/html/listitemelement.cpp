#include "Vexo/html/listitemelement.h"

#include "Vexo/html/htmldocument.h"
#include "Vexo/html/listelement.h"

std::unique_ptr<HTMLElement> ListItemElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new ListItemElement(*this));
}

const char* const* ListItemElement::TagNames() const
{
    static const char* const names[] = {"li", nullptr};
    return names;
}

void ListItemElement::Open(const std::string&, int)
{
    const ListElement* list = document_->CurrentList();
    if (!list)
        return;
    HTMLItem marker;
    marker.kind = HTMLItem::ITEM_TEXT;
    marker.text = "  " + list->Marker();
    document_->ApplyStyle(marker);
    const HTMLLine* last = document_->LastLine();
    if (!last || last->closed)
        document_->NewLine(0, false);
    // Shown or not, the marker takes its place only where it fits.
    document_->LastLine()->TryAdd(marker);
    // Styling the marker made the innermost open list current.
    if (ListElement* current = document_->CurrentList())
        current->CountItem();
}

void ListItemElement::Close(const std::string&)
{
    document_->NewLine(0, false);
}

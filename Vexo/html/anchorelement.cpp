/*
 * Opening an anchor makes its href the current link, and items styled while it is open copy that
 * link.
 */
#include "Vexo/html/anchorelement.h"

#include "Vexo/html/htmldocument.h"

std::unique_ptr<HTMLElement> AnchorElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new AnchorElement(*this));
}

const char* const* AnchorElement::TagNames() const
{
    static const char* const names[] = {"a", nullptr};
    return names;
}

void AnchorElement::Open(const std::string& tag, int)
{
    // Without an href this passes an empty string, which replaces an outer anchor's link.
    document_->SetCurrentLink(HTMLDocument::GetAttribute(tag, "href"));
}

void AnchorElement::Apply(HTMLItem& item)
{
    item.link = document_->CurrentLink();
}

void AnchorElement::OnRemoved()
{
    document_->SetCurrentLink(std::string());
}

/*
 * Ends a line that holds items, then centres the document's last line as each character is styled.
 */
#include "Vexo/html/centerelement.h"

#include "Vexo/html/htmldocument.h"

std::unique_ptr<HTMLElement> CenterElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new CenterElement(*this));
}

const char* const* CenterElement::TagNames() const
{
    static const char* const names[] = {"center", nullptr};
    return names;
}

void CenterElement::Open(const std::string&, int)
{
    document_->EndLine(false);
}

void CenterElement::Apply(HTMLItem&)
{
    // A line made by wrapping copies this alignment from the one before.
    document_->SetLineAlign(HTMLLine::ALIGN_CENTER);
}

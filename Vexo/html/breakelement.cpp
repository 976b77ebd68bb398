/*
 * Works wholly at the opening tag, through the document's last line.
 */
#include "Vexo/html/breakelement.h"

#include "Vexo/html/htmldocument.h"

std::unique_ptr<HTMLElement> BreakElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new BreakElement(*this));
}

const char* const* BreakElement::TagNames() const
{
    static const char* const names[] = {"br", nullptr};
    return names;
}

void BreakElement::Open(const std::string&, int)
{
    document_->EndLine(true);
    // Height 0 makes NewLine use the measured height of a "W".
    document_->NewLine(0, false);
}

/*
 * Clears the document's visible flag during styling; AddCharacter drops the character if the flag
 * is still clear afterwards.
 */
#include "Vexo/html/headelement.h"

#include "Vexo/html/htmldocument.h"

std::unique_ptr<HTMLElement> HeadElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new HeadElement(*this));
}

const char* const* HeadElement::TagNames() const
{
    static const char* const names[] = {"head", nullptr};
    return names;
}

void HeadElement::Apply(HTMLItem&)
{
    document_->visible = false;
}

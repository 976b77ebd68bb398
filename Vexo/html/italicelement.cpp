/*
 * Makes text inside i or em italic by setting a flag on each item passed to Apply.
 */
#include "Vexo/html/italicelement.h"

#include "Vexo/html/htmlitem.h"

std::unique_ptr<HTMLElement> ItalicElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new ItalicElement(*this));
}

const char* const* ItalicElement::TagNames() const
{
    static const char* const names[] = {"i", "em", nullptr};
    return names;
}

void ItalicElement::Apply(HTMLItem& item)
{
    // The flag is only ever set, so nested italic elements do not cancel each other.
    item.italic = true;
}

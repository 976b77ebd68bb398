/*
 * Sets the bold flag on items styled while the element is open; nested bold elements change
 * nothing more.
 */
#include "Vexo/html/boldelement.h"

#include "Vexo/html/htmlitem.h"

std::unique_ptr<HTMLElement> BoldElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new BoldElement(*this));
}

const char* const* BoldElement::TagNames() const
{
    static const char* const names[] = {"b", "strong", nullptr};
    return names;
}

void BoldElement::Apply(HTMLItem& item)
{
    item.bold = true;
}

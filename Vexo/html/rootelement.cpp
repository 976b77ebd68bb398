/*
 * Recognises the html tag and overrides no hook that would change items or lines.
 */
#include "Vexo/html/rootelement.h"

std::unique_ptr<HTMLElement> RootElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new RootElement(*this));
}

const char* const* RootElement::TagNames() const
{
    static const char* const names[] = {"html", nullptr};
    return names;
}

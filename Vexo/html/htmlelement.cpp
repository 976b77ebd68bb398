/*
 * Tries the family's tag names in order; the first match runs Open or Close, and without one the
 * tag stays unclaimed.
 */
#include "Vexo/html/htmlelement.h"

#include "Vexo/html/htmldocument.h"

bool HTMLElement::Parse(const std::string& tag)
{
    const char* const* names = TagNames();
    for (int i = 0; names[i]; ++i) {
        bool closing = false;
        if (!HTMLDocument::MatchTag(tag, names[i], closing))
            continue;
        if (closing)
            Close(tag);
        else
            Open(tag, i);
        return true;
    }
    return false;
}

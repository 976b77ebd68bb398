/*
 * Tells whether two items may merge: only text runs can, and position, size and hover are ignored.
 */
#include "Vexo/html/htmlitem.h"

bool HTMLItem::SameStyle(const HTMLItem& other) const
{
    return kind == ITEM_TEXT && other.kind == ITEM_TEXT && fontSize == other.fontSize && link == other.link &&
           color == other.color && face == other.face && bold == other.bold && italic == other.italic &&
           underline == other.underline && pageFeed == other.pageFeed;
}

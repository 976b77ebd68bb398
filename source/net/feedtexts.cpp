/*
 * Looks up strings by id, using the formatting overload only for a non-empty argument.
 */
#include "source/net/feedtexts.h"

#include "source/frame/tabletexts.h"

std::string FeedTexts::Get(int id, const std::string& argument)
{
    if (argument.empty())
        return TableTexts::TextOf(id);
    return TableTexts::TextOf(id, argument);
}

#include "source/net/feedtexts.h"

#include "source/market/stringpreset.h"

std::string FeedTexts::Get(int id, const std::string& argument)
{
    if (argument.empty())
        return StringPreset::GetString(id);
    return StringPreset::GetString(id, argument);
}

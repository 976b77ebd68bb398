#pragma once
#include <string>

// The feed destinations of the string table (media/string.txt), looked up
// in this one place.
class FeedTexts {
public:
    // The text of the id ("" when the table has none), formatted with the
    // argument when one is given.
    static std::string Get(int id, const std::string& argument = std::string());
};

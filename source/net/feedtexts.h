#pragma once
#include <string>

// The feed destinations of the string table (media/string.txt), looked up
// in this one place.
class FeedTexts {
public:
    // String ids of the Kez feeds' destinations.
    static constexpr int kContributionTaiex = 3021;  // content kept whole
    static constexpr int kContributionTpex = 3022;   // content kept whole
    static constexpr int kFivePrice = 3102;          // formatted with the code

    // The text of the id ("" when the table has none), formatted with the
    // argument when one is given.
    static std::string Get(int id, const std::string& argument = std::string());
};

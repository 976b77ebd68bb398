// The event calendar page's readings of server texts: a news time becomes a
// Taiwan date "YYYY/MM/DD" or "-", never anything else; an event's title and
// day put into the highlight markup never add markup of their own.
#include "fuzzcheck.h"
#include "source/fundamentals/analysecalendarui.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool IsShownDate(const std::string& date)
{
    if (date == "-")
        return true;
    if (date.size() != 10 || date[4] != '/' || date[7] != '/')
        return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (date[i] < '0' || date[i] > '9')
            return false;
    const int month = std::atoi(date.substr(5, 2).c_str());
    const int day = std::atoi(date.substr(8, 2).c_str());
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check(IsShownDate(AnalyseCalendarUI::NewsDate(text)));

    // The text cut in two at its first NUL or in the middle: a title and a day.
    size_t cut = text.find('\0');
    if (cut == std::string::npos)
        cut = text.size() / 2;
    const std::string title = text.substr(0, cut);
    const std::string day = cut < text.size() ? text.substr(cut + 1) : std::string();
    const std::string markup = AnalyseCalendarUI::LatestMarkup(title, day);
    const std::string head = "<b><p align=\"right\">";
    const std::string middle = " <font color=\"#ffff00\">";
    const std::string tail = "</font></p></b>";
    Check(markup.compare(0, head.size(), head) == 0);
    Check(markup.size() >= head.size() + middle.size() + tail.size());
    Check(markup.compare(markup.size() - tail.size(), tail.size(), tail) == 0);
    const std::string inner = markup.substr(head.size(), markup.size() - head.size() - tail.size());
    const size_t font = inner.rfind(middle);
    Check(font != std::string::npos);
    const std::string texts = inner.substr(0, font) + inner.substr(font + middle.size());
    Check(texts.find_first_of("<>\"") == std::string::npos);
    return 0;
}

#include "source/net/kbar.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/markup/nodefields.h"

#include <cstdio>
#include <sstream>

namespace {

constexpr int64_t kTaiwanOffsetSeconds = 8 * 3600;

// Reads a number into value only when one is there: unlike
// NodeFields::ReadValue, a text that holds no number leaves the field as it
// was (a bar's "n/a" must not zero a price it already had).
template <class T>
void ReadNumber(MarkupNode& node, const char* name, T& value)
{
    MarkupNode* member = node.FindChild(name);
    if (!member)
        return;
    T read{};
    std::istringstream in(member->Value());
    in.imbue(std::locale::classic());
    if (in >> read)
        value = read;
}

std::string DateText(const tm& t)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return buffer;
}

std::string HhmmText(const tm& t)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d%02d", t.tm_hour, t.tm_min);
    return buffer;
}

}  // namespace

using NodeFields::ReadText;

int64_t KBar::TaiwanSeconds(tm& t)
{
    t.tm_isdst = 0;
    return static_cast<int64_t>(timegm(&t)) - kTaiwanOffsetSeconds;
}

bool KBar::TaiwanTime(int64_t seconds, tm& out)
{
    time_t shifted = static_cast<time_t>(seconds + kTaiwanOffsetSeconds);
    tm result{};
    if (!gmtime_r(&shifted, &result))
        return false;
    out = result;
    return true;
}

void KBar::FromJson(MarkupNode& node, int shift)
{
    ReadText(node, "date", date);
    ReadText(node, "hhmm", hhmm);
    ReadNumber(node, "open", open);
    ReadNumber(node, "high", high);
    ReadNumber(node, "low", low);
    ReadNumber(node, "close", close);
    ReadNumber(node, "volume", volume);
    ReadNumber(node, "price", price);
    ReadNumber(node, "avgPrice", avgPrice);

    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    std::sscanf(date.c_str(), "%04d%02d%02d", &year, &month, &day);
    std::sscanf(hhmm.c_str(), "%02d%02d", &hour, &minute);

    tm t{};
    t.tm_min = minute;
    t.tm_hour = hour;
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    timeT = TaiwanSeconds(t);

    // The closing auction's bar stands for 13:30 itself in every interval.
    if (shift != 0 && hhmm != "1330") {
        timeT -= shift;
        if (TaiwanTime(timeT, t)) {
            date = DateText(t);
            hhmm = HhmmText(t);
        }
    }
    time.clear();
    AppendValue<tm>(time, t);
}

/*
 * Reads a future's messages in two shapes: an array of minute bars, merged into kbars_, and an
 * object, passed to SubscribedStock before the spread members are picked out. The getters parse
 * the stored comma texts on each call, and LastChange combines GetBullBearRef and GetLastMatch
 * into one result.
 */
#include "source/net/subscribedfuture.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/files/stringsplitter.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"

#include <algorithm>

bool SubscribedFuture::ParseBody(const std::string& text)
{
    if (text.empty())
        return false;
    if (text[0] == '[') {
        MarkupNode root;
        // Wrapping the array in an object gives its elements a name, so that FindChild and
        // FindNextChild can walk them as repeated "kbars" children.
        if (!JsonDocument(&root).Parse("{\"kbars\":" + text + "}"))
            return false;
        for (MarkupNode* n = root.FindChild("kbars"); n; n = root.FindNextChild()) {
            FutureKBar bar;
            bar.FromJson(*n);
            // A bar is one minute of one day: the same hhmm of another day is a bar of its own.
            auto same = std::find_if(kbars_.begin(), kbars_.end(), [&](const FutureKBar& old) {
                return old.hhmm == bar.hhmm && old.date == bar.date;
            });
            // A bar sent again overwrites the old one in its place, so a minute still in progress
            // can be updated without a second entry; new bars go to the end in the order received.
            if (same != kbars_.end())
                *same = bar;
            else
                kbars_.push_back(bar);
        }
        return true;
    }
    // The base class parses the same text for its own fields. Its result isn't used; the parse
    // below decides what is returned.
    SubscribedStock::ParseBody(text);
    MarkupNode root;
    if (!JsonDocument(&root).Parse(text))
        return false;
    if (MarkupNode* n = root.FindChild("spread"))
        spread_ = n->Value();
    if (MarkupNode* n = root.FindChild("spreadRatio"))
        spreadRatio_ = n->Value();
    return true;
}

// Needs all seven values: with fewer it returns false before writing to any output.
bool SubscribedFuture::GetLastMatch(double& price, int& volume, int& secondVolume, double& price3, std::string& time,
                                    double& quote1, double& quote2) const
{
    if (match_.empty())
        return false;
    StringSplitter<> v(match_, ',');
    if (v.Count() < 7)
        return false;
    ParseValue<double>(v[0], &price);
    ParseValue<int>(v[1], &volume);
    ParseValue<int>(v[2], &secondVolume);
    ParseValue<double>(v[3], &price3);
    time = v[4];
    ParseValue<double>(v[5], &quote1);
    ParseValue<double>(v[6], &quote2);
    return true;
}

SubscribedFuture::Change SubscribedFuture::LastChange() const
{
    Change last;
    double bull = 0, bear = 0;
    GetBullBearRef(bull, bear, last.reference);
    double price3 = 0, quote1 = 0, quote2 = 0;
    int volume = 0;
    std::string time;
    GetLastMatch(last.price, volume, last.secondVolume, price3, time, quote1, quote2);
    last.change = static_cast<float>(last.price - last.reference);
    // A reference of 0 gives 0 percent instead of a division by zero. With a price of 98 and a
    // reference of 100, change is -2 and percent is -2.
    last.percent = last.reference != 0 ? static_cast<float>(last.change / last.reference * 100.0) : 0.0f;
    return last;
}

bool SubscribedFuture::GetBullBearRef(double& bull, double& bear, double& reference) const
{
    return ReadBullBearRef(bullBearRefPx_, bull, bear, reference);
}

bool SubscribedFuture::GetDayHighLow(double& high, double& low) const { return ReadDayHighLow(dayHighLow_, high, low); }

// Returns false and leaves spread unchanged while the stored text is empty, which lets a caller
// tell a missing spread from one of 0.
bool SubscribedFuture::GetSpread(float& spread) const
{
    if (spread_.empty())
        return false;
    ParseValue<float>(spread_, &spread);
    return true;
}

bool SubscribedFuture::GetSpreadRatio(float& ratio) const
{
    if (spreadRatio_.empty())
        return false;
    ParseValue<float>(spreadRatio_, &ratio);
    return true;
}

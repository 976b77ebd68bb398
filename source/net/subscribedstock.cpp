/*
 * Turns quote messages into the latest field texts and a list of match rows. A message with
 * details replaces the rows through the base class's DecodeRows, while one with only a match adds
 * a row. raw_ links the two paths: decoding empties it, and as long as it holds a payload, new
 * matches go to pendingRows_ instead.
 */
#include "source/net/subscribedstock.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/files/stringsplitter.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"

bool ReadBullBearRef(const std::string& text, double& bull, double& bear, double& reference)
{
    if (text.empty())
        return false;
    StringSplitter<float> v(text, ',');
    if (v.Count() < 3)
        return false;
    bull = v[0];
    bear = v[1];
    reference = v[2];
    return true;
}

bool ReadDayHighLow(const std::string& text, double& high, double& low)
{
    if (text.empty())
        return false;
    StringSplitter<float> v(text, ',');
    if (v.Count() < 2)
        return false;
    high = v[0];
    low = v[1];
    return true;
}

void SubscribedStock::Reset()
{
    Subscription::Reset();
    bullBearRefPx_.clear();
    // IsEmpty() looks at this text alone, so clearing it makes the object count as empty again.
    match_.clear();
    dayHighLow_.clear();
    exchange_.clear();
    tradingSession_ = 0;
}

bool SubscribedStock::ParseBody(const std::string& text)
{
    MarkupNode root;
    if (!JsonDocument(&root).Parse(text))
        return false;
    MarkupNode* details = root.FindChild("details");
    if (details) {
        match_.clear();
        pendingRows_.clear();
        raw_ = details->Value();
        ApplyDetails();
    }
    if (MarkupNode* n = root.FindChild("bullBearRefPx"))
        bullBearRefPx_ = n->Value();
    if (MarkupNode* n = root.FindChild("match")) {
        match_ = n->Value();
        if (!details) {
            // A payload still in raw_ has not been decoded, so the row must not be numbered into
            // the list yet.
            if (!raw_.empty())
                pendingRows_.push_back(match_);
            else
                AppendMatchRow(match_);
        }
    }
    if (MarkupNode* n = root.FindChild("dayHighLow"))
        dayHighLow_ = n->Value();
    if (MarkupNode* n = root.FindChild("tradingSession"))
        ParseValue<int>(n->Value(), &tradingSession_);
    if (MarkupNode* n = root.FindChild("exchange"))
        exchange_ = n->Value();
    return true;
}

void SubscribedStock::ApplyDetails()
{
    if (!raw_.empty()) {
        // DecodeRows leaves its argument alone on failure, so without this a bad payload would
        // keep the former rows.
        matchRows_.clear();
        DecodeRows(matchRows_);
    }
    std::vector<std::string> pending;
    pending.swap(pendingRows_);
    for (const std::string& row : pending)
        AppendMatchRow(row);
}

void SubscribedStock::AppendMatchRow(const std::string& text)
{
    StringSplitter<> v(text, ',');
    if (v.Count() < 7)
        return;
    // Field 3 is dropped and n counts from 1: as the fifth row, "10,2,50,9,0901,11,12" becomes
    // "0901,10,2,11,12,50,5".
    matchRows_.push_back(v[4] + "," + v[0] + "," + v[1] + "," + v[5] + "," + v[6] + "," + v[2] + "," +
                         std::to_string(matchRows_.size() + 1));
}

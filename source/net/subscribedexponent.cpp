/*
 * Keeps the latest texts received for an index and builds its intraday rows. ParseBody sends a
 * "details" message through ApplyDetails, which rebuilds the table, while a "data" message on its
 * own can add a single row through AppendDataRow. The prices stay as text until GetQuote or
 * GetPrices reads them. The raw_ text, pendingRows_ and DecodeRows are shared with the base class.
 */
#include "source/net/subscribedexponent.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/files/stringsplitter.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"

namespace {

// Leaves out untouched when the member is absent, so a message carrying only some values keeps the
// others from before.
bool Member(MarkupNode& root, const char* name, std::string& out)
{
    MarkupNode* node = root.FindChild(name);
    if (!node)
        return false;
    out = node->Value();
    return true;
}

}  // namespace

void SubscribedExponent::Reset()
{
    Subscription::Reset();
    data_.clear();
    open_.clear();
    high_.clear();
    low_.clear();
    previousClose_.clear();
}

bool SubscribedExponent::ParseBody(const std::string& text)
{
    MarkupNode root;
    if (!JsonDocument(&root).Parse(text))
        return false;
    std::string details;
    bool hasDetails = Member(root, "details", details);
    if (hasDetails) {
        data_.clear();
        pendingRows_.clear();
        raw_ = details;
        ApplyDetails();
    }
    // Member must stay first in the condition: it stores data_ even when details came along, and
    // only the row is then left out.
    if (Member(root, "data", data_) && !hasDetails) {
        if (!raw_.empty())
            pendingRows_.push_back(data_);
        else
            AppendDataRow(data_);
    }
    Member(root, "open", open_);
    Member(root, "high", high_);
    Member(root, "low", low_);
    Member(root, "previousClose", previousClose_);
    return true;
}

void SubscribedExponent::ApplyDetails()
{
    if (!raw_.empty()) {
        rows_.clear();
        DecodeRows(rows_);
    }
    std::vector<std::string> pending;
    pending.swap(pendingRows_);
    for (const std::string& row : pending)
        AppendDataRow(row);
    // Set after the loop, since AppendDataRow turns it on for each row it adds.
    newRow_ = false;
}

// Moves the time to the front and ends with a running number: with no rows yet,
// "100.5,20,3,4,0901,99" becomes "0901,100.5,20,3,4,1". The sixth value isn't stored in the row.
// Fewer than six values, or a time already listed, add nothing.
void SubscribedExponent::AppendDataRow(const std::string& text)
{
    StringSplitter<> values(text, ',');
    if (values.Count() < 6)
        return;
    const std::string& time = values[4];
    for (const std::string& row : rows_)
        if (row.compare(0, row.find(','), time) == 0)
            return;
    std::string row = time + "," + values[0] + "," + values[1] + "," + values[2] + "," + values[3] + "," +
                      std::to_string(rows_.size() + 1);
    rows_.push_back(std::move(row));
    newRow_ = true;
}

void SubscribedExponent::StoreContent(const std::string& body)
{
    MarkupNode root;
    if (!JsonDocument(&root).Parse(body))
        return;
    MarkupNode* content = root.FindChild("content");
    // A valid message without the member empties content_, while an unreadable one keeps it.
    content_ = content ? content->Value() : std::string();
}

bool SubscribedExponent::GetQuote(double& price, double& change, double& percent, int& volume, double& amount,
                                  std::string& time) const
{
    if (data_.empty())
        return false;
    StringSplitter<> values(data_, ',');
    if (values.Count() < 6)
        return false;
    ParseValue<double>(values[0], &price);
    ParseValue<int>(values[1], &volume);
    ParseValue<double>(values[3], &amount);
    time = values[4];
    float previous = 0.0f;
    ParseValue<float>(values[5], &previous);
    // A price of 105 against a previous close of 100 gives a change of 5 and a percent of 5.
    change = price - previous;
    // A previous close of 0 (missing or not yet known) gives no percentage.
    percent = previous != 0.0f ? change * 100.0 / previous : 0.0;
    return true;
}

void SubscribedExponent::GetPrices(double& open, double& high, double& low, double& previousClose) const
{
    ParseValue<double>(open_, &open);
    ParseValue<double>(high_, &high);
    ParseValue<double>(low_, &low);
    ParseValue<double>(previousClose_, &previousClose);
    // With no positive open, high or low, the previous close is taken from the sixth value of
    // data_, the same one GetQuote uses.
    if (open <= 0 && high <= 0 && low <= 0 && !data_.empty()) {
        StringSplitter<> values(data_, ',');
        if (values.Count() > 5)
            ParseValue<double>(values[5], &previousClose);
    }
}

/*
 * Holds one stock's quote texts and trades, and builds minute bars, minute rows and volume sums
 * from them. Trades arrive in two ways: ReadQuote passes a live match to AppendLiveMatch, while
 * SetMatchPayload stores a list that MergeMatches reads. Both end in AppendRow, which keeps the
 * rows, the minute volumes, the total and the highest serial in step. MergeMatches needs a match
 * text first, because that text names the day whose trades are kept.
 */
#include "source/net/brisvanestock.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/files/stringsplitter.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/markup/nodefields.h"
#include "source/net/subscribedstock.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr size_t kMinuteKeyLength = 16;  // "YYYY/MM/DD HH:MM"
constexpr size_t kDayLength = 10;        // "YYYY/MM/DD"

// Volumes are summed in 64 bits and narrowed only here, so a sum of 2147483648 becomes 2147483647
// instead of wrapping to a negative number.
int ClampToInt(int64_t value)
{
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, value)));
}

const std::string& Empty()
{
    static const std::string empty;
    return empty;
}

// A text shorter than 16 characters matches nothing, not even itself; BuildMinuteBars has to allow
// for that.
bool SameMinute(const std::string& a, const std::string& b)
{
    return a.size() >= kMinuteKeyLength && b.size() >= kMinuteKeyLength &&
           std::memcmp(a.data(), b.data(), kMinuteKeyLength) == 0;
}

// Positive serials first, ascending; then serial 0 by time.
bool MatchOrder(const MatchRow& a, const MatchRow& b)
{
    // Serials 0, 7 and 3 come out as 3, 7, 0. Rows that compare equal keep their list order,
    // because the caller sorts stably.
    bool aSerial = a.serial > 0;
    bool bSerial = b.serial > 0;
    if (aSerial != bSerial)
        return aSerial;
    if (aSerial)
        return a.serial < b.serial;
    return a.time < b.time;
}

}  // namespace

using NodeFields::ReadText;

BrisvaneStock::BrisvaneStock() = default;

// Clears the quote texts but not the rows, their sums or the stored buy and sell counts.
void BrisvaneStock::Reset()
{
    raw_.clear();
    pendingRows_.clear();
    bullBearRefPx_.clear();
    match_.clear();
    dayHighLow_.clear();
    exchange_.clear();
    auxText_.clear();
    minuteKBarsText_.clear();
}

// Drops the trade rows with their sums and keeps the latest match text, so the last price can
// still be read afterwards.
void BrisvaneStock::ClearHistory()
{
    raw_.clear();
    ClearRows();
    kbarsText1_.clear();
    kbarsText5_.clear();
    kbarsText15_.clear();
    kbarsText30_.clear();
    kbarsText60_.clear();
    candleText1_.clear();
    candleText2_.clear();
    candleText3_.clear();
}

bool BrisvaneStock::ParseBody(const std::string& text)
{
    MarkupNode root;
    if (!JsonDocument(&root).Parse(text))
        return false;
    ReadQuote(root);
    return true;
}

void BrisvaneStock::ReadQuote(MarkupNode& root)
{
    ReadText(root, "bullBearRefPx", bullBearRefPx_);
    ReadText(root, "dayHighLow", dayHighLow_);
    // Read before the match below, which depends on it. A message without this member keeps the
    // session of an earlier one.
    if (MarkupNode* member = root.FindChild("tradingSession"))
        ParseValue<int>(member->Value(), &tradingSession_);
    ReadText(root, "exchange", exchange_);
    if (MarkupNode* member = root.FindChild("match")) {
        // The latest match is replaced in every session, but only session 0 adds to the trade
        // rows.
        match_ = member->Value();
        if (tradingSession_ == 0)
            AppendLiveMatch(match_);
    }
}

void BrisvaneStock::AppendLiveMatch(const std::string& text)
{
    MatchRow row;
    bool read = row.FromCsv(text);
    // The flags describe this match alone, so they are cleared before the first return.
    appended_ = preOpen_ = closingAuction_ = today_ = false;
    if (row.serial < 0)
        return;
    today_ = true;
    tm when{};
    ParseValue<tm>(row.time, &when);
    tm now{};
    TimeUtil::NowTaiwan(now);
    // A text that is no trade has no day either.
    if (!read || !TimeUtil::SameDay(when, now) || when.tm_hour < 8) {
        today_ = false;
        return;
    }
    int hour = when.tm_hour;
    int minute = when.tm_min;
    // From 08:00 to 08:29 the match does not count as today's; from 08:30 to 08:59 it is marked as
    // pre-open. Neither adds a row.
    if (hour == 8) {
        if (minute < 30)
            today_ = false;
        else
            preOpen_ = true;
        return;
    }
    if (hour >= 9 && hour <= 12) {
        if (keepTrades_ && !HoldsTrade(row)) {
            AppendRow(row);
            appended_ = true;
        }
        return;
    }
    if (hour == 13) {
        // 13:25:00 still counts as a trade, while 13:25:01 to 13:29:59 is the closing auction and
        // adds no row. The minute 13:30 is added again, and anything later is not.
        if ((minute >= 26 && minute <= 29) || (minute == 25 && when.tm_sec > 0)) {
            closingAuction_ = true;
            return;
        }
        if (minute > 30 || !keepTrades_ || HoldsTrade(row))
            return;
        AppendRow(row);
        appended_ = true;
    }
}

void BrisvaneStock::AppendRow(const MatchRow& row)
{
    // Live matches grow the rows as they come: every stock of a watch list
    // gets them, and a fixed room per stock would cost megabytes each.
    rows_.push_back(row);
    // The key is the time cut to the minute, the same cut SumMinuteVolume makes, so its lookup
    // finds this sum without a scan.
    minuteVolume_[row.time.substr(0, kMinuteKeyLength)] += row.volume;
    totalVolume_ += row.volume;
    if (row.serial > 0) {
        // The highest serial belongs to one day. A row of another day starts it afresh, even with
        // a lower number; within a day it only rises, so an older row arriving late does not lower
        // it.
        if (row.time.compare(0, kDayLength, heldSerialDay_) != 0) {
            heldSerialDay_.assign(row.time, 0, kDayLength);
            heldSerial_ = row.serial;
        } else if (row.serial > heldSerial_) {
            heldSerial_ = row.serial;
        }
    }
}

// With 120 as the highest serial of the day, 90 and 120 count as held and 121 does not. A row with
// serial 0 never counts as held, so repeats of it are added again.
bool BrisvaneStock::HoldsTrade(const MatchRow& row) const
{
    // Trades of one day come with rising serials: one not above the highest
    // held of its day is held already.
    return row.serial > 0 && heldSerial_ > 0 && row.serial <= heldSerial_ &&
           row.time.compare(0, kDayLength, heldSerialDay_) == 0;
}

void BrisvaneStock::KeepTrades(bool keep)
{
    keepTrades_ = keep;
    if (keep)
        return;
    ClearRows();
    // Clearing keeps the allocated room, so each container is swapped with an empty temporary that
    // takes the memory with it.
    std::vector<MatchRow>().swap(rows_);
    std::unordered_map<std::string, int64_t>().swap(minuteVolume_);
    std::string().swap(heldSerialDay_);
}

void BrisvaneStock::ClearRows()
{
    rows_.clear();
    minuteVolume_.clear();
    totalVolume_ = 0;
    heldSerial_ = 0;
    heldSerialDay_.clear();
}

void BrisvaneStock::SetMatchPayload(const std::string& body)
{
    raw_ = body;
    // Zero marks the start of a new list: the next MergeMatches that can read its text clears the
    // held rows first.
    mergeCount_ = 0;
}

void BrisvaneStock::SetSellBuy(const std::string& body)
{
    MarkupNode root;
    // A body that does not parse leaves the earlier counts in place. They stay as text until a
    // getter converts them.
    if (!JsonDocument(&root).Parse(body))
        return;
    ReadText(root, "sell", sell_);
    ReadText(root, "buy", buy_);
    ReadText(root, "total", total_);
}

// The setter and the getter both choose the field here, so they agree on it. For an interval
// without a field, storing does nothing and reading gives an empty text.
std::string BrisvaneStock::* BrisvaneStock::KBarsTextFor(int interval)
{
    switch (interval) {
    case 1: return &BrisvaneStock::kbarsText1_;
    case 3: return &BrisvaneStock::kbarsText3_;
    case 5: return &BrisvaneStock::kbarsText5_;
    case 15: return &BrisvaneStock::kbarsText15_;
    case 30: return &BrisvaneStock::kbarsText30_;
    case 60: return &BrisvaneStock::kbarsText60_;
    default: return nullptr;
    }
}

void BrisvaneStock::SetKBarsText(int interval, const std::string& body)
{
    if (std::string BrisvaneStock::*text = KBarsTextFor(interval))
        this->*text = body;
}

std::string BrisvaneStock::GetKBarsText(int interval) const
{
    std::string BrisvaneStock::*text = KBarsTextFor(interval);
    return text ? this->*text : std::string();
}

void BrisvaneStock::SetCandleText(int index, const std::string& body)
{
    if (index == 1)
        candleText1_ = body;
    else if (index == 2)
        candleText2_ = body;
    else if (index == 3)
        candleText3_ = body;
}

const std::string& BrisvaneStock::CandleText(int index) const
{
    if (index == 1)
        return candleText1_;
    if (index == 2)
        return candleText2_;
    if (index == 3)
        return candleText3_;
    // The method returns a reference, so an index outside 1 to 3 needs a string that outlives the
    // call.
    return Empty();
}

void BrisvaneStock::MergeMatches()
{
    // Without a match the day is unknown; the stored text is left alone, so a later call can still
    // merge it.
    if (match_.empty())
        return;
    appended_ = false;
    MatchRow latest;
    latest.FromCsv(match_);
    std::string day = latest.time.substr(0, kDayLength);

    // Parsed before anything is cleared: a list that does not read must not
    // cost the rows already held.
    // The JSON reader counts a list's elements first and makes room for them
    // at once, so a page of 8000 never regrows the tree.
    MarkupNode root;
    bool parsed = JsonDocument(&root).Parse(raw_);
    if (!parsed && !raw_.empty() && raw_.back() != '}') {
        // The data service's hand-over may lack its closing brace.
        root.Clear();
        parsed = JsonDocument(&root).Parse(raw_ + "}");
    }
    // The text is used up whether or not it parsed, so a bad list is not tried again.
    raw_.clear();
    merged_ = true;
    if (!parsed)
        return;

    // Only the first page clears. Later pages of the same list add to the rows the earlier ones
    // left.
    if (mergeCount_ == 0)
        ClearRows();
    // A full page means more follow: room for an active stock's day is made
    // at once. A shorter page is the last (or the only) one and gets just
    // the room it needs.
    const size_t incoming = root.ChildCount();
    const size_t needed = rows_.size() + incoming;
    const bool full = incoming >= static_cast<size_t>(kMatchPage);
    if (needed > rows_.capacity() || (full && rows_.capacity() < kRowReserve))
        rows_.reserve(full ? std::max(needed, rows_.capacity() + kRowReserve) : needed);
    int k = 0;
    for (MarkupNode* node = root.FindChild("match"); node; node = root.FindNextChild()) {
        // Counted before the row is read, because a full page is judged by the entries sent: one
        // unreadable entry must not make it look like the last page.
        ++k;
        MatchRow row;
        if (!row.FromCsv(node->Value()))
            continue;
        // A row is kept only if its first ten characters equal the day of the latest match, so
        // trades of another day do not enter the sums.
        if (row.serial >= 0 && day.size() == kDayLength && row.time.compare(0, kDayLength, day) == 0)
            AppendRow(row);
    }
    // Stops at INT_MAX rather than overflowing.
    mergeCount_ = mergeCount_ > INT_MAX - kMatchPage ? INT_MAX : mergeCount_ + kMatchPage;
    // Any count other than a full page ends the list, an empty page included. The count becomes -1
    // and the rows are sorted once, over all pages together.
    if (k != kMatchPage) {
        mergeCount_ = -1;
        std::stable_sort(rows_.begin(), rows_.end(), MatchOrder);
        // The list is complete: the room kept for further pages goes back,
        // since the stock may stay subscribed all session.
        if (rows_.capacity() - rows_.size() > rows_.size() / 4 + kRowSlack)
            rows_.shrink_to_fit();
    }
}

// True means that a match text exists, not that it read well: the result of FromCsv is not passed
// on.
bool BrisvaneStock::GetMatchRow(MatchRow& row) const
{
    if (match_.empty())
        return false;
    row.FromCsv(match_);
    return true;
}

bool BrisvaneStock::GetLastMatch(double& price, int& volume, int& secondVolume, double& price3, std::string& time,
                                 double& quote1, double& quote2) const
{
    if (match_.empty())
        return false;
    MatchRow row;
    row.FromCsv(match_);
    price = row.price;
    volume = row.volume;
    secondVolume = row.secondVolume;
    price3 = row.price3;
    time = row.time;
    quote1 = row.quote1;
    quote2 = row.quote2;
    return true;
}

bool BrisvaneStock::GetBullBearRef(double& bull, double& bear, double& reference) const
{
    return ReadBullBearRef(bullBearRefPx_, bull, bear, reference);
}

bool BrisvaneStock::GetDayHighLow(double& high, double& low) const { return ReadDayHighLow(dayHighLow_, high, low); }

// Answers true even when no exchange has been received, and the text is then empty.
bool BrisvaneStock::GetExchange(std::string& exchange) const
{
    exchange = exchange_;
    return true;
}

bool BrisvaneStock::GetBuySell(int& buy, int& sell) const
{
    // Both counts must have arrived; otherwise the outputs keep the caller's values.
    if (buy_.empty() || sell_.empty())
        return false;
    ParseValue<int>(buy_, &buy);
    ParseValue<int>(sell_, &sell);
    return true;
}

bool BrisvaneStock::GetBuySellAmount(double& buyAmount, double& sellAmount) const
{
    if (buy_.empty() || sell_.empty())
        return false;
    int buy = 0;
    int sell = 0;
    ParseValue<int>(buy_, &buy);
    ParseValue<int>(sell_, &sell);
    MatchRow row;
    row.FromCsv(match_);
    // The price comes from the latest match, so the amounts move with it: a count of 3 at price
    // 50.5 gives 151500.
    buyAmount = static_cast<double>(buy) * row.price * 1000.0;
    sellAmount = static_cast<double>(sell) * row.price * 1000.0;
    return true;
}

void BrisvaneStock::GetAuxQuote(float& out) const
{
    // With no text stored, out keeps the value the caller gave it.
    if (!auxText_.empty())
        ParseValue<float>(auxText_, &out);
}

bool BrisvaneStock::BuildMinuteBars(std::vector<KBar>& out) const
{
    out.clear();
    double bull = 0, bear = 0, reference = 0;
    // Out is already empty here, so a false answer never leaves old bars behind. A reference text
    // that cannot be read stops the build even when rows are held.
    if (rows_.empty() || !GetBullBearRef(bull, bear, reference))
        return false;
    size_t i = 0;
    while (i < rows_.size()) {
        const MatchRow& first = rows_[i];
        KBar bar;
        bar.time = first.time.substr(0, kMinuteKeyLength) + ":00";
        tm when{};
        ParseValue<tm>(bar.time, &when);
        bar.timeT = KBar::TaiwanSeconds(when);
        bar.date = first.time.substr(0, kDayLength);
        // Six characters from position 10 take the space and HH:MM of "YYYY/MM/DD HH:MM".
        bar.hhmm = first.time.substr(kDayLength, 6);
        bar.open = static_cast<float>(first.price);
        bar.high = bar.open;
        bar.low = bar.open;
        int64_t volume = 0;
        size_t j = i;
        // Only neighbouring rows of one minute are joined, so open and close are the first and
        // last price in row order. Prices 10, 12, 9, 11 give open 10, high 12, low 9 and close 11.
        for (; j < rows_.size() && SameMinute(rows_[j].time, first.time); ++j) {
            float price = static_cast<float>(rows_[j].price);
            bar.high = std::max(bar.high, price);
            bar.low = std::min(bar.low, price);
            volume += rows_[j].volume;
        }
        if (j == i)
            ++j;  // a row without a full minute stands alone
        const MatchRow& last = rows_[j - 1];
        bar.close = static_cast<float>(last.price);
        bar.price = last.price;
        bar.volume = ClampToInt(volume);
        out.push_back(std::move(bar));
        i = j;
    }
    return true;
}

bool BrisvaneStock::BuildMinuteRows(std::vector<MinuteRow>& out) const
{
    out.clear();
    double bull = 0, bear = 0, reference = 0;
    if (rows_.empty() || !GetBullBearRef(bull, bear, reference))
        return false;
    for (size_t i = 0; i < rows_.size(); ++i) {
        // Each trade becomes a row of its own first and is then added to the last one if the
        // minute is the same. The flag marks the very first trade.
        MinuteRow row(rows_[i], reference, i == 0);
        if (!out.empty() && out.back().minute == row.minute)
            out.back().Add(row);
        else
            out.push_back(std::move(row));
    }
    return true;
}

int BrisvaneStock::SumMinuteVolume(const std::string& time) const
{
    // A time with seconds is cut to its minute and looked up. A key such as "YYYY/MM/DD 09" sums
    // that whole hour by the scan below, and an empty key matches every row.
    std::string key = time.substr(0, kMinuteKeyLength);
    if (key.size() == kMinuteKeyLength) {
        auto found = minuteVolume_.find(key);
        return found == minuteVolume_.end() ? 0 : ClampToInt(found->second);
    }
    // A shorter key spans many minutes: rare, so scanned.
    int64_t sum = 0;
    for (const MatchRow& row : rows_)
        if (row.time.compare(0, key.size(), key) == 0)
            sum += row.volume;
    return ClampToInt(sum);
}

int BrisvaneStock::SumVolume() const
{
    // The running total from AppendRow, so no scan is needed; ClearRows sets it back to 0 along
    // with the rows.
    return ClampToInt(totalVolume_);
}

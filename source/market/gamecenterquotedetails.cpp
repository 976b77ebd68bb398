// Quote details: snapshots, sell/buy volumes and disposal notices of a list
// of stocks; the day's match details, sell/buy detail and last average
// volume of one stock (handed to the stock feed); stock futures quotes
// (handed to the futures feed); price-volume sums and the per-minute groups
// of large trades.
#include "source/market/gamecenter.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "source/frame/appconfig.h"
#include "source/frame/stringids.h"
#include "source/market/stockpreset.h"
#include "source/market/stringpreset.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/httprequest.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// Member names of the large-trade groups 0 to 3, and of the rows added into group 0.
constexpr int kGroupNames[4] = {StringId::kForeignInvestors, StringId::kInvestmentTrusts, StringId::kDealers,
                                StringId::kMainForce};

// An index past the stored values gives an empty string, so a handler can ask for any argument.
// The index must match the order the request operation used: RequestMatchDetails stores the symbol
// at 0 and the exchange at 1.
std::string Argument(HTTPRequest* request, size_t index)
{
    return index < request->userValues.size() ? request->userValues[index] : std::string();
}

// For the handlers that pass the reply text on unparsed, and so do not go through CheckDataReply.
bool Completed(HTTPRequest* request)
{
    return request->state.load() == HTTPRequest::kDone;
}

// The feed sees the reply as if it were a message of its own subscription: symbol "1234" arrives
// under the id "sub-1234". With no feed instance the body is dropped.
void HandToStockFeed(const std::string& symbol, const std::string& destination, const std::string& body)
{
    if (BrisvaneStockStomp* feed = BrisvaneStockStomp::Instance())
        feed->OnMessage("sub-" + symbol, destination, body);
}

// The pointer leads into the row's own node, so use it before the row changes or goes away. Null
// means the member is absent, which differs from a member with empty text.
const std::string* MemberText(MarkupNode& row, const char* name)
{
    MarkupNode* member = row.FindChild(name);
    return member ? &member->Value() : nullptr;
}

// An absent member leaves `out` as it was, so a new record keeps its defaults. A caller that
// reuses a record has to clear the field first, as LargeTradingData::FromJson does with its date.
void ReadText(MarkupNode& row, const char* name, std::string& out)
{
    if (const std::string* text = MemberText(row, name))
        out = *text;
}

template <class T>
void ReadNumber(MarkupNode& row, const char* name, T& out)
{
    if (const std::string* text = MemberText(row, name))
        ParseValue<T>(*text, &out);
}

// Comma-separated numbers with empty pieces dropped.
std::vector<float> SplitNumbers(const std::string& text)
{
    std::vector<float> values;
    size_t start = 0;
    // The test is <= so that text ending in a comma still ends cleanly: the last round starts at
    // the size, finds an empty piece and drops it. "10,,12" gives the pieces 0-2, 3-3 and 4-6, and
    // so {10, 12}. Positions in the result therefore count non-empty pieces only.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            // Set for each piece, so a number never carries over from the piece before. Every
            // non-empty piece adds exactly one value.
            float value = 0;
            ParseValue<float>(text.substr(start, end - start), &value);
            values.push_back(value);
        }
        start = end + 1;
    }
    return values;
}

// The same walk as SplitNumbers, but the pieces stay text, because "match" mixes prices, whole
// numbers and a time that is kept as a string.
std::vector<std::string> SplitTexts(const std::string& text)
{
    std::vector<std::string> values;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            values.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return values;
}

// Volumes from the server are summed and differenced in 64 bits and kept
// within the int range, so a huge figure cannot wrap into its opposite.
int32_t Saturate(int64_t value)
{
    // 3000000000 becomes 2147483647 and -3000000000 becomes -2147483648. The clamp comes before
    // the cast, which would otherwise change the value.
    return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, value)));
}

// Gives 0 when the member is absent, which cannot be told from a real 0. OnSellBuyGroup therefore
// looks for "hhmm" itself before it uses a row.
int RowHhmm(MarkupNode& row)
{
    int hhmm = 0;
    ReadNumber(row, "hhmm", hhmm);
    return hhmm;
}

// An absent member counts as 0: SetGroup then stores 0 and AddGroup adds nothing.
int RowInt(MarkupNode& row, const char* name)
{
    int value = 0;
    ReadNumber(row, name, value);
    return value;
}

} // namespace

// The position in this table is the `span` that GetPriceVolumes and SetPriceVolumes take. Moving a
// name changes which list a caller gets.
const char* const GameCenter::kPriceVolumeSpanKeys[kPriceVolumeSpans] = {
    "current", "pre2Sum", "pre4Sum", "pre9Sum", "pre19Sum", "pre59Sum", "pre119Sum", "pre239Sum"};

std::string GameCenter::NextMinuteLabel(int hhmm)
{
    int64_t minute = hhmm;
    // Minutes roll over into the hour: 930 gives 931, while 959 gives (959 + 100) / 100 * 100 =
    // 1000. There is no wrap at midnight, so 2359 gives 2400. The sum is done in 64 bits because
    // adding 1 to the largest int would overflow.
    int64_t next = minute % 100 < 59 ? minute + 1 : (minute + 100) / 100 * 100;
    return StringPreset::GetString(StringId::kMinuteLabel, int(Saturate(next)));
}

std::string GameCenter::SymbolListBody(const char* member, const std::vector<std::string>& symbols)
{
    // Member "symbols" with "1234" and "5678" gives {"symbols":["1234","5678"]}. The comma goes
    // before each element but the first, so an empty list gives a valid empty array.
    std::string body = std::string("{\"") + member + "\":[";
    for (size_t i = 0; i < symbols.size(); ++i) {
        if (i > 0)
            body += ",";
        body += "\"" + symbols[i] + "\"";
    }
    return body + "]}";
}

// ---- records ----

void GameCenter::StockMatch::FromJson(MarkupNode& row)
{
    ReadText(row, "symbol", key);
    if (const std::string* text = MemberText(row, "match")) {
        std::vector<std::string> items = SplitTexts(*text);
        // Seven pieces or nothing: a shorter text leaves all seven fields untouched instead of
        // filling some of them from a partial snapshot.
        if (items.size() >= 7) {
            ParseValue<float>(items[0], &lastPrice);
            ParseValue<int>(items[1], &tradeVolume);
            ParseValue<int>(items[2], &totalVolume);
            ParseValue<float>(items[3], &matchExtra1);
            matchTime = items[4];
            ParseValue<float>(items[5], &matchExtra2);
            ParseValue<float>(items[6], &matchExtra3);
        }
    }
    if (const std::string* text = MemberText(row, "bullBearRefPx")) {
        std::vector<float> values = SplitNumbers(*text);
        // The order is upper limit, lower limit, reference: "110,90,100" sets limitUpPrice 110,
        // limitDownPrice 90 and referencePrice 100. With fewer than three numbers the fields stay
        // as they were.
        if (values.size() >= 3) {
            limitUpPrice = values[0];
            limitDownPrice = values[1];
            referencePrice = values[2];
        }
    }
    if (const std::string* text = MemberText(row, "dayHighLow")) {
        std::vector<float> values = SplitNumbers(*text);
        if (values.size() >= 2) {
            dayHigh = values[0];
            dayLow = values[1];
        }
    }
    ReadText(row, "exchange", exchange);
    ReadNumber(row, "tradingSession", tradingSession);
    ReadNumber(row, "seq", seq);
}

void GameCenter::StockSellBuy::FromJson(MarkupNode& row)
{
    ReadText(row, "symbol", key);
    ReadNumber(row, "sell", sell);
    ReadNumber(row, "buy", buy);
}

// The key is the notice's own id and the stock code is a separate field, so one stock can have
// several notices.
void GameCenter::DisposalReport::FromJson(MarkupNode& row)
{
    ReadText(row, "id", key);
    ReadText(row, "stock_code", stockCode);
    ReadText(row, "stock_name", stockName);
    if (const std::string* text = MemberText(row, "start_time"))
        ParseValue<tm>(*text, &startTime);
    ReadNumber(row, "type", type);
    ReadText(row, "subject", subject);
    ReadText(row, "content", content);
    // Gaps close up: with only "image1" and "image3" present, images holds two entries, and an
    // index there is not the image number. Entries are appended, so fill a record only once.
    for (int i = 1; i <= 9; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "image%d", i);
        const std::string* text = MemberText(row, name);
        if (text && !text->empty())
            images.push_back(*text);
    }
}

// Sets the identity of a minute and no volumes. A row with hhmm 959 is filed under the label for
// 1000, and that label is also part of the key.
void GameCenter::LargeTradingData::FromJson(MarkupNode& row)
{
    // ReadText leaves its target alone when the member is absent, so without this a reused record
    // would build its key from the date of an earlier row.
    date.clear();
    ReadText(row, "date", date);
    time = NextMinuteLabel(RowHhmm(row));
    key = date + time;
}

// Replaces the volumes of one group and leaves the other three alone, so the groups of a minute
// can be filled in any order. If two rows name the same minute and group, the later one stays.
void GameCenter::LargeTradingData::SetGroup(MarkupNode& row, int group)
{
    if (group < 0 || group > 3)
        return;
    FromJson(row);
    buy[group] = RowInt(row, "buy");
    sell[group] = RowInt(row, "sell");
    // The subtraction runs in 64 bits: buy 2000000000 and sell -2000000000 differ by 4000000000,
    // which is kept as 2147483647 instead of turning negative.
    net[group] = Saturate(int64_t(buy[group]) - sell[group]);
}

// Adds to what the group holds, so call it once for each row and after SetGroup, which would
// overwrite the sum. A group with buy 500 and sell 200 that takes in a row of 120 and 300 ends at
// 620, 500 and net 120.
void GameCenter::LargeTradingData::AddGroup(MarkupNode& row, int group)
{
    if (group < 0 || group > 3)
        return;
    FromJson(row);
    buy[group] = Saturate(int64_t(buy[group]) + RowInt(row, "buy"));
    sell[group] = Saturate(int64_t(sell[group]) + RowInt(row, "sell"));
    // Worked out again from the clamped totals, so net agrees with the buy and sell shown beside
    // it.
    net[group] = Saturate(int64_t(buy[group]) - sell[group]);
}

// The key is built as in LargeTradingData, so the same date and minute give the same key in both
// records.
void GameCenter::FundsNetFlowData::FromJson(MarkupNode& row)
{
    std::string date;
    ReadText(row, "date", date);
    key = date + NextMinuteLabel(RowHhmm(row));
    // Two members are looked up by texts from the string table, so these texts have to equal the
    // names in the reply. If one changes, its value silently stays 0.
    std::string name68 = StringPreset::GetString(StringId::kChangePercentTitle);
    std::string name69 = StringPreset::GetString(StringId::kTurnoverTitle);
    if (MarkupNode* member = row.FindChild(name68))
        ParseValue<float>(member->Value(), &value68);
    if (MarkupNode* member = row.FindChild(name69))
        ParseValue<double>(member->Value(), &value69);
}

// ---- sending ----

bool GameCenter::SendSymbolList(const char* path, const char* member, const std::vector<std::string>& symbols,
                                bool showBusy, void (*handler)(HTTPRequest*))
{
    // Without a token nothing is sent, and false tells the caller that no reply message will
    // follow. The test comes before the request is created, so the early return leaves nothing to
    // free.
    std::string token = GetToken();
    if (token.empty())
        return false;
    auto* request = new HTTPRequest(AppConfig::GetDataCenterApiUrl() + path, 1, false, false);
    request->headers = "Authorization:Bearer " + token;
    request->SetJsonBody(SymbolListBody(member, symbols));
    request->SetCompletionCallback(handler);
    return SendOwned(request, showBusy);
}

// For requests with everything in the path. The arguments travel in the request's userValues,
// because a handler is given the request alone; it reads them back by position with Argument.
bool GameCenter::SendQuoteDetail(const std::string& path, const std::vector<std::string>& arguments, bool showBusy,
                                 void (*handler)(HTTPRequest*))
{
    std::string token = GetToken();
    if (token.empty())
        return false;
    auto* request = new HTTPRequest(AppConfig::GetDataCenterApiUrl() + path, 1, false, false);
    request->headers = "Authorization:Bearer " + token;
    request->userValues = arguments;
    request->SetCompletionCallback(handler);
    return SendOwned(request, showBusy);
}

// ---- lists of stocks ----

bool GameCenter::RequestMatch(const std::vector<std::string>& symbols, bool showBusy)
{
    // An empty list is turned away before a request is made, so no kMsgQuoteMatch follows a false
    // result.
    if (symbols.empty())
        return false;
    return SendSymbolList("api/stock/match", "symbols", symbols, showBusy, &GameCenter::OnMatch);
}

bool GameCenter::RequestSellBuy(const std::vector<std::string>& symbols, bool showBusy)
{
    if (symbols.empty())
        return false;
    return SendSymbolList("api/stock/sellBuy", "symbols", symbols, showBusy, &GameCenter::OnSellBuy);
}

bool GameCenter::RequestDisposalNotices(const std::vector<std::string>& symbols)
{
    if (symbols.empty())
        return false;
    return SendSymbolList("api/sc/disposalNoticeMatch", "symbols", symbols, false, &GameCenter::OnDisposalNotices);
}

namespace {

// Common body of the three list handlers. As members of GameCenter they pass in the accessor for
// their list and the reply check, so this free function names neither. The record type is spelled
// out in each call, because it cannot be deduced from a lambda.
template <class T>
void LoadList(GameCenter* instance, HTTPRequest* request, GCArray<T>& (*list)(GameCenter&), int& code,
              bool (GameCenter::*check)(HTTPRequest*, MarkupNode&, int&))
{
    // With no instance the function returns before `code` is touched, so the caller posts the
    // kErrorNoResult it started with. When the check fails, the list keeps its earlier records.
    MarkupNode reply;
    if (!instance || !(instance->*check)(request, reply, code))
        return;
    typename GCArray<T>::Allocator allocator;
    list(*instance).LoadFromJson(reply, "data", false, allocator);
}

} // namespace

void GameCenter::OnMatch(HTTPRequest* request)
{
    int code = kErrorNoResult;
    LoadList<StockMatch>(InstanceOf(request), request, [](GameCenter& g) -> GCArray<StockMatch>& { return g.matchList_; },
                         code, &GameCenter::CheckDataReply);
    // Posted whatever the outcome, so a waiting screen gets an answer to failures too. It comes
    // after the load, so a screen that reads the list on this message finds the new records.
    Post(request, kMsgQuoteMatch, code, 0);
}

void GameCenter::OnSellBuy(HTTPRequest* request)
{
    int code = kErrorNoResult;
    LoadList<StockSellBuy>(InstanceOf(request), request,
                           [](GameCenter& g) -> GCArray<StockSellBuy>& { return g.sellBuyList_; }, code,
                           &GameCenter::CheckDataReply);
    // As in OnMatch, the message follows the load and also carries a failure code.
    Post(request, kMsgSellBuy, code, 0);
}

void GameCenter::OnDisposalNotices(HTTPRequest* request)
{
    int code = kErrorNoResult;
    LoadList<DisposalReport>(InstanceOf(request), request,
                             [](GameCenter& g) -> GCArray<DisposalReport>& { return g.disposalList_; }, code,
                             &GameCenter::CheckDataReply);
    Post(request, kMsgDisposalNotices, code, 0);
}

// ---- one stock, handed to the stock feed ----

bool GameCenter::RequestMatchDetails(const std::string& symbol, const std::string& exchange, bool showBusy)
{
    if (symbol.empty())
        return false;
    // The symbol goes into the path through PathSegment, but unchanged into the arguments, because
    // the handler uses it to name the feed subscription.
    return SendQuoteDetail("api/stock/matchDetails/" + PathSegment(symbol), {symbol, exchange}, showBusy,
                           &GameCenter::OnMatchDetails);
}

void GameCenter::OnMatchDetails(HTTPRequest* request)
{
    // Comes before the outcome is tested, so it is sent for success and failure alike.
    Post(request, kMsgBusy, 0, reinterpret_cast<intptr_t>(request));
    if (!Completed(request)) {
        Post(request, kMsgMatchDetailsFailed, MapHttpError(request), 0);
        return;
    }
    std::string symbol = Argument(request, 0);
    // The reply text goes in without quotes and becomes the value of "match", so the feed gets one
    // object: {"exchange":"X","symbol":"1234","match":...}. Success posts no message of its own
    // from here; the data reaches screens by way of the feed.
    std::string body = "{\"exchange\":\"" + Argument(request, 1) + "\",\"symbol\":\"" + symbol +
                       "\",\"match\":" + request->ResultText() + "}";
    HandToStockFeed(symbol, StringPreset::GetString(StringId::kMatchDetailsFeed), body);
}

bool GameCenter::RequestStockSellBuyDetail(const std::string& symbol, bool showBusy)
{
    if (symbol.empty())
        return false;
    return SendQuoteDetail("api/stock/sellBuy/" + PathSegment(symbol), {symbol}, showBusy,
                           &GameCenter::OnStockSellBuyDetail);
}

// Works like OnMatchDetails, except that the reply text goes to the feed as it came, with no
// wrapping object. The symbol in userValues is what ties the text to its stock.
void GameCenter::OnStockSellBuyDetail(HTTPRequest* request)
{
    Post(request, kMsgBusy, 0, reinterpret_cast<intptr_t>(request));
    if (!Completed(request)) {
        Post(request, kMsgSellBuyDetailFailed, MapHttpError(request), 0);
        return;
    }
    HandToStockFeed(Argument(request, 0), StringPreset::GetString(StringId::kSellBuyFeed), request->ResultText());
}

bool GameCenter::RequestLastAverageVolume(const std::string& symbol, bool showBusy)
{
    std::string token = GetToken();
    // Both tests come before the request is created. A false result means nothing was sent.
    if (token.empty() || symbol.empty())
        return false;
    char url[256];
    std::snprintf(url, sizeof url, "%sapi/stock/lastAverageVolume/%s", AppConfig::GetDataCenterApiUrl().c_str(),
                  PathSegment(symbol).c_str());
    auto* request = new HTTPRequest(url, 1, false, false);
    request->headers = "Authorization:Bearer " + token;
    request->userValues.push_back(symbol);
    request->SetCompletionCallback(&GameCenter::OnLastAverageVolume);
    return SendOwned(request, showBusy);
}

// Posts no message, neither for busy nor for failure. The feed is the only place where a result
// shows.
void GameCenter::OnLastAverageVolume(HTTPRequest* request)
{
    if (!Completed(request)) {
        MapHttpError(request);  // its diagnostic line only
        return;
    }
    HandToStockFeed(Argument(request, 0), StringPreset::GetString(StringId::kAverageVolumeFeed), request->ResultText());
}

// ---- stock futures, handed to the futures feed ----

bool GameCenter::RequestStockFuturesMatch(const std::vector<std::string>& codes, bool showBusy)
{
    // Unlike the stock lists, an empty list is not turned away here and goes out as {"codes":[]}.
    return SendSymbolList("api/futures/stockFuturesMatch", "codes", codes, showBusy,
                          &GameCenter::OnStockFuturesMatch);
}

void GameCenter::OnStockFuturesMatch(HTTPRequest* request)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    // No message is posted for this operation, so a failed check ends here and `code` goes no
    // further.
    if (!instance || !instance->CheckDataReply(request, reply, code))
        return;
    BrisvaneFutureStomp* feed = BrisvaneFutureStomp::Instance();
    // The place in the walk is kept by `reply` itself, so do not start another search on it inside
    // the loop. The searches below are made on `item`.
    for (MarkupNode* item = reply.FindChild("data"); item; item = reply.FindNextChild()) {
        // An item without a futures code of three characters names no quote
        // the feed could file it under.
        MarkupNode* symbol = item->FindChild("symbol");
        if (!symbol || symbol->Value().size() < 3)
            continue;
        // The first three characters select the topic: "ABCD5" is handed on under "ABC", to
        // "/topic/futures.current.ABC". Items that share these characters go to the same topic one
        // after another, in reply order.
        std::string futuresCode = symbol->Value().substr(0, 3);
        std::string itemText;
        // The item is written without its member name, so that its text stands alone as an object.
        // The name is put back right after, which leaves the reply tree as it was before the walk
        // moves on.
        item->SetName("");
        JsonDocument(item).Write(itemText);
        item->SetName("data");
        // The item is wrapped twice: its JSON text becomes the value of a "content" node, and that
        // node is written as JSON in turn. A reader of the body has to parse the content again.
        MarkupNode content("content", itemText);
        std::string body;
        JsonDocument(&content).Write(body);
        if (feed)
            feed->OnMessage(futuresCode, "/topic/futures.current." + futuresCode, body);
    }
}

// ---- price-volume sums ----

bool GameCenter::RequestPriceVolumeSum(const std::string& symbol, bool showBusy)
{
    if (symbol.empty())
        return false;
    // No arguments are stored, because the lists are kept by span and not by stock. A later reply
    // for another symbol replaces them all.
    return SendQuoteDetail("api/realtime/priceVolumeSum/" + PathSegment(symbol), {}, showBusy,
                           &GameCenter::OnPriceVolumeSum);
}

// Returns a copy made while the lock is held, so the caller can walk it freely while a reply
// replaces the original. A span outside the table gives an empty list.
std::vector<GameCenter::PriceVolume> GameCenter::GetPriceVolumes(int span) const
{
    if (span < 0 || span >= kPriceVolumeSpans)
        return {};
    std::lock_guard<std::mutex> guard(chartLock_);
    return priceVolumes_[span];
}

void GameCenter::SetPriceVolumes(int span, std::vector<PriceVolume> list)
{
    if (span < 0 || span >= kPriceVolumeSpans)
        return;
    std::lock_guard<std::mutex> guard(chartLock_);
    // Swapping keeps the time under the lock short. The old entries leave in the parameter and are
    // freed after the guard has gone.
    priceVolumes_[span].swap(list);
}

void GameCenter::ClearPriceVolumes()
{
    // One hold of the lock covers every span, so a reply cannot publish its lists between two of
    // the clears.
    std::lock_guard<std::mutex> guard(chartLock_);
    for (std::vector<PriceVolume>& list : priceVolumes_)
        list.clear();
}

void GameCenter::OnPriceVolumeSum(HTTPRequest* request)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    if (instance && instance->CheckDataReply(request, reply, code)) {
        // Filled without the lock, since no other thread sees it. A span missing from the reply
        // stays empty here, so the swap below empties the shared list instead of leaving old
        // figures.
        std::vector<PriceVolume> spans[kPriceVolumeSpans];
        for (int k = 0; k < kPriceVolumeSpans; ++k) {
            MarkupNode* node = reply.FindChild(kPriceVolumeSpanKeys[k]);
            if (!node)
                continue;
            // The children are two runs of equal length, first the prices and then the volumes.
            // With 6 children half is 3, and price 1 belongs to volume 4. With 7 children half is
            // still 3, and the last child is not read.
            size_t half = node->ChildCount() / 2;
            for (size_t i = 0; i < half; ++i) {
                PriceVolume entry;
                ParseValue<float>(node->ChildAt(i).Value(), &entry.price);
                ParseValue<int>(node->ChildAt(half + i).Value(), &entry.volume);
                // A price at which nothing was traded gets no entry, so the list can be shorter
                // than half.
                if (entry.volume > 0)
                    spans[k].push_back(entry);
            }
        }
        // All spans change under one hold of the lock, so a reader never gets a span that is half
        // written. The replaced lists end up in `spans` and are freed after the guard.
        std::lock_guard<std::mutex> guard(instance->chartLock_);
        for (int k = 0; k < kPriceVolumeSpans; ++k)
            instance->priceVolumes_[k].swap(spans[k]);
    }
    Post(request, kMsgPriceVolumeSum, code, 0);
}

// ---- large-trade groups ----

bool GameCenter::RequestSellBuyGroup(const std::string& symbol, bool showBusy)
{
    if (symbol.empty() || GetToken().empty())
        return false;
    // The stock must already be in the table with IsListed 1 or 2. For any other stock the call
    // returns false without sending.
    StockPreset* stock = StockPreset::Find(symbol);
    if (!stock || (stock->IsListed != 1 && stock->IsListed != 2))
        return false;
    return SendQuoteDetail("api/realtime/gow/sellBuyGroup/" + PathSegment(symbol), {}, showBusy,
                           &GameCenter::OnSellBuyGroup);
}

void GameCenter::OnSellBuyGroup(HTTPRequest* request)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    if (instance && instance->CheckDataReply(request, reply, code)) {
        // Built whole in a list no other thread sees, then published: a
        // screen never reads a minute whose groups are still being written.
        GCArray<LargeTradingData> scratch;
        // The loop index is both the position in kGroupNames and the group number in the record,
        // so the order of that table decides where the volumes land.
        for (int group = 0; group < 4; ++group) {
            std::string name = StringPreset::GetString(kGroupNames[group]);
            for (MarkupNode* row = reply.FindChild(name); row; row = reply.FindNextChild()) {
                if (!row->FindChild("hhmm"))
                    continue;  // a row without its minute belongs to no minute
                RefPtr<LargeTradingData> fresh = RefPtr<LargeTradingData>::Adopt(new LargeTradingData);
                fresh->FromJson(*row);
                // Rows of later groups find the minute that an earlier group created, and `fresh`
                // is then dropped unused. A minute named by one group only keeps zeros in the
                // other three.
                RefPtr<LargeTradingData> item = scratch.FindByKey(fresh->key);
                if (!item) {
                    // `fresh` gives up its own reference at the end of the pass. Without a second
                    // one the list would be left with a record that had been freed.
                    fresh->AddRef();  // the list reference
                    scratch.Append(fresh.Get());
                    item = fresh;
                }
                item->SetGroup(*row, group);
            }
        }
        std::string added = StringPreset::GetString(StringId::kMainlandCapital);
        // Has to run after the groups are in place: these rows join only minutes that already
        // exist, and a SetGroup made later would wipe out what they add.
        for (MarkupNode* row = reply.FindChild(added); row; row = reply.FindNextChild()) {
            if (!row->FindChild("hhmm"))
                continue;
            // Built only to work out the key of the row's minute. It lives on the stack, so it
            // must never be given to a list or a RefPtr.
            LargeTradingData probe;
            probe.FromJson(*row);
            // A minute no group has named is skipped. One that exists through another group alone
            // still gets these volumes in group 0, starting from zero.
            if (RefPtr<LargeTradingData> item = scratch.FindByKey(probe.key))
                item->AddGroup(*row, 0);
        }
        instance->largeTrading_.CopyFrom(scratch);
        scratch.Clear();
    }
    Post(request, kMsgSellBuyGroup, code, 0);
}

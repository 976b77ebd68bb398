/*
 * Routes everything that arrives for a stock into its BrisvaneStock object and announces it by
 * event. OnMessage queues what comes from outside the client's own tick; Tick drops the rows of
 * stocks no longer followed, applies the queue, then runs the base client, whose messages go
 * straight to Apply. Apply finds or creates the stock and lets the destination choose the field
 * and the event. The follow counts are kept apart from the client, so screens can follow a stock
 * before a client or a stock object exists.
 */
#include "source/net/brisvanestockstomp.h"

#include "Vexo/base/valuetext.h"
#include "source/frame/appconfig.h"
#include "source/frame/appevents.h"
#include "source/frame/instanceslot.h"
#include "source/frame/stringids.h"
#include "source/net/brisvanestock.h"
#include "source/net/feedbroadcast.h"
#include "source/net/feedtexts.h"

#include <map>
#include <set>

namespace {

// String-table texts naming the destinations.
constexpr size_t kKBarsPrefixLength = 10;

constexpr size_t kIdPrefixLength = 4;  // "sub-"

InstanceSlot<BrisvaneStockStomp> instance;

// Symbol -> how many screens follow its trades; only followed ones are listed.
std::map<std::string, int>& FollowCounts()
{
    // Made on first use, so the counts depend neither on a client nor on the order in which
    // statics are set up.
    static std::map<std::string, int> counts;
    return counts;
}

// Symbols no screen follows any more, whose trades go at the next tick: a
// screen that changes stock and comes back within a frame (a page and its
// parts passing the stock on one after another) keeps them.
std::set<std::string>& Unfollowed()
{
    static std::set<std::string> symbols;
    return symbols;
}

// The symbol of a hand-over that names it in its body: the text of the
// "symbol" member, blanks around its colon allowed.
std::string SymbolInBody(const std::string& body)
{
    static const std::string member = "\"symbol\"";
    // A plain text search, not a JSON parse: the first "symbol" in the body decides. A body with
    // "symbol" : "1234" yields 1234; a value that does not start with a quote yields an empty
    // text.
    size_t at = body.find(member);
    if (at == std::string::npos)
        return std::string();
    size_t pos = at + member.size();
    auto skipBlanks = [&]() {
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t' || body[pos] == '\r' || body[pos] == '\n'))
            ++pos;
    };
    skipBlanks();
    if (pos >= body.size() || body[pos] != ':')
        return std::string();
    ++pos;
    skipBlanks();
    if (pos >= body.size() || body[pos] != '"')
        return std::string();
    size_t start = pos + 1;
    size_t end = body.find('"', start);
    return body.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

BrisvaneStockStomp::BrisvaneStockStomp()
{
    SetErrorCallback(&BrisvaneStockStomp::OnSocketError);
    instance.Set(this);
}

BrisvaneStockStomp::~BrisvaneStockStomp()
{
    StopConnecting();
    instance.Clear(this);
}

BrisvaneStockStomp* BrisvaneStockStomp::Instance() { return instance.Get(); }

std::string BrisvaneStockStomp::GetUrl() { return AppConfig::GetRealtimeFeedUrl(); }

void BrisvaneStockStomp::OnSocketError(WsClient::WebSocket*, const WsClient::Error& error)
{
    ReportSocketError("BrisvaneStockStomp", error, kEventStockError);
}

int BrisvaneStockStomp::Followers(const std::string& symbol)
{
    const auto& counts = FollowCounts();
    auto found = counts.find(symbol);
    return found == counts.end() ? 0 : found->second;
}

void BrisvaneStockStomp::Follow(const std::string& symbol, int change)
{
    // FollowedTrades starts with an empty symbol and returns to it when destroyed, so empty ones
    // arrive here regularly and must not be counted.
    if (symbol.empty())
        return;
    auto& counts = FollowCounts();
    // Has to be read before counts[symbol] below, which inserts a missing symbol with 0.
    const bool before = counts.count(symbol) > 0;
    int& count = counts[symbol];
    count += change;
    if (count <= 0)
        counts.erase(symbol);
    const bool after = counts.count(symbol) > 0;
    // Only the steps between no follower and one matter. Going from 1 to 2 or from 2 to 1 changes
    // nothing for the stock.
    if (before == after)
        return;
    if (!after) {
        Unfollowed().insert(symbol);
        return;
    }
    // Takes back a release still waiting for the tick, so the rows survive. Keeping starts at
    // once, while letting go waits.
    Unfollowed().erase(symbol);
    if (BrisvaneStockStomp* client = Instance())
        if (auto* stock = static_cast<BrisvaneStock*>(client->FindSubscription(symbol)))
            stock->KeepTrades(true);
}

void BrisvaneStockStomp::ReleaseUnfollowed()
{
    std::set<std::string> symbols;
    // The swap empties the shared set, so each symbol is released once. A symbol without a stock
    // object needs nothing here, since Apply asks for the followers when it creates one.
    symbols.swap(Unfollowed());
    for (const std::string& symbol : symbols)
        if (auto* stock = static_cast<BrisvaneStock*>(FindSubscription(symbol)))
            stock->KeepTrades(false);
}

void FollowedTrades::Set(const std::string& symbol)
{
    if (symbol == symbol_)
        return;
    // The new one first: a stock followed again keeps what it holds.
    BrisvaneStockStomp::Follow(symbol, 1);
    // Moving from "1234" to "5678" raises 5678 to 1 first, then lowers 1234 to 0 and marks it for
    // release. On the first call the old symbol is empty and this does nothing.
    BrisvaneStockStomp::Follow(symbol_, -1);
    symbol_ = symbol;
}

bool BrisvaneStockStomp::Subscribe(const std::string& symbol, std::string& id)
{
    if (symbol.empty())
        return false;
    std::string destination = FeedTexts::Get(StringId::kStockQuoteTopic) + symbol;
    // Apply cuts this prefix off again by its length, so a change here needs kIdPrefixLength
    // changed too.
    id = "sub-" + symbol;
    if (EnsureConnected(id, destination) != kReady)
        return false;
    return KezStompClient::Subscribe(id, destination);
}

void BrisvaneStockStomp::Tick(float dt)
{
    // While this scope lives, OnMessage applies directly what the base Tick delivers; without it
    // those messages would be queued for another frame.
    InjectedMessages::TickScope scope(this);
    // Done before the messages, so a stock that lost its last follower is already switched off
    // when this frame's trades reach it.
    ReleaseUnfollowed();
    for (const InjectedMessages::Message& message : injected_.Take())
        Apply(message.id, message.destination, message.body);
    KezStompClient::Tick(dt);
}

void BrisvaneStockStomp::OnMessage(const std::string& id, const std::string& destination, const std::string& body)
{
    if (!InjectedMessages::IsTicking(this)) {
        injected_.Push(id, destination, body);
        return;
    }
    Apply(id, destination, body);
}

void BrisvaneStockStomp::Apply(const std::string& id, const std::string& destination, const std::string& body)
{
    std::string symbol;
    // These two replies name their stock in the body; the others carry it in the id, where
    // "sub-1234" gives "1234".
    if (destination == FeedTexts::Get(StringId::kMatchDetailsFeed) ||
        destination == FeedTexts::Get(StringId::kSellBuyFeed))
        symbol = SymbolInBody(body);
    else if (id.size() >= kIdPrefixLength)
        symbol = id.substr(kIdPrefixLength);

    auto* stock = static_cast<BrisvaneStock*>(FindSubscription(symbol));
    if (!stock) {
        auto created = std::make_unique<BrisvaneStock>();
        // The raw pointer is taken before the move and stays good after it, because only the
        // ownership moves, not the object.
        stock = created.get();
        // Follow can only switch stocks that already exist, so a new one has to pick up the
        // present follow state here.
        stock->KeepTrades(Followers(symbol) > 0);
        AddSubscription(symbol, std::move(created));
    }
    stock->SetKey("sub-" + symbol);

    // The average-volume branch sets neither value and goes out with these defaults; a live quote
    // differs from it only by data 1.
    int event = kEventStockQuote;
    intptr_t data = 0;
    const std::string kbars = FeedTexts::Get(StringId::kKLineFeed);
    if (destination == FeedTexts::Get(StringId::kMatchDetailsFeed)) {
        stock->SetMatchPayload(body);
        event = kEventMatchList;
    } else if (destination == FeedTexts::Get(StringId::kAverageVolumeFeed)) {
        stock->SetAuxText(body);
    } else if (destination == "/topic/mk") {
        stock->SetMinuteKBarsText(body);
        event = kEventMinuteBars;
    } else if (destination == FeedTexts::Get(StringId::kSellBuyFeed)) {
        stock->SetSellBuy(body);
        event = kEventSellBuy;
    } else if (destination == FeedTexts::Get(StringId::kSellBuyMinutesFeed)) {
        stock->SetExtraMinuteText(body);
        // Matched by prefix because the interval follows it: "15" after the ten characters stores
        // the 15-minute text. A table text of any other length switches this branch off. The event
        // does not carry the interval, and it is sent even for an interval the stock does not
        // keep.
        event = kEventFlowMinutes;
    } else if (kbars.size() == kKBarsPrefixLength && destination.compare(0, kKBarsPrefixLength, kbars) == 0) {
        int interval = 0;
        ParseValue<int>(destination.substr(kKBarsPrefixLength), &interval);
        stock->SetKBarsText(interval, body);
        event = kEventKBars;
    } else if (destination == FeedTexts::Get(StringId::kDayCandleFeed)) {
        stock->SetCandleText(1, body);
        event = kEventDailyCandles;
    } else if (destination == FeedTexts::Get(StringId::kWeekCandleFeed)) {
        stock->SetCandleText(2, body);
        event = kEventWeeklyCandles;
    } else if (destination == FeedTexts::Get(StringId::kMonthCandleFeed)) {
        stock->SetCandleText(3, body);
        event = kEventMonthlyCandles;
    } else {
        // Any destination not matched above is taken as a live quote, and the event goes out
        // whatever the parse made of the body.
        stock->ParseContent(body);
        data = 1;
    }
    FeedBroadcast::Send(event, stock->Key(), data);
}

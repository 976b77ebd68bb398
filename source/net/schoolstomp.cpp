/*
 * Turns the messages of a STOMP feed into typed data objects, one per destination, and gives
 * callers typed access to them. A Subscribe method asks for a topic; on its first message
 * OnMessage picks a class through RouteOf and Create, fills the object and registers it, and later
 * messages parse into that same object. The matching Get method rebuilds the topic text, looks the
 * object up and casts it, so topic spelling, routing row and cast type must agree. Creating,
 * parsing and clearing share messageLock_. The pool helpers at the end search or merge several
 * numbered pools.
 */
#include "source/net/schoolstomp.h"

#include "Vexo/base/timeutil.h"
#include "source/frame/appconfig.h"
#include "source/net/feedbroadcast.h"

#include <algorithm>
#include <cstdio>
#include <memory>

// Set by the constructor and cleared by the destructor. The HTTP completions are static functions,
// so they reach the client through Instance() and test it for null.
InstanceSlot<SchoolStomp> SchoolStomp::instance_;

namespace {

// Shared by the row 15 route, the PCPusher topic text and the choice of event in OnMessage, so the
// three cannot drift apart.
const char kPusherPrefix[] = "/topic/PCPusher.";

// Text shorter than the prefix gives false: compare cuts its range to the length of the text, and
// the two lengths then differ.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The row is the number Create switches on; a match on one of the prefixes is enough to choose it.
struct Route {
    int row;
    std::vector<const char*> prefixes;
};

// Tested in order; the first row with a matching prefix decides. Row 2's
// "/topic/macd" also needs a '.' in the destination, so "/topic/macdUp"
// falls through to row 9.
const std::vector<Route>& Routes()
{
    // Row 3 has to stay ahead of row 4: "/topic/poolHistoryDaily.7" also begins with row 4's
    // "/topic/poolHistory" and would otherwise get a SubPool made with sorted false. The trailing
    // dots matter too: "/topic/pool." does not catch "/topic/poolFilter", and "/topic/battery."
    // does not catch "/topic/batteryUp".
    static const std::vector<Route> routes = {
        {1, {"/topic/codeTable.", "/topic/battery.", "/topic/amountOfYesterday."}},
        {2, {"/topic/averagePrice.", "/topic/fivekHigh."}},
        {3, {"/topic/poolHistoryDaily.", "/topic/poolEmptyHistoryDaily.", "poolHistoryDailyV5",
             "poolEmptyHistoryDailyV5"}},
        {4, {"/topic/pool.", "/topic/shortPool.", "/topic/poolV5.", "/topic/shortPoolV5.", "/topic/poolHistory",
             "/topic/shortPoolHistory", "/topic/gapHigh", "/topic/gapLow", "/topic/dailyEmptyStock",
             "/topic/dailyStock", "/topic/bollingerEmpty.", "/topic/bollinger.", "/topic/raise.1",
             "/topic/raise.2"}},
        {5, {"/topic/warning", "/topic/shortWarning", "/topic/turnWarning", "/topic/turnShortWarning"}},
        {6, {"/topic/batteryCodeTable."}},
        {7, {"/topic/poolFilter", "/topic/poolEmptyFilter"}},
        {8, {"/topic/batteryUp", "/topic/batteryDown"}},
        {9, {"/topic/macdUp"}},
        {10, {"/topic/macdDown"}},
        {11, {"/topic/rebotEmptyLog.", "/topic/rebotLog."}},
        {12, {"/topic/OHLC."}},
        {13, {"/topic/stockMatch5."}},
        {14, {"/topic/deathCross."}},
        {15, {kPusherPrefix}},
    };
    return routes;
}

// The case numbers must match the rows in Routes. OnMessage uses the result without a null test,
// so a row added there needs a case here. Rows 3 and 4 share a class and differ in the sorted
// flag; rows 7 to 10 share one and differ in listKey.
std::unique_ptr<Subscription> Create(int row)
{
    switch (row) {
    case 1: return std::make_unique<SchoolStomp::SubInteger>();
    case 2: return std::make_unique<SchoolStomp::SubFloat>();
    case 3: return std::make_unique<SchoolStomp::SubPool>(true);
    case 4: return std::make_unique<SchoolStomp::SubPool>(false);
    case 5: return std::make_unique<SchoolStomp::SubPoolWarning>();
    case 6: return std::make_unique<SchoolStomp::SubBatteryWatch>();
    case 7: return std::make_unique<SchoolStomp::SubPoolBatteryWatch>("stocks");
    case 8: return std::make_unique<SchoolStomp::SubPoolBatteryWatch>("battery");
    case 9: return std::make_unique<SchoolStomp::SubPoolBatteryWatch>("macdUp");
    case 10: return std::make_unique<SchoolStomp::SubPoolBatteryWatch>("macdDown");
    case 11: return std::make_unique<SchoolStomp::SubStockItem>();
    case 12: return std::make_unique<SchoolStomp::SubOHLC>();
    case 13: return std::make_unique<SchoolStomp::SubStockMatchFive>();
    case 14: return std::make_unique<SchoolStomp::SubDeathCross>();
    case 15: return std::make_unique<SchoolStomp::SubNotification>();
    default: return nullptr;
    }
}

// Numbered("/topic/pool.", 3) gives "/topic/pool.3"; a separator has to be part of the prefix,
// since none is added.
std::string Numbered(const char* prefix, int n)
{
    return prefix + std::to_string(n);
}

// Indexed by the kind argument, 0 to 3, after the callers have checked the range. All four topics
// route to row 5.
const char* const kWarningTopics[4] = {"/topic/warning", "/topic/shortWarning", "/topic/turnWarning",
                                       "/topic/turnShortWarning"};
// Kinds 0 and 1 route to row 8, kind 2 to row 9 and kind 3 to row 10, all of them
// SubPoolBatteryWatch objects, which is what GetSignalBoard casts to.
const char* const kSignalTopics[4] = {"/topic/batteryUp", "/topic/batteryDown", "/topic/macdUp",
                                      "/topic/macdDown"};

} // namespace

// The connection is borrowed: the destructor does not release it. With a null connection the GET
// requests return false, while the socket side does not use it here.
SchoolStomp::SchoolStomp(HTTPConnection* connection) : httpConnection_(connection)
{
    SetErrorCallback(&SchoolStomp::OnError);
    instance_.Set(this);
}

SchoolStomp::~SchoolStomp()
{
    // Called here and not left to the base destructor: once this destructor has finished,
    // messageLock_ and the lists are gone and virtual calls no longer reach
    // SchoolStomp::OnMessage.
    StopConnecting();
    instance_.Clear(this);
}

// The list is made on the first call and never deleted, so no static destructor takes it away from
// a late caller at exit.
GCArray<SchoolStomp::Notification>& SchoolStomp::Notifications()
{
    // Outlives every instance: screens read it after the client is gone.
    static GCArray<Notification>* list = new GCArray<Notification>;
    return *list;
}

std::string SchoolStomp::GetUrl()
{
    return AppConfig::GetSchoolFeedUrl();
}

void SchoolStomp::OnSocketOpen()
{
    SendConnect(std::string());
}

void SchoolStomp::OnError(WsClient::WebSocket*, const WsClient::Error& error)
{
    std::printf("SchoolStomp Error %d(%s)", error.code, error.message.c_str());
    // The text above ends without a newline, so a line-buffered stdout would hold it back without
    // this flush.
    std::fflush(stdout);
    FeedBroadcast::Send(kErrorEvent);
}

// Rows are tried from the top and the comparison is case-sensitive. "/topic/macd5.X" matches no
// listed prefix of row 2 but has the '.', so it returns 2. "poolHistoryDailyV5.7", the kind of key
// OnPoolHistoryDaily passes in, returns 3 although it lacks "/topic/".
int SchoolStomp::RouteOf(const std::string& destination)
{
    for (const Route& route : Routes()) {
        for (const char* prefix : route.prefixes)
            if (StartsWith(destination, prefix))
                return route.row;
        // "/topic/macd" followed by a number, a '.' and a code holds one number.
        if (route.row == 2 && StartsWith(destination, "/topic/macd") && destination.find('.') != std::string::npos)
            return route.row;
    }
    return 0;
}

// Runs for socket messages and, through OnPoolHistoryDaily, for day histories fetched over HTTP.
// One lock spans lookup, parse and registration, so two threads bringing the same new destination
// cannot both create its object.
void SchoolStomp::OnMessage(const std::string& id, const std::string& destination, const std::string& body)
{
    // A copy made under the lock, so the broadcast below does not read from an object that a
    // disconnect may have removed by then.
    std::string key;
    {
        std::lock_guard<std::recursive_mutex> guard(messageLock_);
        Subscription* object = FindSubscription(destination);
        if (!object) {
            int row = RouteOf(destination);
            // An unrouted destination is logged and dropped: no object is made and no event goes
            // out.
            if (row == 0) {
                std::printf("Invalid subscription, topic=%s\n", destination.c_str());
                std::fflush(stdout);
                return;
            }
            // A new object is filled before it is registered, so a reader
            // (a day history arrives on a worker) never sees it half made.
            std::unique_ptr<Subscription> created = Create(row);
            // The key is set only at creation; later messages for this destination keep the id of
            // the first one.
            created->SetKey(id);
            created->ParseContent(body);
            // Has to be read before the move below, which leaves the pointer null.
            key = created->Key();
            AddSubscription(destination, std::move(created));
        } else {
            object->ParseContent(body);
            key = object->Key();
        }
    }
    // Sent after the guard's scope has ended, so this call no longer holds messageLock_ while the
    // event goes out. The destination, not the object's class, decides which event it is.
    FeedBroadcast::Send(StartsWith(destination, kPusherPrefix) ? kNotificationEvent : kDataEvent, key);
}

void SchoolStomp::ClearSubscriptions()
{
    // Taken before the base class touches its table, so a parse under way in OnMessage finishes on
    // a live object. Pointers obtained earlier from the Get methods must not be used after this
    // call.
    std::lock_guard<std::recursive_mutex> guard(messageLock_);
    KezStompClient::ClearSubscriptions();
}

// The topic text is passed for both arguments of Subscribe. False covers a connection that is not
// ready as well as a refused Subscribe, and the caller cannot tell the two apart.
bool SchoolStomp::SubscribeTopic(const std::string& topic)
{
    if (EnsureConnected(topic, topic) != kReady)
        return false;
    return Subscribe(topic, topic);
}

SchoolStomp::Notification* SchoolStomp::TakeUnreadNotification(bool markShown)
{
    GCArray<Notification>& list = Notifications();
    // Held across the search and the marking, so two callers that both mark cannot take the same
    // record.
    CS_Lock::Guard guard(list.Lock());
    // No size is needed: the first null from Get marks the end of the list.
    for (uint32_t i = 0;; ++i) {
        RefPtr<Notification> record = list.Get(i);
        if (!record)
            return nullptr;
        if (record->shown)
            continue;
        // Without marking, repeated calls return the same record until someone marks it.
        if (markShown)
            record->shown = true;
        // The local RefPtr ends here, leaving the list's reference to keep the record alive. A
        // caller that holds on to it should take its own RefPtr, since old entries are dropped
        // past kMaxNotifications.
        return record.Get();
    }
}

// ---- topics ----

SchoolStomp::SubInteger* SchoolStomp::GetCodeTable(const std::string& code)
{
    // Find uses an unchecked static_cast, so the type named here must be the class Create makes
    // for the topic's row: row 1 and SubInteger in this case. The same holds for the other Get
    // methods.
    return Find<SubInteger>("/topic/codeTable." + code);
}
bool SchoolStomp::SubscribeCodeTable(const std::string& code)
{
    return SubscribeTopic("/topic/codeTable." + code);
}

// Get and Subscribe both build their text here, so a lookup uses exactly the topic that was
// subscribed. Both prefixes belong to row 1.
static std::string BatteryTopic(const std::string& code, bool amountOfYesterday)
{
    return (amountOfYesterday ? "/topic/amountOfYesterday." : "/topic/battery.") + code;
}
SchoolStomp::SubInteger* SchoolStomp::GetBattery(const std::string& code, bool amountOfYesterday)
{
    return Find<SubInteger>(BatteryTopic(code, amountOfYesterday));
}
bool SchoolStomp::SubscribeBattery(const std::string& code, bool amountOfYesterday)
{
    return SubscribeTopic(BatteryTopic(code, amountOfYesterday));
}

SchoolStomp::SubFloat* SchoolStomp::GetAveragePrice(const std::string& code)
{
    return Find<SubFloat>("/topic/averagePrice." + code);
}
bool SchoolStomp::SubscribeAveragePrice(const std::string& code)
{
    return SubscribeTopic("/topic/averagePrice." + code);
}

SchoolStomp::SubFloat* SchoolStomp::GetFivekHigh(const std::string& code)
{
    return Find<SubFloat>("/topic/fivekHigh." + code);
}
bool SchoolStomp::SubscribeFivekHigh(const std::string& code)
{
    return SubscribeTopic("/topic/fivekHigh." + code);
}

// With n = 5 and code "X" the topic is "/topic/macd5.X". The '.' before the code is what sends it
// to row 2, so it must stay.
SchoolStomp::SubFloat* SchoolStomp::GetMacd(const std::string& code, int n)
{
    return Find<SubFloat>(Numbered("/topic/macd", n) + "." + code);
}
bool SchoolStomp::SubscribeMacd(const std::string& code, int n)
{
    return SubscribeTopic(Numbered("/topic/macd", n) + "." + code);
}

SchoolStomp::SubPool* SchoolStomp::GetPool(int n, bool shortSide)
{
    return Find<SubPool>(Numbered(shortSide ? "/topic/shortPool." : "/topic/pool.", n));
}
bool SchoolStomp::SubscribePool(int n, bool shortSide)
{
    // Pool 4 can be subscribed and read through GetPool, though FindPoolItem and CollectPoolItems
    // stop at pool 3.
    if (n < 1 || n > 4)
        return false;
    return SubscribeTopic(Numbered(shortSide ? "/topic/shortPool." : "/topic/pool.", n));
}

SchoolStomp::SubPool* SchoolStomp::GetPoolV5(int n, bool shortSide)
{
    return Find<SubPool>(Numbered(shortSide ? "/topic/shortPoolV5." : "/topic/poolV5.", n));
}
bool SchoolStomp::SubscribePoolV5(int n, bool shortSide)
{
    // Here the limit equals the loops in FindPoolV5Item and CollectPoolV5Items; raise all three
    // together.
    if (n < 1 || n > 5)
        return false;
    return SubscribeTopic(Numbered(shortSide ? "/topic/shortPoolV5." : "/topic/poolV5.", n));
}

SchoolStomp::SubPool* SchoolStomp::GetPoolHistory(bool shortSide)
{
    return Find<SubPool>(shortSide ? "/topic/shortPoolHistory" : "/topic/poolHistory");
}
bool SchoolStomp::SubscribePoolHistory(bool shortSide)
{
    return SubscribeTopic(shortSide ? "/topic/shortPoolHistory" : "/topic/poolHistory");
}

SchoolStomp::SubPool* SchoolStomp::GetPoolHistoryDaily(const std::string& date, bool shortSide)
{
    // The short side is spelled "Empty" in this topic but "short" in the pool topics above. Both
    // spellings here are in row 3, so the SubPool is made with sorted true.
    return Find<SubPool>((shortSide ? "/topic/poolEmptyHistoryDaily." : "/topic/poolHistoryDaily.") + date);
}
bool SchoolStomp::SubscribePoolHistoryDaily(const std::string& date, bool shortSide)
{
    return SubscribeTopic((shortSide ? "/topic/poolEmptyHistoryDaily." : "/topic/poolHistoryDaily.") + date);
}

SchoolStomp::SubPool* SchoolStomp::GetPoolHistoryDailyV5(const std::string& id, bool shortSide)
{
    // There is no Subscribe partner: RequestPoolHistoryDailyV5 fetches the data and its completion
    // files it under the text built by DailyV5Key, which must stay identical to this one.
    return Find<SubPool>(std::string(shortSide ? "poolEmptyHistoryDailyV5" : "poolHistoryDailyV5") + "." + id);
}

SchoolStomp::SubPool* SchoolStomp::GetGap(bool high)
{
    return Find<SubPool>(high ? "/topic/gapHigh" : "/topic/gapLow");
}
bool SchoolStomp::SubscribeGap(bool high)
{
    return SubscribeTopic(high ? "/topic/gapHigh" : "/topic/gapLow");
}

SchoolStomp::SubPool* SchoolStomp::GetDailyStock(bool empty)
{
    return Find<SubPool>(empty ? "/topic/dailyEmptyStock" : "/topic/dailyStock");
}
bool SchoolStomp::SubscribeDailyStock(bool empty)
{
    return SubscribeTopic(empty ? "/topic/dailyEmptyStock" : "/topic/dailyStock");
}

SchoolStomp::SubPool* SchoolStomp::GetBollinger(bool empty, int n)
{
    return Find<SubPool>(Numbered(empty ? "/topic/bollingerEmpty." : "/topic/bollinger.", n));
}
bool SchoolStomp::SubscribeBollinger(bool empty, int n)
{
    return SubscribeTopic(Numbered(empty ? "/topic/bollingerEmpty." : "/topic/bollinger.", n));
}

SchoolStomp::SubPool* SchoolStomp::GetRaise(bool flag)
{
    // True selects topic 1 and false topic 2, not 1 and 0.
    return Find<SubPool>(flag ? "/topic/raise.1" : "/topic/raise.2");
}
bool SchoolStomp::SubscribeRaise(bool flag)
{
    return SubscribeTopic(flag ? "/topic/raise.1" : "/topic/raise.2");
}

SchoolStomp::SubPoolBatteryWatch* SchoolStomp::GetPoolFilter(bool empty)
{
    return Find<SubPoolBatteryWatch>(empty ? "/topic/poolEmptyFilter" : "/topic/poolFilter");
}
bool SchoolStomp::SubscribePoolFilter(bool empty)
{
    return SubscribeTopic(empty ? "/topic/poolEmptyFilter" : "/topic/poolFilter");
}

SchoolStomp::SubStockItem* SchoolStomp::GetRebotLog(bool empty, int n)
{
    return Find<SubStockItem>(Numbered(empty ? "/topic/rebotEmptyLog." : "/topic/rebotLog.", n));
}
bool SchoolStomp::SubscribeRebotLog(bool empty, int n)
{
    return SubscribeTopic(Numbered(empty ? "/topic/rebotEmptyLog." : "/topic/rebotLog.", n));
}

SchoolStomp::SubBatteryWatch* SchoolStomp::GetBatteryCodeTable(const std::string& code)
{
    // A row 6 topic with its own class; GetCodeTable and GetBattery read single numbers from row 1
    // instead.
    return Find<SubBatteryWatch>("/topic/batteryCodeTable." + code);
}
bool SchoolStomp::SubscribeBatteryCodeTable(const std::string& code)
{
    return SubscribeTopic("/topic/batteryCodeTable." + code);
}

SchoolStomp::SubOHLC* SchoolStomp::GetOHLC(const std::string& code)
{
    return Find<SubOHLC>("/topic/OHLC." + code);
}
bool SchoolStomp::SubscribeOHLC(const std::string& code)
{
    return SubscribeTopic("/topic/OHLC." + code);
}

SchoolStomp::SubStockMatchFive* SchoolStomp::GetStockMatch5(const std::string& code)
{
    return Find<SubStockMatchFive>("/topic/stockMatch5." + code);
}
bool SchoolStomp::SubscribeStockMatch5(const std::string& code)
{
    return SubscribeTopic("/topic/stockMatch5." + code);
}

SchoolStomp::SubDeathCross* SchoolStomp::GetDeathCross(const std::string& code)
{
    return Find<SubDeathCross>("/topic/deathCross." + code);
}
bool SchoolStomp::SubscribeDeathCross(const std::string& code)
{
    return SubscribeTopic("/topic/deathCross." + code);
}

SchoolStomp::SubNotification* SchoolStomp::GetPCPusher(const std::string& key)
{
    // SubNotification declares no data of its own; the pushed records are read through
    // Notifications() or TakeUnreadNotification.
    return Find<SubNotification>(kPusherPrefix + key);
}
bool SchoolStomp::SubscribePCPusher(const std::string& key)
{
    return SubscribeTopic(kPusherPrefix + key);
}

SchoolStomp::SubPoolWarning* SchoolStomp::GetWarning(int kind)
{
    // Keeps the index inside the four-entry table; a kind outside 0 to 3 looks the same to the
    // caller as a topic without a message yet.
    if (kind < 0 || kind > 3)
        return nullptr;
    return Find<SubPoolWarning>(kWarningTopics[kind]);
}
bool SchoolStomp::SubscribeWarning(int kind)
{
    if (kind < 0 || kind > 3)
        return false;
    return SubscribeTopic(kWarningTopics[kind]);
}

SchoolStomp::SubPoolBatteryWatch* SchoolStomp::GetSignalBoard(int kind)
{
    if (kind < 0 || kind > 3)
        return nullptr;
    return Find<SubPoolBatteryWatch>(kSignalTopics[kind]);
}
bool SchoolStomp::SubscribeSignalBoard(int kind)
{
    if (kind < 0 || kind > 3)
        return false;
    return SubscribeTopic(kSignalTopics[kind]);
}

// ---- pools ----

SchoolStomp::PoolItem* SchoolStomp::FindPoolItem(const std::string& code, bool shortSide)
{
    // The lowest-numbered pool holding the code wins, so a stock in pools 1 and 3 yields the item
    // from pool 1. Pools without a message yet are skipped.
    for (int n = 1; n <= 3; ++n) {
        SubPool* pool = GetPool(n, shortSide);
        if (!pool)
            continue;
        if (RefPtr<PoolItem> item = pool->items.FindByKey(code))
            return item.Get();
    }
    return nullptr;
}

SchoolStomp::PoolItem* SchoolStomp::FindPoolV5Item(const std::string& code, bool shortSide)
{
    for (int n = 1; n <= 5; ++n) {
        SubPool* pool = GetPoolV5(n, shortSide);
        if (!pool)
            continue;
        // As in FindPoolItem, the returned pointer carries no reference of its own; the pool's
        // list is what keeps the item alive.
        if (RefPtr<PoolItem> item = pool->items.FindByKey(code))
            return item.Get();
    }
    return nullptr;
}

namespace {

// Appends to out without clearing it, so calls for several pools add up. Each entry is a RefPtr,
// so a collected item stays valid even if its pool later drops it.
void CollectFrom(SchoolStomp::SubPool* pool, std::vector<RefPtr<SchoolStomp::PoolItem>>& out)
{
    if (!pool)
        return;
    for (uint32_t i = 0;; ++i) {
        RefPtr<SchoolStomp::PoolItem> item = pool->items.Get(i);
        if (!item)
            break;
        out.push_back(std::move(item));
    }
}

void SortNewestFirst(std::vector<RefPtr<SchoolStomp::PoolItem>>& items)
{
    // A positive difference puts a ahead of b. The comparison must stay strict: std::sort requires
    // that equal times compare false both ways, and it leaves the order of such items unspecified.
    std::sort(items.begin(), items.end(), [](const RefPtr<SchoolStomp::PoolItem>& a,
                                             const RefPtr<SchoolStomp::PoolItem>& b) {
        return TimeUtil::DiffSeconds(a->time, b->time) > 0;
    });
}

} // namespace

// Earlier contents of out are discarded. Duplicates are kept: a stock present in two pools appears
// twice.
void SchoolStomp::CollectPoolItems(std::vector<RefPtr<PoolItem>>& out, bool shortSide)
{
    out.clear();
    for (int n = 1; n <= 3; ++n)
        CollectFrom(GetPool(n, shortSide), out);
    // Sorting waits until the pools are joined, because the order within single pools says nothing
    // about the merged list.
    SortNewestFirst(out);
}

void SchoolStomp::CollectPoolV5Items(std::vector<RefPtr<PoolItem>>& out, bool shortSide)
{
    out.clear();
    for (int n = 1; n <= 5; ++n)
        CollectFrom(GetPoolV5(n, shortSide), out);
    SortNewestFirst(out);
}

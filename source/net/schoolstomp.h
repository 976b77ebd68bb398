#pragma once
#include "Vexo/base/refcountable.h"
#include "source/frame/instanceslot.h"
#include "source/frame/resultcodes.h"
#include "source/frame/stringids.h"
#include "source/net/gcarray.h"
#include "source/net/kezstompclient.h"
#include "source/net/subscription.h"

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

class AppNotification;
class HTTPConnection;
class HTTPRequest;
class InternetState;
class MarkupNode;

// The School service's real-time feed: a STOMP client whose CONNECT carries
// no token and whose MESSAGE frames become data objects of eleven classes
// chosen by the destination's prefix, plus the feed host's plain GET data
// sets (battery, warnings, pool histories, new highs and lows, market counts,
// winds) kept in lists of its own.
//
// Data objects appear with the first MESSAGE of their topic and go with
// Disconnect. Events (broadcast to every window, carrying the topic text as
// an owned copy): 8192 a data object changed, 8193 a pushed notification
// arrived, 8194 a socket error. The GET requests post 4116 to 4121 to the
// window that asked, with the error code as value.
class SchoolStomp : public KezStompClient {
public:
    enum Event : int { kDataEvent = 8192, kNotificationEvent = 8193, kErrorEvent = 8194 };
    enum Message : int {
        kMsgBattery = 4116,
        kMsgWarnings = 4117,
        kMsgPoolHistory = 4118,
        kMsgHL = 4119,
        kMsgMarket = 4120,
        kMsgWind = 4121,
    };
    enum ErrorCode : int {
        kErrorUnusableReply = StringId::kErrorUnusableReply,
        kErrorTransport = ResultCode::kTransport,
        kErrorOffline = StringId::kErrorOffline
    };

    // The battery-watch history of one stock and the pushed notifications
    // accumulate; past these sizes the oldest entries go.
    static constexpr int kMaxBatteryWatchItems = 2000;
    static constexpr int kMaxNotifications = 500;

    // ---- records ----

    struct BatteryWatchItem : RefCountable {
        std::string time;
        int32_t battery = 0;
        int32_t codeTable = 0;
        const std::string& Key() const { return time; }
        void FromJson(MarkupNode& node);
    };

    struct MarketUpDownData : RefCountable {
        int32_t UpCount = 0;
        int32_t DownCount = 0;
        int32_t HCount = 0;
        int32_t LCount = 0;
        void FromJson(MarkupNode& node);
    };

    struct Notification : RefCountable {
        std::string id;
        int32_t type = 0;
        std::string content;
        std::string time;
        bool shown = false;
        const std::string& Key() const { return id; }
        void FromJson(MarkupNode& node);
    };

    struct PoolItem : RefCountable {
        PoolItem() { time = tm{}; }
        std::string stockNo;
        std::string stockName;
        tm time;
        float price = 0.0f;
        float pxSpread = 0.0f;
        float pxSpreadRate = 0.0f;
        std::string spreadType;
        const std::string& Key() const { return stockNo; }
        void FromJson(MarkupNode& node);
    };

    struct StockItem : RefCountable {
        std::string stockNo;
        std::string stockName;
        const std::string& Key() const { return stockNo; }
        virtual void FromJson(MarkupNode& node);
    };

    struct StockBatteryWatchItem : StockItem {
        int32_t battery = 0;
        int32_t codeTable = 0;
        void FromJson(MarkupNode& node) override;
    };

    struct StockWind : RefCountable {
        std::string stockNo;
        float wind = 0.0f;
        const std::string& Key() const { return stockNo; }
        void FromJson(MarkupNode& node);
    };

    struct WarningItem : RefCountable {
        std::string stockNo;
        std::vector<std::string> data;
        const std::string& Key() const { return stockNo; }
        void FromJson(MarkupNode& node);
    };

    struct StockBatteryWatchAllInOne : RefCountable {
        std::string stockNo;
        int32_t battery = 0, codeTable = 0;
        float deathCrossKeyMKVal = 0, deathCrossKeyVal = 0, MA5 = 0, MA3 = 0, major = 0, average = 0;
        int32_t shortMa = 0, longMa = 0;
        float H2Val = 0, L2Val = 0, MA5Val = 0, HL2Val = 0, beforeVolume = 0, volume5 = 0, MarketValueAvg = 0,
              turnover = 0;
        float mv3 = 0, mv5 = 0, mv15 = 0, mv30 = 0, mv60 = 0, mvDay = 0;
        int32_t mv3Count = 0, mv5Count = 0, mv15Count = 0, mv30Count = 0, mv60Count = 0, mvDayCount = 0;
        float H1Val = 0, L1Val = 0, mvHistory5 = 0, mvHistory60 = 0, dayTrading = 0, buyProportion = 0,
              buyProportion3 = 0, sellProportion = 0, sellProportion3 = 0, bollingerUp1 = 0, bollingerUp2 = 0,
              bollingerDown1 = 0, bollingerDown2 = 0, k1mPrice = 0;
        const std::string& Key() const { return stockNo; }
        void FromJson(MarkupNode& node);
    };

    // ---- data objects of the topics ----

    // The School classes parse the whole body themselves and never count as empty.
    class SchoolSubscription : public Subscription {
    public:
        bool IsEmpty() const override { return false; }
        bool ParseBody(const std::string&) override { return false; }
    };

    class SubInteger : public SchoolSubscription {
    public:
        void ParseContent(const std::string& body) override;
        int32_t value = 0;
    };

    class SubFloat : public SchoolSubscription {
    public:
        void ParseContent(const std::string& body) override;
        float value = 0.0f;
    };

    class SubPool : public SchoolSubscription {
    public:
        explicit SubPool(bool sortedItems) : sorted(sortedItems) {}
        void ParseContent(const std::string& body) override;
        // Newest first.
        void SortItems();
        int32_t result = 0;
        GCArray<PoolItem> items;
        bool sorted = false;
    };

    class SubPoolWarning : public SchoolSubscription {
    public:
        void ParseContent(const std::string& body) override;
        GCArray<WarningItem> pools[4];
    };

    class SubBatteryWatch : public SchoolSubscription {
    public:
        void ParseContent(const std::string& body) override;
        GCArray<BatteryWatchItem> items;
    };

    class SubPoolBatteryWatch : public SchoolSubscription {
    public:
        explicit SubPoolBatteryWatch(std::string key) : listKey(std::move(key)) {}
        void ParseContent(const std::string& body) override;
        int32_t result = 0;
        GCArray<StockBatteryWatchItem> items;
        std::string listKey;
    };

    class SubStockItem : public SchoolSubscription {
    public:
        void ParseContent(const std::string& body) override;
        GCArray<StockItem> items;
    };

    class SubOHLC : public SchoolSubscription {
    public:
        void ParseContent(const std::string& body) override;
        float mv3 = 0, mv5 = 0, mv15 = 0, mv30 = 0, mv60 = 0, mvDay = 0;
        int32_t mv3Count = 0, mv5Count = 0, mv15Count = 0, mv30Count = 0, mv60Count = 0, mvDayCount = 0;
        int32_t result = 0;
    };

    class SubStockMatchFive : public SchoolSubscription {
    public:
        struct Pair {
            float price = 0.0f;
            int32_t volume = 0;
        };
        void ParseContent(const std::string& body) override;
        std::vector<Pair> pairs;
    };

    class SubDeathCross : public SchoolSubscription {
    public:
        void ParseContent(const std::string& body) override;
        float deathCross = 0.0f;
        int32_t triggerLong = 0;
        int32_t triggerShort = 0;
    };

    class SubNotification : public SchoolSubscription {
    public:
        void ParseContent(const std::string& body) override;
    };

    // ---- the client ----

    explicit SchoolStomp(HTTPConnection* connection);
    ~SchoolStomp() override;

    static SchoolStomp* Instance() { return instance_.Get(); }
    // Tests swap in the platform's connectivity; null restores the platform's own.
    static void SetInternetState(InternetState* internet);

    std::string GetUrl() override;
    void OnSocketOpen() override;
    void OnMessage(const std::string& id, const std::string& destination, const std::string& body) override;
    // Waits for a worker delivering a day history before the objects go.
    void ClearSubscriptions() override;
    static void OnError(WsClient::WebSocket* socket, const WsClient::Error& error);

    bool SubscribeTopic(const std::string& topic);
    // The first notification not shown yet (marked shown when asked); null
    // when all are. The list keeps the record alive.
    static Notification* TakeUnreadNotification(bool markShown);
    static GCArray<Notification>& Notifications();

    // The class a destination's messages go to (row of the routing table,
    // 1 to 15), or 0 when no row matches.
    static int RouteOf(const std::string& destination);

    // Topics: find (null until the first message) and subscribe.
    SubInteger* GetCodeTable(const std::string& code);
    bool SubscribeCodeTable(const std::string& code);
    SubInteger* GetBattery(const std::string& code, bool amountOfYesterday);
    bool SubscribeBattery(const std::string& code, bool amountOfYesterday);
    SubFloat* GetAveragePrice(const std::string& code);
    bool SubscribeAveragePrice(const std::string& code);
    SubFloat* GetFivekHigh(const std::string& code);
    bool SubscribeFivekHigh(const std::string& code);
    SubFloat* GetMacd(const std::string& code, int n);
    bool SubscribeMacd(const std::string& code, int n);
    SubPool* GetPool(int n, bool shortSide);
    bool SubscribePool(int n, bool shortSide);
    SubPool* GetPoolV5(int n, bool shortSide);
    bool SubscribePoolV5(int n, bool shortSide);
    SubPool* GetPoolHistory(bool shortSide);
    bool SubscribePoolHistory(bool shortSide);
    SubPool* GetPoolHistoryDaily(const std::string& date, bool shortSide);
    bool SubscribePoolHistoryDaily(const std::string& date, bool shortSide);
    SubPool* GetPoolHistoryDailyV5(const std::string& id, bool shortSide);
    SubPool* GetGap(bool high);
    bool SubscribeGap(bool high);
    SubPool* GetDailyStock(bool empty);
    bool SubscribeDailyStock(bool empty);
    SubPool* GetBollinger(bool empty, int n);
    bool SubscribeBollinger(bool empty, int n);
    SubPool* GetRaise(bool flag);
    bool SubscribeRaise(bool flag);
    SubPoolBatteryWatch* GetPoolFilter(bool empty);
    bool SubscribePoolFilter(bool empty);
    SubStockItem* GetRebotLog(bool empty, int n);
    bool SubscribeRebotLog(bool empty, int n);
    SubBatteryWatch* GetBatteryCodeTable(const std::string& code);
    bool SubscribeBatteryCodeTable(const std::string& code);
    SubOHLC* GetOHLC(const std::string& code);
    bool SubscribeOHLC(const std::string& code);
    SubStockMatchFive* GetStockMatch5(const std::string& code);
    bool SubscribeStockMatch5(const std::string& code);
    SubDeathCross* GetDeathCross(const std::string& code);
    bool SubscribeDeathCross(const std::string& code);
    SubNotification* GetPCPusher(const std::string& key);
    bool SubscribePCPusher(const std::string& key);
    SubPoolWarning* GetWarning(int kind);
    bool SubscribeWarning(int kind);
    SubPoolBatteryWatch* GetSignalBoard(int kind);
    bool SubscribeSignalBoard(int kind);

    // Pools 1 to 3 (V5: 1 to 5) of one side; pool 4 is never searched.
    PoolItem* FindPoolItem(const std::string& code, bool shortSide);
    PoolItem* FindPoolV5Item(const std::string& code, bool shortSide);
    void CollectPoolItems(std::vector<RefPtr<PoolItem>>& out, bool shortSide);
    void CollectPoolV5Items(std::vector<RefPtr<PoolItem>>& out, bool shortSide);

    // ---- the feed host's GET data sets ----

    static std::string MakeHttpUrl(const std::string& name);
    bool RequestBattery();
    bool RequestWarningsV5(int kind);
    bool RequestPoolHistoryV5(bool shortSide);
    bool RequestHL(int type);
    bool RequestMarket();
    bool RequestWind();
    bool RequestPoolHistoryDailyV5(const std::string& id, bool shortSide);
    static bool ParseHttpReply(HTTPRequest* request, MarkupNode& node, int& code);
    // Completions of the data sets (HTTP workers).
    static void OnBattery(HTTPRequest* request);
    static void OnWarnings(HTTPRequest* request);
    static void OnPoolHistory(HTTPRequest* request);
    static void OnHL(HTTPRequest* request);
    static void OnMarket(HTTPRequest* request);
    static void OnWind(HTTPRequest* request);
    static void OnPoolHistoryDaily(HTTPRequest* request);

    // Reads of the up/down counts (written by a worker).
    MarketUpDownData GetMarketUpDown() const;

    GCArray<StockBatteryWatchAllInOne> allInOneList;
    GCArray<WarningItem> warningLists[4];
    GCArray<PoolItem> poolHistoryLists[2];
    GCArray<StockItem> hlList;
    GCArray<StockWind> windList;

private:
    template <class T>
    T* Find(const std::string& topic)
    {
        return static_cast<T*>(FindSubscription(topic));
    }
    bool SendGet(HTTPRequest* request, void (*handler)(HTTPRequest*));

    static InstanceSlot<SchoolStomp> instance_;

    HTTPConnection* httpConnection_ = nullptr;
    mutable std::mutex marketLock_;
    MarketUpDownData marketUpDown_;
    // Held across find-or-create and parse in OnMessage, and by
    // ClearSubscriptions: a worker never parses into an object a disconnect
    // has handed over for deletion, nor creates one twice.
    std::recursive_mutex messageLock_;
};

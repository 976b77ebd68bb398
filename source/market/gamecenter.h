#pragma once
#include "Vexo/base/refcountable.h"
#include "source/frame/appevents.h"
#include "source/frame/resultcodes.h"
#include "source/frame/stringids.h"
#include "source/market/memberinfo.h"
#include "source/net/gcarray.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AppNotification;
class HTTPConnection;
class HTTPRequest;
class InternetState;
class MarkupNode;
class RTContext;

// The client of the management service and of the market data centre. Screens
// call its builders on the main thread; each builder sends one request through
// the HTTP connection, and the request's completion handler, on the worker that
// ran it, checks and decodes the reply, fills a list or a result, and posts the
// operation's message (value: an error code) to the request's window.
//
// One main instance for the process, plus one per additional window (made by
// the copy constructor); GameCenter::Get finds the instance of the current
// window. Process-wide values (bearer token, login state, member record,
// trading-day flag) are written on workers and read on the main thread; they
// are published under one lock and read as copies.
class GameCenter {
public:
    // Messages posted to the request's window (value: error code unless said).
    enum Message : int {
        // kMsgForcedSignOut and kMsgBusy: see source/frame/appevents.h.
        kMsgLogin = 67,
        kMsgSignUp = 68,
        kMsgCheckAccount = 69,
        kMsgBindDevice = 70,
        kMsgCheckVersion = 71,     // data: flags (bit 0 current, bit 1 update version newer)
        kMsgVersionNotes = 72,     // value 0 or -1
        kMsgFeedbackMail = 74,
        kMsgStockGroups = 80,
        kMsgSaveStockGroups = 82,
        kMsgSmsCode = 98,
        kMsgChangePassword = 101,
        kMsgPasswordReset = 102,
        kMsgToken = 159,
    };

    // Error codes besides 0 (success), HTTP 400..500 and the service's results.
    enum ErrorCode : int {
        kErrorNoResult = -1,
        kErrorUnusableReply = StringId::kErrorUnusableReply,
        kErrorTransport = ResultCode::kTransport,
        kErrorOffline = StringId::kErrorOffline,
        kErrorNotJson = StringId::kErrorNotJson,
    };

    // The system member that owns the default watch-list groups.
    static constexpr const char* kDefaultGroupsMemberId = "20210616172222798329";

    // One stock of a watch-list group.
    class Stock : public RefCountable {
    public:
        const std::string& Key() const { return stock_no; }
        void FromJson(MarkupNode& row);
        void ToJson(MarkupNode& node) const;

        std::string stock_no;
        int32_t sort = 0;
    };

    // One named watch-list group, its stocks kept ordered by `sort`.
    class StockGroup : public RefCountable {
    public:
        const std::string& Key() const { return id; }
        // Reads id, name and sort when present, replaces the stocks and sorts them.
        void FromJson(MarkupNode& row);
        void ToJson(MarkupNode& node) const;
        // Every stock's sort becomes its index.
        void Renumber();
        std::vector<std::string> GetSymbols() const;

        std::string id;
        std::string name;
        int32_t sort = -1;
        GCArray<Stock> stockList;
    };

    // The main instance: both refresh timers start (0.1 s and 0.2 s).
    explicit GameCenter(HTTPConnection* connection);
    // The instance of an additional window: only the connection is shared,
    // everything else starts empty and the timers at 0.
    GameCenter(const GameCenter& main);
    GameCenter& operator=(const GameCenter&) = delete;
    // Clears the registration in its window context, then waits for the
    // replies still using the instance (InstanceOf); never touches the main
    // instance pointer.
    virtual ~GameCenter();

    // The instance registered for the current window context, else the main one.
    static GameCenter* Get();
    static GameCenter* GetMain();
    // An instance a reply's worker is using: its window may close meanwhile,
    // and the instance then waits in its destructor until the worker is done.
    class InUse {
    public:
        explicit InUse(GameCenter* center) : center_(center) {}
        ~InUse();
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;

        GameCenter* operator->() const { return center_; }
        operator GameCenter*() const { return center_; }

    private:
        GameCenter* center_ = nullptr;
    };
    // The instance of the request's window (the main one when none), kept
    // for as long as the answer lives.
    static InUse InstanceOf(HTTPRequest* request);
    // Set by the application core after construction, cleared at shut-down.
    static void SetMain(GameCenter* instance);
    // The instance registered for the context, or null.
    static GameCenter* FindRegistered(const RTContext* context);

    // Account and device operations that screens override in tests.
    virtual bool SendFeedbackMail(int type, const std::string& content, const std::string& receiver,
                                  const std::string& subject);
    virtual bool BindDevice(const std::string& mobile);

    // Hands the request to the connection (re-homed to this instance's
    // window). The connection takes over the caller's reference on success;
    // on false the caller still owns it. With showBusy, message 27/1 is
    // posted before the hand-over (and 27/0 if the hand-over is refused), so
    // the indicator never sees the end before the begin.
    virtual bool Send(HTTPRequest* request, bool showBusy);
    // Decodes a management reply; true only for result 0.
    virtual bool CheckManagementReply(HTTPRequest* request, MarkupNode& reply, int& code);
    // Parses a data-centre reply; true when it is JSON.
    virtual bool CheckDataReply(HTTPRequest* request, MarkupNode& reply, int& code);
    // 9039 offline, the status for 400..500, else 9038.
    static int MapHttpError(HTTPRequest* request);
    // A reply's "result" text as a code: a whole decimal integer (blanks
    // around it allowed), anything else (a word, an empty text, out of
    // range) -1, so that no unreadable result passes for success.
    static int ParseResultCode(const std::string& text);
    // A symbol or other text made safe as one URL path segment.
    static std::string PathSegment(const std::string& text);

    // Signs out: login state 0, timers back to 0.1 s / 0.2 s, member record
    // reset, the member's groups emptied.
    void Logout();

    // Token and refresh timers (main instance, once per frame).
    void Update(float dt);
    bool RequestToken(bool showBusy);
    void ResetToken();
    bool RequestIsTradingDay(bool showBusy);
    // The reference-data refresh check: counted, then handed to the refresh
    // chain attached with SetRefreshHandler (its library sits above this one).
    void RefreshStockPresets();
    int RefreshCheckCount() const { return refreshChecks_.load(); }
    using RefreshHandler = void (*)(GameCenter& center);
    static void SetRefreshHandler(RefreshHandler handler);

    // Management request envelope.
    static void AddParam(HTTPRequest* request, const std::string& key, const std::string& value, bool checksum);
    static void AddIntParam(HTTPRequest* request, const std::string& key, int value, bool checksum);
    static void AddDeviceParams(HTTPRequest* request, bool checksum);
    static void AddMemberToken(HTTPRequest* request, bool checksum);
    static void AddFormField(HTTPRequest* request, const std::string& key, const std::string& value);
    static void SetFunctionCode(HTTPRequest* request, const std::string& functionCode);
    static bool BuildEncryptedData(const std::string& functionCode, const std::vector<std::string>& params,
                                   std::string& output, int keyLength = 16);
    // The plaintext envelope (before encryption) of the triples.
    static std::string BuildEnvelopeText(const std::string& functionCode, const std::vector<std::string>& params);
    static bool DecodeResponseData(HTTPRequest* request, const std::string& encoded, MarkupNode& reply,
                                   bool decrypt = true, int keyLength = 16);
    static bool FindParamValue(HTTPRequest* request, const std::string& key, std::string& value);

    // Account operations: the sign-in chain, registration, passwords, versions.
    bool Login(const std::string& account, const std::string& password);
    bool RequestMemberInfo();
    bool SignUp(const std::string& account, const std::string& mobile, const std::string& password,
                const std::string& passwordAgain, const std::string& code);
    bool CheckAccount(const std::string& account);
    bool RequestSmsCode(const std::string& mobile, int type);
    bool ChangePassword(const std::string& newPassword, const std::string& newPasswordAgain);
    bool RequestPasswordReset(const std::string& account);
    bool CheckVersion();
    bool FetchVersionNotes(const std::string& version);

    // Watch-list groups.
    bool RequestStockGroups(bool defaults);
    bool SaveStockGroups(const GCArray<StockGroup>& groups, bool showBusy);
    // What a successful save does with the groups it sent: StockGroups
    // becomes exactly the groups of the JSON array text. False, list
    // unchanged, when the text does not read back.
    static bool ApplySavedGroups(const std::string& jsonData);
    static GCArray<StockGroup>& StockGroups();
    static GCArray<StockGroup>& DefaultStockGroups();

    // Process-wide values, read as copies under their lock.
    static std::string GetToken();
    static int GetLoginState();
    static MemberInfo GetMemberInfo();
    static bool IsTradingDay();
    static bool IsTokenRequestInFlight();

    // This instance's texts, copied under its lock.
    std::string GetLastManagementMessage() const;
    std::string GetVersionNotes() const;
    float GetRefreshTimer() const { return refreshTimer_; }
    float GetTradingDayTimer() const { return tradingDayTimer_; }
    RTContext* GetContext() const { return context_; }
    HTTPConnection* GetConnection() const { return connection_; }

    // The device and connectivity services (the platform's by default);
    // tests put their own in. Null restores the platform's.
    static void SetPlatformServices(InternetState* internet, AppNotification* notification);
    // Resets every process-wide value (tests).
    static void ResetProcessState();

private:
    // Posts to the request's window; false when it has none or it closed.
    static bool Post(HTTPRequest* request, int id, int value, intptr_t data, std::string text = std::string());
    // A new management request carrying the completion handler.
    HTTPRequest* NewManagementRequest();
    // Sets the function code, then sends with show-busy; releases on refusal.
    bool SendManagement(HTTPRequest* request, const std::string& functionCode, bool showBusy);
    // Releases the request when the send is refused.
    bool SendOwned(HTTPRequest* request, bool showBusy);
    // Send, with or without the watch for a refused bearer token.
    bool Dispatch(HTTPRequest* request, bool showBusy, bool watchToken);
    // A data-centre request refused with 401 does not go back to its screen
    // at once: it waits for one new token and is sent again with it, so the
    // figures return as soon as the services take the new token.
    static void WatchForRefusedToken(HTTPRequest* request);
    // True when the refused request was sent again or waits for the token
    // (its handler then runs with the later reply, not with this one).
    static bool HoldRefused(HTTPRequest* request, const std::function<void(HTTPRequest*)>& handler);
    // The same request sent again with the token; false when it could not go.
    bool Repeat(const HTTPRequest& refused, const std::function<void(HTTPRequest*)>& handler, const std::string& token);
    // Sends the token request once the caller has set the in-flight flag;
    // false (the flag still set) when it could not go.
    bool SendTokenRequest(bool showBusy);
    // After a token reply: the waiting requests sent again (when a token came)
    // or handed their refusal.
    static void ReleaseWaitingForToken(bool tokenCame);
    // Forgets, without their handlers, the waiting requests of a window.
    static void DropWaitingForToken(const RTContext* context);
    void Register();

    // Completion handlers (HTTP workers).
    static void OnToken(HTTPRequest* request);
    static void OnTradingDay(HTTPRequest* request);
    static void OnLogin(HTTPRequest* request);
    static void OnMemberInfo(HTTPRequest* request);
    static void OnSignUp(HTTPRequest* request);
    static void OnVersion(HTTPRequest* request);
    static void OnVersionNotes(HTTPRequest* request);
    static void OnStockGroups(HTTPRequest* request);
    static void OnSaveStockGroups(HTTPRequest* request);
    // Check, then post the message with the code.
    static void OnPlainManagement(HTTPRequest* request, int message);
    static void ReadMemberInfo(MarkupNode& reply);

    RTContext* context_ = nullptr;
    HTTPConnection* connection_ = nullptr;
    // Workers using the instance now (InUse); guarded by the registry's lock.
    int uses_ = 0;
    // Written by this instance's handlers on workers, read on the main thread.
    std::atomic<float> refreshTimer_{0.0f};
    std::atomic<float> tradingDayTimer_{0.0f};
    // Seconds before the next token attempt after a failed one.
    float tokenRetryWait_ = 0.0f;
    int tokenFailuresSeen_ = 0;
    std::atomic<int> refreshChecks_{0};
    mutable std::mutex textLock_;
    std::string lastManagementMessage_;
    std::string versionNotes_;

    // ---- Company fundamentals, broker analysis and market-wide data ----
    // Records are defined in gamecentercompany.h, gamecentermarket.h and
    // gamecenterbroker.h (included at the end of this header). The GCArray
    // lists are filled under their own locks; the plain blocks (broker rows,
    // top 15, news, constituents, money flow, top lists) are built on the
    // worker and swapped in under resultLock_, and read as copies.
public:
    class BasicData;
    class PerformanceData;
    class MonthlyRevenue;
    class CapitalExpenditure;
    class SeasonDividendData;
    class ETF_DividendData;
    class CorporateData;
    class IndicatorData;
    class ShareHolder;
    class ShareHoldingDistribution;
    class SupervisorData;
    class SupervisorDetail;
    class StockChipData;
    class CalendarData;
    class PunishData;
    struct NewsItem;
    class MarketCorporateData;
    class TXFChipsData;
    class FutureVolumeRanking;
    class Industry;
    class IndustryStock;
    class NetSellBuyInShares;
    class PreOpenRanking;
    class StockRankingItem;
    class TodayCB;
    class UpDown;
    class TopLegalData;
    struct BrokerTopRow;
    struct BrokerTopLists;
    struct BrokerTradeRow;
    struct BuySellTop15Data;

    enum DataMessage : int {
        kMsgSectorStocks = 84,
        kMsgMoneyFlow = 85,
        kMsgMoneyFlowValue1 = 86,  // value: the float's bits (MoneyFlowFromMessage)
        kMsgMoneyFlowValue2 = 87,
        kMsgMoneyFlowValue3 = 88,
        kMsgTopLegal = 89,
        kMsgSectorLongRanking = 113,
        kMsgSectorShortRanking = 114,
        kMsgSectorSummary = 115,
        kMsgRealtimeRanking = 116,  // data 1 transaction, 0 money flow
        kMsgConstituents = 117,
        kMsgUpDownCount = 123,
        kMsgUpDownList = 124,
        kMsgUpDownTrendline = 125,
        kMsgCorporateData = 128,
        kMsgMarketCorporate = 129,
        kMsgMarketCorporateHistory = 130,
        kMsgSeasonDividends = 136,
        kMsgETFDividends = 137,
        kMsgIndicatorData = 138,
        kMsgSupervisorData = 140,
        kMsgSupervisorDetails = 141,
        kMsgCapitalExpenditure = 142,
        kMsgBasicData = 143,
        kMsgCalendar = 152,  // data 1 market calendar, 0 a stock's
        kMsgPunishData = 153,
        kMsgStockChips = 154,
        kMsgPreOpenPercent = 155,  // data 1 up list, 0 down list
        kMsgPreOpenVolume = 156,
        kMsgTodayCB = 158,
        kMsgNews = 167,
        kMsgFuturesVolumeRanking = 171,
        kMsgPerformanceData = 173,
        kMsgMonthlyRevenue = 174,
        kMsgHoldingDistribution = 175,
        kMsgShareHolders = 176,  // data 1 B rows, 2 A rows
        kMsgBuySellTop15 = 177,
        kMsgBrokerDaily = 179,
        kMsgBrokerLatestTop10 = 180,
        kMsgTXFChips = 181,
        kMsgStrategy10024 = 183,
        kMsgStrategy10025 = 184,
    };

    // Company fundamentals.
    bool RequestBasicData(const std::string& symbol, int count, bool showBusy);
    bool RequestPerformanceData(const std::string& symbol, int count, bool showBusy);
    bool RequestMonthlyRevenue(const std::string& symbol, int count, bool showBusy);
    bool RequestCapitalExpenditure(const std::string& symbol, bool showBusy);
    bool RequestSeasonDividends(const std::string& symbol, int count, bool showBusy);
    bool RequestETFDividends(const std::string& symbol, int count, bool showBusy);
    bool RequestCorporateData(const std::string& symbol, int count, bool showBusy);
    bool RequestIndicatorData(const std::string& symbol, int count, bool showBusy);
    bool RequestShareHoldingDistribution(const std::string& symbol, int count, bool showBusy);
    bool RequestSupervisorData(const std::string& symbol, int count, bool showBusy);
    bool RequestSupervisorDetails(const std::string& symbol, bool showBusy);
    bool RequestShareHoldersB(const std::string& symbol, bool showBusy);
    bool RequestShareHoldersA(const std::string& symbol, bool showBusy);
    bool RequestPunishData(const std::string& symbol, bool showBusy);
    // An empty symbol asks for the market calendar.
    bool RequestCalendar(const std::string& symbol, bool showBusy);
    bool RequestNews(const std::string& symbol, int count, bool showBusy);
    // Chip figures: the first data set, then (from its handler) the second.
    bool RequestStockChipData(const std::string& symbol);
    bool RequestStockChipDataB(const std::string& symbol);

    GCArray<BasicData>& BasicDataList() { return basicData_; }
    GCArray<PerformanceData>& PerformanceList() { return performance_; }
    GCArray<MonthlyRevenue>& MonthlyRevenueList() { return monthlyRevenue_; }
    GCArray<CapitalExpenditure>& CapitalExpenditureList() { return capitalExpenditure_; }
    GCArray<SeasonDividendData>& SeasonDividendList() { return seasonDividends_; }
    GCArray<ETF_DividendData>& ETFDividendList() { return etfDividends_; }
    GCArray<CorporateData>& CorporateList() { return corporate_; }
    // The symbol of the request whose reply last filled the corporate-data
    // list: every screen of the window shares the list, and the market page
    // must not take a stock's rows for the index's.
    std::string CorporateSymbol() const;
    // Whether the corporate-data list may be the symbol's: it holds rows and
    // no reply of another symbol's filled it (rows put there by hand count).
    bool HoldsCorporateOf(const std::string& symbol) const;
    GCArray<IndicatorData>& IndicatorList() { return indicators_; }
    GCArray<ShareHoldingDistribution>& HoldingDistributionList() { return holdingDistribution_; }
    GCArray<SupervisorData>& SupervisorList() { return supervisors_; }
    GCArray<SupervisorDetail>& SupervisorDetailList() { return supervisorDetails_; }
    // A new stock is on show: a company-data reply asked for before this
    // call fills nothing when it lands (its message still goes out), so a
    // slow reply for the previous stock never refills the emptied lists.
    void ForgetStockReplies();
    GCArray<ShareHolder>& ShareHolderList() { return shareHolders_; }
    GCArray<PunishData>& PunishList() { return punish_; }
    GCArray<CalendarData>& StockCalendarList() { return stockCalendar_; }
    GCArray<CalendarData>& MarketCalendarList() { return marketCalendar_; }
    GCArray<StockChipData>& StockChipList() { return stockChips_; }
    std::vector<NewsItem> GetNews() const;

    // Broker analysis.
    struct BuySellTop15Request {
        std::string symbol;
        int days = 0;
        std::string startDate;
        std::string endDate;
        bool showBusy = false;
    };
    bool RequestBrokerLatestTop10(const std::string& brokerId, bool showBusy);
    bool RequestBrokerDaily(const std::string& brokerId, const std::string& symbol, bool showBusy);
    bool RequestBuySellTop15(const BuySellTop15Request& args);
    BrokerTopLists GetBrokerTopLists() const;
    void ClearBrokerTopLists();
    BuySellTop15Data GetBuySellTop15() const;
    // Replaces the whole block at once, under its lock.
    void SetBuySellTop15(BuySellTop15Data data);
    void ClearBuySellTop15();

    // Market-wide data.
    enum RankingList : int { kRankingTse = 0, kRankingOtc, kRankingTseSell, kRankingOtcSell, kRankingLists };
    static constexpr int kSectorKinds = 4;
    static constexpr int kSectorPeriods = 4;  // 3, 5, 10 and 20 days
    bool RequestMarketCorporateData(bool showBusy);
    bool RequestMarketCorporateHistory(const std::string& symbol, int count, bool showBusy);
    bool RequestTXFChips(int count, bool showBusy);
    bool RequestBU1_10010(bool showBusy);
    bool RequestRealtimeRanking(bool transaction);
    // Kinds outside 0 to 3 are refused.
    bool RequestSectorSummary(int kind);
    bool RequestSectorLongRanking(int kind);
    bool RequestSectorShortRanking(int kind);
    bool RequestSectorStocks(int kind, const std::string& id);
    bool RequestStrategy10024(bool showBusy);
    bool RequestStrategy10025(bool showBusy);
    bool RequestMoneyFlow(bool showBusy);
    bool RequestFuturesVolumeRanking(bool showBusy);
    virtual bool RequestTopLegalData(bool showBusy);
    bool RequestUpDownCount(bool showBusy);
    bool RequestUpDownList(bool showBusy);
    bool RequestUpDownTrendline(bool showBusy);
    bool RequestPreOpenPercentRanking(bool up);
    bool RequestPreOpenVolumeRanking();
    bool RequestTodayCB();

    GCArray<MarketCorporateData>& MarketCorporateList() { return marketCorporate_; }
    GCArray<MarketCorporateData>& MarketCorporateHistoryList() { return marketCorporateHistory_; }
    GCArray<TXFChipsData>& TXFChipsList() { return txfChips_; }
    GCArray<StockRankingItem>& RankingItems(RankingList which) { return ranking_[which]; }
    // Null for a kind outside 0 to 3 or days other than 3, 5, 10, 20.
    GCArray<Industry>* SectorSummaryList(int kind, int days);
    GCArray<Industry>* SectorLongRankingList(int kind);
    GCArray<Industry>* SectorShortRankingList(int kind);
    GCArray<IndustryStock>& SectorStockList() { return sectorStocks_; }
    GCArray<NetSellBuyInShares>& Strategy10024List(bool buy) { return buy ? strategy10024Buy_ : strategy10024Sell_; }
    GCArray<NetSellBuyInShares>& Strategy10025List(bool buy) { return buy ? strategy10025Buy_ : strategy10025Sell_; }
    GCArray<FutureVolumeRanking>& FuturesVolumeList() { return futuresVolume_; }
    GCArray<UpDown>& UpDownList() { return upDown_; }
    GCArray<PreOpenRanking>& PreOpenPercentList(bool up) { return up ? preOpenUp_ : preOpenDown_; }
    GCArray<PreOpenRanking>& PreOpenVolumeList() { return preOpenVolume_; }
    GCArray<TodayCB>& TodayCBList() { return todayCB_; }
    std::vector<std::string> GetConstituents() const;
    // 0 to 2; 0 for any other index.
    float GetMoneyFlow(int index) const;
    // The float a money-flow value message (86 to 88) carries in its value.
    static float MoneyFlowFromMessage(int value);
    TopLegalData GetTopLegalData() const;
    void ClearTopLegalData();
    // Sign-out's share of this data: the market lists that belong to a member.
    void ClearMarketDataOnLogout();
    // A new stock's share of the per-stock data the pages show: its news
    // rows, the stored minute histories of every interval and the
    // price-volume lists of every span (each under its own lock).
    void ClearNews();
    void ClearKLineHistories();
    void ClearPriceVolumes();

private:
    // A data-centre request for base URL + path with the bearer header, or
    // null when there is no token (and one is needed).
    HTTPRequest* NewDataRequest(const std::string& path, int isGet = 1, bool needToken = true);
    using DataFill = std::function<void(GameCenter& self, MarkupNode& reply)>;
    // The common handler: reply check, fill on a usable reply, then the
    // message with the code (and data).
    static void CompleteData(HTTPRequest* request, int message, intptr_t data, const DataFill& fill);
    // The chip figures' second data set for the window of the first.
    bool SendStockChipDataB(const std::string& symbol, RTContext* context);
    bool SendFundamentals(const char* format, const std::string& symbol, int count, bool showBusy, int message,
                          const std::function<void(GameCenter&, MarkupNode&)>& fill, bool needSymbol = true);
    // The fill, run only while no new stock came on show since the request
    // was made (see ForgetStockReplies).
    DataFill ForCurrentStock(DataFill fill);
    bool SendSectorList(int kind, int which);
    static void FillUpDown(GameCenter& self, MarkupNode& reply, bool points);
    // The up/down list or its trend line (points): one reply shape for both.
    bool SendUpDownEntries(const char* path, int message, bool points, bool showBusy);

    mutable std::mutex resultLock_;
    // Bumped by ForgetStockReplies; a company-data fill runs under the lock
    // after checking it, so none lands between the bump and the emptying.
    std::mutex stockRepliesLock_;
    uint64_t stockRepliesEpoch_ = 0;  // under stockRepliesLock_
    GCArray<BasicData> basicData_;
    GCArray<PerformanceData> performance_;
    GCArray<MonthlyRevenue> monthlyRevenue_;
    GCArray<CapitalExpenditure> capitalExpenditure_;
    GCArray<SeasonDividendData> seasonDividends_;
    GCArray<ETF_DividendData> etfDividends_;
    GCArray<CorporateData> corporate_;
    std::string corporateSymbol_;  // under resultLock_
    GCArray<IndicatorData> indicators_;
    GCArray<ShareHoldingDistribution> holdingDistribution_;
    GCArray<SupervisorData> supervisors_;
    GCArray<SupervisorDetail> supervisorDetails_;
    GCArray<ShareHolder> shareHolders_;
    GCArray<PunishData> punish_;
    GCArray<CalendarData> stockCalendar_;
    GCArray<CalendarData> marketCalendar_;
    GCArray<StockChipData> stockChips_;
    std::vector<NewsItem> news_;
    std::unique_ptr<BrokerTopLists> brokerTops_ = std::make_unique<BrokerTopLists>();
    std::unique_ptr<BuySellTop15Data> top15_ = std::make_unique<BuySellTop15Data>();
    GCArray<MarketCorporateData> marketCorporate_;
    GCArray<MarketCorporateData> marketCorporateHistory_;
    GCArray<TXFChipsData> txfChips_;
    std::vector<std::string> constituents_;
    GCArray<StockRankingItem> ranking_[kRankingLists];
    GCArray<Industry> sectorSummary_[kSectorPeriods][kSectorKinds];
    GCArray<Industry> sectorLong_[kSectorKinds];
    GCArray<Industry> sectorShort_[kSectorKinds];
    GCArray<IndustryStock> sectorStocks_;
    GCArray<NetSellBuyInShares> strategy10024Buy_;
    GCArray<NetSellBuyInShares> strategy10024Sell_;
    GCArray<NetSellBuyInShares> strategy10025Buy_;
    GCArray<NetSellBuyInShares> strategy10025Sell_;
    float moneyFlow_[3] = {};
    GCArray<FutureVolumeRanking> futuresVolume_;
    GCArray<UpDown> upDown_;
    GCArray<PreOpenRanking> preOpenUp_;
    GCArray<PreOpenRanking> preOpenDown_;
    GCArray<PreOpenRanking> preOpenVolume_;
    GCArray<TodayCB> todayCB_;
    std::unique_ptr<TopLegalData> topLegal_ = std::make_unique<TopLegalData>();
    // ---- end of company, broker and market-wide data ----

    // ---- Candles, K-line history, quote details and warrants ----
    // Records are defined in gamecenterquotes.h (included at the end of this
    // header). Lists are GCArrays under their own locks; the minute history
    // texts, the price-volume lists and the symbols the chart lists hold are
    // guarded by chartLock_ and read as copies.
public:
    class CandleChartData;
    class StockMatch;
    class StockSellBuy;
    class DisposalReport;
    class LargeTradingData;
    class FundsNetFlowData;
    class WarrantCandle;
    class WarrantItem;
    class WarrantMoneyFlow;
    struct PriceVolume {
        float price = 0;
        int32_t volume = 0;
    };

    enum QuoteMessage : int {
        kMsgPriceVolumeSum = 119,
        kMsgCandles = 127,           // data: 1 day, 2 week, 3 month
        kMsgQuoteMatch = 161,
        kMsgSellBuyDetailFailed = 162,
        kMsgMatchDetailsFailed = 163,
        kMsgMinuteKBarsFailed = 164,
        kMsgKLineHistory = 165,      // data: the interval
        kMsgSellBuyMinutes = 168,
        kMsgSellBuy = 169,
        kMsgSellBuyGroup = 172,
        kMsgWarrantIssues = 186,
        kMsgWarrantMoneyFlow = 187,
        kMsgWarrantCandles = 188,
        kMsgDisposalNotices = 189,
    };
    // Candle periods (message 127's data).
    enum CandlePeriod : int { kCandleDay = 1, kCandleWeek = 2, kCandleMonth = 3 };
    static constexpr int kKLineIntervals[6] = {1, 3, 5, 15, 30, 60};
    static constexpr int kPriceVolumeSpans = 8;
    static const char* const kPriceVolumeSpanKeys[kPriceVolumeSpans];

    // Candles and K-line history. With handOver the result goes to the stock
    // feed instead of this instance's lists.
    bool RequestCandles(const std::string& symbol, int count, bool showBusy, bool handOver);
    bool RequestCandlesB(const std::string& symbol, int count, bool showBusy, bool handOver);
    bool RequestCandlesA(const std::string& symbol, int count, bool showBusy, bool handOver);
    bool RequestKLineHistory(int interval, const std::string& symbol, int recent, bool handOver);
    bool RequestMinuteKBars(const std::string& symbol, bool showBusy);
    // The day's per-minute fund flow of a stock: kept in FundsNetFlowList and
    // handed to the stock feed; message 168 with the code either way.
    bool RequestSellBuyMinutes(const std::string& symbol, bool showBusy = false);

    // Quote details.
    bool RequestMatch(const std::vector<std::string>& symbols, bool showBusy);
    bool RequestSellBuy(const std::vector<std::string>& symbols, bool showBusy);
    bool RequestDisposalNotices(const std::vector<std::string>& symbols);
    bool RequestMatchDetails(const std::string& symbol, const std::string& exchange, bool showBusy);
    bool RequestStockSellBuyDetail(const std::string& symbol, bool showBusy);
    bool RequestLastAverageVolume(const std::string& symbol, bool showBusy);
    bool RequestStockFuturesMatch(const std::vector<std::string>& codes, bool showBusy);
    bool RequestPriceVolumeSum(const std::string& symbol, bool showBusy);
    bool RequestSellBuyGroup(const std::string& symbol, bool showBusy);

    // Warrants.
    bool RequestWarrantCandles(const std::string& symbol, int count);
    bool RequestWarrantIssues(const std::string& symbol);
    bool RequestWarrantMoneyFlowAll();

    // period: kCandleDay, kCandleWeek or kCandleMonth (others give the daily list).
    GCArray<CandleChartData>& CandleList(int period);
    // The symbol whose candles the period's list holds ("" before the first
    // reply): a reader checks it so a late reply for another stock is not
    // drawn as this one's.
    std::string CandleSymbol(int period) const;
    void SetCandleSymbol(int period, const std::string& symbol);
    // The stored minute history of an interval (1, 3, 5, 15, 30, 60; "" for
    // others) and, when symbol is given, the symbol it belongs to.
    std::string GetKLineHistory(int interval, std::string* symbol = nullptr) const;
    // Stores an interval's minute history as a reply does (other intervals: nothing).
    void SetKLineHistory(int interval, const std::string& symbol, std::string text);
    // A copy of one span's price-volume list (0 .. 7, kPriceVolumeSpanKeys order).
    std::vector<PriceVolume> GetPriceVolumes(int span) const;
    // Stores one span's list as a reply does (other spans: nothing).
    void SetPriceVolumes(int span, std::vector<PriceVolume> list);
    GCArray<StockMatch>& MatchList() { return matchList_; }
    GCArray<StockSellBuy>& SellBuyList() { return sellBuyList_; }
    GCArray<DisposalReport>& DisposalList() { return disposalList_; }
    GCArray<LargeTradingData>& LargeTradingList() { return largeTrading_; }
    GCArray<FundsNetFlowData>& FundsNetFlowList() { return fundsNetFlow_; }
    GCArray<WarrantCandle>& WarrantCandleList() { return warrantCandles_; }
    GCArray<WarrantItem>& WarrantIssueList() { return warrantIssues_; }
    GCArray<WarrantMoneyFlow>& WarrantMoneyFlowList() { return warrantMoneyFlow_; }

    // The minute label of an hhmm value: string 11 of the next minute.
    static std::string NextMinuteLabel(int hhmm);
    // {"<member>":["a","b"]} of the texts, no escaping (stock codes).
    static std::string SymbolListBody(const char* member, const std::vector<std::string>& symbols);

private:
    bool SendCandles(int period, const std::string& symbol, int count, bool showBusy, bool handOver);
    bool SendQuoteDetail(const std::string& path, const std::vector<std::string>& arguments, bool showBusy,
                         void (*handler)(HTTPRequest*));
    bool SendSymbolList(const char* path, const char* member, const std::vector<std::string>& symbols,
                        bool showBusy, void (*handler)(HTTPRequest*));
    static void OnCandles(HTTPRequest* request, int period);
    static void OnKLineHistory(HTTPRequest* request);
    static void OnMinuteKBars(HTTPRequest* request);
    static void OnSellBuyMinutes(HTTPRequest* request);
    static void OnMatch(HTTPRequest* request);
    static void OnSellBuy(HTTPRequest* request);
    static void OnDisposalNotices(HTTPRequest* request);
    static void OnMatchDetails(HTTPRequest* request);
    static void OnStockSellBuyDetail(HTTPRequest* request);
    static void OnLastAverageVolume(HTTPRequest* request);
    static void OnStockFuturesMatch(HTTPRequest* request);
    static void OnPriceVolumeSum(HTTPRequest* request);
    static void OnSellBuyGroup(HTTPRequest* request);
    static void OnWarrantCandles(HTTPRequest* request);
    static void OnWarrantIssues(HTTPRequest* request);
    static void OnWarrantMoneyFlow(HTTPRequest* request);

    GCArray<CandleChartData> dailyCandles_;
    GCArray<CandleChartData> weeklyCandles_;
    GCArray<CandleChartData> monthlyCandles_;
    GCArray<StockMatch> matchList_;
    GCArray<StockSellBuy> sellBuyList_;
    GCArray<DisposalReport> disposalList_;
    GCArray<LargeTradingData> largeTrading_;
    GCArray<FundsNetFlowData> fundsNetFlow_;
    GCArray<WarrantCandle> warrantCandles_;
    GCArray<WarrantItem> warrantIssues_;
    GCArray<WarrantMoneyFlow> warrantMoneyFlow_;
    mutable std::mutex chartLock_;
    std::string candleSymbols_[3];
    std::string klineHistory_[6];
    std::string klineHistorySymbols_[6];
    std::vector<PriceVolume> priceVolumes_[kPriceVolumeSpans];
    // ---- end of candles, K-line history, quote details and warrants ----
};

// The data-centre records nested above (company, market-wide and broker data).
#include "source/market/gamecenterbroker.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecentermarket.h"
// The candle, quote-detail and warrant records nested above.
#include "source/market/gamecenterquotes.h"

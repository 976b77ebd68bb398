#pragma once
#include "Vexo/base/refcountable.h"
#include "source/market/gcarray.h"
#include "source/market/memberinfo.h"

#include <atomic>
#include <cstdint>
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
        kMsgForcedSignOut = 2,     // text: the service's message
        kMsgBusy = 27,             // value 1 begin, 0 end; data: the request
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
        kErrorUnusableReply = 9037,
        kErrorTransport = 9038,
        kErrorOffline = 9039,
        kErrorNotJson = 9049,
    };

    // Forced sign-out results of the management service.
    static constexpr int kResultSignedOutElsewhere = 912;
    static constexpr int kResultSessionEnded = 943;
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
    // Clears the registration in its window context; never touches the main
    // instance pointer.
    virtual ~GameCenter();

    // The instance registered for the current window context, else the main one.
    static GameCenter* Get();
    static GameCenter* GetMain();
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
    // The instance of the request's window (the main one when none).
    static GameCenter* InstanceOf(HTTPRequest* request);
    static void ReadMemberInfo(MarkupNode& reply);

    RTContext* context_ = nullptr;
    HTTPConnection* connection_ = nullptr;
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
};

#pragma once
#include "Vexo/base/refcountable.h"
#include "source/frame/appevents.h"
#include "source/frame/instanceslot.h"
#include "source/frame/resultcodes.h"
#include "source/frame/stringids.h"
#include "source/net/gcarray.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class AppNotification;
class HTTPConnection;
class HTTPRequest;
class InternetState;
class MarkupNode;

// The client of the School service's HTTPS API: research and daily reports,
// industries with their stocks and candles, media, notes and stock pools.
//
// Every call is one form POST with "txid" (the function code) and "data" (the
// call's fields as a JSON object closed by a checksum, AES-128-CBC encrypted
// and URL-safe Base64 encoded); key, chain block and checksum salt come from
// the SHA-256 digest of the function code. Replies carry the answer in the
// same form in "response_data".
//
// Request operations run on the main thread; completion handlers run on the
// HTTP workers, fill the lists under each list's lock and post a completion
// message (4096 and up) to the window context that made the call, with the
// error code as the value.
class SchoolApi {
public:
    enum Message : int {
        // kMsgForcedSignOut and kMsgBusy: see source/frame/appevents.h.
        kMsgResearchReports = 4096,
        kMsgResearchReport = 4097,
        kMsgDailyReports = 4098,
        kMsgMemberToken = 4099,
        kMsgIndustries = 4100,
        kMsgIndustry = 4101,
        kMsgSubIndustryStocks = 4102,
        kMsgIndustryCandles = 4103,
        kMsgSubIndustryCandles = 4104,
        kMsgWarningStocks = 4106,
        kMsgTypeIdSent = 4107,
        kMsgMedia = 4108,
        kMsgStockIndustries = 4111,
        kMsgPoolGroups = 4112,
        kMsgPoolGroupsSaved = 4113,
        kMsgNotesDeleted = 4114,
        kMsgNotes = 4115,
    };

    enum ErrorCode : int {
        kErrorNoResult = -1,
        kErrorUnusableReply = StringId::kErrorUnusableReply,
        kErrorTransport = ResultCode::kTransport,
        kErrorOffline = StringId::kErrorOffline,
        // The list was started afresh (RestartDailyReports, RestartNotes)
        // after the request went out: its reply was not merged.
        kErrorSuperseded = -2,
    };


    static constexpr int kDailyReportTypes = 5;
    // The paged lists accumulate pages and searches; past this many records
    // the oldest pages (the end of the id-descending order) are dropped.
    static constexpr int kMaxPagedRecords = 5000;

    // ---- records ----

    struct StockInfo : RefCountable {
        std::string stockNo;
        std::string stockName;
        float fraction = 0.0f;
        const std::string& Key() const { return stockNo; }
        virtual void FromJson(MarkupNode& node);
        virtual void ToJson(MarkupNode& node) const;
    };

    struct StockIndustryInfo : StockInfo {
        std::string industryId;
        std::string industryName;
        void FromJson(MarkupNode& node) override;
        void ToJson(MarkupNode& node) const override;
    };

    struct Candle : RefCountable {
        std::string tradingDate;
        float openPrice = 0.0f;
        float closePrice = 0.0f;
        float highPrice = 0.0f;
        float lowPrice = 0.0f;
        const std::string& Key() const { return tradingDate; }
        void FromJson(MarkupNode& node);
        void ToJson(MarkupNode&) const {}
    };

    struct ResearchReport : RefCountable {
        std::string id;
        std::string title;
        std::string content;
        std::string releaseTime;
        std::string images;
        GCArray<StockInfo> stocks;
        const std::string& Key() const { return id; }
        void FromJson(MarkupNode& node);
        void ToJson(MarkupNode&) const {}
    };

    struct DailyReport : RefCountable {
        std::string id;
        std::string content;
        std::vector<std::string> images;
        std::string releaseTime;
        int32_t rebot_type = 0;
        int32_t type = 2;
        int32_t point = 0;
        bool isBuy = false;
        std::string stock;
        int32_t page = 0;
        int32_t pageSize = 0;
        const std::string& Key() const { return id; }
        void FromJson(MarkupNode& node);
        void ToJson(MarkupNode&) const {}
    };

    struct Media : RefCountable {
        std::string id;
        std::string title;
        std::string mediaLink;
        std::string originalLink;
        std::string releaseTime;
        int32_t point = 0;
        bool isBuy = false;
        const std::string& Key() const { return id; }
        void FromJson(MarkupNode& node);
        void ToJson(MarkupNode&) const {}
    };

    struct Note : RefCountable {
        std::string id;
        std::string title;
        std::string stockNo;
        int32_t category = 0;
        int32_t type = 0;
        int32_t icon = 0;
        std::string content;
        std::string images[3];
        std::string releaseTime;
        int32_t page = 0;
        int32_t pageSize = 0;
        const std::string& Key() const { return id; }
        void FromJson(MarkupNode& node);
        void ToJson(MarkupNode&) const {}
    };

    struct Industry : RefCountable {
        std::string id;
        std::string title;
        int32_t history = 0;
        int32_t real_time = 0;
        GCArray<Industry> subIndustries;
        GCArray<StockInfo> stocks;
        GCArray<Candle> candles;
        const std::string& Key() const { return id; }
        void FromJson(MarkupNode& node);
        void ToJson(MarkupNode&) const {}
    };

    struct StockGroup : RefCountable {
        std::string groupId;
        std::string groupName;
        GCArray<StockIndustryInfo> stocks;
        const std::string& Key() const { return groupId; }
        void FromJson(MarkupNode& node);
        void ToJson(MarkupNode& node) const;
    };

    struct WarningStock : RefCountable {
        std::string stockNo;
        std::string stockName;
        int32_t type = 0;
        std::string content;
        const std::string& Key() const { return stockNo; }
        void FromJson(MarkupNode& node);
        void ToJson(MarkupNode&) const {}
    };

    // Held by no list; kept for the service's trade-log rows.
    struct StockTradeLog : RefCountable {
        std::string dateTime;
        int32_t type = 0;
        float price = 0.0f;
        int32_t volume = 0;
        const std::string& Key() const { return dateTime; }
        void FromJson(MarkupNode& node);
        void ToJson(MarkupNode&) const {}
    };

    // ---- the client ----

    explicit SchoolApi(HTTPConnection* connection);
    virtual ~SchoolApi();
    SchoolApi(const SchoolApi&) = delete;
    SchoolApi& operator=(const SchoolApi&) = delete;

    static SchoolApi* Instance() { return instance_.Get(); }
    // Tests and the application swap in the platform's services; null
    // restores the platform's own.
    static void SetPlatformServices(InternetState* internet, AppNotification* notification);

    bool SetMember(const std::string& memberId, const std::string& memberToken);
    void ClearMemberToken();
    std::string GetMemberId() const;
    std::string GetMemberToken() const;
    std::string GetLastMessage() const;
    void Update(float dt) { (void)dt; }

    virtual bool Send(HTTPRequest* request, bool showBusy);
    // True only when the reply opened and its "result" is 0; *code gets the
    // error code (0, the result, a transport code or 9037).
    virtual bool ParseResponse(HTTPRequest* request, MarkupNode& reply, int* code);

    bool RequestResearchReports();
    bool RequestResearchReport(const std::string& id);
    bool RequestDailyReports(int type, const std::string& keyword, int page);
    bool RequestMemberToken();
    bool RequestIndustries();
    // An empty id asks for the default industry (SCHOOL_O_47).
    bool RequestIndustry(const std::string& firstId);
    bool RequestSubIndustryStocks(const std::string& secondId);
    bool RequestIndustryCandles(const std::string& firstId);
    bool RequestSubIndustryCandles(const std::string& secondId);
    bool SendTypeId(const std::string& id, int type);
    bool RequestMedia();
    bool RequestStockIndustries(const std::vector<std::string>& stockNumbers);
    bool RequestPoolGroups(bool flag);
    bool SavePoolGroups(GCArray<StockGroup>& groups);
    bool DeleteNotes(const std::vector<std::string>& noteIds);
    bool RequestNotes(int category, const std::string& stockNo, const std::string& keyword, int page);
    // Empty a paged list for a fresh query of it (another keyword, or the
    // whole list again after a search): a reply to a request sent before is
    // then not merged into it; its event carries kErrorSuperseded.
    void RestartDailyReports(int type);
    void RestartNotes();
    // The mark the completion events of a paged list carry in their text:
    // which fresh start of the list the request went out under. An event
    // whose mark is not the list's current one answered a request sent
    // before the latest fresh start, even when its page was merged (then
    // the fresh start emptied the list again).
    std::string DailyReportsMark(int type) const;
    std::string NotesMark() const;

    // ---- the envelope ----

    static void AddField(HTTPRequest* request, const std::string& name, const std::string& value, bool checksum);
    static void AddIntField(HTTPRequest* request, const std::string& name, int32_t value, bool checksum);
    static void AddFormParam(HTTPRequest* request, const std::string& name, const std::string& value);
    void AddCommonFields(HTTPRequest* request) const;
    static void Seal(HTTPRequest* request, const std::string& functionCode);
    static bool BuildEncryptedData(const std::string& functionCode, const std::vector<std::string>& fields,
                                   std::string& output, int keyLength);
    // The plaintext JSON that BuildEncryptedData encrypts.
    static std::string BuildPlainText(const std::string& functionCode, const std::vector<std::string>& fields);
    static bool DecodeResponseData(HTTPRequest* request, const std::string& encoded, MarkupNode& reply,
                                   bool encrypted, int keyLength);
    static void AddChecksumParam(HTTPRequest* request);

    // ---- completion handlers (HTTP workers) ----

    static void OnResearchReports(HTTPRequest* request);
    static void OnResearchReport(HTTPRequest* request);
    static void OnDailyReports(HTTPRequest* request);
    static void OnMemberToken(HTTPRequest* request);
    static void OnIndustries(HTTPRequest* request);
    static void OnIndustry(HTTPRequest* request);
    static void OnSubIndustryStocks(HTTPRequest* request);
    static void OnIndustryCandles(HTTPRequest* request);
    static void OnSubIndustryCandles(HTTPRequest* request);
    static void OnWarningStocks(HTTPRequest* request);
    static void OnTypeIdSent(HTTPRequest* request);
    static void OnMedia(HTTPRequest* request);
    static void OnStockIndustries(HTTPRequest* request);
    static void OnPoolGroups(HTTPRequest* request);
    static void OnPoolGroupsSaved(HTTPRequest* request);
    static void OnNotesDeleted(HTTPRequest* request);
    static void OnNotes(HTTPRequest* request);

    GCArray<ResearchReport> researchReports;
    GCArray<DailyReport> dailyReportLists[kDailyReportTypes];
    GCArray<Media> mediaList;
    GCArray<Industry> industries;
    GCArray<WarningStock> warningStocks;
    GCArray<StockIndustryInfo> stockIndustries;
    GCArray<StockGroup> poolGroups53;
    GCArray<StockGroup> poolGroups50;
    GCArray<Note> notes;

private:
    HTTPRequest* NewRequest() const;
    bool Finish(HTTPRequest* request, const std::string& functionCode, void (*handler)(HTTPRequest*));
    static bool PostTo(HTTPRequest* request, int id, int value, intptr_t data, std::string text = {});

    static InstanceSlot<SchoolApi> instance_;

    // How often each paged list was started afresh; read and written under
    // the list's lock. A request carries the count it was sent under.
    uint32_t dailyQueries_[kDailyReportTypes] = {};
    uint32_t notesQueries_ = 0;

    HTTPConnection* httpConnection_ = nullptr;
    // Written by handlers on the workers, read on the main thread.
    mutable std::mutex textLock_;
    std::string memberId_;
    std::string memberToken_;
    std::string lastMessage_;
};

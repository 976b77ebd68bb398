/*
 * Sends requests to the school data service and files the replies in lists that screens read. A
 * request method builds an HTTPRequest with the common fields, seals it under a function code and
 * hands it to the connection; a static completion handler later opens the reply, updates a list
 * and posts an event to the window that asked. Handlers find the service through the instance
 * slot. Paged lists have a counter, raised at each restart and written into requests, so that
 * pages asked for earlier are refused. Member id, token and last message share one lock; the lists
 * have their own.
 */
#include "source/net/schoolapi.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/files/stringsplitter.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/markup/nodefields.h"
#include "Vexo/ui/uievent.h"
#include "platform/appnotificationimp.h"
#include "platform/internetstateimp.h"
#include "source/frame/appconfig.h"
#include "source/frame/rtcontext.h"
#include "source/net/httpconnection.h"
#include "source/net/httprequest.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>

InstanceSlot<SchoolApi> SchoolApi::instance_;

namespace {

// Both pointers are borrowed and never deleted here, so a substitute has to outlive its use by
// this code.
std::atomic<InternetState*> g_internet{nullptr};
std::atomic<AppNotification*> g_notification{nullptr};

InternetState& Internet()
{
    InternetState* state = g_internet.load();
    return state ? *state : static_cast<InternetState&>(InternetStateImp::Instance());
}

AppNotification& Notification()
{
    AppNotification* notification = g_notification.load();
    return notification ? *notification : static_cast<AppNotification&>(AppNotificationImp::Instance());
}

std::string Join(const std::vector<std::string>& pieces, char delimiter)
{
    std::string out;
    // The delimiter goes before every piece but the first: "a" and "b" give "a,b", and no pieces
    // give an empty text.
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i)
            out += delimiter;
        out += pieces[i];
    }
    return out;
}

// A decimal integer filling the whole text (blanks around allowed); -1 otherwise.
int ParseResult(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return SchoolApi::kErrorNoResult;
    size_t end = text.find_last_not_of(" \t\r\n") + 1;
    size_t i = begin;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+')
        negative = text[i++] == '-';
    // A sign with nothing after it is not a number.
    if (i == end)
        return SchoolApi::kErrorNoResult;
    long long value = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return SchoolApi::kErrorNoResult;
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, so value is at most INT_MAX before the next multiplication and
        // the long long cannot overflow, however many digits the text has.
        if (value > INT_MAX)
            return SchoolApi::kErrorNoResult;
    }
    return int(negative ? -value : value);
}

int ReadInt(MarkupNode& node, const char* name)
{
    // The caller gets this 0 unless the field is read into it; SortAndStamp in turn takes page 0
    // as not stamped.
    int value = 0;
    NodeFields::ReadValue(node, name, value);
    return value;
}

std::string ReadText(MarkupNode& node, const char* name)
{
    std::string value;
    NodeFields::ReadText(node, name, value);
    return value;
}

// Sorts a paged list by id text, descending, then stamps the page on records
// that have none and the page size on all; keeps the list within its cap by
// dropping the records at the end of the order.
template <class T>
void SortAndStamp(GCArray<T>& list, int page, int pageSize)
{
    std::vector<RefPtr<T>> dropped;
    {
        CS_Lock::Guard guard(list.Lock());
        auto& slots = list.SlotsLocked();
        // The keys compare as text, so "9" comes before "10". The sort is stable: records with
        // equal keys keep their order.
        std::stable_sort(slots.begin(), slots.end(),
                         [](const RefPtr<T>& a, const RefPtr<T>& b) { return a->Key() > b->Key(); });
        if (slots.size() > size_t(SchoolApi::kMaxPagedRecords)) {
            // The records past the cap are moved out before the resize, because their list
            // references still have to be given back one by one.
            dropped.assign(std::make_move_iterator(slots.begin() + SchoolApi::kMaxPagedRecords),
                           std::make_move_iterator(slots.end()));
            slots.resize(SchoolApi::kMaxPagedRecords);
        }
    }
    // The RefPtr in dropped keeps each record alive during this call; clearing the vector then
    // lets go of that hold as well.
    for (RefPtr<T>& item : dropped)
        item->Release();  // the list reference
    dropped.clear();
    // The walk has no count of its own: it ends at the first index for which Get answers null.
    for (uint32_t i = 0;; ++i) {
        CS_Lock::Guard guard(list.Lock());
        RefPtr<T> record = list.Get(i);
        if (!record)
            break;
        // A record that already has a page keeps it, so merging page 3 does not restamp the
        // records of page 1, while the page size follows the newest reply.
        if (record->page == 0)
            record->page = page;
        record->pageSize = pageSize;
    }
}

// The completion handler's common start: the opened reply and its code.
struct Reply {
    MarkupNode node;
    int code = SchoolApi::kErrorNoResult;
    SchoolApi* api = nullptr;
    bool ok = false;

    explicit Reply(HTTPRequest* request)
    {
        // The slot may be empty when a reply comes in. api is then null and ok stays false, so a
        // handler must test ok before it uses api.
        api = SchoolApi::Instance();
        if (api)
            ok = api->ParseResponse(request, node, &code) && code == 0;
        else
            code = SchoolApi::kErrorTransport;
    }
};

template <class T>
void LoadReplace(MarkupNode& node, const char* name, GCArray<T>& list)
{
    typename GCArray<T>::Allocator allocator;
    // The false asks for a replacing load; MergePage passes true to merge instead.
    list.LoadFromJson(node, name, false, allocator);
}

// One record from the reply object itself: an existing record of the same
// key is refilled under the list's lock (screens read it under that lock);
// otherwise the new one is appended.
template <class T>
T* MergeOne(MarkupNode& node, GCArray<T>& list)
{
    // The record is filled first because its key comes out of the JSON, and without the key the
    // list cannot be searched.
    RefPtr<T> fresh = RefPtr<T>::Adopt(new T);
    fresh->FromJson(node);
    // One hold of the lock covers the search and the append, so two replies for the same key
    // cannot both find nothing and add it twice.
    CS_Lock::Guard guard(list.Lock());
    if (RefPtr<T> existing = list.FindByKey(fresh->Key())) {
        // Refilled in place, so a pointer to this record handed out earlier still names the
        // current data.
        existing->FromJson(node);
        return existing.Get();
    }
    T* record = fresh.Get();
    // fresh gives up its own reference when the function returns, so the list needs one that
    // stays.
    record->AddRef();  // becomes the list reference
    list.Append(record);
    return record;
}

// A page of a paged list, merged into the list, which is then sorted and
// stamped; answers the page number.
template <class T>
int MergePage(MarkupNode& node, const char* name, GCArray<T>& list)
{
    // Page and size are the ones the reply names, since a request for page 0 or less carries no
    // page number.
    const int page = ReadInt(node, "page");
    const int pageSize = ReadInt(node, "pageSize");
    typename GCArray<T>::Allocator allocator;
    list.LoadFromJson(node, name, true, allocator);
    SortAndStamp(list, page, pageSize);
    return page;
}

// A paged list's request carries, after '#' in its user text, how often the
// list had been started afresh when it went out.
std::string QueryMark(uint32_t queries) { return "#" + std::to_string(queries); }

// The mark a request went out under, empty when it has none.
std::string MarkOf(const HTTPRequest* request)
{
    // The mark keeps its '#' so that it compares directly with QueryMark: the user text "2#5"
    // gives "#5".
    const size_t mark = request->userText.find('#');
    return mark == std::string::npos ? std::string() : request->userText.substr(mark);
}

// A page of a paged list merged as MergePage does, unless the list was
// started afresh after the request went out; answers whether it was merged.
// A request without the mark is always merged.
template <class T>
bool MergeCurrentPage(HTTPRequest* request, MarkupNode& node, const char* name, GCArray<T>& list,
                      const uint32_t& queries, int* page)
{
    // Held across the check and the merge: a fresh start waits for a merge
    // under way and then empties the list.
    CS_Lock::Guard guard(list.Lock());
    // queries is a reference so that it is read here, under the lock. A request sent under "#4"
    // whose list was restarted since meets "#5" and is refused, with page left as the caller set
    // it. MergePage takes the same lock again on this thread, so it has to be a lock that one
    // thread can hold twice.
    const std::string mark = MarkOf(request);
    if (!mark.empty() && mark != QueryMark(queries))
        return false;
    *page = MergePage(node, name, list);
    return true;
}

// A reply that replaces one of the service's lists; answers the reply's code.
template <class T>
int ReplaceList(HTTPRequest* request, const char* name, GCArray<T> SchoolApi::*list)
{
    Reply reply(request);
    // A failed reply leaves the old list as it was, so screens keep what they showed and learn
    // only the code.
    if (reply.ok)
        LoadReplace(reply.node, name, reply.api->*list);
    return reply.code;
}

// A reply that gives one record of a list; record receives the list's own
// record (null when the reply failed).
template <class T>
int MergeRecord(HTTPRequest* request, GCArray<T> SchoolApi::*list, T*& record)
{
    Reply reply(request);
    record = nullptr;
    if (reply.ok)
        record = MergeOne(reply.node, reply.api->*list);
    return reply.code;
}

} // namespace

SchoolApi::SchoolApi(HTTPConnection* connection) : httpConnection_(connection)
{
    instance_.Set(this);
}

SchoolApi::~SchoolApi()
{
    // A handler that finds the slot empty posts kErrorTransport and touches no list.
    instance_.Clear(this);
}

// Null for either argument brings back the platform's own implementation for that service.
void SchoolApi::SetPlatformServices(InternetState* internet, AppNotification* notification)
{
    g_internet.store(internet);
    g_notification.store(notification);
}

bool SchoolApi::SetMember(const std::string& memberId, const std::string& memberToken)
{
    // Id and token change under one hold of the lock, and AddCommonFields copies both under one
    // hold, so it cannot see the new id beside the old token halfway through this call.
    std::lock_guard<std::mutex> guard(textLock_);
    memberId_ = memberId;
    memberToken_ = memberToken;
    return true;
}

void SchoolApi::ClearMemberToken()
{
    // Only the token goes. The id stays, so later requests still name the member but leave out the
    // memberToken field.
    std::lock_guard<std::mutex> guard(textLock_);
    memberToken_.clear();
}

std::string SchoolApi::GetMemberId() const
{
    std::lock_guard<std::mutex> guard(textLock_);
    return memberId_;
}

std::string SchoolApi::GetMemberToken() const
{
    std::lock_guard<std::mutex> guard(textLock_);
    return memberToken_;
}

std::string SchoolApi::GetLastMessage() const
{
    // Answers a copy, because ParseResponse may replace the text as soon as the lock is free.
    std::lock_guard<std::mutex> guard(textLock_);
    return lastMessage_;
}

void SchoolApi::AddCommonFields(HTTPRequest* request) const
{
    std::string deviceId;
    // A device id that cannot be had is sent as an empty field, not left out.
    if (!Notification().GetDeviceId(deviceId))
        deviceId.clear();
    std::string token, id;
    {
        // Both values are copied out, so the lock is not held while the fields are added.
        std::lock_guard<std::mutex> guard(textLock_);
        token = memberToken_;
        id = memberId_;
    }
    AddField(request, "deviceToken", "", true);
    AddField(request, "deviceUUID", deviceId, true);
    AddField(request, "deviceType", "A", true);
    if (!token.empty())
        AddField(request, "memberToken", token, true);
    if (!id.empty())
        AddField(request, "memberId", id, false);
}

// ---- sending and the reply check ----

bool SchoolApi::PostTo(HTTPRequest* request, int id, int value, intptr_t data, std::string text)
{
    // A request without a window has nobody to tell; the handlers ignore the false, as their work
    // on the lists is already done.
    if (!request || !request->context)
        return false;
    UIEvent event(id, value, data, nullptr);
    event.text = std::move(text);
    return request->context->Post(std::move(event));
}

bool SchoolApi::Send(HTTPRequest* request, bool showBusy)
{
    if (!request || !httpConnection_)
        return false;
    // The window is held by a reference of its own, so the busy end below does not depend on what
    // the request still holds after the hand-over.
    RefPtr<RTContext> window = request->context;
    // The request's address serves as a number that pairs the busy begin with its end:
    // ParseResponse posts the same one.
    const intptr_t data = reinterpret_cast<intptr_t>(request);
    // The begin goes out before the hand-over: a fast reply's end must never
    // reach the indicator first.
    if (showBusy && window)
        window->Post(UIEvent(kMsgBusy, 1, data, nullptr));
    if (httpConnection_->Send(request))
        return true;
    // The begin is already out, so a request the connection did not take has to end it here.
    if (showBusy && window)
        window->Post(UIEvent(kMsgBusy, 0, data, nullptr));
    return false;
}

bool SchoolApi::ParseResponse(HTTPRequest* request, MarkupNode& reply, int* code)
{
    // A caller that passes no code pointer still gets the checks; the code then goes into this
    // local.
    int local = kErrorNoResult;
    int& out = code ? *code : local;
    // Posted ahead of every early return, so a failed reply also ends the busy sign that Send
    // began.
    PostTo(request, kMsgBusy, 0, reinterpret_cast<intptr_t>(request));
    if (request->state.load() != HTTPRequest::kDone) {
        int status = request->status.load();
        // The offline test comes first and wins over any HTTP status. With a network, a status
        // from 400 to 500 is passed on as the code, so 404 answers 404, while 503 or no status at
        // all answers kErrorTransport.
        if (!Internet().IsConnected())
            out = kErrorOffline;
        else if (status >= 400 && status <= 500)
            out = status;
        else
            out = kErrorTransport;
        return false;
    }
    // data will point at a node inside outer, which therefore has to live until the decoding below
    // is done.
    MarkupNode outer;
    MarkupNode* data = nullptr;
    if (JsonDocument(&outer).Parse(request->ResultText()))
        data = outer.FindChild("response_data");
    // A body that is not JSON, a missing response_data and a failed decoding all end in the same
    // code.
    if (!data || !DecodeResponseData(request, data->Value(), reply, true, 16)) {
        out = kErrorUnusableReply;
        return false;
    }
    // Success has to be stated: a reply without a result field keeps kErrorNoResult and counts as
    // failed.
    out = kErrorNoResult;
    if (MarkupNode* result = reply.FindChild("result"))
        out = ParseResult(result->Value());
    std::string message = ReadText(reply, "message");
    {
        // Stored before the result is judged, so GetLastMessage also has the text that came with a
        // refusal.
        std::lock_guard<std::mutex> guard(textLock_);
        lastMessage_ = message;
    }
    if (out == 0)
        return true;
    // The window gets this event in addition to the handler's own one, which follows later with
    // the same code.
    if (out == ResultCode::kSignedOutElsewhere || out == ResultCode::kSessionEnded) {
        // The event owns its copy of the text: the next reply replaces ours.
        PostTo(request, kMsgForcedSignOut, 0, 0, message);
    }
    return false;
}

// ---- requests ----

HTTPRequest* SchoolApi::NewRequest() const
{
    // The caller receives the new request's reference and has to pass it to Finish, or release it
    // itself when sending fails, as RequestDailyReports does.
    auto* request = new HTTPRequest(AppConfig::GetSchoolApiUrl(), 0, false, false);
    AddCommonFields(request);
    return request;
}

bool SchoolApi::Finish(HTTPRequest* request, const std::string& functionCode, void (*handler)(HTTPRequest*))
{
    // Callers add their fields before this point; none is added after the seal.
    Seal(request, functionCode);
    // Set before the hand-over, because the reply may be handled before Send returns.
    request->SetCompletionCallback(handler);
    if (Send(request, true))
        return true;
    // After a failed send the request still belongs to this side, and the false tells the caller
    // not to wait for the result event.
    request->Release();
    return false;
}

bool SchoolApi::RequestResearchReports()
{
    return Finish(NewRequest(), "SCHOOL_O_06", OnResearchReports);
}

bool SchoolApi::RequestResearchReport(const std::string& id)
{
    HTTPRequest* request = NewRequest();
    AddField(request, "id", id, false);
    return Finish(request, "SCHOOL_O_07", OnResearchReport);
}

bool SchoolApi::RequestDailyReports(int type, const std::string& keyword, int page)
{
    HTTPRequest* request = NewRequest();
    AddIntField(request, "type", type, true);
    if (!keyword.empty())
        AddField(request, "keywork", keyword, false);
    // The page is sent only when it is above 0; the reply then says which page it holds.
    if (page > 0)
        AddIntField(request, "page", page, false);
    Seal(request, "SCHOOL_O_08");
    // The handler reads the type back from the user text, as the reply is not asked for it. Type 2
    // with its counter at 3 gives "2#3". A type out of range gets no mark, and OnDailyReports
    // stores nothing for it.
    request->userText = std::to_string(type);
    if (type >= 1 && type <= kDailyReportTypes) {
        // The counter is read under the list's lock, the one RestartDailyReports raises it under.
        CS_Lock::Guard guard(dailyReportLists[type - 1].Lock());
        request->userText += QueryMark(dailyQueries_[type - 1]);
    }
    request->SetCompletionCallback(OnDailyReports);
    if (Send(request, true))
        return true;
    request->Release();
    return false;
}

bool SchoolApi::RequestMemberToken()
{
    // Cleared before NewRequest reads it, so this request carries no memberToken field, and a
    // failure leaves the service without a token instead of with the old one.
    ClearMemberToken();
    return Finish(NewRequest(), "SCHOOL_O_09", OnMemberToken);
}

bool SchoolApi::RequestIndustries()
{
    return Finish(NewRequest(), "SCHOOL_O_15", OnIndustries);
}

bool SchoolApi::RequestIndustry(const std::string& firstId)
{
    HTTPRequest* request = NewRequest();
    // Without an id the request goes out under a different function code and without first_id.
    // Both replies end in OnIndustry, which merges a single industry into the list.
    if (firstId.empty())
        return Finish(request, "SCHOOL_O_47", OnIndustry);
    AddField(request, "first_id", firstId, false);
    return Finish(request, "SCHOOL_O_16", OnIndustry);
}

bool SchoolApi::RequestSubIndustryStocks(const std::string& secondId)
{
    HTTPRequest* request = NewRequest();
    AddField(request, "second_id", secondId, false);
    return Finish(request, "SCHOOL_O_17", OnSubIndustryStocks);
}

bool SchoolApi::RequestIndustryCandles(const std::string& firstId)
{
    HTTPRequest* request = NewRequest();
    AddField(request, "first_id", firstId, false);
    return Finish(request, "SCHOOL_O_20", OnIndustryCandles);
}

bool SchoolApi::RequestSubIndustryCandles(const std::string& secondId)
{
    HTTPRequest* request = NewRequest();
    AddField(request, "second_id", secondId, false);
    return Finish(request, "SCHOOL_O_29", OnSubIndustryCandles);
}

bool SchoolApi::SendTypeId(const std::string& id, int type)
{
    HTTPRequest* request = NewRequest();
    // Only the low byte is sent: 257 goes out as 1.
    AddIntField(request, "type", type & 0xFF, false);
    AddField(request, "id", id, false);
    return Finish(request, "SCHOOL_O_40", OnTypeIdSent);
}

bool SchoolApi::RequestMedia()
{
    return Finish(NewRequest(), "SCHOOL_O_41", OnMedia);
}

bool SchoolApi::RequestStockIndustries(const std::vector<std::string>& stockNumbers)
{
    HTTPRequest* request = NewRequest();
    AddField(request, "stocks", Join(stockNumbers, ','), false);
    return Finish(request, "SCHOOL_O_48", OnStockIndustries);
}

bool SchoolApi::RequestPoolGroups(bool flag)
{
    // The two codes share one handler, which tells them apart by the request's txid field and
    // fills a different list for each.
    return Finish(NewRequest(), flag ? "SCHOOL_O_50" : "SCHOOL_O_53", OnPoolGroups);
}

bool SchoolApi::SavePoolGroups(GCArray<StockGroup>& groups)
{
    // The groups are turned into JSON text first and then travel as the value of one single field.
    MarkupNode root;
    groups.ToJson(root, "pool");
    std::string text;
    JsonDocument(&root).Write(text);
    HTTPRequest* request = NewRequest();
    AddField(request, "pool", text, false);
    return Finish(request, "SCHOOL_O_54", OnPoolGroupsSaved);
}

bool SchoolApi::DeleteNotes(const std::vector<std::string>& noteIds)
{
    HTTPRequest* request = NewRequest();
    // OnNotesDeleted reads this field back from the request to learn which notes to remove, so its
    // name and the comma must match there.
    AddField(request, "id", Join(noteIds, ','), false);
    return Finish(request, "SCHOOL_O_55", OnNotesDeleted);
}

bool SchoolApi::RequestNotes(int category, const std::string& stockNo, const std::string& keyword, int page)
{
    HTTPRequest* request = NewRequest();
    AddIntField(request, "category", category, false);
    AddField(request, "stockNo", stockNo, false);
    if (!keyword.empty())
        AddField(request, "keyword", keyword, false);
    if (page > 0)
        AddIntField(request, "page", page, false);
    {
        // As in RequestDailyReports, but there is only one list of notes, so the user text is the
        // mark alone, such as "#2".
        CS_Lock::Guard guard(notes.Lock());
        request->userText = QueryMark(notesQueries_);
    }
    return Finish(request, "SCHOOL_O_56", OnNotes);
}

void SchoolApi::RestartDailyReports(int type)
{
    // Types count from 1 and the arrays from 0, hence the type - 1 below; a type out of range is
    // ignored.
    if (type < 1 || type > kDailyReportTypes)
        return;
    GCArray<DailyReport>& list = dailyReportLists[type - 1];
    // Raising the counter and emptying the list under one hold of the lock leaves no gap in which
    // an old page could be merged: it either came before and is cleared, or comes later and no
    // longer matches.
    CS_Lock::Guard guard(list.Lock());
    ++dailyQueries_[type - 1];
    list.Clear();
}

void SchoolApi::RestartNotes()
{
    CS_Lock::Guard guard(notes.Lock());
    // The counter and the list change together, for the same reason as in RestartDailyReports.
    ++notesQueries_;
    notes.Clear();
}

std::string SchoolApi::DailyReportsMark(int type) const
{
    if (type < 1 || type > kDailyReportTypes)
        return std::string();
    CS_Lock::Guard guard(dailyReportLists[type - 1].Lock());
    // This is the mark a request sent now would carry. The receiver of a kMsgDailyReports event
    // can compare it with the event's text to tell whether the answer belongs to the current list.
    return QueryMark(dailyQueries_[type - 1]);
}

std::string SchoolApi::NotesMark() const
{
    CS_Lock::Guard guard(notes.Lock());
    return QueryMark(notesQueries_);
}

// ---- completion handlers ----

void SchoolApi::OnResearchReports(HTTPRequest* request)
{
    // The arguments are worked out before PostTo runs, so the list is already replaced when the
    // event goes out.
    PostTo(request, kMsgResearchReports, ReplaceList(request, "report", &SchoolApi::researchReports), 0);
}

void SchoolApi::OnResearchReport(HTTPRequest* request)
{
    ResearchReport* record = nullptr;
    const int code = MergeRecord(request, &SchoolApi::researchReports, record);
    // The data is the address of the list's own record, new or refilled, and 0 when the reply
    // failed.
    PostTo(request, kMsgResearchReport, code, reinterpret_cast<intptr_t>(record));
}

void SchoolApi::OnDailyReports(HTTPRequest* request)
{
    int type = 0;
    // Takes the part before the mark, so "2#5" gives 2; without a '#', find answers npos and the
    // whole text is read.
    ParseValue<int>(request->userText.substr(0, request->userText.find('#')), &type);
    Reply reply(request);
    int code = reply.code;
    if (reply.ok && type >= 1 && type <= kDailyReportTypes) {
        int page = 0;
        // A good reply that comes too late is reported under its own code, so the window does not
        // take it for a page that was added.
        if (!MergeCurrentPage(request, reply.node, "daily", reply.api->dailyReportLists[type - 1],
                              reply.api->dailyQueries_[type - 1], &page))
            code = kErrorSuperseded;
    }
    PostTo(request, kMsgDailyReports, code, type, MarkOf(request));
}

void SchoolApi::OnMemberToken(HTTPRequest* request)
{
    Reply reply(request);
    if (reply.ok) {
        // Read before the lock is taken, so the lock covers just the assignment and is free again
        // before the event is posted.
        std::string token = ReadText(reply.node, "memberToken");
        std::lock_guard<std::mutex> guard(reply.api->textLock_);
        reply.api->memberToken_ = token;
    }
    PostTo(request, kMsgMemberToken, reply.code, 0);
}

void SchoolApi::OnIndustries(HTTPRequest* request)
{
    PostTo(request, kMsgIndustries, ReplaceList(request, "industryFirst", &SchoolApi::industries), 0);
}

void SchoolApi::OnIndustry(HTTPRequest* request)
{
    Industry* record = nullptr;
    const int code = MergeRecord(request, &SchoolApi::industries, record);
    PostTo(request, kMsgIndustry, code, reinterpret_cast<intptr_t>(record));
}

namespace {

// The industry a lookup reply names: first level, or second level under it.
RefPtr<SchoolApi::Industry> FindIndustry(SchoolApi* api, MarkupNode& node, bool secondLevel)
{
    std::string firstId = ReadText(node, "first_id");
    std::string secondId = ReadText(node, "second_id");
    RefPtr<SchoolApi::Industry> first = api->industries.FindByKey(firstId);
    // An unknown first level ends the search for either level, since second-level industries are
    // looked up only inside their own first level.
    if (!first || !secondLevel)
        return first;
    return first->subIndustries.FindByKey(secondId);
}

// A reply that replaces one list ("stock") of the industry it names; target
// receives that industry (null when it is unknown or the reply failed).
template <class T>
int ReplaceIndustryList(HTTPRequest* request, bool secondLevel, GCArray<T> SchoolApi::Industry::*list,
                        SchoolApi::Industry*& target)
{
    Reply reply(request);
    target = nullptr;
    if (!reply.ok)
        return reply.code;
    // An industry that is not in the list is no error: the code stays 0 and target stays null, so
    // the receiver has to check the address as well as the code.
    if (RefPtr<SchoolApi::Industry> industry = FindIndustry(reply.api, reply.node, secondLevel)) {
        LoadReplace(reply.node, "stock", industry.Get()->*list);
        target = industry.Get();
    }
    return reply.code;
}

} // namespace

void SchoolApi::OnSubIndustryStocks(HTTPRequest* request)
{
    Industry* target = nullptr;
    // The true asks for the second-level industry, and the member pointer says which of its lists
    // the reply replaces.
    const int code = ReplaceIndustryList(request, true, &Industry::stocks, target);
    PostTo(request, kMsgSubIndustryStocks, code, reinterpret_cast<intptr_t>(target));
}

void SchoolApi::OnIndustryCandles(HTTPRequest* request)
{
    Industry* target = nullptr;
    const int code = ReplaceIndustryList(request, false, &Industry::candles, target);
    PostTo(request, kMsgIndustryCandles, code, reinterpret_cast<intptr_t>(target));
}

void SchoolApi::OnSubIndustryCandles(HTTPRequest* request)
{
    Industry* target = nullptr;
    const int code = ReplaceIndustryList(request, true, &Industry::candles, target);
    PostTo(request, kMsgSubIndustryCandles, code, reinterpret_cast<intptr_t>(target));
}

void SchoolApi::OnWarningStocks(HTTPRequest* request)
{
    PostTo(request, kMsgWarningStocks, ReplaceList(request, "warningList", &SchoolApi::warningStocks), 0);
}

void SchoolApi::OnTypeIdSent(HTTPRequest* request)
{
    // Built even though nothing is stored, because building it ends the busy sign and checks the
    // result.
    Reply reply(request);
    PostTo(request, kMsgTypeIdSent, reply.code, 0);
}

void SchoolApi::OnMedia(HTTPRequest* request)
{
    PostTo(request, kMsgMedia, ReplaceList(request, "media", &SchoolApi::mediaList), 0);
}

void SchoolApi::OnStockIndustries(HTTPRequest* request)
{
    PostTo(request, kMsgStockIndustries, ReplaceList(request, "stocks", &SchoolApi::stockIndustries), 0);
}

void SchoolApi::OnPoolGroups(HTTPRequest* request)
{
    Reply reply(request);
    if (reply.ok) {
        std::string txid;
        // The function code is read back from the request; anything other than SCHOOL_O_50 fills
        // poolGroups53.
        request->FindParameter("txid", txid);
        LoadReplace(reply.node, "pool", txid == "SCHOOL_O_50" ? reply.api->poolGroups50 : reply.api->poolGroups53);
    }
    PostTo(request, kMsgPoolGroups, reply.code, 0);
}

void SchoolApi::OnPoolGroupsSaved(HTTPRequest* request)
{
    // A save changes no list here; the window learns only the code.
    Reply reply(request);
    PostTo(request, kMsgPoolGroupsSaved, reply.code, 0);
}

void SchoolApi::OnNotesDeleted(HTTPRequest* request)
{
    Reply reply(request);
    if (reply.ok) {
        std::string ids;
        const std::vector<std::string>& fields = request->userValues;
        // The fields lie in threes with the name first and the value second. Testing i + 3 against
        // the size skips an incomplete group at the end: with 7 entries, i takes 0 and 3 only.
        for (size_t i = 0; i + 3 <= fields.size(); i += 3) {
            if (fields[i] == "id") {
                ids = fields[i + 1];
                break;
            }
        }
        StringSplitter<> pieces(ids, ',');
        for (const std::string& id : pieces.Items()) {
            // Notes are removed only after the service has confirmed the deletion. The list's
            // reference is given up in a separate step, as for the records SortAndStamp drops.
            RefPtr<Note> removed = reply.api->notes.RemoveByKey(id);
            GCArray<Note>::ReleaseListReference(removed);
        }
    }
    PostTo(request, kMsgNotesDeleted, reply.code, 0);
}

void SchoolApi::OnNotes(HTTPRequest* request)
{
    Reply reply(request);
    int code = reply.code;
    int page = 0;
    if (reply.ok && !MergeCurrentPage(request, reply.node, "notes", reply.api->notes, reply.api->notesQueries_, &page))
        code = kErrorSuperseded;
    // page is still 0 when the reply failed or was refused, so the window must look at the code
    // first.
    PostTo(request, kMsgNotes, code, page, MarkOf(request));
}

// The School feed host's plain GET data sets and the lists they fill.
#include "source/net/schoolstomp.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/uievent.h"
#include "platform/internetstateimp.h"
#include "source/frame/appconfig.h"
#include "source/frame/rtcontext.h"
#include "source/net/httpconnection.h"
#include "source/net/httprequest.h"

namespace {

// Atomic because HTTP workers read it in ParseHttpReply while another thread may be setting it.
// Null stands for the platform's own implementation.
std::atomic<InternetState*> g_internet{nullptr};

// The pointer is loaded once into a local, so a reset to null between the test and the use cannot
// matter.
InternetState& Internet()
{
    InternetState* state = g_internet.load();
    return state ? *state : static_cast<InternetState&>(InternetStateImp::Instance());
}

// A request without a context gets no message, but its completion still updates the client's
// lists.
void Post(HTTPRequest* request, int id, int value, intptr_t data)
{
    if (request && request->context)
        request->context->Post(UIEvent(id, value, data, nullptr));
}

template <class T>
void Replace(MarkupNode& root, const char* name, GCArray<T>& list)
{
    typename GCArray<T>::Allocator allocator;
    list.LoadFromJson(root, name, false, allocator);
}

// The index is the kind, 0 to 3, and also selects the entry of warningLists that the reply fills.
const char* const kWarningEndpoints[4] = {"getWarningV5", "getWarningEmptyV5", "getTurnV5", "getTurnEmptyV5"};

// Must give the same text as GetPoolHistoryDailyV5 looks up, and must begin with a row 3 prefix so
// that OnMessage can route it.
std::string DailyV5Key(bool shortSide, const std::string& id)
{
    return std::string(shortSide ? "poolEmptyHistoryDailyV5" : "poolHistoryDailyV5") + "." + id;
}

} // namespace

void SchoolStomp::SetInternetState(InternetState* internet)
{
    // Only the pointer is stored, so the object must outlive its use by the workers.
    g_internet.store(internet);
}

// The name "getWind" gives the base followed by "getWind.do". No slash is inserted, so the base
// has to bring its own.
std::string SchoolStomp::MakeHttpUrl(const std::string& name)
{
    return AppConfig::GetSchoolFeedHttpBase() + name + ".do";
}

SchoolStomp::MarketUpDownData SchoolStomp::GetMarketUpDown() const
{
    // The copy is made under the lock OnMarket writes under, so the counts never mix two replies.
    std::lock_guard<std::mutex> guard(marketLock_);
    return marketUpDown_;
}

// Returns true only for a finished request with readable JSON and a zero result; otherwise code
// says why.
bool SchoolStomp::ParseHttpReply(HTTPRequest* request, MarkupNode& node, int& code)
{
    if (request->state.load() != HTTPRequest::kDone) {
        // Being offline outranks a status. While online, 404 is passed on as 404, but 503 lies
        // above 500 and becomes kErrorTransport.
        int status = request->status.load();
        if (!Internet().IsConnected())
            code = kErrorOffline;
        else if (status >= 400 && status <= 500)
            code = status;
        else
            code = kErrorTransport;
        return false;
    }
    if (!JsonDocument(&node).Parse(request->ResultText())) {
        code = kErrorUnusableReply;
        return false;
    }
    // A reply without a "result" child counts as success; a nonzero result becomes the code
    // itself.
    code = 0;
    if (MarkupNode* result = node.FindChild("result"))
        ParseValue<int>(result->Value(), &code);
    return code == 0;
}

// On success the request is left to the connection. On failure it is released here, so callers
// must not touch it after this call, and no message is posted.
bool SchoolStomp::SendGet(HTTPRequest* request, void (*handler)(HTTPRequest*))
{
    // Set before Send, since a worker may finish the request before Send returns.
    request->SetCompletionCallback(handler);
    if (httpConnection_ && httpConnection_->Send(request))
        return true;
    request->Release();
    return false;
}

bool SchoolStomp::RequestBattery()
{
    return SendGet(new HTTPRequest(MakeHttpUrl("getBattery"), 1, false, false), OnBattery);
}

bool SchoolStomp::RequestWarningsV5(int kind)
{
    if (kind < 0 || kind > 3)
        return false;
    auto* request = new HTTPRequest(MakeHttpUrl(kWarningEndpoints[kind]), 1, false, false);
    // The handler is a plain function pointer and captures nothing, so the kind travels with the
    // request and OnWarnings reads it back.
    request->userText = std::to_string(kind);
    return SendGet(request, OnWarnings);
}

bool SchoolStomp::RequestPoolHistoryV5(bool shortSide)
{
    auto* request = new HTTPRequest(MakeHttpUrl(shortSide ? "shortPoolHistoryV5" : "poolHistoryV5"), 1, false, false);
    request->userText = shortSide ? "1" : "0";
    return SendGet(request, OnPoolHistory);
}

bool SchoolStomp::RequestHL(int type)
{
    auto* request = new HTTPRequest(MakeHttpUrl("HL"), 1, false, false);
    request->AddParameter("type", std::to_string(type), false);
    return SendGet(request, OnHL);
}

bool SchoolStomp::RequestMarket()
{
    return SendGet(new HTTPRequest(MakeHttpUrl("market"), 1, false, false), OnMarket);
}

bool SchoolStomp::RequestWind()
{
    return SendGet(new HTTPRequest(MakeHttpUrl("getWind"), 1, false, false), OnWind);
}

bool SchoolStomp::RequestPoolHistoryDailyV5(const std::string& id, bool shortSide)
{
    auto* request = new HTTPRequest(MakeHttpUrl(shortSide ? "poolEmptyHistoryDailyV5" : "poolHistoryDailyV5"), 1,
                                    false, false);
    request->AddParameter("id", id, false);
    request->userText = shortSide ? "1" : "0";
    return SendGet(request, OnPoolHistoryDaily);
}

// ---- completions (HTTP workers) ----

void SchoolStomp::OnBattery(HTTPRequest* request)
{
    MarkupNode node;
    int code = 0;
    SchoolStomp* client = Instance();
    // The parse stands first in the condition so that code is set even when the client is gone. On
    // failure the old list stays, and the message is posted either way.
    if (ParseHttpReply(request, node, code) && client)
        Replace(node, "", client->allInOneList);
    Post(request, kMsgBattery, code, 0);
}

void SchoolStomp::OnWarnings(HTTPRequest* request)
{
    MarkupNode node;
    int code = 0;
    SchoolStomp* client = Instance();
    if (ParseHttpReply(request, node, code) && client) {
        // Starts out of range, so a kind that cannot be read leaves the lists alone.
        int kind = -1;
        ParseValue<int>(request->userText, &kind);
        // The value of "stocks" is itself JSON text, hence the second parse into inner.
        MarkupNode* stocks = node.FindChild("stocks");
        MarkupNode inner;
        if (kind >= 0 && kind <= 3 && stocks && JsonDocument(&inner).Parse(stocks->Value()))
            Replace(inner, "", client->warningLists[kind]);
    }
    Post(request, kMsgWarnings, code, 0);
}

void SchoolStomp::OnPoolHistory(HTTPRequest* request)
{
    MarkupNode node;
    int code = 0;
    SchoolStomp* client = Instance();
    const bool shortSide = request->userText == "1";
    const bool ok = ParseHttpReply(request, node, code);
    if (ok && client)
        Replace(node, "stocks", client->poolHistoryLists[shortSide ? 1 : 0]);
    // && binds tighter than ?:, so data is 1 only for a short-side reply that succeeded; a failed
    // request posts 0 for either side.
    Post(request, kMsgPoolHistory, code, ok && shortSide ? 1 : 0);
}

void SchoolStomp::OnHL(HTTPRequest* request)
{
    MarkupNode node;
    int code = 0;
    SchoolStomp* client = Instance();
    if (ParseHttpReply(request, node, code) && client)
        Replace(node, "", client->hlList);
    // The type is read back from the request's own parameter and posted even when the reply
    // failed.
    std::string type;
    int typeValue = 0;
    if (request->FindParameter("type", type))
        ParseValue<int>(type, &typeValue);
    Post(request, kMsgHL, code, typeValue);
}

void SchoolStomp::OnMarket(HTTPRequest* request)
{
    MarkupNode node;
    int code = 0;
    SchoolStomp* client = Instance();
    if (ParseHttpReply(request, node, code) && client) {
        // Covers just the update, and is released before the message is posted.
        std::lock_guard<std::mutex> guard(client->marketLock_);
        client->marketUpDown_.FromJson(node);
    }
    Post(request, kMsgMarket, code, 0);
}

void SchoolStomp::OnWind(HTTPRequest* request)
{
    MarkupNode node;
    int code = 0;
    SchoolStomp* client = Instance();
    if (ParseHttpReply(request, node, code) && client)
        Replace(node, "", client->windList);
    Post(request, kMsgWind, code, 0);
}

void SchoolStomp::OnPoolHistoryDaily(HTTPRequest* request)
{
    SchoolStomp* client = Instance();
    // A failed request ends here without a message to the asking window.
    if (!client || request->state.load() != HTTPRequest::kDone)
        return;
    std::string id;
    request->FindParameter("id", id);
    const std::string key = DailyV5Key(request->userText == "1", id);
    // The key serves as id and destination: id "7" on the short side gives
    // "poolEmptyHistoryDailyV5.7". OnMessage then parses the raw text and broadcasts kDataEvent,
    // in place of a message to one window.
    client->OnMessage(key, key, request->ResultText());
}

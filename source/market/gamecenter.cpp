#include "source/market/gamecenter.h"

#include "Vexo/base/chaintrace.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/uievent.h"
#include "platform/appnotificationimp.h"
#include "platform/internetstateimp.h"
#include "source/frame/appconfig.h"
#include "source/frame/rtcontext.h"
#include "source/market/gamecenterstate.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "source/net/httprequest.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <utility>

namespace {

std::atomic<GameCenter*> g_main{nullptr};
std::atomic<InternetState*> g_internet{nullptr};
std::atomic<AppNotification*> g_notification{nullptr};
std::atomic<GameCenter::RefreshHandler> g_refreshHandler{nullptr};

// Window contexts and the instance each registered; a context never holds
// more than one.
struct Registry {
    std::mutex lock;
    std::vector<std::pair<const RTContext*, GameCenter*>> entries;
    // Signalled when an instance's last worker lets go of it.
    std::condition_variable released;
};

Registry& Registrations()
{
    static Registry registry;
    return registry;
}

// Seconds to wait before asking again for a token after `failures` failed
// attempts in a row: 0.5 s, doubling, at most 3 s, so that a token follows
// within seconds once the services answer again while a dead server is asked
// only every few seconds.
constexpr float kLongestTokenWait = 3.0f;
float TokenRetryWait(int failures)
{
    float wait = 0.5f;
    for (int i = 1; i < failures && wait < kLongestTokenWait; ++i)
        wait *= 2.0f;
    return std::min(wait, kLongestTokenWait);
}

const char kBearerHeader[] = "Authorization:Bearer ";
constexpr size_t kBearerHeaderLength = sizeof kBearerHeader - 1;

// The bearer token a request carries in its first header line, or "".
std::string CarriedToken(const HTTPRequest& request)
{
    if (request.headers.compare(0, kBearerHeaderLength, kBearerHeader) != 0)
        return std::string();
    const size_t end = request.headers.find_first_of("\r\n", kBearerHeaderLength);
    return request.headers.substr(kBearerHeaderLength,
                                  end == std::string::npos ? std::string::npos : end - kBearerHeaderLength);
}

std::string TokenUrl() { return AppConfig::GetDataCenterApiUrl() + "auth"; }

// A good reply shows that the services answer: a failed token request is then
// tried again at once. The token reply itself is not counted, or one without
// a token would be asked again every frame.
void NoteServicesAnswer(const HTTPRequest* request)
{
    if (!request || request->state.load() != HTTPRequest::kDone || request->url == TokenUrl())
        return;
    GameCenterShared& s = GameCenterShared::Get();
    std::lock_guard<std::mutex> guard(s.lock);
    s.tokenFailures = 0;
}

// Counts a timer down by dt; fires (and reloads) once when it reaches 0.
// A timer at 0 or below stays idle. A handler's write in between wins.
bool CountDown(std::atomic<float>& timer, float dt, float reload)
{
    float old = timer.load();
    if (old <= 0.0f)
        return false;
    float now = old - dt;
    bool fire = now <= 0.0f;
    if (fire)
        now = reload;
    // The loop at rest comes back when it ends.
    LoopWake::DueInSeconds(now);
    return timer.compare_exchange_strong(old, now) && fire;
}

} // namespace

GameCenterShared& GameCenterShared::Get()
{
    static GameCenterShared shared;
    return shared;
}

InternetState& GameCenterShared::Internet()
{
    InternetState* state = g_internet.load();
    return state ? *state : static_cast<InternetState&>(InternetStateImp::Instance());
}

AppNotification& GameCenterShared::Notification()
{
    AppNotification* notification = g_notification.load();
    return notification ? *notification : static_cast<AppNotification&>(AppNotificationImp::Instance());
}

// ---- instances ----

GameCenter::GameCenter(HTTPConnection* connection) : connection_(connection)
{
    refreshTimer_ = 0.1f;
    tradingDayTimer_ = 0.2f;
    Register();
}

GameCenter::GameCenter(const GameCenter& main) : connection_(main.connection_)
{
    Register();
}

GameCenter::~GameCenter()
{
    DropWaitingForToken(context_);
    RTContext::ForgetGameCenter(this);
    Registry& registry = Registrations();
    std::unique_lock<std::mutex> guard(registry.lock);
    auto& entries = registry.entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [this](const auto& entry) { return entry.second == this; }),
                  entries.end());
    // No reply finds the instance from now on; one that found it before
    // (a second window closing while its replies come in) finishes with it
    // before it goes.
    registry.released.wait(guard, [this] { return uses_ == 0; });
}

GameCenter::InUse::~InUse()
{
    if (!center_)
        return;
    Registry& registry = Registrations();
    std::lock_guard<std::mutex> guard(registry.lock);
    if (--center_->uses_ == 0)
        registry.released.notify_all();
}

void GameCenter::Register()
{
    context_ = RTContext::Current();
    if (!context_)
        return;
    context_->SetGameCenter(this);
    Registry& registry = Registrations();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (auto& entry : registry.entries) {
        if (entry.first == context_) {
            entry.second = this;
            return;
        }
    }
    registry.entries.emplace_back(context_, this);
}

GameCenter* GameCenter::FindRegistered(const RTContext* context)
{
    if (!context)
        return nullptr;
    Registry& registry = Registrations();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (const auto& entry : registry.entries)
        if (entry.first == context)
            return entry.second;
    return nullptr;
}

GameCenter* GameCenter::Get()
{
    GameCenter* registered = FindRegistered(RTContext::Current());
    return registered ? registered : g_main.load();
}

GameCenter* GameCenter::GetMain() { return g_main.load(); }

void GameCenter::SetMain(GameCenter* instance) { g_main.store(instance); }

GameCenter::InUse GameCenter::InstanceOf(HTTPRequest* request)
{
    // Found and counted under one lock, so a closing window's instance either
    // is not found or waits for this answer.
    Registry& registry = Registrations();
    std::lock_guard<std::mutex> guard(registry.lock);
    GameCenter* found = nullptr;
    if (request && request->context)
        for (const auto& entry : registry.entries)
            if (entry.first == request->context.Get()) {
                found = entry.second;
                break;
            }
    if (!found)
        found = g_main.load();
    if (found)
        ++found->uses_;
    return InUse(found);
}

void GameCenter::SetPlatformServices(InternetState* internet, AppNotification* notification)
{
    g_internet.store(internet);
    g_notification.store(notification);
}

// ---- process-wide values ----

std::string GameCenter::GetToken() { return GameCenterShared::Get().Read(&GameCenterShared::token); }
int GameCenter::GetLoginState() { return GameCenterShared::Get().Read(&GameCenterShared::loginState); }
MemberInfo GameCenter::GetMemberInfo() { return GameCenterShared::Get().Read(&GameCenterShared::member); }
bool GameCenter::IsTradingDay() { return GameCenterShared::Get().Read(&GameCenterShared::tradingDay); }
bool GameCenter::IsTokenRequestInFlight() { return GameCenterShared::Get().Read(&GameCenterShared::tokenInFlight); }

void GameCenter::ResetProcessState()
{
    GameCenterShared& s = GameCenterShared::Get();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.token.clear();
        s.tokenInFlight = false;
        s.tokenFailures = 0;
        s.loginState = 0;
        s.member = MemberInfo();
        s.tradingDay = false;
    }
    DropWaitingForToken(nullptr);
    StockGroups().Clear();
    DefaultStockGroups().Clear();
}

std::string GameCenter::GetLastManagementMessage() const
{
    std::lock_guard<std::mutex> guard(textLock_);
    return lastManagementMessage_;
}

std::string GameCenter::GetVersionNotes() const
{
    std::lock_guard<std::mutex> guard(textLock_);
    return versionNotes_;
}

// ---- sending and reply checks ----

bool GameCenter::Post(HTTPRequest* request, int id, int value, intptr_t data, std::string text)
{
    if (!request || !request->context)
        return false;
    UIEvent event(id, value, data, nullptr);
    event.text = std::move(text);
    return request->context->Post(std::move(event));
}

bool GameCenter::Send(HTTPRequest* request, bool showBusy) { return Dispatch(request, showBusy, true); }

bool GameCenter::Dispatch(HTTPRequest* request, bool showBusy, bool watchToken)
{
    if (!request || !connection_)
        return false;
    if (context_ && request->context.Get() != context_)
        request->context = RefPtr<RTContext>(context_);
    // Already live: refused before anything is posted.
    if (connection_->IndexOf(request) >= 0)
        return false;
    if (watchToken)
        WatchForRefusedToken(request);
    // The begin goes out before the hand-over: a fast reply's end (posted by
    // the reply check on the worker, or at once when no scheduler runs) must
    // never reach the indicator before it.
    const intptr_t data = reinterpret_cast<intptr_t>(request);
    RefPtr<RTContext> window = request->context;
    if (showBusy && window)
        window->Post(UIEvent(kMsgBusy, 1, data, nullptr));
    if (connection_->Send(request))
        return true;
    if (showBusy && window)
        window->Post(UIEvent(kMsgBusy, 0, data, nullptr));
    return false;
}

bool GameCenter::SendOwned(HTTPRequest* request, bool showBusy)
{
    if (Send(request, showBusy))
        return true;
    request->Release();
    return false;
}

void GameCenter::WatchForRefusedToken(HTTPRequest* request)
{
    // Only a plain data-centre request can be asked again as it was.
    if (!request->onComplete || CarriedToken(*request).empty() || request->multipart || !request->files.empty())
        return;
    HTTPRequest::CompletionCallback handler = std::move(request->onComplete);
    request->onComplete = [handler](HTTPRequest* done) {
        if (!HoldRefused(done, handler))
            handler(done);
    };
}

bool GameCenter::HoldRefused(HTTPRequest* request, const std::function<void(HTTPRequest*)>& handler)
{
    if (request->state.load() == HTTPRequest::kDone || request->status.load() != 401)
        return false;
    auto instance = InstanceOf(request);
    if (!instance)
        return false;
    const std::string carried = CarriedToken(*request);
    GameCenterShared& s = GameCenterShared::Get();
    std::string token;
    bool askToken = false;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        token = s.token;
        // The last token request failed: the update's pauses decide when to
        // ask again, and the screen hears of the refusal now.
        if (s.tokenFailures > 0 && !s.tokenInFlight && (token.empty() || token == carried))
            return false;
        // The request's token is the one refused: it waits for the next.
        // Whether a token request must go out is decided under the same lock:
        // one on its way is bound to find this request in the list when its
        // reply comes, and one that came meanwhile left a newer token above.
        if (token.empty() || token == carried) {
            s.waitingForToken.push_back({RefPtr<HTTPRequest>(request), handler});
            askToken = !s.tokenInFlight;
            s.tokenInFlight = true;
        }
    }
    // This reply ends its busy indicator; the repeat goes out without one.
    Post(request, kMsgBusy, 0, reinterpret_cast<intptr_t>(request));
    if (!token.empty() && token != carried) {
        // A newer token came while it was on its way.
        if (!instance->Repeat(*request, handler, token))
            handler(request);
        return true;
    }
    // One token request serves every waiting request; when it could not go
    // out, they get their refusal now.
    if (askToken && !instance->SendTokenRequest(false)) {
        {
            std::lock_guard<std::mutex> guard(s.lock);
            s.tokenInFlight = false;
        }
        ReleaseWaitingForToken(false);
    }
    return true;
}

bool GameCenter::Repeat(const HTTPRequest& refused, const std::function<void(HTTPRequest*)>& handler,
                        const std::string& token)
{
    auto* request = new HTTPRequest(refused.url, refused.isGet, refused.raw, refused.multipart);
    request->context = refused.context;
    const size_t lineEnd = refused.headers.find_first_of("\r\n");
    request->headers = kBearerHeader + token + (lineEnd == std::string::npos ? "" : refused.headers.substr(lineEnd));
    request->userText = refused.userText;
    request->userValues = refused.userValues;
    request->parameters = refused.parameters;
    request->body = refused.body;
    request->contentType = refused.contentType;
    request->bodyBuilt = refused.bodyBuilt;
    request->maxReplyBytes = refused.maxReplyBytes;
    request->deadlineMs = refused.deadlineMs;
    request->onDownloadProgress = refused.onDownloadProgress;
    request->onUploadProgress = refused.onUploadProgress;
    // Not watched again: a second refusal goes to the screen as it is.
    request->SetCompletionCallback(handler);
    if (Dispatch(request, false, false))
        return true;
    request->Release();
    return false;
}

void GameCenter::ReleaseWaitingForToken(bool tokenCame)
{
    std::vector<GameCenterShared::RefusedRequest> waiting;
    std::string token;
    GameCenterShared& s = GameCenterShared::Get();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        waiting.swap(s.waitingForToken);
        token = s.token;
    }
    for (GameCenterShared::RefusedRequest& entry : waiting) {
        HTTPRequest* refused = entry.request.Get();
        if (tokenCame && !token.empty()) {
            auto instance = InstanceOf(refused);
            if (instance && instance->Repeat(*refused, entry.handler, token))
                continue;
        }
        entry.handler(refused);
    }
}

void GameCenter::DropWaitingForToken(const RTContext* context)
{
    std::vector<GameCenterShared::RefusedRequest> dropped;
    GameCenterShared& s = GameCenterShared::Get();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto& waiting = s.waitingForToken;
        auto kept = std::stable_partition(waiting.begin(), waiting.end(), [context](const auto& entry) {
            return context && entry.request->context.Get() != context;
        });
        dropped.assign(std::make_move_iterator(kept), std::make_move_iterator(waiting.end()));
        waiting.erase(kept, waiting.end());
    }
    // Released outside the lock: the last reference to a window may go here.
}

int GameCenter::MapHttpError(HTTPRequest* request)
{
    int code = kErrorTransport;
    int status = request ? request->status.load() : 0;
    if (!GameCenterShared::Internet().IsConnected())
        code = kErrorOffline;
    else if (status >= 400 && status <= 500)
        code = status;
    std::string text = StringPreset::GetString(code);
    std::printf("[%s] -> %s\n", text.c_str(), request ? request->url.c_str() : "");
    return code;
}

bool GameCenter::CheckDataReply(HTTPRequest* request, MarkupNode& reply, int& code)
{
    Post(request, kMsgBusy, 0, reinterpret_cast<intptr_t>(request));
    NoteServicesAnswer(request);
    if (request->state.load() != HTTPRequest::kDone) {
        code = MapHttpError(request);
        return false;
    }
    std::string text = request->ResultText();
    if (text.empty())
        text = "{\"data\":[]}";
    else if (text[0] == '[')
        text = "{\"data\":" + text + "}";
    if (reply.Children().capacity() < 2000)
        reply.Reserve(2000);
    JsonDocument document(&reply);
    if (document.Parse(text)) {
        code = 0;
        return true;
    }
    code = kErrorNotJson;
    return false;
}

bool GameCenter::CheckManagementReply(HTTPRequest* request, MarkupNode& reply, int& code)
{
    Post(request, kMsgBusy, 0, reinterpret_cast<intptr_t>(request));
    NoteServicesAnswer(request);
    if (request->state.load() != HTTPRequest::kDone) {
        code = MapHttpError(request);
        return false;
    }
    MarkupNode outer;
    MarkupNode* data = nullptr;
    if (JsonDocument(&outer).Parse(request->ResultText()))
        data = outer.FindChild("response_data");
    if (!data || !DecodeResponseData(request, data->Value(), reply)) {
        code = kErrorUnusableReply;
        return false;
    }
    code = kErrorNoResult;
    if (MarkupNode* result = reply.FindChild("result"))
        code = ParseResultCode(result->Value());
    MarkupNode* message = reply.FindChild("message");
    std::string text = message ? message->Value() : std::string();
    {
        std::lock_guard<std::mutex> guard(textLock_);
        lastManagementMessage_ = text;
    }
    if (code == 0)
        return true;
    if (code == ResultCode::kSignedOutElsewhere || code == ResultCode::kSessionEnded) {
        // The event carries its own copy: a later reply may replace the
        // instance's text before the main thread reads it.
        Post(request, kMsgForcedSignOut, code, 0, text);
    }
    return false;
}

// ---- sign-out, token and timers ----

void GameCenter::Logout()
{
    GameCenterShared& s = GameCenterShared::Get();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.loginState = 0;
        s.member = MemberInfo();
    }
    refreshTimer_ = 0.1f;
    tradingDayTimer_ = 0.2f;
    StockGroups().Clear();
    ClearMarketDataOnLogout();
    // The candles of the last stock charted (up to a thousand rows a period)
    // are no one's once the session ends; a chart asks again for its own.
    dailyCandles_.Clear();
    weeklyCandles_.Clear();
    monthlyCandles_.Clear();
    std::lock_guard<std::mutex> guard(chartLock_);
    for (std::string& symbol : candleSymbols_)
        symbol.clear();
}

void GameCenter::Update(float dt)
{
    if (GetLoginState() != 2)
        return;
    GameCenterShared& s = GameCenterShared::Get();
    bool noToken = false;
    int failures = 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        noToken = s.token.empty();
        failures = s.tokenFailures;
    }
    if (noToken) {
        // A failed attempt is retried after a growing wait, not every frame.
        if (failures > tokenFailuresSeen_)
            tokenRetryWait_ = TokenRetryWait(failures);
        else if (failures < tokenFailuresSeen_)
            tokenRetryWait_ = 0.0f;     // the services answered meanwhile
        tokenFailuresSeen_ = failures;
        if (tokenRetryWait_ > 0.0f) {
            tokenRetryWait_ -= dt;
            LoopWake::DueInSeconds(tokenRetryWait_);
            return;
        }
        RequestToken(false);
        return;
    }
    tokenFailuresSeen_ = failures;
    tokenRetryWait_ = 0.0f;
    if (CountDown(refreshTimer_, dt, 180.0f))
        RefreshStockPresets();
    if (CountDown(tradingDayTimer_, dt, 600.0f))
        RequestIsTradingDay(false);
}

void GameCenter::RefreshStockPresets()
{
    ++refreshChecks_;
    ChainTrace("tables.check");
    if (RefreshHandler handler = g_refreshHandler.load())
        handler(*this);
}

void GameCenter::SetRefreshHandler(RefreshHandler handler)
{
    g_refreshHandler.store(handler);
}

bool GameCenter::RequestToken(bool showBusy)
{
    GameCenterShared& s = GameCenterShared::Get();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.tokenInFlight)
            return false;
        s.tokenInFlight = true;
    }
    if (SendTokenRequest(showBusy))
        return true;
    std::lock_guard<std::mutex> guard(s.lock);
    s.tokenInFlight = false;
    return false;
}

bool GameCenter::SendTokenRequest(bool showBusy)
{
    auto* request = new HTTPRequest(TokenUrl(), 0, false, false);
    request->AddParameter("appId", AppConfig::GetAppId(), false);
    request->AddParameter("appSecret", AppConfig::GetAppSecret(), false);
    request->SetCompletionCallback(&GameCenter::OnToken);
    ChainTrace("token.sent");
    return SendOwned(request, showBusy);
}

void GameCenter::OnToken(HTTPRequest* request)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    bool ok = instance ? instance->CheckDataReply(request, reply, code) : false;
    MarkupNode* token = ok ? reply.FindChild("token") : nullptr;
    bool stored = token && !token->Value().empty();
    GameCenterShared& s = GameCenterShared::Get();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (stored) {
            s.token = token->Value();
            s.tokenFailures = 0;
        } else {
            ++s.tokenFailures;
        }
        s.tokenInFlight = false;
    }
    ChainTrace(stored ? "token.stored" : "token.failed");
    if (stored && instance)
        instance->refreshTimer_ = 0.01f;
    ReleaseWaitingForToken(stored);
    Post(request, kMsgToken, code, 0);
}

void GameCenter::ResetToken()
{
    GameCenterShared& s = GameCenterShared::Get();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.tokenInFlight)
            return;
        s.token.clear();
        s.tokenInFlight = false;
    }
    tradingDayTimer_ = 0.1f;
}

bool GameCenter::RequestIsTradingDay(bool showBusy)
{
    std::string token = GetToken();
    if (token.empty())
        return false;
    auto* request = new HTTPRequest(AppConfig::GetDataCenterApiUrl() + "api/isTradingDay", 1, false, false);
    request->headers = "Authorization:Bearer " + token;
    request->SetCompletionCallback(&GameCenter::OnTradingDay);
    // A refused check waits for the next one rather than asking a token.
    if (Dispatch(request, showBusy, false))
        return true;
    request->Release();
    return false;
}

void GameCenter::OnTradingDay(HTTPRequest* request)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    if (!instance || !instance->CheckDataReply(request, reply, code))
        return;
    MarkupNode* flag = reply.FindChild("isTradingDay");
    GameCenterShared& s = GameCenterShared::Get();
    std::lock_guard<std::mutex> guard(s.lock);
    s.tradingDay = flag && flag->Value() == "1";
}

std::string GameCenter::PathSegment(const std::string& text)
{
    // "." and ".." would step through the path rather than name a thing.
    if (text == "." || text == "..")
        return text == "." ? "%2E" : "%2E%2E";
    return HTTPRequest::UrlEncode(text, true);
}

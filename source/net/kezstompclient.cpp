#include "source/net/kezstompclient.h"

#include "Vexo/base/asynctask.h"
#include "Vexo/base/chaintrace.h"
#include "Vexo/base/loopwake.h"
#include "Vexo/files/stringsplitter.h"
#include "source/frame/appevents.h"
#include "source/net/feedbroadcast.h"
#include "source/net/stompframe.h"
#include "source/net/subscription.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>
#include <typeinfo>

namespace {

// The STOMP heart-beats CONNECT asks for (STOMP 1.2): we can send one every
// 10 s and want one at least every 10 s. The periods that hold are agreed
// with CONNECTED's values.
constexpr int kBeatSendMs = 10000;
constexpr int kBeatWantMs = 10000;
// Silence for this many agreed periods of the server's heart-beats and the
// peer is taken for gone (a heart-beat may be late by the network's delay).
constexpr float kMissedBeats = 2.0f;
// How soon a poll comes again for bytes the socket would not take.
constexpr uint32_t kSendRetryMs = 10;
// A server that sends no heart-beats is pinged when it has been quiet this
// long; every ping also keeps a quiet connection alive for servers that drop
// idle clients.
constexpr float kQuietPing = 10.0f;
// Nothing at all for four ping periods (at most 25 s) and the peer is taken
// for gone: a dead or half-open feed is noticed within 30 s.
constexpr float kMostDeadSeconds = 25.0f;

float DeadAfter(float pingInterval)
{
    return std::min(4.0f * pingInterval, kMostDeadSeconds);
}

// The period of heart-beats one side sends, in seconds: the slower of what
// the sender can do and what the receiver wants, none when either is 0.
float AgreedPeriod(int canSendMs, int wantsMs)
{
    return canSendMs > 0 && wantsMs > 0 ? static_cast<float>(std::max(canSendMs, wantsMs)) / 1000.0f : 0.0f;
}

std::mutex& TokenLock()
{
    static std::mutex lock;
    return lock;
}

std::function<std::string()>& TokenSource()
{
    static std::function<std::string()> source;
    return source;
}

}  // namespace

// What a connection task reaches its client through: cleared (under its
// lock) by the client's destructor, which so waits for a running attempt.
struct KezStompClient::ConnectGate {
    std::mutex lock;
    KezStompClient* client = nullptr;
};

class KezStompClient::ConnectTask : public AsyncTask {
public:
    explicit ConnectTask(std::shared_ptr<ConnectGate> gate) : gate_(std::move(gate))
    {
        SetRepeatCount(1);
        SetDelay(0.0f);
        SetReleaseWhenDone(true);
    }

    bool Run() override
    {
        std::lock_guard<std::mutex> hold(gate_->lock);
        if (gate_->client)
            gate_->client->Connect();
        return false;
    }

private:
    std::shared_ptr<ConnectGate> gate_;
};

KezStompClient::KezStompClient() : gate_(std::make_shared<ConnectGate>()), jitter_(std::random_device{}())
{
    gate_->client = this;
}

KezStompClient::~KezStompClient()
{
    StopConnecting();
    DeleteSockets();
    ClearSubscriptions();
    CS_Lock::Guard hold(subscriptionLock_);
    deletionQueue_.clear();
}

void KezStompClient::StopConnecting()
{
    std::lock_guard<std::mutex> hold(gate_->lock);
    gate_->client = nullptr;
}

void KezStompClient::SetBearerTokenSource(std::function<std::string()> source)
{
    std::lock_guard<std::mutex> hold(TokenLock());
    TokenSource() = std::move(source);
}

std::string KezStompClient::BearerToken()
{
    std::function<std::string()> source;
    {
        std::lock_guard<std::mutex> hold(TokenLock());
        source = TokenSource();
    }
    return source ? source() : std::string();
}

// The scheduler's locks are never taken under ours: a connection asked for
// under a lock starts once the locks are released.
void KezStompClient::StartRequestedConnect()
{
    if (connectRequested_.exchange(false))
        StartConnectTask();
}

void KezStompClient::StartConnectTask()
{
    TaskScheduler* scheduler = TaskScheduler::Get();
    RefPtr<ConnectTask> task = RefPtr<ConnectTask>::Adopt(new ConnectTask(gate_));
    if (scheduler && scheduler->Add(task.Get())) {
        task.Detach();
        return;
    }
    // Nothing will run it: try again later.
    state_ = kIdle;
    connectFailed_ = true;
}

int KezStompClient::EnsureConnected(const std::string& id, const std::string& destination)
{
    int state = kIdle;
    {
        CS_Lock::Guard hold(subscriptionLock_);
        state = state_.load();
        if (state == kIdle) {
            if (pending_.count(destination))
                return state;
            state_ = kConnecting;
            pending_[destination] = id;
            reconnectArmed_ = false;
            connectRequested_ = true;
            // The next Tick starts it: the loop need not finish its rest.
            LoopWake::Signal();
            state = kConnecting;
        } else if (state != kReady && !pending_.count(destination)) {
            // Connecting, or the session still opening: CONNECTED subscribes
            // what is pending then (it takes the list under this lock after
            // the state turns ready, so nothing asked for now is missed).
            pending_[destination] = id;
        }
    }
    StartRequestedConnect();
    return state;
}

void KezStompClient::ConnectAhead()
{
    {
        CS_Lock::Guard hold(subscriptionLock_);
        if (state_.load() != kIdle || reconnectArmed_.load())
            return;
        state_ = kConnecting;
        connectRequested_ = true;
    }
    if (!inTick_)
        StartRequestedConnect();
}

bool KezStompClient::Subscribe(const std::string& id, const std::string& destination)
{
    bool subscribed = SubscribeLocked(id, destination);
    if (!inTick_)
        StartRequestedConnect();
    return subscribed;
}

bool KezStompClient::SubscribeLocked(const std::string& id, const std::string& destination)
{
    CS_Lock::Guard holdSockets(socketLock_);
    CS_Lock::Guard hold(subscriptionLock_);
    if (active_.count(destination))
        return true;
    if (state_.load() != kReady || !current_ || current_->GetReadyState() == WsClient::WebSocket::CLOSED)
        return false;
    if (current_->subscriptionCount < kMaxSubscriptionsPerSocket) {
        StompFrame frame;
        frame.command = "SUBSCRIBE";
        frame.AddHeader("id", id);
        frame.AddHeader("destination", destination);
        current_->SendText(frame.Serialize());
        current_->subscriptionCount++;
        active_[destination] = id;
        return true;
    }
    if (!pending_.count(destination)) {
        state_ = kConnecting;
        pending_[destination] = id;
        connectRequested_ = true;
        LoopWake::Signal();
    }
    return false;
}

void KezStompClient::AddSubscription(const std::string& key, std::unique_ptr<Subscription> object)
{
    CS_Lock::Guard hold(subscriptionLock_);
    auto& slot = subscriptions_[key];
    // An object replaced while a screen may still hold it this frame goes
    // with the others at the end of the tick.
    if (slot)
        deletionQueue_.push_back(std::move(slot));
    slot = std::move(object);
}

Subscription* KezStompClient::FindSubscription(const std::string& key)
{
    CS_Lock::Guard hold(subscriptionLock_);
    auto found = subscriptions_.find(key);
    return found == subscriptions_.end() ? nullptr : found->second.get();
}

void KezStompClient::ClearSubscriptions()
{
    CS_Lock::Guard hold(subscriptionLock_);
    ++clearCount_;
    for (auto& entry : subscriptions_)
        deletionQueue_.push_back(std::move(entry.second));
    subscriptions_.clear();
    active_.clear();
    pending_.clear();
}

bool KezStompClient::IsActive(const std::string& destination)
{
    CS_Lock::Guard hold(subscriptionLock_);
    return active_.count(destination) != 0;
}

bool KezStompClient::IsPending(const std::string& destination)
{
    CS_Lock::Guard hold(subscriptionLock_);
    return pending_.count(destination) != 0;
}

size_t KezStompClient::SocketCount()
{
    CS_Lock::Guard hold(socketLock_);
    return sockets_.size();
}

void KezStompClient::Connect()
{
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<WsClient::WebSocket> socket =
        WsClient::WebSocket::FromUrl(GetUrl(), true, std::string(), connectTimeoutMs_, socketFactory_);
    // The main loop's next turn takes the new socket or the failure on.
    struct SignalAtEnd {
        ~SignalAtEnd() { LoopWake::Signal(); }
    } signalAtEnd;
    CS_Lock::Guard hold(socketLock_);
    current_ = socket.get();
    if (!socket) {
        state_ = kIdle;
        connectFailed_ = true;
        return;
    }
    socket->verboseLog = false;
    // The wait for CONNECTED counts from the start of the attempt: the
    // upgrade and the session open within one deadline.
    socket->sessionWait = std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
    state_ = kSocketOpen;
    sockets_.push_back(std::move(socket));
    OnSocketOpen();
}

void KezStompClient::SendConnect(const std::string& token)
{
    if (state_.load() != kSocketOpen)
        return;
    CS_Lock::Guard hold(socketLock_);
    if (!current_) {
        state_ = kIdle;
        return;
    }
    state_ = kConnectSent;
    StompFrame frame;
    frame.command = "CONNECT";
    frame.AddHeader("accept-version", "1.1,1.0");
    frame.AddHeader("heart-beat", std::to_string(kBeatSendMs) + "," + std::to_string(kBeatWantMs));
    if (!token.empty())
        frame.AddHeader("Bearer", token);
    current_->SendText(frame.Serialize());
}

void KezStompClient::OnFrame(WsClient::WebSocket* socket, const std::string& message, void* client)
{
    auto* self = static_cast<KezStompClient*>(client);
    // One WebSocket message may carry several frames, each ended by its zero byte.
    size_t position = 0;
    StompFrame frame;
    while (position < message.size()) {
        size_t before = position;
        if (!frame.Parse(message, &position))
            break;
        self->HandleFrame(socket, frame);
        if (position <= before)
            break;
    }
    if (message.empty())
        self->HandleFrame(socket, frame);
}

void KezStompClient::HandleFrame(WsClient::WebSocket* socket, const StompFrame& frame)
{
    if (frame.command == "CONNECTED") {
        if (ChainTraceOn())
            ChainTrace("feed.connected", (GetUrl() + " " + typeid(*this).name()).c_str());
        // The server's sx,sy: how often it can send heart-beats and how
        // often it wants ours (0, or missing: never).
        int canSend = 0;
        int wants = 0;
        StringSplitter<int> values(frame.Header("heart-beat"), ',');
        if (values.Count() > 0)
            canSend = std::max(0, values[0]);
        if (values.Count() > 1)
            wants = std::max(0, values[1]);
        OnConnected(socket, AgreedPeriod(kBeatSendMs, wants), AgreedPeriod(canSend, kBeatWantMs));
    } else if (frame.command == "PONG") {
        ResetHeartbeat(socket);
    } else if (frame.command.empty()) {
        // A server heart-beat: the server is alive, so ours go on too.
        if (socket->heartbeatCountdown <= 0.0f)
            ResetHeartbeat(socket);
    } else if (frame.command == "MESSAGE") {
        OnMessage(frame.Header("subscription"), frame.Header("destination"), frame.body);
    } else if (frame.command == "ERROR") {
        std::string message = frame.Header("message");
        std::printf("STOMP ERROR %s", message.c_str());
        // The server has ended the session: this connection is lost like
        // any other (closed on the next poll), and the client reconnects.
        if (socket->GetReadyState() == WsClient::WebSocket::OPEN)
            socket->Close();
    }
}

void KezStompClient::OnSocketError(WsClient::WebSocket*, const WsClient::Error& error)
{
    std::printf("KezStompClient Error %d(%s)", error.code, error.message.c_str());
}

void KezStompClient::ReportSocketError(const char* client, const WsClient::Error& error, int errorEvent)
{
    std::printf("%s Error %d(%s)", client, error.code, error.message.c_str());
    FeedBroadcast::Send(errorEvent);
}

void KezStompClient::OnSocketOpen() { SendConnect(BearerToken()); }

void KezStompClient::OnConnected(WsClient::WebSocket* socket, float sendPeriod, float receivePeriod)
{
    state_ = kReady;
    dataLost_ = false;
    socket->beatSendPeriod = sendPeriod;
    socket->beatSendCountdown = sendPeriod;
    socket->beatReceivePeriod = receivePeriod;
    // Pings only prove a server alive that sends no heart-beats.
    socket->heartbeatInterval = receivePeriod > 0.0f ? 0.0f : kQuietPing;
    socket->heartbeatCountdown = 0.0f;
    socket->sessionWait = -1.0f;
    ResetHeartbeat(socket);
    reconnectDelay_ = firstReconnectDelay_;
    std::map<std::string, std::string> waiting;
    {
        CS_Lock::Guard hold(subscriptionLock_);
        waiting.swap(pending_);
    }
    for (const auto& entry : waiting) {
        if (!Subscribe(entry.second, entry.first)) {
            CS_Lock::Guard hold(subscriptionLock_);
            pending_.emplace(entry.first, entry.second);
        }
    }
}

void KezStompClient::ResetHeartbeat(WsClient::WebSocket* socket)
{
    if (socket->heartbeatInterval > 0.0f)
        socket->heartbeatCountdown = socket->heartbeatInterval;
}

void KezStompClient::Tick(float dt)
{
    inTick_ = true;
    bool lost = false;
    {
        CS_Lock::Guard hold(socketLock_);
        for (size_t i = 0; i < sockets_.size(); ++i) {
            WsClient::WebSocket* socket = sockets_[i].get();
            if (socket->GetReadyState() == WsClient::WebSocket::CLOSED)
                continue;
            if (socket->beatSendPeriod > 0.0f) {
                socket->beatSendCountdown -= dt;
                if (socket->beatSendCountdown <= 0.0f) {
                    socket->SendHeartbeat();
                    socket->beatSendCountdown = socket->beatSendPeriod;
                }
            }
            if (socket->heartbeatCountdown > 0.0f) {
                socket->heartbeatCountdown -= dt;
                if (socket->heartbeatCountdown <= 0.0f)
                    socket->SendPing();
            }
            socket->Poll(errorCallback_);
            socket->Dispatch(frameCallback_, this);
            WatchBetweenTicks(*socket);

            // A silent server: no CONNECTED in time, nothing at all for two
            // periods of its agreed heart-beats, or (sending none) not even a
            // pong for four ping periods. Any byte proves life, and re-arms
            // the pings of a server that answers them with data.
            uint64_t received = socket->BytesReceived();
            if (received != socket->bytesSeen) {
                socket->bytesSeen = received;
                socket->quietSeconds = 0.0f;
                if (socket->sessionWait < 0.0f && socket->heartbeatCountdown <= 0.0f)
                    ResetHeartbeat(socket);
            } else {
                socket->quietSeconds += dt;
            }
            bool silent = false;
            if (socket->sessionWait >= 0.0f) {
                socket->sessionWait += dt;
                silent = socket->sessionWait > sessionTimeout_;
            } else if (socket->beatReceivePeriod > 0.0f) {
                silent = socket->quietSeconds > kMissedBeats * socket->beatReceivePeriod;
            } else if (socket->heartbeatInterval > 0.0f) {
                silent = socket->quietSeconds > DeadAfter(socket->heartbeatInterval);
            }
            if (silent || socket->GetReadyState() == WsClient::WebSocket::CLOSED) {
                if (silent)
                    std::printf("KezStompClient: %s is silent, reconnecting\n", socket->url.c_str());
                lost = true;
                break;
            }
        }
    }
    if (lost)
        LoseConnection();
    else if (connectFailed_.exchange(false))
        ScheduleReconnect();

    if (reconnectArmed_.load() && state_.load() == kIdle) {
        reconnectCountdown_ -= dt;
        if (reconnectCountdown_ > 0.0f)
            LoopWake::DueInSeconds(reconnectCountdown_);
        if (reconnectCountdown_ <= 0.0f) {
            CS_Lock::Guard hold(subscriptionLock_);
            reconnectArmed_ = false;
            if (!pending_.empty() && state_.load() == kIdle) {
                state_ = kConnecting;
                connectRequested_ = true;
            }
        }
    }

    {
        CS_Lock::Guard hold(subscriptionLock_);
        deletionQueue_.clear();
    }
    inTick_ = false;
    StartRequestedConnect();
}

void KezStompClient::WatchBetweenTicks(WsClient::WebSocket& socket)
{
    // The main loop rests until the socket has bytes, or, when the last
    // poll left some unread, turns again soon.
    const int fd = socket.WaitDescriptor();
    if (fd >= 0)
        LoopWake::WatchReadable(fd);
    else if (socket.GetReadyState() != WsClient::WebSocket::CLOSED)
        LoopWake::DueIn(0);
    // Bytes the socket would not take yet go with a later poll.
    if (socket.PendingSendBytes() > 0)
        LoopWake::DueIn(kSendRetryMs);
    // Our heart-beats and pings go out on time, and a silent server is
    // noticed on time.
    if (socket.beatSendPeriod > 0.0f)
        LoopWake::DueInSeconds(socket.beatSendCountdown);
    if (socket.heartbeatCountdown > 0.0f)
        LoopWake::DueInSeconds(socket.heartbeatCountdown);
    if (socket.sessionWait >= 0.0f)
        LoopWake::DueInSeconds(sessionTimeout_ - socket.sessionWait);
    else if (socket.beatReceivePeriod > 0.0f)
        LoopWake::DueInSeconds(kMissedBeats * socket.beatReceivePeriod - socket.quietSeconds);
}

void KezStompClient::ScheduleReconnect()
{
    CS_Lock::Guard hold(subscriptionLock_);
    if (pending_.empty() || state_.load() != kIdle)
        return;
    // Somewhere in the upper half of the delay, so that clients that lost
    // their server together do not all come back at the same instant.
    std::uniform_real_distribution<float> share(0.5f, 1.0f);
    reconnectCountdown_ = reconnectDelay_ * share(jitter_);
    reconnectDelay_ = std::min(reconnectDelay_ * 2.0f, longestReconnectDelay_);
    reconnectArmed_ = true;
}

void KezStompClient::LoseConnection()
{
    // Every destination this client had comes back once it is connected again.
    std::map<std::string, std::string> restore;
    {
        CS_Lock::Guard hold(subscriptionLock_);
        restore = pending_;
        restore.insert(active_.begin(), active_.end());
    }
    bool opening = state_.load() == kConnecting;
    {
        CS_Lock::Guard hold(socketLock_);
        // An attempt in flight appends its socket later; every other one goes.
        DeleteSockets();
    }
    dataLost_ = true;
    ClearSubscriptions();
    {
        CS_Lock::Guard hold(subscriptionLock_);
        pending_ = std::move(restore);
    }
    if (!opening) {
        state_ = kIdle;
        ScheduleReconnect();
    }
    FeedBroadcast::Send(kEventDailyReset, std::string(), 0, FeedBroadcast::kConnectionLost);
}

void KezStompClient::DeleteSockets()
{
    CS_Lock::Guard hold(socketLock_);
    for (auto& socket : sockets_)
        if (socket->GetReadyState() != WsClient::WebSocket::CLOSED)
            socket->Close();
    sockets_.clear();
    current_ = nullptr;
}

void KezStompClient::Disconnect()
{
    if (state_.load() == kConnecting)
        return;
    DeleteSockets();
    ClearSubscriptions();
    dataLost_ = false;
    reconnectArmed_ = false;
    connectFailed_ = false;
    reconnectDelay_ = firstReconnectDelay_;
    state_ = kIdle;
}

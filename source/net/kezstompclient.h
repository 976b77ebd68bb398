#pragma once
#include "Vexo/base/cslock.h"
#include "source/net/websocket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

class Subscription;
class StompFrame;

// The base of every real-time feed client: STOMP sessions over one or more
// WebSocket connections (at most 30 subscriptions each), opened on a
// scheduler worker, ticked from the main thread. A subclass supplies the
// address and the handling of MESSAGE frames; the CONNECT carries the Kez
// feeds' bearer token unless the subclass sends its own.
//
// CONNECT asks for STOMP heart-beats both ways; the periods CONNECTED agrees
// are kept: ours go out at the agreed period, and a server that agreed to send
// them and is silent for two of its periods is taken for gone. A server that
// sends none is pinged instead (WebSocket pings, every 10 s when quiet).
//
// A connection that is lost (closed, reset, ended by an ERROR frame, refused
// for breaking the WebSocket protocol, silent as above, or silent for four ping
// periods, 25 s at most) ends every connection of the client: the data
// objects go, event 26 tells every window, and the client reconnects by
// itself after a short pause and subscribes again every destination it had. Disconnect forgets them.
//
// Locks: the socket lock, then the subscription lock, never the other way.
class KezStompClient {
public:
    enum State { kIdle = 0, kConnecting = 1, kSocketOpen = 2, kConnectSent = 3, kReady = 4 };
    static constexpr int kMaxSubscriptionsPerSocket = 30;

    KezStompClient();
    virtual ~KezStompClient();
    KezStompClient(const KezStompClient&) = delete;
    KezStompClient& operator=(const KezStompClient&) = delete;

    // Records the destination as pending and starts a connection when none
    // is being made or in use; answers the state.
    int EnsureConnected(const std::string& id, const std::string& destination);
    // Opens a session with nothing to subscribe yet, when none is open or
    // being opened and no reconnection is waiting, so that the first
    // subscriptions go out as soon as a screen asks for them. A failed
    // attempt is not tried again until something is asked for.
    virtual void ConnectAhead();
    // Sends SUBSCRIBE when ready; true when the destination is (now) active.
    bool Subscribe(const std::string& id, const std::string& destination);
    // Registers a data object (owned from now on) under a key of the subclass's choosing.
    void AddSubscription(const std::string& key, std::unique_ptr<Subscription> object);
    // Sends CONNECT (accept-version, heart-beat, and Bearer when the token is not empty).
    void SendConnect(const std::string& token);

    static void OnFrame(WsClient::WebSocket* socket, const std::string& message, void* client);
    static void OnSocketError(WsClient::WebSocket* socket, const WsClient::Error& error);

    // Opens a connection (blocking; on a worker).
    virtual void Connect();
    virtual void Disconnect();
    // Once per frame on the main thread; dt in seconds.
    virtual void Tick(float dt);
    virtual Subscription* FindSubscription(const std::string& key);
    virtual void ClearSubscriptions();
    virtual std::string GetUrl() = 0;
    // Sends CONNECT with BearerToken().
    virtual void OnSocketOpen();
    // The heart-beat periods agreed with CONNECTED, in seconds (0: none):
    // of ours, and of the server's. Without the server's, pings every 10 s.
    virtual void OnConnected(WsClient::WebSocket* socket, float sendPeriod, float receivePeriod);
    virtual void ResetHeartbeat(WsClient::WebSocket* socket);
    virtual void OnMessage(const std::string& id, const std::string& destination, const std::string& body) = 0;

    int GetState() const { return state_.load(); }
    // True from a lost connection until the client is connected again: the
    // data objects are gone for now, and screens keep what they showed.
    // Set before the objects go, so a screen that finds none while it is
    // set knows the feed dropped them, even before event 26 reaches it.
    bool DataLost() const { return dataLost_.load(); }
    bool IsActive(const std::string& destination);
    bool IsPending(const std::string& destination);
    // How many times the subscriptions were dropped (ClearSubscriptions): a
    // screen that remembers what it subscribed knows to ask again when this
    // moves, whether or not event 26 reached it (a restart of the feeds
    // tells only the other windows).
    uint32_t ClearCount() const { return clearCount_.load(); }
    size_t SocketCount();

    // Limits, in seconds: opening a connection (connecting, TLS and the
    // upgrade together); the wait for CONNECTED, counted from the start of
    // the attempt; the first pause before reconnecting (doubled after
    // each failure up to the last one; each pause is drawn between half of
    // it and all of it).
    void SetConnectTimeout(float seconds) { connectTimeoutMs_ = static_cast<int>(seconds * 1000); }
    void SetSessionTimeout(float seconds) { sessionTimeout_ = seconds; }
    void SetReconnectDelays(float first, float longest)
    {
        firstReconnectDelay_ = first;
        longestReconnectDelay_ = longest;
    }

    // Seconds until the client reconnects by itself, or -1 when it will
    // not. For the main thread, like Tick.
    float ReconnectCountdown() const { return reconnectArmed_.load() ? reconnectCountdown_ : -1.0f; }

    // Makes the byte sockets of new connections (tests and benchmarks put
    // their own in); null for the real ones. Set before connecting.
    void SetSocketFactory(WsClient::SocketFactory factory) { socketFactory_ = std::move(factory); }

    // Where the Kez feeds' bearer token comes from (the data service's
    // login); empty until set.
    static void SetBearerTokenSource(std::function<std::string()> source);
    static std::string BearerToken();

protected:
    // Waits for a connection attempt in progress and lets no later one reach
    // this client. Every subclass calls it first in its destructor: an
    // attempt calls OnSocketOpen, which must not outlive the subclass.
    void StopConnecting();
    // The subclass's own error callback (prints its line, broadcasts its event).
    void SetErrorCallback(WsClient::ErrorCallback callback) { errorCallback_ = callback; }
    // What those callbacks do: prints the client's error line and broadcasts its error event.
    static void ReportSocketError(const char* client, const WsClient::Error& error, int errorEvent);

    // The data object of type T registered under key; a new T, made from
    // args and registered, when there is none.
    template <class T, class... Args>
    T* FindOrAddSubscription(const std::string& key, Args&&... args)
    {
        if (auto* found = static_cast<T*>(FindSubscription(key)))
            return found;
        auto created = std::make_unique<T>(std::forward<Args>(args)...);
        T* object = created.get();
        AddSubscription(key, std::move(created));
        return object;
    }

    // See DataLost.
    std::atomic<bool> dataLost_{false};

private:
    struct ConnectGate;
    class ConnectTask;
    friend class ConnectTask;

    void StartConnectTask();
    void StartRequestedConnect();
    bool SubscribeLocked(const std::string& id, const std::string& destination);
    void HandleFrame(WsClient::WebSocket* socket, const StompFrame& frame);
    void LoseConnection();
    void ScheduleReconnect();
    // Tells the main loop what to wait for before the next Tick.
    void WatchBetweenTicks(WsClient::WebSocket& socket);
    void DeleteSockets();

    WsClient::FrameCallback frameCallback_ = &KezStompClient::OnFrame;
    WsClient::ErrorCallback errorCallback_ = &KezStompClient::OnSocketError;
    WsClient::WebSocket* current_ = nullptr;
    std::atomic<int> state_{kIdle};
    std::atomic<uint32_t> clearCount_{0};
    std::map<std::string, std::unique_ptr<Subscription>> subscriptions_;
    std::map<std::string, std::string> active_;
    std::map<std::string, std::string> pending_;
    std::vector<std::unique_ptr<WsClient::WebSocket>> sockets_;
    std::vector<std::unique_ptr<Subscription>> deletionQueue_;
    CS_Lock subscriptionLock_;
    CS_Lock socketLock_;

    std::shared_ptr<ConnectGate> gate_;
    WsClient::SocketFactory socketFactory_;
    int connectTimeoutMs_ = 15000;
    float sessionTimeout_ = 15.0f;
    float firstReconnectDelay_ = 0.5f;
    // Short enough that a feed is back within about that long once its
    // server answers again; a server that stays down is still tried only
    // every 1.5 to 3 s.
    float longestReconnectDelay_ = 3.0f;
    // Reconnecting by itself: armed after a loss or a failed attempt while
    // destinations wait.
    std::atomic<bool> reconnectArmed_{false};
    std::atomic<bool> connectFailed_{false};
    std::atomic<bool> connectRequested_{false};
    bool inTick_ = false;
    float reconnectCountdown_ = 0.0f;
    float reconnectDelay_ = 0.5f;
    std::minstd_rand jitter_;
};

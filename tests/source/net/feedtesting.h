#pragma once
// Shared by the feed client tests: the stand-in's feed control API, events
// captured from the feed clients, and ticking a client until something holds.
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/uievent.h"
#include "source/market/stringpreset.h"
#include "source/net/feedbroadcast.h"
#include "source/net/kezstompclient.h"
#include "support/standinserver.h"
#include "support/stringtable.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// One connection as the stand-in's feed state describes it.
struct FeedConnectionState {
    int id = 0;
    std::string path;
    bool open = false;
    bool connected = false;
    std::vector<std::pair<std::string, std::string>> subscriptions;  // id, destination
    std::vector<MarkupNode> frames;                                  // command, headers, body
    int pings = 0;
    int heartbeats = 0;
    // Answers to the server's own pings: pongs that echoed the payload, and others.
    int pongsEchoed = 0;
    int pongsWrong = 0;
    // The period of the server's heart-beats agreed with CONNECT (ms, 0: none).
    int beatMs = 0;
    // The status code of the client's close frame (0 without one, -1 before one).
    int closeCode = -1;

    // Header lists of the received frames with that command.
    std::vector<std::vector<std::pair<std::string, std::string>>> FramesOf(const std::string& command) const
    {
        std::vector<std::vector<std::pair<std::string, std::string>>> found;
        for (const MarkupNode& frame : frames) {
            const MarkupNode* name = nullptr;
            for (const MarkupNode& child : frame.Children())
                if (child.Name() == "command")
                    name = &child;
            if (!name || name->Value() != command)
                continue;
            std::vector<std::pair<std::string, std::string>> headers;
            for (const MarkupNode& child : frame.Children())
                if (child.Name() == "headers" && child.ChildCount() == 2)
                    headers.emplace_back(child.ChildAt(0).Value(), child.ChildAt(1).Value());
            found.push_back(headers);
        }
        return found;
    }
};

class FeedControl {
public:
    explicit FeedControl(StandinServer* server) : server_(server) {}

    bool Post(const std::string& name, const std::string& json)
    {
        std::string reply;
        return server_->Control("POST", "feed/" + name, json, reply) == 200;
    }

    // Connections on the path (all paths when empty), waiting up to wait
    // seconds for minSubscriptions subscriptions over the open ones (or
    // minConnections connections).
    std::vector<FeedConnectionState> State(const std::string& path = std::string(), double wait = 0,
                                           int minSubscriptions = 0, int minConnections = 0, bool openOnly = false)
    {
        std::string query = "wait=" + std::to_string(wait) + "&min_subscriptions=" + std::to_string(minSubscriptions) +
                            "&min_connections=" + std::to_string(minConnections);
        if (!path.empty())
            query += "&path=" + path;
        if (openOnly)
            query += "&open=1";
        std::string reply;
        std::vector<FeedConnectionState> out;
        if (server_->Control("GET", "feed/state", "", reply, query) != 200)
            return out;
        MarkupNode root;
        if (!JsonDocument(&root).Parse(reply))
            return out;
        for (MarkupNode& c : root.Children()) {
            if (c.Name() != "connections")
                continue;
            FeedConnectionState s;
            for (MarkupNode& field : c.Children()) {
                const std::string& n = field.Name();
                if (n == "id")
                    s.id = std::atoi(field.Value().c_str());
                else if (n == "path")
                    s.path = field.Value();
                else if (n == "open")
                    s.open = field.Value() == "true";
                else if (n == "connected")
                    s.connected = field.Value() == "true";
                else if (n == "pings")
                    s.pings = std::atoi(field.Value().c_str());
                else if (n == "heartbeats")
                    s.heartbeats = std::atoi(field.Value().c_str());
                else if (n == "pongs_echoed")
                    s.pongsEchoed = std::atoi(field.Value().c_str());
                else if (n == "pongs_wrong")
                    s.pongsWrong = std::atoi(field.Value().c_str());
                else if (n == "beat_ms")
                    s.beatMs = std::atoi(field.Value().c_str());
                else if (n == "close_code")
                    s.closeCode = std::atoi(field.Value().c_str());
                else if (n == "subscriptions" && field.ChildCount() == 2)
                    s.subscriptions.emplace_back(field.ChildAt(0).Value(), field.ChildAt(1).Value());
                else if (n == "frames")
                    s.frames.push_back(field);
            }
            out.push_back(std::move(s));
        }
        return out;
    }

private:
    StandinServer* server_;
};

// The feed clients' broadcasts, captured in place of the windows.
class EventLog {
public:
    EventLog()
    {
        FeedBroadcast::SetSink([this](const UIEvent& event) {
            std::lock_guard<std::mutex> hold(lock_);
            events_.emplace_back(event.id, event.text);
            values_.push_back(event.value);
        });
    }
    ~EventLog() { FeedBroadcast::SetSink(nullptr); }

    std::vector<std::pair<int, std::string>> Events()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return events_;
    }
    int Count(int id)
    {
        int n = 0;
        for (const auto& e : Events())
            n += e.first == id;
        return n;
    }
    // Events of id that carried value.
    int CountWithValue(int id, int value)
    {
        std::lock_guard<std::mutex> hold(lock_);
        int n = 0;
        for (size_t i = 0; i < events_.size(); ++i)
            n += events_[i].first == id && values_[i] == value;
        return n;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(lock_);
        events_.clear();
        values_.clear();
    }

private:
    std::mutex lock_;
    std::vector<std::pair<int, std::string>> events_;
    std::vector<int> values_;
};

// Ticks with dt 0 (no time passes for the client's clocks) until the
// condition holds or the real time runs out.
inline bool TickUntil(KezStompClient& client, const std::function<bool()>& condition, double seconds = 30.0)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
        client.Tick(0.0f);
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    client.Tick(0.0f);
    return condition();
}

// Screen frames beside feed clients: each round ticks every client with dt 0,
// then runs `frame`, until the condition holds or the real time runs out.
inline bool PumpWithFeeds(std::initializer_list<KezStompClient*> clients, const std::function<void()>& frame,
                          const std::function<bool()>& condition, double seconds = 30.0)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
        for (KezStompClient* client : clients)
            client->Tick(0.0f);
        frame();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return false;
}

// Ticks with dt 0 for a while of real time, so frames in flight arrive.
inline void TickFor(KezStompClient& client, double seconds)
{
    TickUntil(client, [] { return false; }, seconds);
}

// The feed state once the client has written what it queued: ticks (dt 0)
// while asking, until the open connections on the path hold minSubscriptions
// subscriptions and there are minConnections of them.
inline std::vector<FeedConnectionState> SettledState(FeedControl& feed, KezStompClient& client,
                                                     const std::string& path, size_t minSubscriptions,
                                                     size_t minConnections = 1, double seconds = 30.0)
{
    std::vector<FeedConnectionState> state;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    do {
        client.Tick(0.0f);
        state = feed.State(path, 0, 0, 0, true);
        size_t subscriptions = 0;
        for (const auto& c : state)
            subscriptions += c.subscriptions.size();
        if (subscriptions >= minSubscriptions && state.size() >= minConnections)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return state;
}

// The string table from media/ (the feed destinations), once per process.
inline bool LoadStringTable()
{
    static bool loaded = LoadMediaStrings();
    return loaded;
}

inline std::string Envelope(const std::string& inner) { return "{\"content\":\"" + JsonEscape(inner) + "\"}"; }

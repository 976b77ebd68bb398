#pragma once
// What a feed benchmark sets up around its clients: the string table (the
// feed destinations come from it), one worker for the clients' connects, and
// a sink that counts the events the clients broadcast. Members of a derived
// session (its clients) go before the worker stops.
#include "Vexo/base/asynctask.h"
#include "Vexo/ui/uievent.h"
#include "source/market/presetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/feedbroadcast.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <string>

struct FeedBenchSession {
    TaskScheduler scheduler;
    std::atomic<int> events{0};

    // False when the string table does not load or the worker does not start.
    bool StartFeedBench()
    {
        static bool loaded = [] {
            // The feeds' configured host never comes into it: the clients
            // name loopback, and their sockets connect to the benchmark's
            // own servers.
            setenv("MORVANTESKA_HOST", "127.0.0.1", 1);
            StringPreset::Table().RegisterPrototype(new StringPreset);
            return StringPreset::Table().LoadFromFile(MORV_SOURCE_DIR "/media/string.txt", true);
        }();
        if (!loaded || !scheduler.Start(1))
            return false;
        FeedBroadcast::SetSink([this](const UIEvent&) { ++events; });
        return true;
    }

    ~FeedBenchSession()
    {
        scheduler.Stop();
        FeedBroadcast::SetSink(nullptr);
    }
};

// A five-level book as a message's content, its two sides holding price,
// volume pairs up to about bytes long in all.
inline std::string LargeBook(size_t bytes)
{
    std::string side;
    for (int i = 0; side.size() < bytes / 2; ++i)
        side += std::to_string(600 + i % 97) + ".5," + std::to_string(1 + i % 500) + ",";
    side.pop_back();
    return "{\"depthBuy\":\"" + side + "\",\"depthSell\":\"" + side + "\"}";
}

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
#include <cstdlib>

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

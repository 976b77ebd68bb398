#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct UIEvent;

// Where the feed clients' events go: every window, through the screen
// managers' broadcast (CustomUIManager::BroadcastEvent), unless a sink is
// installed (tests). The event carries its text as an owned copy (the
// subscription id, whose object may be deleted in the same tick).
class FeedBroadcast {
public:
    using Sink = std::function<void(const UIEvent& event)>;

    // The value of event 26 when it tells that a feed's connection was lost
    // (0: the day's reset). Screens then subscribe again but keep the last
    // known quotes: a quote that is no longer fed is not a quote of zero.
    static constexpr int kConnectionLost = 1;

    // data is the event's number (0 unless the event says otherwise).
    static void Send(int id, const std::string& text = std::string(), intptr_t data = 0, int value = 0);
    // Installs the sink (null restores the default); the previous one is returned.
    static Sink SetSink(Sink sink);
};

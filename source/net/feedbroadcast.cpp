/*
 * Builds one event per Send and hands it to the installed sink, or to the broadcast to the screens
 * when none is set.
 */
#include "source/net/feedbroadcast.h"

#include "Vexo/ui/uievent.h"
#include "source/frame/customuimanager.h"

#include <mutex>

namespace {

std::mutex& SinkLock()
{
    static std::mutex lock;
    return lock;
}

FeedBroadcast::Sink& CurrentSink()
{
    static FeedBroadcast::Sink sink;
    return sink;
}

}  // namespace

void FeedBroadcast::Send(int id, const std::string& text, intptr_t data, int value)
{
    UIEvent event(id, value, data, nullptr);
    event.text = text;
    // The sink is copied under the lock but runs outside it, so it may itself call Send or SetSink
    // without a deadlock.
    Sink sink;
    {
        std::lock_guard<std::mutex> hold(SinkLock());
        sink = CurrentSink();
    }
    if (sink) {
        sink(event);
        return;
    }
    CustomUIManager::BroadcastEvent(event, nullptr);
}

FeedBroadcast::Sink FeedBroadcast::SetSink(Sink sink)
{
    std::lock_guard<std::mutex> hold(SinkLock());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

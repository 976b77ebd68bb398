/*
 * Holds messages pushed from outside under a lock until Take collects them, and notes per thread
 * which client is ticking.
 */
#include "source/net/injectedmessages.h"

#include "Vexo/base/loopwake.h"

namespace {

thread_local const KezStompClient* ticking = nullptr;

}  // namespace

void InjectedMessages::Push(std::string id, std::string destination, std::string body)
{
    std::lock_guard<std::mutex> hold(lock_);
    messages_.push_back({std::move(id), std::move(destination), std::move(body)});
    // The client's next Tick applies it: a resting loop turns.
    LoopWake::Signal();
}

std::vector<InjectedMessages::Message> InjectedMessages::Take()
{
    std::vector<Message> taken;
    std::lock_guard<std::mutex> hold(lock_);
    // Swapping empties the queue without copying and keeps the order of arrival.
    taken.swap(messages_);
    return taken;
}

size_t InjectedMessages::Size()
{
    std::lock_guard<std::mutex> hold(lock_);
    return messages_.size();
}

InjectedMessages::TickScope::TickScope(const KezStompClient* client) : previous_(ticking)
{
    ticking = client;
}

InjectedMessages::TickScope::~TickScope()
{
    // Restores the outer scope's client, so scopes may nest on one thread.
    ticking = previous_;
}

bool InjectedMessages::IsTicking(const KezStompClient* client)
{
    return client && ticking == client;
}

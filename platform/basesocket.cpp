#include "platform/basesocket.h"

#include "platform/tcpsocket.h"
#include "platform/tlssocket.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <poll.h>

namespace {

std::atomic<bool> g_abandoned{false};

}  // namespace

std::unique_ptr<BaseSocket> BaseSocket::Create(bool tls)
{
    if (tls)
        return std::make_unique<TLSSocket>();
    return std::make_unique<TCPSocket>();
}

void BaseSocket::AbandonBlockingSteps() { g_abandoned.store(true); }

void BaseSocket::ResumeBlockingSteps() { g_abandoned.store(false); }

bool BaseSocket::BlockingStepsAbandoned() { return g_abandoned.load(); }

int BaseSocket::WaitFor(int fd, short events, int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    for (;;) {
        if (g_abandoned.load())
            return 0;
        int slice = kAbandonSliceMs;
        if (waitMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return 0;
            slice = static_cast<int>(std::min<long long>(left.count(), kAbandonSliceMs));
        }
        pollfd p{fd, events, 0};
        const int ready = poll(&p, 1, slice);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready != 0)
            return ready;
    }
}

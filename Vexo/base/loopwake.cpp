#include "Vexo/base/loopwake.h"

#include "Vexo/base/clock.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <mutex>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using Steady = std::chrono::steady_clock;

const uint32_t kLongestDueMs = 3600000;

// Function-local: workers may signal while other statics are built or torn
// down. Never destroyed for the same reason.
struct WakeState {
    std::mutex lock;
    bool duePending = false;
    uint32_t dueAt = 0;
    // Set while the loop rests, with when its rest ends: a due time asked
    // for before that, from another thread, cuts the rest short.
    bool resting = false;
    uint32_t restEnd = 0;
    std::vector<int> watched;
    std::atomic<bool> signalled{false};
    int wakeFd = -1;
    // When the last rest ended, or the loop last went on without one: data
    // ends a rest no sooner than the gap after it.
    Steady::time_point gapFrom{};
    std::atomic<uint64_t> rests{0};
    std::atomic<uint64_t> byReason[5] = {};
};

WakeState& State()
{
    static auto* state = [] {
        auto* made = new WakeState;
        made->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        return made;
    }();
    return *state;
}

// Unsigned distance read as signed: right across the clock's wrap.
inline bool Before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

void WriteWake(WakeState& s)
{
    if (s.wakeFd < 0)
        return;
    const uint64_t one = 1;
    // A full counter (never in practice) is a pending wake all the same.
    ssize_t written = write(s.wakeFd, &one, sizeof one);
    (void)written;
}

void DrainWake(WakeState& s)
{
    // Cleared before the read: a signal that comes between them writes again
    // and ends the next rest, instead of being lost.
    s.signalled.store(false, std::memory_order_release);
    if (s.wakeFd < 0)
        return;
    uint64_t count = 0;
    ssize_t got = read(s.wakeFd, &count, sizeof count);
    (void)got;
}

int PollFor(std::vector<pollfd>& fds, uint32_t ms)
{
    const int timeout = ms > static_cast<uint32_t>(kLongestDueMs) ? static_cast<int>(kLongestDueMs) : static_cast<int>(ms);
    int ready = poll(fds.data(), static_cast<nfds_t>(fds.size()), timeout);
    // A signal handler ran: the turn looks at what it did.
    if (ready < 0 && errno == EINTR)
        return 0;
    return ready;
}

bool Readable(const pollfd& fd) { return fd.fd >= 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0; }

}  // namespace

void LoopWake::Signal()
{
    WakeState& s = State();
    // One write per rest: later signals find the descriptor readable already.
    if (!s.signalled.exchange(true, std::memory_order_acq_rel))
        WriteWake(s);
}

void LoopWake::DueIn(uint32_t ms)
{
    if (ms > kLongestDueMs)
        ms = kLongestDueMs;
    const uint32_t at = Clock::TickMs() + ms;
    WakeState& s = State();
    bool cut = false;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.duePending || Before(at, s.dueAt)) {
            s.dueAt = at;
            s.duePending = true;
        }
        cut = s.resting && Before(at, s.restEnd);
    }
    // Only another thread can ask while the loop rests: it looks again.
    if (cut)
        Signal();
}

void LoopWake::DueInSeconds(float seconds)
{
    if (!(seconds > 0.0f)) {
        DueIn(0);
        return;
    }
    const float ms = std::ceil(seconds * 1000.0f);
    DueIn(ms < static_cast<float>(kLongestDueMs) ? static_cast<uint32_t>(ms) : kLongestDueMs);
}

bool LoopWake::CountDown(float& timer, float dt)
{
    if (!(timer > 0.0f))
        return false;
    timer -= dt;
    if (timer > 0.0f) {
        DueInSeconds(timer);
        return false;
    }
    return true;
}

bool LoopWake::NextDue(uint32_t now, uint32_t& ms)
{
    WakeState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.duePending)
        return false;
    ms = Before(now, s.dueAt) ? s.dueAt - now : 0;
    return true;
}

void LoopWake::Reset()
{
    WakeState& s = State();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.duePending = false;
        s.watched.clear();
    }
    DrainWake(s);
    s.gapFrom = Steady::time_point{};
}

void LoopWake::WatchReadable(int fd)
{
    if (fd < 0)
        return;
    WakeState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.watched.push_back(fd);
}

LoopWake::Reason LoopWake::Rest(int inputFd, uint32_t maxMs, uint32_t dataGapMs)
{
    WakeState& s = State();
    const Steady::time_point started = Steady::now();
    // Data may end a rest no sooner than the gap after the last one ended.
    const auto sinceLast = std::chrono::duration_cast<std::chrono::milliseconds>(started - s.gapFrom).count();
    const uint32_t gapLeft =
        sinceLast >= 0 && sinceLast < static_cast<long long>(dataGapMs) ? dataGapMs - static_cast<uint32_t>(sinceLast) : 0;

    std::vector<pollfd> fds;
    const uint32_t now = Clock::TickMs();
    uint32_t timeout = maxMs;
    bool dueCut = false;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        for (int fd : s.watched)
            fds.push_back(pollfd{fd, POLLIN, 0});
        s.watched.clear();
        if (s.duePending) {
            uint32_t left = Before(now, s.dueAt) ? s.dueAt - now : 0;
            if (left < gapLeft)
                left = gapLeft;
            if (left <= timeout) {
                timeout = left;
                dueCut = true;
            }
        }
        s.resting = true;
        s.restEnd = now + timeout;
    }
    const size_t watchedCount = fds.size();
    fds.push_back(pollfd{s.wakeFd, POLLIN, 0});
    fds.push_back(pollfd{inputFd, POLLIN, 0});

    Reason reason = dueCut ? Reason::Due : Reason::Cap;
    if (PollFor(fds, timeout) > 0) {
        if (Readable(fds[watchedCount + 1])) {
            reason = Reason::Input;
        } else {
            reason = Readable(fds[watchedCount]) ? Reason::Signal : Reason::Readable;
            // Data came early: input alone ends the wait until the gap is over.
            const auto waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - started).count();
            if (waited >= 0 && waited < static_cast<long long>(gapLeft) && inputFd >= 0) {
                std::vector<pollfd> input{pollfd{inputFd, POLLIN, 0}};
                if (PollFor(input, gapLeft - static_cast<uint32_t>(waited)) > 0)
                    reason = Reason::Input;
            } else if (waited >= 0 && waited < static_cast<long long>(gapLeft)) {
                std::vector<pollfd> none;
                PollFor(none, gapLeft - static_cast<uint32_t>(waited));
            }
        }
    }
    DrainWake(s);
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.resting = false;
        // What was due is the coming turn's to run; it asks again for what
        // is still pending.
        if (s.duePending && !Before(Clock::TickMs(), s.dueAt))
            s.duePending = false;
    }
    s.gapFrom = Steady::now();
    s.rests.fetch_add(1, std::memory_order_relaxed);
    s.byReason[static_cast<int>(reason)].fetch_add(1, std::memory_order_relaxed);
    return reason;
}

bool LoopWake::IsResting()
{
    WakeState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.resting;
}

void LoopWake::NoteTurn() { State().gapFrom = Steady::now(); }

uint64_t LoopWake::RestCount() { return State().rests.load(std::memory_order_relaxed); }

uint64_t LoopWake::RestCount(Reason reason)
{
    return State().byReason[static_cast<int>(reason)].load(std::memory_order_relaxed);
}

#pragma once
#include <cstddef>
#include <functional>

// Work that belongs on the main thread (anything that touches windows, screens
// or GL), handed over from any thread and run by the main loop once per turn.
// A worker that ends up holding the last reference to a window's context, for
// instance, hands the context's teardown over here instead of running GL
// calls on a thread that has no GL context.
class MainThreadQueue {
public:
    using Task = std::function<void()>;

    // Any thread: queues the task for the next Drain.
    static void Post(Task task);
    // Main thread: runs the tasks queued before the call, in posting order.
    // Tasks they post wait for the next call. Answers how many ran.
    static size_t Drain();
    // Drains until nothing is left (for the end of the program); gives up after
    // maxRounds rounds so two tasks that keep posting each other cannot hang it.
    static size_t DrainAll(int maxRounds = 100);
    static size_t PendingCount();
};

#include "source/frame/mainthreadqueue.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/display/changemark.h"

#include <mutex>
#include <vector>

namespace {

// Function-local statics: a context released during static destruction still
// finds a live queue.
std::mutex& QueueMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<MainThreadQueue::Task>& Pending()
{
    static std::vector<MainThreadQueue::Task> tasks;
    return tasks;
}

}  // namespace

void MainThreadQueue::Post(Task task)
{
    if (!task)
        return;
    std::lock_guard<std::mutex> lock(QueueMutex());
    Pending().push_back(std::move(task));
    LoopWake::Signal();
}

size_t MainThreadQueue::Drain()
{
    std::vector<Task> tasks;
    {
        std::lock_guard<std::mutex> lock(QueueMutex());
        tasks.swap(Pending());
    }
    // A task brings a result or a teardown: the windows look again.
    if (!tasks.empty())
        ChangeMark::Set();
    for (Task& task : tasks)
        task();
    return tasks.size();
}

size_t MainThreadQueue::DrainAll(int maxRounds)
{
    size_t total = 0;
    for (int round = 0; round < maxRounds; ++round) {
        size_t ran = Drain();
        if (ran == 0)
            break;
        total += ran;
    }
    return total;
}

size_t MainThreadQueue::PendingCount()
{
    std::lock_guard<std::mutex> lock(QueueMutex());
    return Pending().size();
}

#include "Vexo/base/asynctask.h"

#include "Vexo/base/clock.h"

#include <climits>
#include <cmath>
#include <exception>

namespace {

std::atomic<TaskScheduler*> g_scheduler{nullptr};

// The scheduler whose timer or worker loop the calling thread runs, if any.
thread_local const TaskScheduler* t_runningFor = nullptr;

// Milliseconds of a delay in seconds, truncated toward zero and kept in range
// whatever float the caller passed.
int32_t DelayToMs(float seconds)
{
    double ms = double(seconds) * 1000.0;
    if (std::isnan(ms))
        return 0;
    if (ms >= double(INT_MAX))
        return INT_MAX;
    if (ms <= double(INT_MIN))
        return INT_MIN;
    return int32_t(ms);
}

int32_t SaturatingAdd(int32_t a, int64_t b)
{
    int64_t s = int64_t(a) + b;
    if (s > INT_MAX)
        return INT_MAX;
    if (s < INT_MIN)
        return INT_MIN;
    return int32_t(s);
}

}  // namespace

AsyncTask::~AsyncTask()
{
    Cancel();
}

bool AsyncTask::Schedule(TaskScheduler* scheduler)
{
    CS_Lock::Guard g(lock_);
    int32_t s = GetState();
    if (s == Due || s == Running || !scheduler)
        return false;
    return scheduler->Add(this);
}

void AsyncTask::Cancel()
{
    // Before the lock: a worker that holds it finishes the current run and
    // does not run the task again, even when it would win the lock again
    // before this thread.
    cancelRequested_.store(true, std::memory_order_release);
    CS_Lock::Guard g(lock_);
    TaskScheduler* scheduler = scheduler_.load(std::memory_order_acquire);
    if (!scheduler)
        return;
    {
        // The timer changes the state of waiting tasks under the waiting lock;
        // taking it here keeps that change from overwriting the cancellation.
        CS_Lock::Guard w(scheduler->waitingLock_);
        state_.store(Cancelled, std::memory_order_release);
    }
    scheduler->timerEvent_.Set();
    scheduler->workerEvent_.Set();
}

TaskScheduler::TaskScheduler()
{
    g_scheduler.store(this, std::memory_order_release);
}

TaskScheduler::~TaskScheduler()
{
    Stop();
    {
        std::unique_lock<std::mutex> control;
        if (LockControl(control))
            JoinLeftThread();
    }
    TaskScheduler* self = this;
    g_scheduler.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

TaskScheduler* TaskScheduler::Get()
{
    return g_scheduler.load(std::memory_order_acquire);
}

bool TaskScheduler::OnOwnThread() const { return t_runningFor == this; }

bool TaskScheduler::LockControl(std::unique_lock<std::mutex>& control) const
{
    control = std::unique_lock<std::mutex>(controlLock_, std::defer_lock);
    if (!OnOwnThread()) {
        control.lock();
        return true;
    }
    return control.try_lock();
}

bool TaskScheduler::Start(int32_t workers, bool onFirstTask)
{
    std::unique_lock<std::mutex> control;
    if (!LockControl(control))
        return started_.load();
    if (started_.load())
        return true;
    stopping_.store(false);
    timerEvent_.Reset();
    workerEvent_.Reset();
    if (workers <= 0)
        workers = 1;
    std::lock_guard<std::mutex> make(makeLock_);
    if (onFirstTask) {
        workersWanted_ = workers;
        threadsMade_.store(false);
        started_.store(true);
        return true;
    }
    // "Started" only once all threads exist, so nothing is queued on a
    // scheduler that is half made.
    if (!MakeThreads(workers))
        return false;
    started_.store(true);
    return true;
}

bool TaskScheduler::MakeThreads(int32_t workers)
{
    lastTick_ = Clock::TickMs();
    // The timer first, then the workers.
    try {
        timer_ = StartThread([this] { TimerLoop(); });
        workers_.reserve(size_t(workers));
        for (int32_t i = 0; i < workers; ++i)
            workers_.push_back(StartThread([this] { WorkerLoop(); }));
    } catch (const std::exception&) {
        JoinThreads();
        // Ready for another try.
        stopping_.store(false);
        timerEvent_.Reset();
        workerEvent_.Reset();
        return false;
    }
    workerCount_.store(workers_.size(), std::memory_order_release);
    threadsMade_.store(true, std::memory_order_release);
    return true;
}

bool TaskScheduler::MakeThreadsOnFirstTask()
{
    if (threadsMade_.load(std::memory_order_acquire))
        return true;
    std::lock_guard<std::mutex> make(makeLock_);
    if (threadsMade_.load())
        return true;
    // Stopped meanwhile: Queue refuses the task.
    if (!started_.load())
        return true;
    return MakeThreads(workersWanted_);
}

std::thread TaskScheduler::StartThread(std::function<void()> body)
{
    return std::thread(std::move(body));
}

void TaskScheduler::JoinLeftThread()
{
    if (left_.joinable() && left_.get_id() != std::this_thread::get_id())
        left_.join();
}

void TaskScheduler::JoinThreads()
{
    stopping_.store(true);
    timerEvent_.Set();
    workerEvent_.Set();
    const std::thread::id me = std::this_thread::get_id();
    JoinLeftThread();
    auto end = [this, me](std::thread& t) {
        if (!t.joinable())
            return;
        // A task that stops its own scheduler: its thread leaves the loop
        // once the run returns, and the next stop or the destructor joins it.
        if (t.get_id() == me)
            left_ = std::move(t);
        else
            t.join();
    };
    end(timer_);
    for (auto& w : workers_)
        end(w);
    workers_.clear();
    workerCount_.store(0, std::memory_order_release);
}

bool TaskScheduler::Add(AsyncTask* task)
{
    if (!task || !MakeThreadsOnFirstTask())
        return false;
    return Queue(task, true);
}

bool TaskScheduler::Queue(AsyncTask* task, bool fresh)
{
    if (!task)
        return false;
    CS_Lock::Guard g(task->lock_);
    // A task queued again by its worker is still ours: it stays marked as
    // queued from run to run, so nobody sees it free in between.
    TaskScheduler* owner = task->scheduler_.load();
    if (!started_.load() || owner != (fresh ? nullptr : this))
        return false;
    if (fresh)
        task->cancelRequested_.store(false, std::memory_order_release);

    int32_t remaining = DelayToMs(task->delay_);
    uint32_t now = Clock::TickMs();
    if (task->readyTime_ != 0)
        remaining = SaturatingAdd(remaining, int64_t(int32_t(task->readyTime_ - now)));

    if (remaining <= 0) {
        CS_Lock::Guard w(waitingLock_);
        CS_Lock::Guard r(readyLock_);
        // Checked again under the list locks: Stop drains the lists under them
        // after clearing the flag, so nothing slips in behind the drain.
        if (!started_.load())
            return false;
        task->remaining_ = remaining;
        task->readyTime_ = now;
        task->state_.store(AsyncTask::Due);
        task->scheduler_.store(this);
        ready_.emplace_back(task);
        workerEvent_.Set();
        return true;
    }

    CS_Lock::Guard w(waitingLock_);
    if (!started_.load())
        return false;
    task->remaining_ = remaining;
    task->state_.store(AsyncTask::Queued);
    task->scheduler_.store(this);
    waiting_.emplace_back(task);
    // Stable: a new task goes behind queued tasks with the same remaining time.
    waiting_.sort([](const RefPtr<AsyncTask>& a, const RefPtr<AsyncTask>& b) { return *a < *b; });
    timerEvent_.Set();
    return true;
}

void TaskScheduler::Discard(AsyncTask* task)
{
    task->scheduler_.store(nullptr);
    if (task->releaseWhenDone_)
        task->Release();
}

void TaskScheduler::TimerLoop()
{
    t_runningFor = this;
    while (!stopping_.load()) {
        uint32_t now = Clock::TickMs();
        uint32_t elapsed = now - lastTick_;
        lastTick_ = now;

        int64_t wait = -1;
        std::vector<RefPtr<AsyncTask>> discarded;
        {
            CS_Lock::Guard w(waitingLock_);
            for (auto it = waiting_.begin(); it != waiting_.end();) {
                AsyncTask* t = it->Get();
                int32_t s = t->state_.load();
                if (s == AsyncTask::Cancelled) {
                    discarded.push_back(std::move(*it));
                    it = waiting_.erase(it);
                    continue;
                }
                if (s == AsyncTask::Queued)
                    t->state_.store(AsyncTask::Due);
                else
                    t->remaining_ = SaturatingAdd(t->remaining_, -int64_t(elapsed));
                if (t->remaining_ < 1) {
                    t->readyTime_ = Clock::TickMs();
                    {
                        CS_Lock::Guard r(readyLock_);
                        ready_.push_back(std::move(*it));
                    }
                    it = waiting_.erase(it);
                    workerEvent_.Set();
                    continue;
                }
                ++it;
            }
            if (!waiting_.empty())
                wait = waiting_.front()->remaining_;
        }
        // Creators' references are dropped outside the list lock: a task's
        // destructor takes its own lock, which ranks above the list's.
        for (auto& t : discarded)
            Discard(t.Get());
        discarded.clear();
        timerEvent_.Wait(wait);
    }
}

void TaskScheduler::WorkerLoop()
{
    t_runningFor = this;
    while (!stopping_.load()) {
        RefPtr<AsyncTask> task;
        bool more = false;
        {
            CS_Lock::Guard r(readyLock_);
            if (!ready_.empty()) {
                task = std::move(ready_.front());
                ready_.pop_front();
                more = !ready_.empty();
            }
        }
        // Tasks that fell due together set the event once between them: the
        // next one wakes another worker now rather than waiting behind this run.
        if (more)
            workerEvent_.Set();
        if (!task) {
            workerEvent_.Wait(-1);
            continue;
        }

        AsyncTask* t = task.Get();
        t->lock_.Lock();
        if (t->state_.load() != AsyncTask::Cancelled && !t->cancelRequested_.load(std::memory_order_acquire)) {
            t->state_.store(AsyncTask::Running);
            bool again = t->Run();
            // A cancel from inside Run, or one waiting for the lock, ends
            // the task here.
            if (again && t->state_.load() != AsyncTask::Cancelled &&
                !t->cancelRequested_.load(std::memory_order_acquire))
                t->state_.store(AsyncTask::RunAgain);
            else
                t->state_.store(AsyncTask::Finished);
        } else {
            t->state_.store(AsyncTask::Cancelled);
        }
        --t->repeat_;
        if (t->state_.load() == AsyncTask::RunAgain && t->repeat_ != 0) {
            bool queued = Queue(t, false);
            if (!queued)
                t->scheduler_.store(nullptr);
            // A count of 0 or less never runs out.
            if (t->repeat_ < 0)
                ++t->repeat_;
            t->lock_.Unlock();
            // Refused (the scheduler is stopping): the task is done with us.
            if (!queued && t->releaseWhenDone_)
                t->Release();
            continue;
        }
        t->scheduler_.store(nullptr);
        t->lock_.Unlock();
        if (t->releaseWhenDone_)
            t->Release();
    }
    // Pass the wake-up on so the next waiting worker leaves too.
    workerEvent_.Set();
}

void TaskScheduler::Stop()
{
    // A second stopper waits here until the first has joined everything;
    // a task stopping its scheduler while another thread is at it leaves
    // it to that thread, which is joining the task's own.
    std::unique_lock<std::mutex> control;
    if (!LockControl(control))
        return;
    if (!started_.load()) {
        JoinLeftThread();
        return;
    }
    started_.store(false);
    {
        std::lock_guard<std::mutex> make(makeLock_);
        JoinThreads();
        threadsMade_.store(false);
    }

    std::list<RefPtr<AsyncTask>> left;
    {
        CS_Lock::Guard w(waitingLock_);
        CS_Lock::Guard r(readyLock_);
        left.splice(left.end(), waiting_);
        left.splice(left.end(), ready_);
    }
    for (auto& t : left) {
        {
            CS_Lock::Guard tg(t->lock_);
            t->state_.store(AsyncTask::Cancelled);
        }
        // The scheduler holds these creators' references; dropping them here
        // keeps tasks queued at shut-down from leaking.
        Discard(t.Get());
    }
}

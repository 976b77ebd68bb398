#pragma once
#include "Vexo/base/autoresetevent.h"
#include "Vexo/base/cslock.h"
#include "Vexo/base/refcountable.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

class TaskScheduler;

// A piece of work run on the scheduler's workers, once or repeatedly, now or
// after a delay.
class AsyncTask : public RefCountable {
public:
    enum State : int32_t {
        Queued = 0,     // on the waiting list, not yet seen by the timer
        Due = 1,        // counting down, or on the ready list
        Running = 2,
        Finished = 3,   // run returned false, or was cancelled during the run
        Cancelled = 4,
        RunAgain = 5,   // ran and asked for another run
    };

    AsyncTask() = default;
    ~AsyncTask() override;

    // Runs in all when >= 1; 0 or less means no limit.
    void SetRepeatCount(int32_t count) { repeat_ = count; }
    int32_t RepeatCount() const { return repeat_; }
    // Seconds from queuing (or from the previous time it fell due) to the run.
    void SetDelay(float seconds) { delay_ = seconds; }
    float Delay() const { return delay_; }
    // When set, the scheduler drops the creator's reference once the task is
    // finished or discarded.
    void SetReleaseWhenDone(bool release) { releaseWhenDone_ = release; }
    bool ReleaseWhenDone() const { return releaseWhenDone_; }

    int32_t GetState() const { return state_.load(std::memory_order_acquire); }
    bool IsQueued() const { return scheduler_.load(std::memory_order_acquire) != nullptr; }

    // Orders the waiting list.
    virtual bool operator<(const AsyncTask& other) const { return remaining_ < other.remaining_; }
    // The work. True asks for another run. Called on a worker with the task's lock held.
    virtual bool Run() = 0;
    // False when the task is due or running; otherwise as TaskScheduler::Add.
    virtual bool Schedule(TaskScheduler* scheduler);
    // Turns a queued task to cancelled; a detached task is left alone.
    virtual void Cancel();

protected:
    CS_Lock& TaskLock() { return lock_; }

private:
    friend class TaskScheduler;

    int32_t repeat_ = 1;
    float delay_ = 0.0f;
    bool releaseWhenDone_ = false;
    std::atomic<int32_t> state_{Queued};
    // Set by Cancel before it waits for the task's lock: a worker that holds
    // the lock (running the task, or about to run it again) sees it and lets
    // the run in progress be the last, instead of racing the canceller for
    // the lock. Cleared when the task is queued afresh.
    std::atomic<bool> cancelRequested_{false};
    int32_t remaining_ = 0;     // ms left before due
    uint32_t readyTime_ = 0;    // tick when it last fell due; 0 = never
    CS_Lock lock_;
    std::atomic<TaskScheduler*> scheduler_{nullptr};
};

// A fixed pool of worker threads fed from a ready list, plus a timer thread
// that moves delayed tasks to the ready list when they fall due.
//
// Lock order: a task's lock, then the waiting lock, then the ready lock. The
// state of a task on the waiting list changes only under the waiting lock.
class TaskScheduler {
public:
    TaskScheduler();
    virtual ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // The process-wide scheduler: the most recently constructed one still alive.
    static TaskScheduler* Get();

    // Starts the timer and n workers (at least one). True when running;
    // false, with every thread already made stopped and joined, when a
    // thread cannot be created. With onFirstTask the scheduler takes tasks
    // at once but makes its threads only when the first one is added (a
    // program's start need not wait for threads nothing uses yet).
    bool Start(int32_t workers, bool onFirstTask = false);
    // Queues a task; false when not started or the task is already queued or
    // running, or when the threads of a scheduler started on its first task
    // cannot be made (the next task tries again).
    bool Add(AsyncTask* task);
    // Joins every thread after the running tasks end; queued tasks are cancelled unrun.
    // Any thread may call it, also several at once or again: each thread is
    // joined once, and a later caller returns once the scheduler has stopped.
    // Called from a task, it stops the other threads and lets its own end
    // after the run (a thread cannot join itself).
    void Stop();

    bool IsStarted() const { return started_.load(std::memory_order_acquire); }
    // Workers made (none yet on a scheduler started on its first task).
    size_t WorkerCount() const { return workerCount_.load(std::memory_order_acquire); }

protected:
    // Makes one of the scheduler's threads; throws (std::system_error) when
    // the system refuses. Tests override it to refuse.
    virtual std::thread StartThread(std::function<void()> body);

private:
    friend class AsyncTask;

    // Add for a task the owner queues (fresh) or a worker queues again.
    bool Queue(AsyncTask* task, bool fresh);
    // Makes the timer and the workers, under makeLock_; on failure ends and
    // joins those made and answers false.
    bool MakeThreads(int32_t workers);
    // Makes the threads of a scheduler started on its first task, once.
    bool MakeThreadsOnFirstTask();
    // Ends and joins whatever threads exist; the calling thread, when it is
    // one of them, is let go instead. Under controlLock_.
    void JoinThreads();
    // Joins the thread a task's own stop let go, unless the caller is that thread.
    void JoinLeftThread();
    // Whether the calling thread is this scheduler's timer or one of its workers.
    bool OnOwnThread() const;
    // Takes controlLock_; on the scheduler's own threads only when it is free,
    // since whoever holds it may be joining the caller. False when not taken.
    bool LockControl(std::unique_lock<std::mutex>& control) const;
    void TimerLoop();
    void WorkerLoop();
    void Discard(AsyncTask* task);

    std::list<RefPtr<AsyncTask>> waiting_;
    std::list<RefPtr<AsyncTask>> ready_;
    CS_Lock waitingLock_;
    CS_Lock readyLock_;
    AutoResetEvent timerEvent_;
    AutoResetEvent workerEvent_;
    // Start and Stop one at a time.
    mutable std::mutex controlLock_;
    // The threads below change only under it (taken after controlLock_ where
    // both are held). A scheduler started on its first task makes them under
    // this lock alone: the first Add may come with a task's lock held, and
    // whoever holds controlLock_ may be joining a thread that waits for it.
    mutable std::mutex makeLock_;
    std::atomic<bool> threadsMade_{false};
    std::atomic<size_t> workerCount_{0};
    int32_t workersWanted_ = 0;
    std::thread timer_;
    std::vector<std::thread> workers_;
    // The thread of a task that stopped its own scheduler, still to be joined.
    std::thread left_;
    uint32_t lastTick_ = 0;
    std::atomic<bool> started_{false};
    std::atomic<bool> stopping_{false};
};

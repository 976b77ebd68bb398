// Cancelling a repeating task from another thread, a scheduler whose
// threads cannot all be created, and stops from several threads at once or
// from the scheduler's own tasks.
#include "Vexo/base/asynctask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs again at once, for ever, each run a short busy moment.
class Repeating : public AsyncTask {
public:
    Repeating()
    {
        SetDelay(0);
        SetRepeatCount(0);
    }
    bool Run() override
    {
        ++runs;
        std::this_thread::sleep_for(50us);
        return true;
    }
    std::atomic<int> runs{0};
};

TEST(AsyncTaskCancel, TheRunInProgressIsTheLast)
{
    TaskScheduler scheduler;
    ASSERT_TRUE(scheduler.Start(4));
    for (int round = 0; round < 100; ++round) {
        auto task = RefPtr<Repeating>::Adopt(new Repeating);
        ASSERT_TRUE(task->Schedule(&scheduler));
        while (task->runs.load() < 3)
            std::this_thread::sleep_for(100us);
        // How many runs start between a read of the count and the call is up
        // to the machine's scheduling; what Cancel promises is that once it
        // returns, the run in progress was the last.
        task->Cancel();
        int atCancel = task->runs.load();
        std::this_thread::sleep_for(5ms);
        EXPECT_EQ(task->runs.load(), atCancel) << "round " << round << ": ran on after Cancel returned";
        // The cancelled entry leaves the scheduler when a worker or the timer
        // next reaches it, however long a loaded machine takes to get there;
        // a task that stays queued for ever is the fault.
        for (int i = 0; i < 10000 && task->IsQueued(); ++i)
            std::this_thread::sleep_for(1ms);
        EXPECT_FALSE(task->IsQueued()) << "round " << round << ": still held by the scheduler";
        EXPECT_EQ(task->runs.load(), atCancel) << "round " << round << ": ran while being let go";
    }
    scheduler.Stop();
}

TEST(AsyncTaskCancel, ACancelledTaskCanBeQueuedAgain)
{
    TaskScheduler scheduler;
    ASSERT_TRUE(scheduler.Start(2));
    auto task = RefPtr<Repeating>::Adopt(new Repeating);
    task->Cancel();  // not queued: nothing to cancel
    task->SetRepeatCount(2);
    ASSERT_TRUE(task->Schedule(&scheduler));
    // The task counts as queued until its last run is over.
    for (int i = 0; i < 30000 && task->IsQueued(); ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(task->runs.load(), 2);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(task->runs.load(), 2) << "ran past its repeat count";
    scheduler.Stop();
}

// Refuses the thread after `allowed` have been made.
class RefusingScheduler : public TaskScheduler {
public:
    explicit RefusingScheduler(int allowed) : allowed_(allowed) {}
    std::atomic<int> running{0};

protected:
    std::thread StartThread(std::function<void()> body) override
    {
        if (made_ >= allowed_)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        ++made_;
        return std::thread([this, body = std::move(body)] {
            ++running;
            body();
            --running;
        });
    }

private:
    int allowed_ = 0;
    int made_ = 0;
};

TEST(TaskSchedulerStart, AThreadThatCannotBeMadeStopsTheRestAndAnswersFalse)
{
    for (int allowed : {0, 1, 2, 4}) {
        SCOPED_TRACE(allowed);
        RefusingScheduler scheduler(allowed);
        EXPECT_FALSE(scheduler.Start(4));
        EXPECT_FALSE(scheduler.IsStarted());
        EXPECT_EQ(scheduler.running.load(), 0) << "threads left running";
        EXPECT_EQ(scheduler.WorkerCount(), 0u);
        auto task = RefPtr<Repeating>::Adopt(new Repeating);
        EXPECT_FALSE(scheduler.Add(task.Get()));
    }
    RefusingScheduler enough(5);
    ASSERT_TRUE(enough.Start(4));
    EXPECT_TRUE(enough.IsStarted());
    auto task = RefPtr<Repeating>::Adopt(new Repeating);
    task->SetRepeatCount(1);
    ASSERT_TRUE(enough.Add(task.Get()));
    for (int i = 0; i < 30000 && task->runs.load() == 0; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(task->runs.load(), 1);
    enough.Stop();
    EXPECT_EQ(enough.running.load(), 0);
}

// Started on its first task, a scheduler whose threads cannot all be made
// refuses that task and leaves no thread running; with threads to spare the
// task runs.
TEST(TaskSchedulerStart, OnTheFirstTaskAThreadThatCannotBeMadeRefusesTheTask)
{
    for (int allowed : {0, 1, 3}) {
        SCOPED_TRACE(allowed);
        RefusingScheduler scheduler(allowed);
        ASSERT_TRUE(scheduler.Start(4, true));
        auto task = RefPtr<Repeating>::Adopt(new Repeating);
        EXPECT_FALSE(scheduler.Add(task.Get()));
        EXPECT_FALSE(task->IsQueued());
        EXPECT_EQ(scheduler.running.load(), 0) << "threads left running";
        EXPECT_EQ(scheduler.WorkerCount(), 0u);
        EXPECT_TRUE(scheduler.IsStarted()) << "the next task tries again";
        scheduler.Stop();
    }
    RefusingScheduler enough(5);
    ASSERT_TRUE(enough.Start(4, true));
    EXPECT_EQ(enough.running.load(), 0);
    auto task = RefPtr<Repeating>::Adopt(new Repeating);
    task->SetRepeatCount(1);
    ASSERT_TRUE(enough.Add(task.Get()));
    for (int i = 0; i < 20000 && task->runs.load() == 0; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(task->runs.load(), 1);
    EXPECT_EQ(enough.WorkerCount(), 4u);
    enough.Stop();
    EXPECT_EQ(enough.running.load(), 0);
}

// A task that stops the scheduler it runs on, once.
class StopsItsScheduler : public AsyncTask {
public:
    explicit StopsItsScheduler(TaskScheduler& scheduler) : scheduler_(scheduler) {}
    bool Run() override
    {
        scheduler_.Stop();
        ++runs;
        return false;
    }
    std::atomic<int> runs{0};

private:
    TaskScheduler& scheduler_;
};

// Shut-down paths that meet: stoppers on other threads all at once, and the
// scheduler's own tasks stopping it (a thread cannot join itself) while
// others do. Every thread is joined once, no stopper returns before the
// threads have ended, and nothing throws.
TEST(TaskSchedulerStop, StopsThatMeetJoinEveryThreadOnce)
{
    struct Case {
        const char* what;
        int outside;  // stoppers on threads of their own
        int inside;   // tasks that stop their scheduler
    } cases[] = {
        {"four stoppers at once", 4, 0},
        {"a task stops its own scheduler", 0, 1},
        {"tasks on every worker stop it", 0, 4},
        {"tasks and outside stoppers together", 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 20; ++round) {
            RefusingScheduler scheduler(100);
            ASSERT_TRUE(scheduler.Start(4));
            std::vector<RefPtr<StopsItsScheduler>> tasks;
            for (int i = 0; i < c.inside; ++i) {
                tasks.push_back(RefPtr<StopsItsScheduler>::Adopt(new StopsItsScheduler(scheduler)));
                scheduler.Add(tasks.back().Get());
            }
            std::atomic<bool> go{false};
            std::atomic<int> endedEarly{0};
            std::vector<std::thread> stoppers;
            for (int i = 0; i < c.outside; ++i)
                stoppers.emplace_back([&] {
                    while (!go.load())
                        std::this_thread::yield();
                    scheduler.Stop();
                    if (scheduler.running.load() != 0)
                        ++endedEarly;
                });
            go = true;
            for (std::thread& t : stoppers)
                t.join();
            EXPECT_EQ(endedEarly.load(), 0) << "a stopper returned while threads still ran";
            // A task's own stop leaves its thread to whoever stops next.
            scheduler.Stop();
            EXPECT_FALSE(scheduler.IsStarted());
            EXPECT_EQ(scheduler.running.load(), 0) << "threads left running";
            for (const auto& task : tasks)
                EXPECT_LE(task->runs.load(), 1);
        }
    }
}

// A scheduler that a task stopped starts again and stops again.
TEST(TaskSchedulerStop, AScheduleStoppedByItsTaskStartsAgain)
{
    RefusingScheduler scheduler(100);
    ASSERT_TRUE(scheduler.Start(2));
    auto task = RefPtr<StopsItsScheduler>::Adopt(new StopsItsScheduler(scheduler));
    ASSERT_TRUE(scheduler.Add(task.Get()));
    for (int i = 0; i < 30000 && task->runs.load() == 0; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(task->runs.load(), 1);
    EXPECT_FALSE(scheduler.IsStarted());
    ASSERT_TRUE(scheduler.Start(2));
    auto again = RefPtr<Repeating>::Adopt(new Repeating);
    again->SetRepeatCount(1);
    ASSERT_TRUE(scheduler.Add(again.Get()));
    for (int i = 0; i < 30000 && again->runs.load() == 0; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(again->runs.load(), 1);
    scheduler.Stop();
    EXPECT_EQ(scheduler.running.load(), 0);
}

} // namespace

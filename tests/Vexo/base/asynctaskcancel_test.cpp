// Cancelling a repeating task from another thread, and a scheduler whose
// threads cannot all be created.
#include "Vexo/base/asynctask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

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
        EXPECT_FALSE(task->IsQueued());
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
    for (int i = 0; i < 2000 && task->IsQueued(); ++i)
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
    for (int i = 0; i < 2000 && task->runs.load() == 0; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(task->runs.load(), 1);
    enough.Stop();
    EXPECT_EQ(enough.running.load(), 0);
}

} // namespace

#include "Vexo/base/asynctask.h"

#include "Vexo/base/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::atomic<int> g_deleted{0};

// A task whose run is a callable; counts its deletions.
class FnTask : public AsyncTask {
public:
    explicit FnTask(std::function<bool(FnTask*)> fn) : fn_(std::move(fn)) {}
    ~FnTask() override { ++g_deleted; }
    bool Run() override
    {
        ++runs;
        bool again = fn_ ? fn_(this) : false;
        ++ended;
        return again;
    }
    // Runs begun, and runs whose callable has returned: a test that reads
    // what its callable wrote, or leaves the scope the callable refers to,
    // waits for the second.
    std::atomic<int> runs{0};
    std::atomic<int> ended{0};

private:
    std::function<bool(FnTask*)> fn_;
};

RefPtr<FnTask> MakeTask(std::function<bool(FnTask*)> fn = {}, float delay = 0, int repeat = 1)
{
    auto t = RefPtr<FnTask>::Adopt(new FnTask(std::move(fn)));
    t->SetDelay(delay);
    t->SetRepeatCount(repeat);
    return t;
}

bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds limit = 30s)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::SetManual(false);
        g_deleted = 0;
    }
    TaskScheduler sched;
};

TEST_F(SchedulerTest, StartMakesAtLeastOneWorkerAndIsIdempotent)
{
    EXPECT_EQ(TaskScheduler::Get(), &sched);
    EXPECT_TRUE(sched.Start(0));
    EXPECT_EQ(sched.WorkerCount(), 1u);
    EXPECT_TRUE(sched.Start(10));
    EXPECT_EQ(sched.WorkerCount(), 1u) << "a second start creates nothing";
    sched.Stop();
    EXPECT_TRUE(sched.Start(-3));
    EXPECT_EQ(sched.WorkerCount(), 1u);
    sched.Stop();
    EXPECT_TRUE(sched.Start(4));
    EXPECT_EQ(sched.WorkerCount(), 4u);
}

// A scheduler started on its first task makes no thread until a task comes,
// however it comes; then it makes them all and runs the task.
TEST_F(SchedulerTest, StartedOnItsFirstTaskMakesThreadsForIt)
{
    struct Case {
        const char* name;
        float delay;
        int repeat;
        bool viaSchedule;  // AsyncTask::Schedule, which holds the task's lock
    };
    const Case cases[] = {
        {"added", 0.0f, 1, false},
        {"added with a delay (the timer's work)", 0.05f, 1, false},
        {"scheduled", 0.0f, 1, true},
        {"repeating", 0.0f, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskScheduler lazy;
        ASSERT_TRUE(lazy.Start(3, true));
        EXPECT_TRUE(lazy.IsStarted());
        EXPECT_EQ(lazy.WorkerCount(), 0u) << "no thread before a task";
        EXPECT_TRUE(lazy.Start(5, true)) << "a second start changes nothing";
        auto task = MakeTask([](FnTask*) { return true; }, c.delay, c.repeat);
        ASSERT_TRUE(c.viaSchedule ? task->Schedule(&lazy) : lazy.Add(task.Get()));
        EXPECT_EQ(lazy.WorkerCount(), 3u);
        ASSERT_TRUE(WaitFor([&] { return task->ended == c.repeat && !task->IsQueued(); }));
        // A second task uses the same threads.
        auto second = MakeTask();
        ASSERT_TRUE(lazy.Add(second.Get()));
        ASSERT_TRUE(WaitFor([&] { return second->ended == 1; }));
        EXPECT_EQ(lazy.WorkerCount(), 3u);
        lazy.Stop();
        EXPECT_EQ(lazy.WorkerCount(), 0u);
    }
}

// Stopped before any task came, it refuses tasks and makes nothing; started
// again, it runs them.
TEST_F(SchedulerTest, StartedOnItsFirstTaskAndStoppedUnusedMakesNothing)
{
    ASSERT_TRUE(sched.Start(2, true));
    sched.Stop();
    EXPECT_FALSE(sched.IsStarted());
    auto refused = MakeTask();
    EXPECT_FALSE(sched.Add(refused.Get()));
    EXPECT_EQ(sched.WorkerCount(), 0u);
    EXPECT_FALSE(refused->IsQueued());
    ASSERT_TRUE(sched.Start(2, true));
    auto task = MakeTask();
    ASSERT_TRUE(sched.Add(task.Get()));
    ASSERT_TRUE(WaitFor([&] { return task->ended == 1; }));
    EXPECT_EQ(sched.WorkerCount(), 2u);
}

TEST_F(SchedulerTest, DelaysComeDueInOrderAndTiesKeepInsertionOrder)
{
    ASSERT_TRUE(sched.Start(1));
    std::mutex m;
    std::vector<int> order;
    auto rec = [&](int id) {
        return [&, id](FnTask*) {
            std::lock_guard<std::mutex> g(m);
            order.push_back(id);
            return false;
        };
    };
    auto t1 = MakeTask(rec(1), 0.3f);
    auto t2 = MakeTask(rec(2), 0.1f);
    auto t3 = MakeTask(rec(3), 0.1f);
    ASSERT_TRUE(sched.Add(t1.Get()));
    ASSERT_TRUE(sched.Add(t2.Get()));
    ASSERT_TRUE(sched.Add(t3.Get()));
    // The timer thread may already have made it due: either state, not yet run.
    const int early = t2->GetState();
    EXPECT_TRUE(early == AsyncTask::Queued || early == AsyncTask::Due) << early;
    // The worker marks the task finished and lets it go after its run returns.
    ASSERT_TRUE(WaitFor([&] { return t1->ended == 1 && !t1->IsQueued(); }));
    std::lock_guard<std::mutex> g(m);
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(t1->GetState(), AsyncTask::Finished);
}

TEST_F(SchedulerTest, DelayedTaskWaitsItsDelay)
{
    ASSERT_TRUE(sched.Start(2));
    uint32_t queued = Clock::TickMs();
    std::atomic<uint32_t> ranAt{0};
    auto t = MakeTask([&](FnTask*) { ranAt = Clock::TickMs(); return false; }, 0.25f);
    ASSERT_TRUE(sched.Add(t.Get()));
    ASSERT_TRUE(WaitFor([&] { return t->ended == 1; }));
    EXPECT_GE(ranAt - queued, 240u);
}

TEST_F(SchedulerTest, RepeatingTaskFallsDueFromWhenItLastBecameDue)
{
    // On the manual clock, so that only the scheduler's arithmetic shows: a
    // run takes 700 ms of it, and the test moves it on to each due time.
    constexpr uint32_t kPeriod = 1000;
    constexpr uint32_t kRunTime = 700;
    Clock::SetManual(true);
    ASSERT_TRUE(sched.Start(2));
    std::mutex m;
    std::vector<uint32_t> starts;
    auto t = MakeTask(
        [&](FnTask*) {
            {
                std::lock_guard<std::mutex> g(m);
                starts.push_back(Clock::TickMs());
            }
            Clock::Advance(kRunTime);
            return true;
        },
        kPeriod / 1000.0f, 3);
    const uint32_t queued = Clock::TickMs();
    ASSERT_TRUE(sched.Add(t.Get()));
    uint32_t dueAt = queued + kPeriod;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // The timer has taken the task (again) into its count, seeing the
        // clock where the last run left it; or it ran already, too early.
        ASSERT_TRUE(WaitFor([&] { return (t->ended == run && t->GetState() == AsyncTask::Due) || t->runs > run; }));
        ASSERT_EQ(t->runs, run) << "ran before its due time";
        Clock::Advance(dueAt - Clock::TickMs());
        ASSERT_TRUE(WaitFor([&] { return t->ended == run + 1; })) << "not due at the last due time plus the period";
        std::lock_guard<std::mutex> g(m);
        EXPECT_EQ(starts.back(), dueAt);
        dueAt += kPeriod;
    }
    ASSERT_TRUE(WaitFor([&] { return !t->IsQueued(); }));
    EXPECT_EQ(t->runs, 3);
    Clock::SetManual(false);
}

struct RepeatCase {
    int repeat;
    int stopAfter;  // the run returns false on this run
    int expectRuns;
};

class RepeatTest : public SchedulerTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatTest, RunsAsOftenAsTheCountSays)
{
    const RepeatCase c = GetParam();
    ASSERT_TRUE(sched.Start(2));
    auto t = MakeTask([&](FnTask* self) { return self->runs < c.stopAfter; }, 0.0f, c.repeat);
    ASSERT_TRUE(sched.Add(t.Get()));
    ASSERT_TRUE(WaitFor([&] { return !t->IsQueued() && t->runs > 0; }));
    // A task between two of its runs still counts as queued: once it is
    // free, every run has happened.
    EXPECT_EQ(t->runs, c.expectRuns);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(t->runs, c.expectRuns);
    if (c.repeat <= 0) {
        EXPECT_LE(t->RepeatCount(), 0) << "a count of 0 or less never runs out";
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, RepeatTest,
                         ::testing::Values(RepeatCase{3, 100, 3}, RepeatCase{1, 100, 1},
                                           RepeatCase{0, 5, 5}, RepeatCase{-1, 7, 7},
                                           RepeatCase{3, 2, 2}),
                         [](const ::testing::TestParamInfo<RepeatCase>& info) {
                             std::string r = info.param.repeat < 0
                                                 ? "minus" + std::to_string(-info.param.repeat)
                                                 : std::to_string(info.param.repeat);
                             return "repeat" + r + "_stop" + std::to_string(info.param.stopAfter);
                         });

TEST_F(SchedulerTest, CancelledWaitingTaskNeverRunsAndDropsCreatorsReference)
{
    ASSERT_TRUE(sched.Start(2));
    // Due long after the test ends: however slowly the test reaches the
    // cancel, the task is still waiting then; it must leave at the cancel,
    // not at its time.
    auto* raw = new FnTask([](FnTask*) { return false; });
    raw->SetDelay(600.0f);
    raw->SetReleaseWhenDone(true);
    ASSERT_TRUE(sched.Add(raw));  // the creator's reference now belongs to the scheduler
    {
        RefPtr<FnTask> watch(raw);
        EXPECT_FALSE(sched.Add(raw)) << "already queued";
        EXPECT_FALSE(raw->Schedule(&sched));
        watch->Cancel();
        ASSERT_TRUE(WaitFor([&] { return !watch->IsQueued(); }));
        EXPECT_EQ(watch->GetState(), AsyncTask::Cancelled);
        EXPECT_EQ(watch->runs, 0);
    }
    EXPECT_TRUE(WaitFor([&] { return g_deleted == 1; }));
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(g_deleted, 1);
}

TEST_F(SchedulerTest, CancellingADetachedTaskChangesNothing)
{
    auto t = MakeTask();
    t->Cancel();
    EXPECT_EQ(t->GetState(), AsyncTask::Queued);
    EXPECT_FALSE(sched.Add(t.Get())) << "not started";
    EXPECT_FALSE(t->IsQueued());
}

TEST_F(SchedulerTest, CancelFromInsideRunFinishesWithoutRepeat)
{
    ASSERT_TRUE(sched.Start(1));
    auto t = MakeTask([](FnTask* self) { self->Cancel(); return true; }, 0.0f, 0);
    ASSERT_TRUE(sched.Add(t.Get()));
    ASSERT_TRUE(WaitFor([&] { return t->runs == 1 && !t->IsQueued(); }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(t->runs, 1);
    EXPECT_EQ(t->GetState(), AsyncTask::Finished);
}

TEST_F(SchedulerTest, StopWaitsForRunningTaskAndCancelsTheQueue)
{
    ASSERT_TRUE(sched.Start(1));
    std::atomic<bool> started{false};
    auto slow = MakeTask([&](FnTask*) {
        started = true;
        std::this_thread::sleep_for(200ms);
        return false;
    });
    auto queued = MakeTask();
    auto later = MakeTask({}, 5.0f);
    ASSERT_TRUE(sched.Add(slow.Get()));
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    ASSERT_TRUE(sched.Add(queued.Get()));
    ASSERT_TRUE(sched.Add(later.Get()));
    sched.Stop();
    EXPECT_EQ(slow->runs, 1);
    EXPECT_EQ(slow->GetState(), AsyncTask::Finished);
    for (auto* t : {queued.Get(), later.Get()}) {
        EXPECT_EQ(t->runs, 0);
        EXPECT_EQ(t->GetState(), AsyncTask::Cancelled);
        EXPECT_FALSE(t->IsQueued());
    }
    EXPECT_FALSE(sched.Add(queued.Get())) << "stopped";
}

TEST_F(SchedulerTest, StopDropsCreatorsReferencesOfQueuedTasks)
{
    ASSERT_TRUE(sched.Start(1));
    auto* t = new FnTask({});
    t->SetDelay(10.0f);
    t->SetReleaseWhenDone(true);
    ASSERT_TRUE(sched.Add(t));
    sched.Stop();
    EXPECT_EQ(g_deleted, 1);
}

TEST_F(SchedulerTest, RepeatRefusedAfterStopReleasesCreatorsReference)
{
    ASSERT_TRUE(sched.Start(1));
    std::atomic<bool> inRun{false};
    auto* t = new FnTask([&](FnTask*) {
        inRun = true;
        std::this_thread::sleep_for(150ms);
        return true;
    });
    t->SetRepeatCount(0);
    t->SetReleaseWhenDone(true);
    ASSERT_TRUE(sched.Add(t));
    ASSERT_TRUE(WaitFor([&] { return inRun.load(); }));
    sched.Stop();
    EXPECT_EQ(g_deleted, 1) << "the refused repeat must not leak the task";
}

// Tasks that fall due together, added at once or coming off the timer
// together, each get a worker of their own: none waits behind another's
// long run while a worker sleeps.
TEST_F(SchedulerTest, TasksDueTogetherRunSideBySide)
{
    constexpr int kWorkers = 4;
    ASSERT_TRUE(sched.Start(kWorkers));
    for (float delay : {0.0f, 0.05f}) {
        std::atomic<int> started{0};
        std::atomic<bool> givenUp{false};
        std::vector<RefPtr<FnTask>> tasks;
        // Each run holds its worker until all have started: a task left
        // behind another's run would never start.
        for (int i = 0; i < kWorkers; ++i)
            tasks.push_back(MakeTask([&](FnTask*) {
                ++started;
                WaitFor([&] { return started.load() == kWorkers || givenUp.load(); });
                return false;
            }, delay));
        for (auto& t : tasks)
            ASSERT_TRUE(sched.Add(t.Get()));
        EXPECT_TRUE(WaitFor([&] { return started.load() == kWorkers; }, 20s))
            << started.load() << " of " << kWorkers << " ran, delay " << delay;
        givenUp = true;
        for (auto& t : tasks)
            ASSERT_TRUE(WaitFor([&] { return t->ended == 1; }));
    }
}

TEST_F(SchedulerTest, OddDelaysAreDueAtOnce)
{
    ASSERT_TRUE(sched.Start(2));
    for (float d : {-1.0f, -1e30f, std::nanf("")}) {
        auto t = MakeTask({}, d);
        ASSERT_TRUE(sched.Add(t.Get()));
        EXPECT_TRUE(WaitFor([&] { return t->runs == 1; })) << d;
    }
    auto far = MakeTask({}, 1e30f);
    ASSERT_TRUE(sched.Add(far.Get()));
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(far->IsQueued()) << "a huge delay waits rather than wrapping round to now";
    EXPECT_EQ(far->runs, 0);
    far->Cancel();
}

TEST_F(SchedulerTest, StressEveryTaskDeletedExactlyOnce)
{
    ASSERT_TRUE(sched.Start(10));
    constexpr int kProducers = 4, kTasks = 2500;
    std::atomic<int> ran{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kTasks; ++i) {
                auto* t = new FnTask([&](FnTask*) { ++ran; return false; });
                t->SetDelay((i % 3 == 0) ? 0.002f * float(i % 7) : 0.0f);
                t->SetReleaseWhenDone(true);
                RefPtr<FnTask> keep(t);
                if (!sched.Add(t))
                    t->Release();
                if ((i + p) % 2 == 0)
                    keep->Cancel();
            }
        });
    for (auto& th : producers)
        th.join();
    ASSERT_TRUE(WaitFor([&] { return g_deleted == kProducers * kTasks; }, 20s))
        << "deleted " << g_deleted;
    EXPECT_LE(ran.load(), kProducers * kTasks);
    EXPECT_GE(ran.load(), kProducers * kTasks / 2 - kProducers * kTasks / 4);
    sched.Stop();
    EXPECT_EQ(g_deleted, kProducers * kTasks);
}

}  // namespace

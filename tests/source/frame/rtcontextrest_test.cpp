// The main loop at rest, with a window of the program's class and its
// context on a private Xvfb: with nothing changing it turns only a few times
// a second and builds no frame, and its rest ends as soon as something is
// due (a timer, a result posted by a worker, a main-thread task, a key).
#include "contextwindow.h"

#include "Vexo/base/loopwake.h"
#include "Vexo/ui/timer.h"
#include "platform/gameform.h"
#include "platform/winform.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/rtcontext.h"
#include "support/screenfixture.h"

#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kPostedEvent = 4242;

// A one-shot timer that counts its firings.
class CountingTimer : public Timer {
public:
    explicit CountingTimer(float seconds) : Timer(ModeOnce, seconds) {}
    int fired = 0;

protected:
    bool OnTimer() override
    {
        ++fired;
        return true;
    }
};

class RTContextRestTest : public ContextWindowTest {
protected:
    void SetUp() override
    {
        ContextWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenContextWindow();
        if (HasFatalFailure())
            return;
        screen = new TestUI("Screen", log);
        ASSERT_TRUE(screen->Load(folder.Write("screen.xml", LayoutXml({LayoutObject("Base", 0, 0, 4, 4)}))));
        screen->SetVisible(true);
        screen->onEvent = [this](const UIEvent& event, bool*) {
            if (event.id == kPostedEvent)
                ++posted;
            if (event.id == RTContext::kEventKeyDown)
                ++keys;
        };
        // The screen's timer is advanced by its update, as a widget's is.
        screen->onUpdate = [this](float) {
            if (timer)
                timer->Update();
        };
    }

    void TearDown() override
    {
        if (screen)
            screen->onUpdate = nullptr;
        ContextWindowTest::TearDown();
        LoopWake::Reset();
    }

    // One turn as the program's main loop takes it.
    void Turn()
    {
        WinForm::ProcessMessages();
        MainThreadQueue::Drain();
        GameForm::TickAll();
    }

    // Turns until the window drew nothing three turns in a row.
    bool TurnToRest()
    {
        int still = 0;
        for (int i = 0; i < 400 && still < 3; ++i) {
            const uint64_t pictures = context->GetPictureCount();
            Turn();
            still = context->GetPictureCount() == pictures ? still + 1 : 0;
        }
        return still >= 3;
    }

    TestUI* screen = nullptr;
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::unique_ptr<CountingTimer> timer;
    int posted = 0;
    int keys = 0;
};

TEST_F(RTContextRestTest, AtRestTheLoopTurnsAFewTimesASecondAndBuildsNoFrame)
{
    ASSERT_TRUE(TurnToRest());
    const uint64_t built = context->GetBuiltFrames();
    const uint64_t pictures = context->GetPictureCount();
    // Over a stretch of two seconds by the clock, the turns are counted: a
    // loop that rests until something is due takes a handful (its cap is a
    // quarter of a second); one that wakes on a fixed tick of 30 a second
    // takes about 60. A busy machine only makes turns fewer.
    const auto start = std::chrono::steady_clock::now();
    int turns = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        Turn();
        ++turns;
    }
    EXPECT_LE(turns, 2 * 5 + 1) << "a window at rest wakes at most a few times a second";
    EXPECT_GE(turns, 1);
    EXPECT_EQ(context->GetBuiltFrames(), built) << "nothing changed: no frame is built";
    EXPECT_EQ(context->GetPictureCount(), pictures);
}

TEST_F(RTContextRestTest, TheRestEndsWhenSomethingIsDue)
{
    std::thread worker;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<bool()> done;
        LoopWake::Reason reason;
        // Whether no rest may run to its cap meanwhile (what is due is known
        // before the rest begins, so even a busy machine cannot miss it).
        bool neverCapped;
    } cases[] = {
        {"a timer due in a tenth of a second",
         [&] {
             timer = std::make_unique<CountingTimer>(0.1f);
             timer->Start();
         },
         [&] { return timer->fired == 1; }, LoopWake::Reason::Due, true},
        {"a result a worker posts while the loop rests",
         [&] {
             RefPtr<RTContext> target = context;
             worker = std::thread([target] {
                 while (!LoopWake::IsResting())
                     std::this_thread::yield();
                 target->Post(UIEvent(kPostedEvent, 0, 0, nullptr));
             });
         },
         [&] { return posted == 1; }, LoopWake::Reason::Signal, false},
        {"a main-thread task a worker hands over",
         [&] {
             worker = std::thread([this] {
                 while (!LoopWake::IsResting())
                     std::this_thread::yield();
                 MainThreadQueue::Post([this] { ++posted; });
             });
         },
         [&] { return posted == 1; }, LoopWake::Reason::Signal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posted = 0;
        keys = 0;
        ASSERT_TRUE(TurnToRest());
        const uint64_t ended = LoopWake::RestCount(c.reason);
        const uint64_t capped = LoopWake::RestCount(LoopWake::Reason::Cap);
        c.arrange();
        bool done = false;
        // The rests before the turn that saw it done: the last turn's own
        // rest comes after.
        uint64_t cappedBefore = capped;
        for (int i = 0; i < 200 && !done; ++i) {
            cappedBefore = LoopWake::RestCount(LoopWake::Reason::Cap);
            Turn();
            done = c.done();
        }
        if (worker.joinable())
            worker.join();
        EXPECT_TRUE(done);
        EXPECT_GT(LoopWake::RestCount(c.reason), ended) << "the rest did not end for it";
        if (c.neverCapped)
            EXPECT_EQ(cappedBefore, capped) << "a rest ran to its cap";
        timer.reset();
    }

    // Input still ends a rest at once (a key already read from the server
    // ends it before it begins).
    ASSERT_TRUE(TurnToRest());
    SendKey(form->Handle(), true, XK_a, 0, 100000);
    for (int i = 0; i < 200 && keys == 0; ++i)
        Turn();
    EXPECT_EQ(keys, 1);
}

}  // namespace

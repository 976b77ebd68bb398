/*
 * Drives a screen manager through scripted test screens and checks which calls they receive, in
 * what order and on which thread. PostMessage queues an event from whatever thread calls it, and
 * the next Update delivers the queue, then runs the frame updates, then deletes the screens that
 * were closed. SendEvent skips the queue and delivers before it returns. The fixture supplies the
 * manager and the call log; Take hands over what was logged and empties it, so tests call it after
 * setup to start from a clean log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "Vexo/ui/controlmanager.h"
#include "recordingcontrol.h"
#include "screenfixture.h"

namespace {

// An object carried by an event; counts its living copies.
class Payload : public RefCountable {
public:
    explicit Payload(std::atomic<int>& alive) : alive_(alive) { ++alive_; }
    ~Payload() override { --alive_; }

private:
    // Atomic because payloads are created on the posting threads and released on the thread that
    // runs Update. The counter is held by reference, so it must outlive every payload.
    std::atomic<int>& alive_;
};

using ScreenManagerTest = ScreenTest;

TEST_F(ScreenManagerTest, EventsFromFourThreadsArriveInOrderBeforeTheFrameUpdates)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 1000;
    TestUI* ui = Make("Receiver", {{"W", 0, 0, 10, 10}});
    ui->SetVisible(true);
    // Spends the screen's first frame here, so the Update under test is an ordinary one with the
    // screen already shown.
    manager->Update(0.0f);  // the first frame
    std::vector<std::vector<int>> seen(kThreads);
    size_t seenAtUpdate = 0;
    size_t total = 0;
    // A failed ASSERT leaves only this lambda, before the event is counted, so the totals checked
    // below fall short as well.
    ui->onEvent = [&](const UIEvent& event, bool* handled) {
        ASSERT_EQ(event.text, "thread " + std::to_string(event.id));
        seen[static_cast<size_t>(event.id)].push_back(event.value);
        ++total;
        *handled = true;
    };
    // Copies the running total at the moment the frame update starts. It can equal the full count
    // only if the whole queue was delivered before that.
    ui->onUpdate = [&](float) { seenAtUpdate = total; };

    std::atomic<int> alive{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index t is captured by value because the loop changes it while earlier threads are
        // still running.
        threads.emplace_back([this, t, &alive] {
            for (int i = 0; i < kPerThread; ++i) {
                UIEvent event(t, i, 0, nullptr);
                event.text = "thread " + std::to_string(t);
                // True for i = 0, 100, ..., 900, which gives 10 payloads per thread and 40 in all.
                if (i % 100 == 0)
                    event.object = RefPtr<RefCountable>::Adopt(new Payload(alive));
                manager->PostMessage(std::move(event));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Nothing is delivered before Update, so the queue still keeps all 40 payloads alive here.
    EXPECT_EQ(alive.load(), kThreads * kPerThread / 100);
    manager->Update(0.016f);
    EXPECT_EQ(seenAtUpdate, static_cast<size_t>(kThreads * kPerThread));
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[static_cast<size_t>(t)].size(), static_cast<size_t>(kPerThread));
        // Order is promised per posting thread only; events of different threads may interleave
        // freely.
        EXPECT_TRUE(std::is_sorted(seen[static_cast<size_t>(t)].begin(), seen[static_cast<size_t>(t)].end()));
    }
    // Delivered events release what they carried.
    EXPECT_EQ(alive.load(), 0);
}

TEST_F(ScreenManagerTest, PostingWhileTheManagerDeliversWaitsForTheNextUpdate)
{
    TestUI* ui = Make("Receiver", {});
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    std::thread poster([&] {
        while (!stop) {
            manager->PostMessage(1, posted.load(), 0, ui);
            ++posted;
            std::this_thread::yield();
        }
    });
    // A plain int is enough: the handler runs inside Update, on this thread, and never on the
    // poster's.
    int delivered = 0;
    ui->onEvent = [&](const UIEvent&, bool* handled) {
        ++delivered;
        *handled = true;
    };
    while (posted.load() < 2000)
        manager->Update(0.01f);
    // The order matters. Once the poster has joined, nothing more can be queued, so one last
    // Update drains the remainder and the two counts can be compared exactly.
    stop = true;
    poster.join();
    manager->Update(0.01f);
    EXPECT_EQ(delivered, posted.load());
}

TEST_F(ScreenManagerTest, EventsGoToTargetThenFocusedThenTheRestEachOnce)
{
    TestUI* a = Make("A", {{"W", 0, 0, 10, 10}}, {{"Ok", "W"}});
    TestUI* b = Make("B", {{"W", 0, 0, 10, 10}}, {{"Ok", "W"}});
    TestUI* c = Make("C", {{"W", 0, 0, 10, 10}}, {{"Ok", "W"}});
    // Makes C the focused screen, which puts it second in line after an event's target.
    c->SetActive(true);
    Take();

    // Nobody handles it: target, focused, then the others in list order.
    EXPECT_FALSE(manager->SendEvent(UIEvent(5, 0, 0, b)));
    EXPECT_EQ(Take(), (CallLog{"B:OnEvent(5)", "C:OnEvent(5)", "A:OnEvent(5)"}));
    EXPECT_FALSE(manager->TakeHandledFlag(true));

    // The target is also the focused screen: it hears it once.
    EXPECT_FALSE(manager->SendEvent(UIEvent(6, 0, 0, c)));
    EXPECT_EQ(Take(), (CallLog{"C:OnEvent(6)", "A:OnEvent(6)", "B:OnEvent(6)"}));

    // Handled by the target: nobody else.
    b->onEvent = [](const UIEvent&, bool* handled) { *handled = true; };
    EXPECT_TRUE(manager->SendEvent(UIEvent(7, 0, 0, b)));
    EXPECT_EQ(Take(), (CallLog{"B:OnEvent(7)"}));
    EXPECT_TRUE(manager->TakeHandledFlag(true));
    // The previous read reset the flag, so a second read finds nothing although no event was sent
    // in between.
    EXPECT_FALSE(manager->TakeHandledFlag(false));

    // No target: focused first, stop at the first that handles it.
    EXPECT_TRUE(manager->SendEvent(UIEvent(8, 0, 0, nullptr)));
    // B still has its handling callback but now comes last, so C and A hear the event first and
    // the result is still true.
    EXPECT_EQ(Take(), (CallLog{"C:OnEvent(8)", "A:OnEvent(8)", "B:OnEvent(8)"}));

    // A target that moves the focus while it handles the event: still once each.
    a->onEvent = [b](const UIEvent& e, bool*) {
        if (e.id == 9)
            b->SetActive(true);
    };
    // B must stop handling, or the event would end there and C might never hear it.
    b->onEvent = nullptr;
    EXPECT_FALSE(manager->SendEvent(UIEvent(9, 0, 0, a)));
    CallLog calls = Take();
    // Focus moves from C to B while A, the target, is being served. The test counts calls instead
    // of comparing a list, since the order of B and C is left open here.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "A:OnEvent(9)"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "B:OnEvent(9)"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "C:OnEvent(9)"), 1);

    // Through the current manager, without a target.
    EXPECT_FALSE(UI::SendEventToCurrent(10, 0, 0));
    c->onEvent = [](const UIEvent& e, bool* handled) { *handled = e.id == 11; };
    EXPECT_TRUE(UI::SendEventToCurrent(11, 0, 0));
    EXPECT_TRUE(c->SendEvent(11, 0, 0));
}

TEST_F(ScreenManagerTest, TheFirstFrameAfterShowingGetsZero)
{
    TestUI* ui = Make("Frames", {});
    manager->Update(0.5f);
    EXPECT_TRUE(ui->updates.empty());  // hidden screens get no update
    ui->SetVisible(true);
    manager->Update(0.25f);
    manager->Update(0.125f);
    ui->SetVisible(false);
    ui->SetVisible(true);
    manager->Update(0.5f);
    // The 0.5 passed while hidden leaves no entry. The first shown frame turns 0.25 into 0, the
    // next passes 0.125 through, and hiding and showing again makes 0.5 count as a first frame
    // once more.
    EXPECT_EQ(ui->updates, (std::vector<float>{0.0f, 0.125f, 0.0f}));
}

TEST_F(ScreenManagerTest, AScreenMadeDuringDeliveryWaitsForTheNextUpdate)
{
    TestUI* ui = Make("Maker", {});
    TestUI* made = nullptr;
    ui->onEvent = [&](const UIEvent&, bool*) {
        made = Make("Made", {});
        made->SetVisible(true);
    };
    manager->PostMessage(1, 0, 0, ui);
    manager->Update(0.5f);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->updates.empty());
    manager->Update(0.5f);
    // The screen missed the whole Update that created it, so this is its first frame and it gets 0
    // instead of 0.5.
    EXPECT_EQ(made->updates, (std::vector<float>{0.0f}));
}

TEST_F(ScreenManagerTest, AScreenClosedWhileAnEventIsDeliveredIsDeletedInTheSameUpdate)
{
    TestUI* ui = Make("Closing", {{"W", 0, 0, 10, 10}});
    ui->SetVisible(true);
    bool deleted = false;
    int heard = 0;
    // The results live in locals because the screen is gone when Update returns and ui must not be
    // touched after that.
    ui->onDelete = [&deleted] { deleted = true; };
    ui->onEvent = [ui, &heard](const UIEvent&, bool*) {
        ++heard;
        // Close only marks the screen. Its own callback is still running, so the deletion has to
        // wait until delivery has finished.
        ui->Close();
    };
    manager->PostMessage(1, 0, 0, ui);
    manager->PostMessage(2, 0, 0, ui);  // its target closed before it went out
    manager->Update(0.5f);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(manager->PendingDeleteCount(), 0u);
}

TEST_F(ScreenManagerTest, EventsForClosedOrDeletedScreensAreDropped)
{
    TestUI* closed = Make("Closed", {});
    TestUI* deleted = Make("Deleted", {});
    TestUI* other = Make("Other", {});
    manager->PostMessage(1, 0, 0, closed);
    manager->PostMessage(2, 0, 0, deleted);
    closed->Close();
    // Deleted directly, without Close, while event 2 is still queued for it.
    delete deleted;
    // Posting to a screen that is already gone drops the event at once.
    manager->PostMessage(3, 0, 0, deleted);
    Take();
    manager->Update(0.0f);
    // An event whose target is gone is not passed on to the remaining screens, unlike one posted
    // without a target.
    EXPECT_TRUE(other->events.empty());
    EXPECT_TRUE(Take().empty());
}

TEST_F(ScreenManagerTest, AScreenMayCloseItselfInItsOwnUpdateOrHandler)
{
    TestUI* a = Make("A", {{"W", 0, 0, 10, 10}});
    TestUI* b = Make("B", {{"W", 20, 0, 10, 10}});
    TestUI* parent = Make("Parent", {});
    TestUI* child = Make("Child", {});
    // The child is never closed itself; it has to go together with its parent.
    parent->GetChildren().Add(child);
    int deleted = 0;
    for (TestUI* ui : {a, b, parent, child})
        ui->onDelete = [&deleted] { ++deleted; };
    a->SetVisible(true);
    b->SetVisible(true);
    parent->SetVisible(true);
    a->onUpdate = [a](float) { a->Close(); };
    b->onEvent = [b](const UIEvent&, bool*) {
        // The second Close must change nothing, otherwise the screen would be queued for deletion
        // twice.
        b->Close();
        b->Close();
    };
    // A nested update from inside a handler does not delete under its caller.
    parent->onEvent = [this, parent](const UIEvent&, bool*) {
        parent->Close();
        manager->Update(0.0f);
        // Reading the parent is valid only because the nested Update left the deletion to the
        // outer one.
        EXPECT_TRUE(parent->IsClosing());
    };
    manager->PostMessage(1, 0, 0, b);
    manager->PostMessage(2, 0, 0, parent);
    manager->Update(0.0f);
    // One closed in its frame update, two in their handlers, and the child deleted along with its
    // parent.
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(manager->Count(), 0u);
}

TEST_F(ScreenManagerTest, AMessageBoxAskedFromAWorkerShowsOnTheManagersThread)
{
    const std::string layout = WriteLayout("box.xml", {{"TopPanel", 0, 0, 400, 200}, {"OkButton", 10, 150, 100, 30}});
    TestUI* screen = Make("Screen", {});
    screen->SetVisible(true);
    std::thread::id madeOn;
    int made = 0;
    screen->makeBox = [&]() -> std::unique_ptr<MessageBoxUI> {
        ++made;
        madeOn = std::this_thread::get_id();
        auto box = std::make_unique<TestBox>();
        box->Load(layout);
        return box;
    };
    bool answer = false;
    // The call returns true before any box exists: the worker only leaves a request, and the box
    // is made in the next Update. Joining the worker makes it safe to read the plain bool.
    std::thread worker([&] { answer = screen->ShowMessageBox("from a worker", "worker", 0, 0, true); });
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_EQ(screen->GetMessageBoxUI(), nullptr);
    manager->Update(0.0f);
    ASSERT_NE(screen->GetMessageBoxUI(), nullptr);
    EXPECT_EQ(madeOn, std::this_thread::get_id());
    EXPECT_TRUE(screen->GetMessageBoxUI()->IsVisible());

    // One asked for a screen that closes before the next update is dropped.
    TestUI* doomed = Make("Doomed", {});
    // The copied factory shares the same counter, so a count that stays at 1 proves no box was
    // made for the closed screen.
    doomed->makeBox = screen->makeBox;
    std::thread late([&] { doomed->ShowMessageBox("late", "late", 0, 0, true); });
    late.join();
    doomed->Close();
    manager->Update(0.0f);
    EXPECT_EQ(made, 1);
}

TEST_F(ScreenManagerTest, DestroyingTheManagerDeliversPostedEventsFirst)
{
    TestUI* ui = Make("Last", {});
    // Registered with the manager but never loaded: it hears no event and gets no OnUnload, yet
    // the manager still deletes it.
    auto* never = new TestUI("NeverLoaded", log);
    int deleted = 0;
    ui->onDelete = [&deleted] { ++deleted; };
    never->onDelete = [&deleted] { ++deleted; };
    manager->PostMessage(42, 0, 0, nullptr);
    manager.reset();
    EXPECT_EQ(UIManager::GetCurrent(), nullptr);
    const CallLog calls = Take();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "Last:OnEvent(42)");
    EXPECT_EQ(calls[1], "Last:OnUnload");
    EXPECT_EQ(deleted, 2);
}

TEST_F(ScreenManagerTest, TheFirstManagerStaysCurrentUntilReplaced)
{
    EXPECT_EQ(UIManager::GetCurrent(), manager.get());
    {
        UIManager second;
        EXPECT_EQ(UIManager::GetCurrent(), manager.get());
        UIManager::SetCurrent(&second);
        // A new screen attaches itself to whichever manager is current at that moment.
        auto* ui = new TestUI("OfSecond", log);
        EXPECT_EQ(ui->GetManager(), &second);
        // Switched back before the second manager goes out of scope, because destroying the
        // current manager leaves none current.
        UIManager::SetCurrent(manager.get());
    }
    EXPECT_EQ(UIManager::GetCurrent(), manager.get());
}

TEST_F(ScreenManagerTest, WindowMessagesReachTheWidgetsAndTheScreens)
{
    TestUI* ui = Make("Window", {{"W", 0, 0, 100, 100}});
    ui->SetVisible(true);
    struct Listener : TestUI {
        using TestUI::TestUI;
        void OnWindowMessage(uint32_t message, uintptr_t, intptr_t, bool* handled) override
        {
            messages.push_back(message);
            *handled = true;
        }
        std::vector<uint32_t> messages;
    };
    // Never made visible, which shows that hidden screens receive window messages too.
    auto* listener = new Listener("Listener", log);
    ASSERT_TRUE(listener->Load(WriteLayout("l.xml", {})));
    // Pointer position from the signed halves of lParam.
    const intptr_t at = static_cast<intptr_t>((20u << 16) | 30u);
    manager->HandleWindowMessage(nullptr, UIManager::kWmMouseMove, 0, at);
    EXPECT_EQ(manager->GetPointerPos(), Point(30, 20));
    // The low half is x and the high half is y, each a signed 16-bit number: 0xFFFB is 65531 -
    // 65536 = -5 and 0xFFF6 is 65526 - 65536 = -10.
    const intptr_t negative = static_cast<intptr_t>((0xFFF6u << 16) | 0xFFFBu);
    manager->HandleWindowMessage(nullptr, UIManager::kWmMouseMove, 0, negative);
    EXPECT_EQ(manager->GetPointerPos(), Point(-5, -10));
    EXPECT_EQ(listener->messages, (std::vector<uint32_t>{UIManager::kWmMouseMove, UIManager::kWmMouseMove}));
}

TEST_F(ScreenManagerTest, WindowCharactersAndTheWheelReachTheWidgets)
{
    auto controlLog = std::make_shared<RecordingControl::Log>();
    auto control = RecordingControl::Make("edit", controlLog, 0, 0, 100, 100);
    control->SetFocusable(true);
    ControlManager& controls = manager->GetControlManager();
    controls.AddControl(control.Get());
    // Typed characters go to the focused control, so without this the cases below would record
    // nothing.
    controls.SetFocus(control.Get());
    manager->HandleWindowMessage(nullptr, UIManager::kWmMouseMove, 0, (10 << 16) | 10);
    controlLog->clear();

    // Each unit is sent as its own message, and the expected text is UTF-8. The pair 0xD83D,
    // 0xDE00 combines to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, so the first half has to be
    // remembered between two messages.
    struct Case {
        std::vector<uintptr_t> units;
        const char* expected;  // null: nothing typed
    } cases[] = {
        {{u'a'}, "edit:char a"},
        {{0x4E2D}, "edit:char \xE4\xB8\xAD"},
        {{0xD83D, 0xDE00}, "edit:char \xF0\x9F\x98\x80"},  // a pair in two messages
        {{0x0D}, nullptr},                                    // control characters stay out
        {{0xDE00}, nullptr},                                  // half a pair alone
        {{0xD83D, u'b'}, "edit:char b"},                      // a first half followed by no second
    };
    for (const Case& c : cases) {
        for (uintptr_t unit : c.units)
            manager->HandleWindowMessage(nullptr, UIManager::kWmChar, unit, 0);
        if (c.expected)
            EXPECT_EQ(*controlLog, (RecordingControl::Log{c.expected}));
        else
            EXPECT_TRUE(controlLog->empty()) << controlLog->front();
        controlLog->clear();
    }
    // One notch towards the user (a negative delta) scrolls down by one.
    manager->HandleWindowMessage(nullptr, UIManager::kWmMouseWheel, static_cast<uintptr_t>(0xFF88u) << 16, 0);
    // The wheel delta is the signed high half of wParam: 0xFF88 is -120, one notch, and the sign
    // flips to give a scroll of 1.
    EXPECT_EQ(*controlLog, (RecordingControl::Log{"edit:scroll 1"}));
    // The manager outlives this test body, so the control is taken out before its local handle
    // goes away.
    controls.RemoveControl(control.Get());
}

} // namespace

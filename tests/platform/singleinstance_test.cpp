#include "platform/xsession.h"

#include "platform/childprocess.h"
#include "platform/gameform.h"
#include "platform/singleinstance.h"
#include "platform/x11connection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The stacking position of window among the root's children (last is on top).
int StackIndex(_XDisplay* display, unsigned long window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    int index = -1;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == window)
            index = static_cast<int>(i);
    }
    if (children)
        XFree(children);
    return index;
}

TEST(SingleInstanceLock, OnlyOneHolderAtATime)
{
    TempFolder folder;
    SingleInstance first;
    SingleInstance second;
    EXPECT_EQ(first.Acquire(folder.Path()), SingleInstance::Claim::First);
    EXPECT_TRUE(first.IsHeld());
    EXPECT_EQ(second.Acquire(folder.Path()), SingleInstance::Claim::OtherRunning);
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_EQ(second.Acquire(folder.Path()), SingleInstance::Claim::First);
}

TEST(SingleInstanceLock, AStaleLockFileFromACrashedCopyDoesNotBlock)
{
    TempFolder folder;
    ChildProcess child;
    ASSERT_TRUE(child.Start({PLATFORM_PROBE, "hold-lock", folder.Path()}));
    ASSERT_TRUE(child.Wait(30000));
    ASSERT_TRUE(child.Signalled());
    EXPECT_EQ(child.Signal(), SIGKILL);
    EXPECT_EQ(TempFolder::Read(folder / "Morvanteska.lock"), std::to_string(child.Pid()) + "\n");

    SingleInstance instance;
    EXPECT_EQ(instance.Acquire(folder.Path()), SingleInstance::Claim::First);
    EXPECT_EQ(TempFolder::Read(folder / "Morvanteska.lock"), std::to_string(getpid()) + "\n");
}

TEST(SingleInstanceLock, AnyLeftoverFileIsReused)
{
    TempFolder folder;
    folder.Write("Morvanteska.lock", "99999999\ngarbage\n");
    SingleInstance instance;
    EXPECT_EQ(instance.Acquire(folder.Path()), SingleInstance::Claim::First);
}

TEST(SingleInstanceLock, NoUsableFolderIsAFailureNotASecondCopy)
{
    TempFolder folder;
    SingleInstance instance;
    EXPECT_EQ(instance.Acquire(""), SingleInstance::Claim::Failed);
    EXPECT_EQ(instance.Acquire(folder / "missing"), SingleInstance::Claim::Failed);
}

class SecondCopyTest : public XSession {};

TEST_F(SecondCopyTest, ASecondCopyRaisesTheFirstAndEndsAtOnce)
{
    SingleInstance lock;
    ASSERT_EQ(lock.Acquire(perUserFolder), SingleInstance::Claim::First);
    RefPtr<GameForm> form = RefPtr<GameForm>::Adopt(new GameForm(true));
    form->Show(true);
    Settle();

    // Something else covers our window; the driver watches what the window
    // manager would be asked.
    Window cover = XCreateSimpleWindow(driver, DefaultRootWindow(driver), 0, 0, 300, 300, 0, 0, 0);
    XMapRaised(driver, cover);
    XSelectInput(driver, DefaultRootWindow(driver), SubstructureNotifyMask);
    XSync(driver, False);
    ASSERT_GT(StackIndex(driver, cover), StackIndex(driver, form->Handle()));

    ChildProcess second;
    ASSERT_TRUE(second.Start({PLATFORM_PROBE, "second", perUserFolder}));
    ASSERT_TRUE(second.Wait(10000)) << "the second copy did not end by itself";
    ASSERT_TRUE(second.Exited());
    EXPECT_EQ(second.ExitCode(), 0);

    XSync(driver, False);
    EXPECT_EQ(CountWindowsOfClass("Morvanteska"), 1);
    EXPECT_GT(StackIndex(driver, form->Handle()), StackIndex(driver, cover));
    bool askedToActivate = false;
    Atom active = XInternAtom(driver, "_NET_ACTIVE_WINDOW", False);
    XEvent event{};
    while (XCheckTypedEvent(driver, ClientMessage, &event)) {
        askedToActivate = askedToActivate ||
                          (event.xclient.message_type == active && event.xclient.window == form->Handle());
    }
    EXPECT_TRUE(askedToActivate);
}

TEST_F(SecondCopyTest, ASecondCopyEndsEvenBeforeTheFirstHasAWindow)
{
    SingleInstance lock;
    ASSERT_EQ(lock.Acquire(perUserFolder), SingleInstance::Claim::First);
    ChildProcess second;
    ASSERT_TRUE(second.Start({PLATFORM_PROBE, "second", perUserFolder}));
    ASSERT_TRUE(second.Wait(10000));
    ASSERT_TRUE(second.Exited());
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_EQ(CountWindowsOfClass("Morvanteska"), 0);
    EXPECT_FALSE(SingleInstance::ActivateRunning());
}

TEST_F(SecondCopyTest, WithoutAFirstCopyTheProbeGetsTheLock)
{
    ChildProcess only;
    ASSERT_TRUE(only.Start({PLATFORM_PROBE, "second", perUserFolder}));
    ASSERT_TRUE(only.Wait(30000));
    ASSERT_TRUE(only.Exited());
    EXPECT_EQ(only.ExitCode(), 3);
}

}  // namespace

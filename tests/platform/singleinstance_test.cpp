/*
 * Checks that a lock file lets one copy of the program run at a time and that a further copy
 * brings the running one's window forward and ends. The lock tests claim a folder through
 * SingleInstance objects, or through a probe process that dies holding the lock. The window tests
 * start the probe as the second copy and read the outcome from its exit code and, through the
 * separate driver connection, from the X server. There this process has to take the lock before
 * the probe starts, or the probe would get it.
 */
#include "platform/xsession.h"

#include "platform/childprocess.h"
#include "platform/gameform.h"
#include "platform/scopedenv.h"
#include "platform/singleinstance.h"
#include "platform/x11connection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

// The stacking position of window among the root's children (last is on top).
int StackIndex(_XDisplay* display, unsigned long window)
{
    // XQueryTree lists children from bottom to top, so a larger index is nearer the top. A window
    // that is not a direct child of the root gives -1.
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
    // Both objects live in one process, so the claim has to belong to the object: a lock owned by
    // the process, such as a POSIX record lock, would let the second one in.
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
    // SIGKILL cannot be caught, so nothing tidied up: the file is still there and names the dead
    // process. Its presence must not count as a holder.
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
    ScopedEnv env;
    // The runtime folder is the fallback; left set, it could take the lock and turn the expected
    // failure into a First.
    env.Unset("XDG_RUNTIME_DIR");
    SingleInstance instance;
    EXPECT_EQ(instance.Acquire(""), SingleInstance::Claim::Failed);
    EXPECT_EQ(instance.Acquire(folder / "missing"), SingleInstance::Claim::Failed);
}

// Without a per-user folder (refused, or none) the lock lives in the
// session's runtime folder, so two copies still cannot run at once; a
// runtime folder that is not private is not used either.
TEST(SingleInstanceLock, WithoutAPerUserFolderTheRuntimeFolderHoldsTheLock)
{
    TempFolder folder;
    std::string runtime = folder / "run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    std::string wide = folder / "wide";
    ASSERT_EQ(mkdir(wide.c_str(), 0777), 0);
    // mkdir's mode is cut by the umask (0777 becomes 0755 under 022), so chmod sets the open mode.
    chmod(wide.c_str(), 0777);
    ASSERT_EQ(symlink(runtime.c_str(), (folder / "linked").c_str()), 0);
    // The per-user folder's place taken by something that is not a private folder.
    folder.Write("taken/Morvanteska", "not a folder");
    struct Case {
        const char* name;
        std::string perUser;
        std::string runtime;
        SingleInstance::Claim claim;
        std::string lock;
    } cases[] = {
        {"no per-user folder", "", runtime, SingleInstance::Claim::First, runtime + "/Morvanteska.lock"},
        {"per-user folder refused", folder / "taken/Morvanteska", runtime, SingleInstance::Claim::First,
         runtime + "/Morvanteska.lock"},
        {"per-user folder open to others", wide, runtime, SingleInstance::Claim::First, runtime + "/Morvanteska.lock"},
        {"runtime folder open to others", "", wide, SingleInstance::Claim::Failed, ""},
        {"runtime folder is a link", "", folder / "linked", SingleInstance::Claim::Failed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env;
        env.Set("XDG_RUNTIME_DIR", c.runtime);
        // Going out of scope at the end of each round releases the lock; the first three cases
        // share one lock file and each expects to be First.
        SingleInstance first;
        ASSERT_EQ(first.Acquire(c.perUser), c.claim);
        if (c.claim != SingleInstance::Claim::First)
            continue;
        EXPECT_EQ(first.LockPath(), c.lock);
        SingleInstance second;
        EXPECT_EQ(second.Acquire(c.perUser), SingleInstance::Claim::OtherRunning);
    }
    EXPECT_FALSE(std::filesystem::exists(wide + "/Morvanteska.lock"));
}

TEST(SingleInstanceLock, ALinkInPlaceOfTheLockFileIsNotFollowed)
{
    TempFolder folder;
    ScopedEnv env;
    env.Unset("XDG_RUNTIME_DIR");
    std::string victim = folder.Write("victim.txt", "keep me\n");
    chmod(victim.c_str(), 0644);
    std::string mine = folder / "mine";
    // The folder itself is private, so the link is the one thing left to refuse.
    ASSERT_EQ(mkdir(mine.c_str(), 0700), 0);
    ASSERT_EQ(symlink(victim.c_str(), (mine + "/Morvanteska.lock").c_str()), 0);
    SingleInstance instance;
    EXPECT_EQ(instance.Acquire(mine), SingleInstance::Claim::Failed);
    EXPECT_EQ(TempFolder::Read(victim), "keep me\n");
    struct stat info{};
    ASSERT_EQ(stat(victim.c_str(), &info), 0);
    // The mask drops the file type bits: 0100644 becomes 0644. A changed mode would show that the
    // link had been followed.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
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
    // Requests to a window manager are client messages sent to the root window, and this mask
    // delivers them to the driver. It must be selected, and synced to the server, before the
    // second copy starts, or its message would be missed.
    XSelectInput(driver, DefaultRootWindow(driver), SubstructureNotifyMask);
    XSync(driver, False);
    ASSERT_GT(StackIndex(driver, cover), StackIndex(driver, form->Handle()));

    ChildProcess second;
    ASSERT_TRUE(second.Start({PLATFORM_PROBE, "second", perUserFolder}));
    ASSERT_TRUE(second.Wait(30000)) << "the second copy did not end by itself";
    ASSERT_TRUE(second.Exited());
    EXPECT_EQ(second.ExitCode(), 0);

    XSync(driver, False);
    EXPECT_EQ(CountWindowsOfClass("Morvanteska"), 1);
    EXPECT_GT(StackIndex(driver, form->Handle()), StackIndex(driver, cover));
    bool askedToActivate = false;
    Atom active = XInternAtom(driver, "_NET_ACTIVE_WINDOW", False);
    XEvent event{};
    // XCheckTypedEvent does not wait: it takes out client messages already queued, which the XSync
    // above fetched, and leaves other events.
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
    ASSERT_TRUE(second.Wait(30000));
    ASSERT_TRUE(second.Exited());
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_EQ(CountWindowsOfClass("Morvanteska"), 0);
    // With no window to find, activation reports false, yet the second copy above still ended with
    // 0.
    EXPECT_FALSE(SingleInstance::ActivateRunning());
}

TEST_F(SecondCopyTest, WithoutAFirstCopyTheProbeGetsTheLock)
{
    ChildProcess only;
    ASSERT_TRUE(only.Start({PLATFORM_PROBE, "second", perUserFolder}));
    ASSERT_TRUE(only.Wait(30000));
    ASSERT_TRUE(only.Exited());
    // Without a holder the probe ends with 3, so the 0 in the tests above cannot come from a probe
    // that got the lock.
    EXPECT_EQ(only.ExitCode(), 3);
}

}  // namespace

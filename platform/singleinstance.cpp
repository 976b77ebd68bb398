/*
 * Claims a lock file with flock and, when another process holds it, brings that process's window
 * forward over X11. Start calls Acquire and, only on OtherRunning, ActivateRunning. The open
 * descriptor in fd_ is the claim itself: LockIn sets it on success, and it stays open until
 * Release or the destructor.
 */
#include "platform/singleinstance.h"

#include "platform/privatefolder.h"
#include "platform/userdirs.h"
#include "platform/x11connection.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::~SingleInstance() { Release(); }

SingleInstance::Claim SingleInstance::Acquire(const std::string& folder)
{
    // Opening the file again would make a rival to our own lock, as flock treats separate opens as
    // strangers, and the answer would be OtherRunning.
    if (fd_ >= 0)
        return Claim::First;
    Claim claim = folder.empty() ? Claim::Failed : LockIn(folder);
    // Only Failed moves on to the runtime folder. OtherRunning must stand, or this copy could take
    // a free lock there and run beside the first.
    if (claim == Claim::Failed)
        claim = LockIn(UserDirs::RuntimeFolder());
    return claim;
}

SingleInstance::Claim SingleInstance::LockIn(const std::string& path)
{
    PrivateFolder folder;
    if (path.empty() || !folder.OpenExisting(path))
        return Claim::Failed;
    std::string name = std::string(kName) + ".lock";
    lockPath_ = UserDirs::Join(path, name);
    int fd = folder.OpenFile(name);
    if (fd < 0)
        return Claim::Failed;
    int locked = 0;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        bool busy = errno == EWOULDBLOCK;
        close(fd);
        return busy ? Claim::OtherRunning : Claim::Failed;
    }
    // The process id is only for people looking at the file; the lock is what counts.
    std::string pid = std::to_string(getpid()) + "\n";
    // A shorter id written over a longer one would leave its tail: "42" over "12345" would leave a
    // second line, "45".
    if (ftruncate(fd, 0) == 0) {
        ssize_t written = write(fd, pid.data(), pid.size());
        (void)written;
    }
    fd_ = fd;
    return Claim::First;
}

void SingleInstance::Release()
{
    if (fd_ < 0)
        return;
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
}

bool SingleInstance::IsHeld() const { return fd_ >= 0; }

SingleInstance::Claim SingleInstance::Start(const std::string& folder, bool* raised)
{
    Claim claim = Acquire(folder);
    bool found = claim == Claim::OtherRunning && ActivateRunning();
    if (raised)
        *raised = found;
    return claim;
}

bool SingleInstance::ActivateRunning()
{
    // A connection of its own: this copy is about to end and shares nothing.
    X11Connection::InstallErrorHandler();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    X11Connection::SurviveLoss(display);
    Window window = X11Connection::FindWindowByClass(display, kName);
    if (window)
        X11Connection::ActivateWindow(display, window);
    XCloseDisplay(display);
    return window != 0;
}

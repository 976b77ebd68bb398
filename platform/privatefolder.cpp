#include "platform/privatefolder.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<PrivateFolder::StepHook> g_stepHook{nullptr};
std::atomic<unsigned> g_asideCounter{0};

void Reached(PrivateFolder::Step step)
{
    if (PrivateFolder::StepHook hook = g_stepHook.load())
        hook(step);
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A bare name: no folder part, not "." or "..".
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool WriteAll(int fd, const void* bytes, size_t size)
{
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t n = write(fd, next, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        next += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int SyncRetrying(int fd)
{
    int result;
    do {
        result = fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Why open(O_DIRECTORY|O_NOFOLLOW) failed on path (a link gives ENOTDIR or
// ELOOP, so the path is looked at again without following).
PrivateFolder::Refusal RefusalOfOpenError(const std::string& path, int error)
{
    struct stat seen{};
    if (lstat(path.c_str(), &seen) == 0 && S_ISLNK(seen.st_mode))
        return PrivateFolder::Refusal::Link;
    if (error == ELOOP)
        return PrivateFolder::Refusal::Link;
    if (error == ENOTDIR)
        return PrivateFolder::Refusal::NotFolder;
    return PrivateFolder::Refusal::Failed;
}

// Why the file open on fd is no regular file of this user; null when it is one.
const char* NotOwnRegularFile(int fd)
{
    struct stat info{};
    if (fstat(fd, &info) != 0)
        return "it cannot be looked at";
    if (S_ISDIR(info.st_mode))
        return "a folder stands in its place";
    if (S_ISFIFO(info.st_mode))
        return "a FIFO stands in its place";
    if (!S_ISREG(info.st_mode))
        return "it is not a regular file";
    if (info.st_uid != geteuid())
        return "it belongs to another user";
    return nullptr;
}

// Opened without waiting only to be checked: reads and writes wait as usual.
void ClearNonBlocking(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

}  // namespace

PrivateFolder::~PrivateFolder() { Close(); }

void PrivateFolder::Close()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    path_.clear();
}

const char* PrivateFolder::Describe(Refusal why)
{
    switch (why) {
    case Refusal::Accepted: return "usable";
    case Refusal::NotAbsolute: return "no absolute path";
    case Refusal::Link: return "a symbolic link stands in its place";
    case Refusal::NotFolder: return "it is not a folder";
    case Refusal::OtherOwner: return "it belongs to another user";
    case Refusal::OpenToOthers: return "other users may use it and that cannot be changed";
    case Refusal::Failed: return "it cannot be made or opened";
    }
    return "refused";
}

bool PrivateFolder::Open(const std::string& given)
{
    Close();
    std::string path = WithoutTrailingSlashes(given);
    if (path.empty() || path[0] != '/') {
        why_ = Refusal::NotAbsolute;
        return false;
    }
    // Missing parents are made on the way down; those that exist are taken as
    // they are (TEMP itself may well be a link, and shared).
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            why_ = Refusal::Failed;
            return false;
        }
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        why_ = Refusal::Failed;
        return false;
    }
    // The folder itself: seen without following (lstat), then opened without
    // following; what was opened is checked on the descriptor, so a name
    // swapped between the two is caught by the second look.
    struct stat seen{};
    if (lstat(path.c_str(), &seen) != 0) {
        why_ = Refusal::Failed;
        return false;
    }
    if (S_ISLNK(seen.st_mode)) {
        why_ = Refusal::Link;
        return false;
    }
    if (!S_ISDIR(seen.st_mode)) {
        why_ = Refusal::NotFolder;
        return false;
    }
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why_ = RefusalOfOpenError(path, errno);
        return false;
    }
    return Adopt(fd, path, true);
}

bool PrivateFolder::OpenExisting(const std::string& given)
{
    Close();
    std::string path = WithoutTrailingSlashes(given);
    if (path.empty() || path[0] != '/') {
        why_ = Refusal::NotAbsolute;
        return false;
    }
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why_ = RefusalOfOpenError(path, errno);
        return false;
    }
    return Adopt(fd, path, false);
}

bool PrivateFolder::Adopt(int fd, const std::string& path, bool repair)
{
    struct stat info{};
    Refusal why = Refusal::Accepted;
    if (fstat(fd, &info) != 0)
        why = Refusal::Failed;
    else if (!S_ISDIR(info.st_mode))
        why = Refusal::NotFolder;
    else if (info.st_uid != geteuid())
        why = Refusal::OtherOwner;
    else if (repair && (info.st_mode & 077) != 0 && fchmod(fd, 0700) != 0)
        why = Refusal::OpenToOthers;
    else if (!repair && (info.st_mode & 022) != 0)
        why = Refusal::OpenToOthers;
    why_ = why;
    if (why != Refusal::Accepted) {
        close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

bool PrivateFolder::WriteFile(const std::string& name, const void* bytes, size_t size, unsigned mode) const
{
    if (fd_ < 0 || !IsPlainName(name) || (size > 0 && !bytes))
        return false;
    if (mode == 0)
        mode = 0600;
    // Each writer its own aside name, never one that exists already: what
    // stands there (a leftover, or anything planted) is neither opened nor followed.
    std::string aside;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        aside = "." + name + ".part" + std::to_string(getpid()) + "-" + std::to_string(g_asideCounter.fetch_add(1) + 1);
        fd = openat(fd_, aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    Reached(Step::Created);
    bool ok = WriteAll(fd, bytes, size) && fchmod(fd, mode & 07777) == 0;
    if (ok)
        Reached(Step::Written);
    // On the disk before the rename, so a power cut leaves the old file or the new one, never an empty one.
    ok = ok && SyncRetrying(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok)
        Reached(Step::Synced);
    if (!ok || renameat(fd_, aside.c_str(), fd_, name.c_str()) != 0) {
        unlinkat(fd_, aside.c_str(), 0);
        return false;
    }
    Reached(Step::Renamed);
    // The rename itself is only kept once the folder is synced.
    SyncRetrying(fd_);
    return true;
}

int PrivateFolder::OpenFile(const std::string& name) const
{
    if (fd_ < 0 || !IsPlainName(name))
        return -1;
    int fd = openat(fd_, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (NotOwnRegularFile(fd)) {
        close(fd);
        return -1;
    }
    ClearNonBlocking(fd);
    return fd;
}

int PrivateFolder::OpenToRead(const std::string& path, bool* missing)
{
    if (missing)
        *missing = false;
    if (path.empty())
        return -1;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const char* why = nullptr;
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            if (missing)
                *missing = true;
            return -1;
        }
        why = errno == ELOOP ? "a symbolic link stands in its place" : "it cannot be opened";
    } else if ((why = NotOwnRegularFile(fd)) != nullptr) {
        close(fd);
        fd = -1;
    }
    if (why) {
        std::fprintf(stderr, "%s: left unread, as if missing: %s\n", path.c_str(), why);
        return -1;
    }
    ClearNonBlocking(fd);
    return fd;
}

bool PrivateFolder::ReadWhole(const std::string& path, size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    int fd = OpenToRead(path);
    if (fd < 0)
        return false;
    char buffer[8192];
    bool ok = true;
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || bytes.size() + static_cast<size_t>(got) > maxBytes) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}

bool PrivateFolder::WriteFileAt(const std::string& path, const void* bytes, size_t size, unsigned mode)
{
    size_t slash = path.rfind('/');
    if (path.empty() || path[0] != '/' || slash == std::string::npos)
        return false;
    PrivateFolder folder;
    if (!folder.OpenExisting(slash == 0 ? std::string("/") : path.substr(0, slash)))
        return false;
    return folder.WriteFile(path.substr(slash + 1), bytes, size, mode);
}

void PrivateFolder::SetStepHook(StepHook hook) { g_stepHook.store(hook); }

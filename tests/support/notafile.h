#pragma once
// Things that stand where the program expects one of its own files: a FIFO
// (whose plain open waits for a writer for ever), a symbolic link, a folder,
// and a file of another user. Tests put each in place of a file and check
// that the reader refuses it, says so, and goes on as if it were missing.
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

enum class NotAFile { Fifo, Link, Folder, OtherOwner };

struct NotAFileCase {
    NotAFile kind;
    const char* name;
};

inline const std::vector<NotAFileCase>& NotAFileCases()
{
    static const std::vector<NotAFileCase> cases = {
        {NotAFile::Fifo, "FIFO"},
        {NotAFile::Link, "symbolic link"},
        {NotAFile::Folder, "folder"},
        {NotAFile::OtherOwner, "another user's file"},
    };
    return cases;
}

// Puts kind in place of path (whatever stood there goes). The link points at
// a well-formed file beside it, so only a reader that follows it would read
// anything; another user's file holds content that must not be used either.
// Another user's file needs root (see CanPlace).
inline bool PlaceNotAFile(const std::string& path, NotAFile kind, const std::string& content = "x")
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    switch (kind) {
    case NotAFile::Fifo:
        return mkfifo(path.c_str(), 0600) == 0;
    case NotAFile::Link: {
        const std::string target = path + ".target";
        std::ofstream(target, std::ios::binary) << content;
        return symlink(target.c_str(), path.c_str()) == 0;
    }
    case NotAFile::Folder:
        return mkdir(path.c_str(), 0700) == 0;
    case NotAFile::OtherOwner:
        // Only root can give a file away: "nobody" gets it.
        if (geteuid() != 0)
            return false;
        std::ofstream(path, std::ios::binary) << content;
        return chown(path.c_str(), 65534, 65534) == 0;
    }
    return false;
}

// Whether this process can put kind in place.
inline bool CanPlace(NotAFile kind) { return kind != NotAFile::OtherOwner || geteuid() == 0; }

// Runs call on a thread and waits at most timeoutMs for it. A call still
// waiting then is let go by opening every FIFO among fifos for writing (its
// reader's open then returns) before the thread is joined. False when it had
// to be let go: the call would have hung.
inline bool FinishesWithin(const std::function<void()>& call, int timeoutMs,
                           const std::vector<std::string>& fifos = {})
{
    std::packaged_task<void()> task(call);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    bool finished = done.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
    while (!finished) {
        for (const std::string& fifo : fifos) {
            int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                close(fd);
        }
        if (done.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready)
            break;
    }
    runner.join();
    return finished;
}

/*
 * Hands file writes to one worker thread through a queue guarded by lock_. Save queues or replaces
 * a job and starts the thread on first use; Work takes jobs from the front, writes them with the
 * lock released and counts the results. One condition variable serves both the worker and the
 * callers of Wait, which is why changes are announced with notify_all.
 */
#include "source/frame/backgroundsaver.h"

#include "source/frame/atomicfile.h"

BackgroundSaver::~BackgroundSaver()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

BackgroundSaver& BackgroundSaver::Shared()
{
    static BackgroundSaver saver;
    return saver;
}

void BackgroundSaver::Save(const std::string& path, std::string bytes, unsigned mode)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        bool replaced = false;
        for (Job& job : queue_) {
            if (job.path == path) {
                job.bytes = std::move(bytes);
                job.mode = mode;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            queue_.push_back(Job{path, std::move(bytes), mode});
        if (!worker_.joinable())
            worker_ = std::thread([this] { Work(); });
    }
    changed_.notify_all();
}

void BackgroundSaver::Wait()
{
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return queue_.empty() && !writing_; });
}

int BackgroundSaver::Written() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return written_;
}

int BackgroundSaver::Failed() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return failed_;
}

void BackgroundSaver::Work()
{
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return !queue_.empty() || stopping_; });
        // Stopping, the saves still waiting are written first.
        if (queue_.empty())
            return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // The job has left the queue but is not yet written; writing_ keeps Wait from returning in
        // that gap. A Save of the same path made meanwhile finds no waiting job and queues a new
        // one.
        writing_ = true;
        guard.unlock();
        const bool ok = AtomicFile::Write(job.path, job.bytes.data(), job.bytes.size(), job.mode);
        guard.lock();
        writing_ = false;
        ++(ok ? written_ : failed_);
        changed_.notify_all();
    }
}

#pragma once
#include "Vexo/base/cslock.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

class HTTPConnection;
class HTTPRequest;

// Fetches a batch of named files from the file server, one after the other,
// into the per-user folder, and tells the screens of the current window
// (RTContext::Post; nothing without a window):
//   10  one file stored                      (value 0)
//   11  the last queued file stored          (text: the first stored file's name)
//   12  the batch ended without success      (value 0)
//   13  reply bytes of the file in flight    (value bytes so far, data the announced total)
// A failed batch deletes the files it had stored. After 11 the manager stays
// busy until Cancel.
//
// Lock order: the manager's lock, then the window's (RTContext) and its
// screen manager's locks, never the reverse. Requests are sent with the manager's lock let go, since the
// worker running a request calls back into the manager.
class DownloadManager {
public:
    enum Event { kMsgFileStored = 10, kMsgBatchStored = 11, kMsgBatchFailed = 12, kMsgProgress = 13 };

    struct DownloadItem {
        std::string key;
        int32_t version = 0;
        std::string folder;
        std::string subfolder;
        // File name without folders.
        std::string name;
        std::string spare;

        // folder + "/" (when set), subfolder + "/" (when set), name.
        std::string RelativePath() const;
    };

    // The process-wide manager, made on first use.
    static DownloadManager* Instance();
    // Deletes the manager; the next Instance makes a new one.
    static void Destroy();
    // Ends the current batch at once (deleting what it stored, event 12).
    static void Cancel();

    // The connection (not owned) and the per-user folder files are stored in.
    void Init(HTTPConnection* connection);
    void Init(HTTPConnection* connection, const std::string& dataPath);

    // Queues a file by its path under the file server's base; a name already
    // queued is not added. Answers the number of queued files.
    int32_t Add(const std::string& name, int32_t version);
    // Starts the batch when idle and something is queued.
    void Start();
    // Ends the batch: deletes the files stored in it, empties both lists,
    // becomes idle, event 12. Called with the lock held or not.
    void Abort();

    // The requests' completion and progress, on the worker.
    void OnFileDone(HTTPRequest* request);
    void OnProgress(HTTPRequest* request, int32_t done, int32_t total);

    // Deletes the stored files of the done list and their older "_v<k>"
    // copies, then empties that list.
    void DeleteOldVersions();
    // DeleteOldVersions, then idle with no request in flight.
    void Reset();
    // One line of a TAB-separated file list: key, then a path; an entry
    // keyed with this program's version replaces (or joins) the queue's.
    void ReadListEntry(std::istream& in);

    std::string BaseFolder() const;
    bool IsIdle() const;
    size_t QueuedCount() const;
    std::vector<DownloadItem> Queue() const;
    std::vector<DownloadItem> Done() const;

private:
    DownloadManager() = default;
    // The first queued file's request, made the current one (lock held).
    HTTPRequest* PrepareFirst();
    // Sends a prepared request; a refusal ends the batch (lock not held).
    void Dispatch(HTTPRequest* request);
    // Completion under the lock; may leave the next file's request in next_.
    void StoreFile(HTTPRequest* request);
    void Post(int id, int value, intptr_t data, const std::string& text = std::string());

    std::string baseFolder_;
    HTTPConnection* connection_ = nullptr;
    std::vector<DownloadItem> queue_;
    std::vector<DownloadItem> done_;
    CS_Lock lock_;
    bool idle_ = true;
    // Compared by address only.
    HTTPRequest* current_ = nullptr;
    // Made by a completion, sent once the lock is let go.
    HTTPRequest* next_ = nullptr;
};

/*
 * Downloads queued files one at a time and treats them as one batch that succeeds or fails whole.
 * Start prepares the first request under the lock and Dispatch sends it without the lock; each
 * completion stores the file, moves its item from the queue to the done list and prepares the next
 * request, until the queue is empty. A failure on the way leads to Abort. Callbacks are matched
 * against current_, so replies from an ended batch are ignored. Several methods take lock_ while
 * already holding it, so it must stay a recursive lock.
 */
#include "source/net/downloadmanager.h"

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/files/path.h"
#include "Vexo/ui/uievent.h"
#include "platform/userdirs.h"
#include "source/frame/appconfig.h"
#include "source/frame/atomicfile.h"
#include "source/frame/rtcontext.h"
#include "source/net/httpconnection.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_instanceMutex;
std::unique_ptr<DownloadManager> g_instance;

// Stored paths longer than this are refused rather than cut.
const size_t kMaxPath = 511;
// Unlike a stored path, a list field beyond this length is cut, not refused.
const size_t kMaxListField = 255;

bool EndsWithSeparator(const std::string& text)
{
    return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

// Each folder of a relative path escaped on its own; the slashes stay.
std::string EncodePath(const std::string& relative)
{
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t slash = relative.find('/', start);
        // Without a further slash the count is npos minus start, which still reaches past the end,
        // and substr then takes the rest.
        out += HTTPRequest::UrlEncode(relative.substr(start, slash - start), true);
        if (slash == std::string::npos)
            return out;
        out += '/';
        start = slash + 1;
    }
}

bool IsPlainName(const std::string& name)
{
    // The name is appended to the base folder as it is, so separators, "." and ".." are refused to
    // keep it from naming another folder.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// The result is ignored on purpose of use: DeleteOldVersions tries names that may not exist.
void DeleteFile(const std::string& path) { std::remove(AtomicFile::Absolute(path).c_str()); }

}  // namespace

std::string DownloadManager::DownloadItem::RelativePath() const
{
    std::string path;
    if (!folder.empty())
        path += folder + "/";
    if (!subfolder.empty())
        path += subfolder + "/";
    return path + name;
}

DownloadManager* DownloadManager::Instance()
{
    std::lock_guard<std::mutex> guard(g_instanceMutex);
    if (!g_instance)
        g_instance.reset(new DownloadManager());
    return g_instance.get();
}

void DownloadManager::Destroy()
{
    // Declared before the guard, so it is destroyed after it: the manager is deleted once the
    // instance mutex is free again.
    std::unique_ptr<DownloadManager> gone;
    std::lock_guard<std::mutex> guard(g_instanceMutex);
    gone = std::move(g_instance);
}

void DownloadManager::Cancel()
{
    // Makes a manager when there is none, and Abort posts its event even if no batch was running.
    DownloadManager* manager = Instance();
    CS_Lock::Guard guard(manager->lock_);
    manager->Abort();
}

void DownloadManager::Init(HTTPConnection* connection) { Init(connection, UserDirs::PerUserFolder()); }

void DownloadManager::Init(HTTPConnection* connection, const std::string& dataPath)
{
    CS_Lock::Guard guard(lock_);
    connection_ = connection;
    baseFolder_ = dataPath;
    if (!baseFolder_.empty() && !EndsWithSeparator(baseFolder_))
        baseFolder_ += '/';
}

int32_t DownloadManager::Add(const std::string& name, int32_t version)
{
    DownloadItem item;
    Path::Split(name, item.folder, item.name);
    item.version = version;
    CS_Lock::Guard guard(lock_);
    bool queued = false;
    // Only the bare name counts, not folder or version: "a/x.dat" and "b/x.dat" would both be
    // stored as "x.dat" in the base folder.
    for (const DownloadItem& existing : queue_)
        queued = queued || existing.name == item.name;
    if (!queued)
        queue_.push_back(item);
    return static_cast<int32_t>(queue_.size());
}

void DownloadManager::Start()
{
    HTTPRequest* request = nullptr;
    {
        CS_Lock::Guard guard(lock_);
        // The manager stays busy after a completed batch too, so a further Start does nothing
        // until Abort or Reset makes it idle.
        if (!idle_ || queue_.empty())
            return;
        idle_ = false;
        request = PrepareFirst();
    }
    Dispatch(request);
}

HTTPRequest* DownloadManager::PrepareFirst()
{
    const DownloadItem& item = queue_.front();
    auto* request = new HTTPRequest(AppConfig::GetFileServerUrl() + EncodePath(item.RelativePath()), 1, true, false);
    request->ForFile();
    request->userText = item.name;
    // The callbacks hold a bare pointer to the manager, which therefore has to outlive the
    // request.
    request->SetCompletionCallback([this](HTTPRequest* r) { OnFileDone(r); });
    request->SetDownloadProgressCallback([this](HTTPRequest* r, int32_t done, int32_t total) { OnProgress(r, done, total); });
    current_ = request;
    return request;
}

void DownloadManager::Dispatch(HTTPRequest* request)
{
    HTTPConnection* connection = nullptr;
    {
        CS_Lock::Guard guard(lock_);
        connection = connection_;
    }
    // Sent outside the lock: the worker that runs a request holds its task
    // while calling back into this manager, so the manager's lock must never
    // be held while a task is queued. A request sent with no scheduler
    // completes inside Send.
    if (connection && connection->Send(request))
        return;
    CS_Lock::Guard guard(lock_);
    // Send ran without the lock, so the batch may have been cancelled meanwhile. Aborting for a
    // request that is no longer current would wipe a queue filled since.
    if (current_ == request)
        Abort();
    request->Release();
}

void DownloadManager::OnProgress(HTTPRequest* request, int32_t done, int32_t total)
{
    CS_Lock::Guard guard(lock_);
    if (request != current_ || !request)
        return;
    Post(kMsgProgress, done, total);
}

void DownloadManager::OnFileDone(HTTPRequest* request)
{
    HTTPRequest* next = nullptr;
    {
        CS_Lock::Guard guard(lock_);
        StoreFile(request);
        // next_ is set and taken within one hold of the lock, so it never carries over to another
        // completion. When requests complete inside Send, Dispatch and OnFileDone nest one level
        // deeper per file.
        next = next_;
        next_ = nullptr;
    }
    if (next)
        Dispatch(next);
}

void DownloadManager::StoreFile(HTTPRequest* request)
{
    if (request != current_ || !request)
        return;
    if (request->state.load() != HTTPRequest::kDone) {
        Abort();
        return;
    }
    if (queue_.empty())
        return;
    // A copy, because the queue's entry is erased below while the item is still needed.
    DownloadItem item = queue_.front();
    if (request->userText != item.name)
        return;

    std::string path = baseFolder_ + item.name;
    std::string_view bytes = request->ResultView();
    // A 200 without bytes, a name that is not a plain file name or a path
    // too long to store ends the batch like a failed download.
    if (bytes.empty() || !IsPlainName(item.name) || path.size() > kMaxPath ||
        !AtomicFile::Write(path, bytes.data(), bytes.size())) {
        Abort();
        return;
    }
    done_.push_back(item);
    queue_.erase(queue_.begin());
    Post(kMsgFileStored, 0, 0);
    // With x and y queued, x brings event 10, then y brings 10 and 11 with the text "x". The done
    // list is kept for DeleteOldVersions, or for an Abort that has to remove the files.
    if (queue_.empty()) {
        current_ = nullptr;
        Post(kMsgBatchStored, 0, 0, done_.front().name);
        return;
    }
    // The next file goes out once this manager's lock is let go (Dispatch).
    next_ = PrepareFirst();
}

void DownloadManager::Abort()
{
    CS_Lock::Guard guard(lock_);
    // The files must go before the list is cleared, since it is the only record of what this batch
    // stored.
    for (const DownloadItem& item : done_)
        DeleteFile(baseFolder_ + item.name);
    idle_ = true;
    // From here on a late reply of the running request matches nothing and is dropped.
    current_ = nullptr;
    done_.clear();
    queue_.clear();
    Post(kMsgBatchFailed, 0, 0);
}

void DownloadManager::Post(int id, int value, intptr_t data, const std::string& text)
{
    // Through the current window, which keeps its screen manager from being
    // closed under a worker's post. Never through UIManager::GetCurrent: that
    // manager may be on its way out on the main thread.
    RefPtr<RTContext> context = RTContext::CurrentRef();
    if (!context)
        return;
    UIEvent event(id, value, data, nullptr);
    event.text = text;
    context->Post(std::move(event));
}

void DownloadManager::DeleteOldVersions()
{
    CS_Lock::Guard guard(lock_);
    for (const DownloadItem& item : done_) {
        std::string path = baseFolder_ + item.name;
        if (AtomicFile::Exists(path))
            DeleteFile(path);
        // The suffix goes in front of the last four characters, taken as a dot and three letters,
        // so a shorter path has no place for it.
        if (path.size() < 4)
            continue;
        // Version 3 of "data.bin" removes "data_v1.bin" and "data_v2.bin". Versions 0 and 1 remove
        // no older copy; entries from ReadListEntry have version 0.
        for (int32_t k = 1; k < item.version; ++k) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "_v%d", k);
            std::string old = path;
            old.insert(old.size() - 4, suffix);
            DeleteFile(old);
        }
    }
    done_.clear();
}

void DownloadManager::Reset()
{
    CS_Lock::Guard guard(lock_);
    // Unlike Abort, Reset leaves the queue as it is and posts no event.
    DeleteOldVersions();
    idle_ = true;
    current_ = nullptr;
}

void DownloadManager::ReadListEntry(std::istream& in)
{
    std::vector<std::string> fields;
    std::string field;
    char c;
    while (in.get(c)) {
        if (c == '\t' || c == '\n' || c == '\r') {
            // Empty fields are skipped, so repeated tabs count as one. With "\r\n" the "\r" ends
            // the entry, and the next call reads the "\n" as an empty line and adds nothing.
            if (!field.empty())
                fields.push_back(field);
            field.clear();
            if (c != '\t')
                break;
            continue;
        }
        if (field.size() < kMaxListField)
            field += c;
    }
    if (!field.empty())
        fields.push_back(field);
    if (fields.size() < 2)
        return;

    DownloadItem item;
    item.key = fields[0];
    // The path's folder goes into subfolder here, while Add uses folder; RelativePath gives the
    // same result for both.
    Path::Split(fields[1], item.subfolder, item.name);
    const std::string version = AppConfig::GetVersion();
    if (item.key != version)
        return;
    CS_Lock::Guard guard(lock_);
    for (DownloadItem& existing : queue_) {
        // Entries queued by Add have no key of their own. A replaced entry keeps its place in the
        // queue.
        if (existing.key == version) {
            existing = item;
            return;
        }
    }
    queue_.push_back(item);
}

std::string DownloadManager::BaseFolder() const
{
    CS_Lock::Guard guard(lock_);
    return baseFolder_;
}

bool DownloadManager::IsIdle() const
{
    CS_Lock::Guard guard(lock_);
    // A snapshot: a worker may change the state as soon as the lock is let go.
    return idle_;
}

size_t DownloadManager::QueuedCount() const
{
    CS_Lock::Guard guard(lock_);
    return queue_.size();
}

std::vector<DownloadManager::DownloadItem> DownloadManager::Queue() const
{
    CS_Lock::Guard guard(lock_);
    // Returned as a copy, so the caller can walk it without the lock while the batch goes on.
    return queue_;
}

std::vector<DownloadManager::DownloadItem> DownloadManager::Done() const
{
    CS_Lock::Guard guard(lock_);
    return done_;
}

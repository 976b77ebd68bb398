/*
 * Tracks each request from sending to its end and carries results and progress back into the
 * request object. Send stamps a request and lists it; a result setter then fills it, and Finish
 * reports the outcome and unlists it. Cancel leads to the same Finish but must first win ClaimEnd,
 * while CancelAll empties the list without reporting. The list is guarded by a re-entrant lock,
 * which Cancel has released by the time the completion callback runs.
 */
#include "source/net/httpconnection.h"

#include "source/net/httpconnectionimp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

std::string GetUrlHost(const std::string& url)
{
    size_t mark = url.find("://");
    if (mark == std::string::npos)
        return {};
    size_t start = mark + 3;
    size_t slash = url.find('/', start + 1);
    if (slash == std::string::npos)
        return {};
    return url.substr(start, slash - start);
}

std::string GetUrlScheme(const std::string& url)
{
    size_t mark = url.find("://");
    return mark == std::string::npos ? std::string() : url.substr(0, mark);
}

HTTPConnection* HTTPConnection::Create() { return new HTTPConnectionImp(); }

HTTPConnection::~HTTPConnection() { CancelAll(); }

std::atomic<uint64_t> HTTPConnection::sends_{0};

bool HTTPConnection::Send(HTTPRequest* request)
{
    if (!request)
        return false;
    // Held from the duplicate check to the insertion, so two threads cannot both list the same
    // request. IndexOf takes the lock a second time, which works because it is re-entrant.
    CS_Lock::Guard guard(lock_);
    if (IndexOf(request) >= 0)
        return false;
    // Clears the claim of an earlier run, so that a request sent again can end again.
    request->ended_.store(false, std::memory_order_release);
    request->state.store(HTTPRequest::kSent);
    request->sendNumber = ++sends_;
    // Taken here, on the sender's thread: from now on the worker builds the
    // body and may change it.
    std::string asked = request->body;
    for (const std::string& part : request->parameters) {
        asked += '\n';
        asked += part;
    }
    request->askDigest = std::hash<std::string>{}(asked);
    request->sentAt = std::chrono::steady_clock::now();
    ApplyUrlReplacement(request->url);
    // The list adds its own reference, so a new request now counts 2; Unlist or CancelAll later
    // gives back both.
    requests_.emplace_back(request);
    return true;
}

bool HTTPConnection::Cancel(HTTPRequest* request)
{
    RefPtr<HTTPRequest> listed;
    {
        CS_Lock::Guard guard(lock_);
        int32_t index = IndexOf(request);
        if (index < 0)
            return false;
        // Keeps the request alive once the lock is released, when another thread may unlist it at
        // any moment.
        listed = requests_[size_t(index)];
    }
    if (!listed)
        return true;
    // The claim settles a race with the worker: only one side reports.
    if (listed->state.load() == HTTPRequest::kSent && listed->ClaimEnd())
        Finish(listed.Get(), HTTPRequest::kCancelled, 0);
    // True says only that the request was listed: the worker may have won the claim and be
    // reporting its own outcome.
    return true;
}

void HTTPConnection::CancelAll()
{
    std::vector<RefPtr<HTTPRequest>> dropped;
    {
        CS_Lock::Guard guard(lock_);
        dropped.swap(requests_);
    }
    // Outside the lock: the last release may delete a request, and with it
    // the reference it holds to its window context.
    for (RefPtr<HTTPRequest>& request : dropped) {
        // Claimed for the same reason as in Cancel, but without a Finish, so no callback follows.
        request->ClaimEnd();
        // Drops the creator's reference; the list's own goes when the vector is destroyed.
        request->Release();
    }
}

void HTTPConnection::SetResultText(HTTPRequest* request, const char* text)
{
    request->FreeResult();
    size_t length = text ? std::strlen(text) : 0;
    if (length > size_t(INT32_MAX))
        length = size_t(INT32_MAX);
    request->result.assign(text, text + length);
    // The closing zero lets the bytes be read as a C string and is not counted: "abc" is stored as
    // four bytes with a resultSize of 3.
    request->result.push_back(0);
    request->resultKind = HTTPRequest::kText;
    request->resultSize = static_cast<int32_t>(length);
}

void HTTPConnection::SetResultImage(HTTPRequest* request, const uint8_t* pixels, int32_t width, int32_t height,
                                    int32_t pixelType)
{
    request->FreeResult();
    request->resultKind = HTTPRequest::kImage;
    request->resultWidth = width;
    request->resultHeight = height;
    request->pixelType = pixelType;
    int64_t bytesPerPixel = pixelType == HTTPRequest::kRgb ? 3 : pixelType == HTTPRequest::kRgba ? 4 : 0;
    // Computed in 64 bits: 30000 by 30000 RGBA pixels need 3,600,000,000 bytes, which exceeds
    // INT32_MAX and is refused below. An unknown pixel type gives 0 and is refused too. The kind
    // and dimensions stay set in both cases, with a resultSize of 0.
    int64_t size = width > 0 && height > 0 ? int64_t(width) * height * bytesPerPixel : 0;
    if (size < 1 || size > INT32_MAX || !pixels)
        return;
    request->result.assign(pixels, pixels + size);
    request->result.push_back(0);
    request->resultSize = static_cast<int32_t>(size);
}

void HTTPConnection::SetResultData(HTTPRequest* request, const void* bytes, int32_t count)
{
    request->FreeResult();
    request->resultKind = HTTPRequest::kData;
    // Bad input becomes an empty kData result that holds just the closing zero.
    if (count < 0 || !bytes)
        count = 0;
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    request->result.assign(begin, begin + count);
    request->result.push_back(0);
    request->resultSize = count;
}

void HTTPConnection::Finish(HTTPRequest* request, int32_t state, int32_t status)
{
    // Held across the callback, which may drop the caller's last reference.
    RefPtr<HTTPRequest> keep(request);
    // The status is stored before the state, so a thread that sees the final state also reads the
    // matching status.
    request->status.store(status);
    request->state.store(state);
    if (request->onComplete)
        request->onComplete(request);
    // The body file is temporary; removing it frees its name for WriteBodyFile to use again.
    if (!request->bodyFile.empty())
        std::remove(request->bodyFile.c_str());
    Unlist(request);
}

bool HTTPConnection::Unlist(HTTPRequest* request, bool dropCreator)
{
    RefPtr<HTTPRequest> entry;
    {
        CS_Lock::Guard guard(lock_);
        auto it = std::find(requests_.begin(), requests_.end(), request);
        if (it == requests_.end())
            return false;
        // Moved out so that the list's reference is dropped after the lock is released. Until then
        // it also keeps the request valid for the Release below.
        entry = std::move(*it);
        requests_.erase(it);
    }
    // The creator's reference, taken over by Send.
    if (dropCreator)
        request->Release();
    return true;
}

void HTTPConnection::DownloadProgress(HTTPRequest* request, int32_t done, int32_t total)
{
    if (request->onDownloadProgress)
        request->onDownloadProgress(request, done, total);
}

void HTTPConnection::UploadProgress(HTTPRequest* request, int32_t done, int32_t total)
{
    if (request->onUploadProgress)
        request->onUploadProgress(request, done, total);
}

// The position holds only while the caller keeps the lock, since an Unlist shifts the entries
// behind the one it removes.
int32_t HTTPConnection::IndexOf(const HTTPRequest* request) const
{
    CS_Lock::Guard guard(lock_);
    for (size_t i = 0; i < requests_.size(); ++i)
        if (requests_[i].Get() == request)
            return static_cast<int32_t>(i);
    return -1;
}

size_t HTTPConnection::LiveCount() const
{
    CS_Lock::Guard guard(lock_);
    return requests_.size();
}

std::vector<HTTPConnection::LiveRequest> HTTPConnection::LiveRequests(const RTContext* context) const
{
    std::vector<LiveRequest> live;
    const auto now = std::chrono::steady_clock::now();
    CS_Lock::Guard guard(lock_);
    for (const RefPtr<HTTPRequest>& request : requests_)
        if (request && request->context.Get() == context)
            live.push_back({request->sendNumber, request->url, request->askDigest,
                            std::chrono::duration<double>(now - request->sentAt).count()});
    return live;
}

void HTTPConnection::AddUrlReplacement(const std::string& pattern, const std::string& replacement)
{
    // An update keeps the pair's place, which matters because ApplyUrlReplacement stops at the
    // first pattern it finds.
    for (UrlReplacement& pair : urlReplacements_) {
        if (pair.pattern == pattern) {
            pair.replacement = replacement;
            return;
        }
    }
    urlReplacements_.push_back({pattern, replacement});
}

bool HTTPConnection::ApplyUrlReplacement(std::string& url) const
{
    for (const UrlReplacement& pair : urlReplacements_) {
        if (pair.pattern.empty())
            continue;
        size_t at = url.find(pair.pattern);
        if (at == std::string::npos)
            continue;
        // One occurrence changes and the new text is not searched again: with "old" replaced by
        // "new", "old/x?u=old" becomes "new/x?u=old".
        url.replace(at, pair.pattern.size(), pair.replacement);
        return true;
    }
    return false;
}

bool HTTPConnection::IsReplacementHost(const std::string& url) const
{
    std::string host = GetUrlHost(url);
    for (const UrlReplacement& pair : urlReplacements_)
        if (host == GetUrlHost(pair.pattern) || host == GetUrlHost(pair.replacement))
            return true;
    return false;
}

void HTTPConnection::SetTimeouts(int32_t connectMs, int32_t stallMs, int32_t totalMs)
{
    // Three separate atomics: readers need no lock, but one that runs alongside may see a mix of
    // old and new limits.
    connectMs_.store(connectMs);
    stallMs_.store(stallMs);
    totalMs_.store(totalMs);
}

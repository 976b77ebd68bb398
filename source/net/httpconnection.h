#pragma once
#include "Vexo/base/cslock.h"
#include "Vexo/base/refcountable.h"
#include "source/net/httprequest.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The host of an address: the text after "://" up to the next "/"; "" when
// either is missing.
std::string GetUrlHost(const std::string& url);
// The text before "://"; "" when there is none.
std::string GetUrlScheme(const std::string& url);

// Keeps the live requests and reports each exchange's outcome back into its
// request. A successful Send takes over the creator's reference; the
// connection drops it when the request finishes or is cancelled.
//
// Every request ends exactly once: the completion callback runs once for a
// request that is neither cancelled nor dropped by CancelAll, once (with
// state 5) for a cancelled one, and never for a dropped one.
class HTTPConnection {
public:
    struct UrlReplacement {
        std::string pattern;
        std::string replacement;
    };

    // A new connection on the platform's HTTP client.
    static HTTPConnection* Create();

    HTTPConnection() = default;
    // Drops every live request (CancelAll).
    virtual ~HTTPConnection();
    HTTPConnection(const HTTPConnection&) = delete;
    HTTPConnection& operator=(const HTTPConnection&) = delete;

    // Lists the request (state 1); false when it is listed already.
    virtual bool Send(HTTPRequest* request);
    // A listed request still in flight ends with state 5 and its callback;
    // false when it is not listed.
    virtual bool Cancel(HTTPRequest* request);
    // Forgets every listed request without a callback; transfers in flight
    // are abandoned.
    virtual void CancelAll();

    // Result setters; each frees the previous result first.
    virtual void SetResultText(HTTPRequest* request, const char* text);
    virtual void SetResultImage(HTTPRequest* request, const uint8_t* pixels, int32_t width, int32_t height,
                                int32_t pixelType);
    virtual void SetResultData(HTTPRequest* request, const void* bytes, int32_t count);
    // Stores state and status, runs the completion callback, deletes the body
    // file, then unlists the request.
    virtual void Finish(HTTPRequest* request, int32_t state, int32_t status);
    virtual void DownloadProgress(HTTPRequest* request, int32_t done, int32_t total);
    virtual void UploadProgress(HTTPRequest* request, int32_t done, int32_t total);

    // Position in the live list, or -1.
    int32_t IndexOf(const HTTPRequest* request) const;
    size_t LiveCount() const;
    // A live request as LiveRequests lists it: its send number (HTTPRequest::
    // sendNumber, which tells a request apart from a later one to the same
    // address), its address, what it asks (HTTPRequest::askDigest) and how
    // long it has been listed.
    struct LiveRequest {
        uint64_t number = 0;
        std::string url;
        size_t asked = 0;
        double seconds = 0.0;
    };
    // The live requests of one window (its context): what it still waits
    // for. A request is unlisted only after its completion callback ran, so
    // an empty answer means every reply was handed on.
    std::vector<LiveRequest> LiveRequests(const RTContext* context) const;

    void AddUrlReplacement(const std::string& pattern, const std::string& replacement);
    // Rewrites the first occurrence of the first pattern found; false when none occurs.
    bool ApplyUrlReplacement(std::string& url) const;
    bool IsReplacementHost(const std::string& url) const;

    // Time-outs of the exchanges sent from now on, in milliseconds:
    // connecting, the longest silence, the whole exchange (0: no limit).
    void SetTimeouts(int32_t connectMs, int32_t stallMs, int32_t totalMs);
    int32_t ConnectTimeoutMs() const { return connectMs_.load(); }
    int32_t StallTimeoutMs() const { return stallMs_.load(); }
    int32_t TotalTimeoutMs() const { return totalMs_.load(); }

protected:
    // Takes the request off the list, dropping the list's reference and,
    // with dropCreator, the creator's reference that Send took over; false
    // when it was not listed. Does nothing else.
    bool Unlist(HTTPRequest* request, bool dropCreator = true);

private:
    std::vector<RefPtr<HTTPRequest>> requests_;
    std::vector<UrlReplacement> urlReplacements_;
    CS_Lock lock_;
    static std::atomic<uint64_t> sends_;
    std::atomic<int32_t> connectMs_{15000};
    std::atomic<int32_t> stallMs_{30000};
    std::atomic<int32_t> totalMs_{0};
};

#include "platform/httpexchange.h"

#include "platform/librarysymbol.h"
#include "platform/serverenvironment.h"

// Calls go through the table below, not the header's type-checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace {

// libcurl is opened when first needed instead of being linked: with the TLS,
// Kerberos, LDAP and compression libraries it pulls in, loading it at process
// start was the largest part of starting the program, and opening it on first
// use (or from GlobalInit on a spare thread) keeps that off the window's way.
// It stays loaded: each thread's handle is cleaned up as the thread ends.
// Its functions, and those of the libraries behind it, are bound as they are
// first called (RTLD_LAZY): binding all of them up front took a third of the
// loading time, held the dynamic loader (and so the window's GL driver) that
// much longer, and most of them are never called.
struct CurlLibrary {
    bool loaded = false;
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_reset)(CURL*) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
};

const CurlLibrary& Curl()
{
    static const CurlLibrary lib = [] {
        CurlLibrary l;
        void* so = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
        if (!so)
            return l;
        l.loaded = BindLibrarySymbol(so, "curl_global_init", l.global_init) && BindLibrarySymbol(so, "curl_easy_init", l.easy_init) &&
                   BindLibrarySymbol(so, "curl_easy_reset", l.easy_reset) && BindLibrarySymbol(so, "curl_easy_cleanup", l.easy_cleanup) &&
                   BindLibrarySymbol(so, "curl_easy_setopt", l.easy_setopt) && BindLibrarySymbol(so, "curl_easy_getinfo", l.easy_getinfo) &&
                   BindLibrarySymbol(so, "curl_easy_perform", l.easy_perform) &&
                   BindLibrarySymbol(so, "curl_easy_strerror", l.easy_strerror) &&
                   BindLibrarySymbol(so, "curl_slist_append", l.slist_append) &&
                   BindLibrarySymbol(so, "curl_slist_free_all", l.slist_free_all);
        return l;
    }();
    return lib;
}

// Debian's hashed folder of the system's trusted certificates.
const char kSystemCaPath[] = "/etc/ssl/certs";
const long kMaxRedirects = 5;
// How close to the whole exchange's deadline a time-out counts as reaching it.
const long kDeadlineSlackMs = 50;
// Body bytes handed to libcurl per read, so upload progress moves steadily.
const size_t kUploadChunk = 1024;

// The calling thread's easy handle, kept across exchanges for its
// connection and TLS session caches.
struct ThreadHandle {
    ~ThreadHandle()
    {
        if (handle)
            Curl().easy_cleanup(handle);
    }
    CURL* handle = nullptr;
};

CURL* HandleOfThisThread()
{
    if (!Curl().loaded)
        return nullptr;
    thread_local ThreadHandle local;
    if (!local.handle)
        local.handle = Curl().easy_init();
    else
        Curl().easy_reset(local.handle);
    return local.handle;
}

struct Transfer {
    const HttpExchange::Request* request = nullptr;
    HttpExchange::Reply* reply = nullptr;
    CURL* handle = nullptr;
    int64_t sent = 0;
    bool tooLong = false;
};

size_t OnReplyBytes(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    auto& body = t->reply->body;
    if (bytes > t->request->maxReplyBytes - std::min(body.size(), t->request->maxReplyBytes)) {
        t->tooLong = true;
        return 0;   // any short count ends the transfer
    }
    body.insert(body.end(), data, data + bytes);
    if (t->request->downloadProgress) {
        curl_off_t announced = -1;
        Curl().easy_getinfo(t->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        t->request->downloadProgress(static_cast<int64_t>(body.size()), announced > 0 ? announced : 0);
    }
    return bytes;
}

size_t OnBodyRead(char* buffer, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    size_t room = std::min(size * count, kUploadChunk);
    size_t given = t->request->readBody(buffer, room);
    if (given > room)
        return CURL_READFUNC_ABORT;
    t->sent += static_cast<int64_t>(given);
    if (given > 0 && t->request->uploadProgress)
        t->request->uploadProgress(t->sent, t->request->bodyLength);
    return given;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    return t->request->abort && t->request->abort() ? 1 : 0;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// "scheme://host:port" of an absolute address, the host in lower case and
// the port always written; "" for an address with user information or one
// that is not http or https.
std::string OriginOf(const std::string& url)
{
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return {};
    std::string scheme = url.substr(0, schemeEnd);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme != "http" && scheme != "https")
        return {};
    size_t start = schemeEnd + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (authority.empty() || authority.find('@') != std::string::npos)
        return {};
    std::string host = authority;
    std::string port;
    size_t colon = authority.rfind(':');
    size_t bracket = authority.rfind(']');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty())
        return {};
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (port.empty())
        port = scheme == "https" ? "443" : "80";
    return scheme + "://" + host + ":" + port;
}

bool IsRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

using ExchangeClock = std::chrono::steady_clock;

long MsLeft(ExchangeClock::time_point deadline)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ExchangeClock::now()).count());
}

// The request's header lines; a POST's body goes out at once, not after a
// 100-continue round trip.
curl_slist* HeaderList(const HttpExchange::Request& request)
{
    curl_slist* headers = nullptr;
    for (const std::string& line : request.headerLines)
        if (!line.empty())
            headers = Curl().slist_append(headers, line.c_str());
    if (request.post)
        headers = Curl().slist_append(headers, "Expect:");
    return headers;
}

// Protocols, redirects, certificates and time limits of an exchange.
void SetTransportOptions(CURL* h, const HttpExchange::Request& request, curl_slist* headers, const std::string& extraCa)
{
    Curl().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed below, one hop at a time, and only on the same
    // scheme, host and port: the headers (tokens among them) never go to
    // another server, and a body is never posted again.
    Curl().easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    Curl().easy_setopt(h, CURLOPT_POSTREDIR, 0L);
    Curl().easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    Curl().easy_setopt(h, CURLOPT_USERAGENT, request.userAgent.c_str());
    Curl().easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    Curl().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!extraCa.empty()) {
        // The extra file replaces the default bundle; the hashed folder
        // keeps the system's certificates.
        Curl().easy_setopt(h, CURLOPT_CAINFO, extraCa.c_str());
        Curl().easy_setopt(h, CURLOPT_CAPATH, kSystemCaPath);
    }
    Curl().easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(request.timeouts.connectMs, 1)));
    if (request.timeouts.stallMs > 0) {
        Curl().easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        Curl().easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(request.timeouts.stallMs / 1000, 1)));
    }
}

// The reply's size limit, the error detail's buffer and the callbacks.
void SetReplyOptions(CURL* h, const HttpExchange::Request& request, char* detail, Transfer& t)
{
    // A reply that declares more than the limit is refused from its headers,
    // before a byte of its body is read.
    Curl().easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                       static_cast<curl_off_t>(std::min<size_t>(request.maxReplyBytes, size_t(INT64_MAX))));
    // libcurl's own detail of a failure (which certificate check, which
    // step), added to the error.
    Curl().easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
    Curl().easy_setopt(h, CURLOPT_WRITEFUNCTION, OnReplyBytes);
    Curl().easy_setopt(h, CURLOPT_WRITEDATA, &t);
    Curl().easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    Curl().easy_setopt(h, CURLOPT_XFERINFODATA, &t);
}

void SetMethod(CURL* h, const HttpExchange::Request& request, Transfer& t)
{
    if (!request.post) {
        Curl().easy_setopt(h, CURLOPT_HTTPGET, 1L);
        return;
    }
    Curl().easy_setopt(h, CURLOPT_POST, 1L);
    if (request.readBody) {
        Curl().easy_setopt(h, CURLOPT_READFUNCTION, OnBodyRead);
        Curl().easy_setopt(h, CURLOPT_READDATA, &t);
        Curl().easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.bodyLength));
    } else {
        static const char kEmpty[] = "";
        Curl().easy_setopt(h, CURLOPT_POSTFIELDS, request.bodySize ? request.body : kEmpty);
        Curl().easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.bodySize));
    }
}

// How the hops of an exchange ended, and the address of the last.
struct HopsResult {
    CURLcode code = CURLE_OK;
    long status = 0;
    bool pastDeadline = false;
    std::string url;
};

// The exchange, hop by hop over the redirects it may follow, until the
// deadline.
HopsResult RunHops(CURL* h, const HttpExchange::Request& request, HttpExchange::Reply& reply, ExchangeClock::time_point deadline)
{
    HopsResult result;
    result.url = request.url;
    const std::string origin = OriginOf(result.url);
    bool posting = request.post;
    for (long hop = 0;; ++hop) {
        long left = MsLeft(deadline);
        if (left <= 0) {
            result.code = CURLE_OPERATION_TIMEDOUT;
            result.pastDeadline = true;
            break;
        }
        Curl().easy_setopt(h, CURLOPT_TIMEOUT_MS, left);
        Curl().easy_setopt(h, CURLOPT_URL, result.url.c_str());
        result.code = Curl().easy_perform(h);
        // The library counts the time from its own start, in whole
        // milliseconds, and may end a hop a moment before our deadline: a
        // time-out that close to it is the deadline's.
        if (result.code == CURLE_OPERATION_TIMEDOUT && MsLeft(deadline) <= kDeadlineSlackMs)
            result.pastDeadline = true;
        result.status = 0;
        Curl().easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
        if (result.code != CURLE_OK || !IsRedirect(result.status))
            break;
        const char* location = nullptr;
        if (Curl().easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location)
            break;
        std::string next = location;
        // Elsewhere, or a 307 / 308 that would post the body again: the
        // redirect itself is the reply.
        if (origin.empty() || OriginOf(next) != origin || (posting && (result.status == 307 || result.status == 308)))
            break;
        if (hop + 1 > kMaxRedirects) {
            result.code = CURLE_TOO_MANY_REDIRECTS;
            break;
        }
        // A 301, 302 or 303 after a POST asks for the new address with GET.
        if (posting) {
            posting = false;
            Curl().easy_setopt(h, CURLOPT_HTTPGET, 1L);
        }
        result.url = next;
        reply.body.clear();
    }
    return result;
}

void ReadReplyHeaders(CURL* h, long status, HttpExchange::Reply& reply)
{
    reply.status = static_cast<int>(status);
    const char* type = nullptr;
    if (Curl().easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        reply.contentType = type;
    curl_off_t announced = -1;
    Curl().easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    reply.contentLength = announced > 0 ? announced : 0;
}

// A failed exchange's error; a refused certificate is worth a line in the
// log: it tells a missing CA file from a server that is not ours.
std::string ErrorOf(const HopsResult& hops, const Transfer& t, const char* detail, int totalMs)
{
    const CURLcode code = hops.code;
    std::string error;
    if (code == CURLE_FILESIZE_EXCEEDED)
        error = "declared reply length over the limit";
    else if (hops.pastDeadline)
        error = "reply not complete within " + std::to_string(totalMs) + " ms";
    else
        error = t.tooLong ? "reply too long" : Curl().easy_strerror(code);
    if (detail[0] && !t.tooLong && !hops.pastDeadline && code != CURLE_FILESIZE_EXCEEDED)
        error += std::string(": ") + detail;
    if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE)
        std::fprintf(stderr, "HttpExchange: %s: certificate refused: %s\n", OriginOf(hops.url).c_str(), error.c_str());
    return error;
}


}  // namespace

void HttpExchange::GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (Curl().loaded)
            Curl().global_init(CURL_GLOBAL_DEFAULT);
    });
}

std::string HttpExchange::ExtraCaFile()
{
    std::string path = ServerEnvironment::ExtraCaFile();
    if (path.empty() || access(path.c_str(), R_OK) != 0)
        return {};
    return path;
}

bool HttpExchange::Perform(const Request& request, Reply& reply)
{
    reply = Reply();
    bool secure = StartsWith(request.url, "https://");
    if (!secure && !StartsWith(request.url, "http://")) {
        reply.error = "not an http or https address";
        return false;
    }
    GlobalInit();
    if (!Curl().loaded) {
        reply.error = "libcurl (libcurl.so.4) could not be loaded";
        return false;
    }
    CURL* h = HandleOfThisThread();
    if (!h) {
        reply.error = "no transfer handle";
        return false;
    }

    Transfer t;
    t.request = &request;
    t.reply = &reply;
    t.handle = h;
    curl_slist* headers = HeaderList(request);
    const std::string extraCa = ExtraCaFile();
    SetTransportOptions(h, request, headers, extraCa);
    // One deadline for the whole exchange, redirects included: a body that
    // trickles a byte at a time never trips the stall limit.
    const int totalMs = request.timeouts.totalMs > 0 ? request.timeouts.totalMs : kLongestExchangeMs;
    const auto deadline = ExchangeClock::now() + std::chrono::milliseconds(totalMs);
    char detail[CURL_ERROR_SIZE] = {};
    SetReplyOptions(h, request, detail, t);
    SetMethod(h, request, t);

    const HopsResult hops = RunHops(h, request, reply, deadline);
    ReadReplyHeaders(h, hops.status, reply);

    // Nothing of this exchange may reach the next one on this thread.
    Curl().easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    Curl().easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    Curl().slist_free_all(headers);

    if (hops.code != CURLE_OK) {
        reply.error = ErrorOf(hops, t, detail, totalMs);
        return false;
    }
    if (reply.status < 100) {
        reply.error = "no status";
        return false;
    }
    reply.complete = true;
    return true;
}

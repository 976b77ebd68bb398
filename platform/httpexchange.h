#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One HTTP or HTTPS exchange on libcurl, run to its end on the calling thread.
//
// Each worker thread keeps one easy handle of its own and resets it for every
// exchange, so a worker reuses its live connections and TLS sessions while no
// handle is ever shared between threads. Certificates are always verified:
// against the system store, plus the PEM file named by MORVANTESKA_CA_FILE.
// Redirects are followed (at most five) only on the same scheme, host and
// port, so the request's headers never reach another server; a redirect
// elsewhere is itself the reply. A body is never posted twice: after a POST,
// a 301, 302 or 303 is followed with GET, and a 307 or 308 is the reply. A
// reply that declares more than maxReplyBytes fails before its body is read.
// A reply longer than maxReplyBytes (a chunked body without end among them)
// is cut there and fails. Every exchange ends by its deadline, however
// slowly the bytes trickle in. A reply counts only when it arrived whole.
class HttpExchange {
public:
    struct Timeouts {
        // Connection and TLS handshake.
        int connectMs = 15000;
        // Longest time without a single byte moving either way.
        int stallMs = 30000;
        // Whole exchange, redirects included; 0 or less for the longest
        // allowed (an hour), so no exchange runs for ever.
        int totalMs = 0;
    };

    struct Request {
        // Absolute "http://" or "https://" address; a port in it is honoured.
        std::string url;
        // POST when set, else GET (which never carries a body).
        bool post = false;
        // "Name: value" lines, sent as given.
        std::vector<std::string> headerLines;
        // POST body in memory (not copied; must outlive Perform) ...
        const void* body = nullptr;
        size_t bodySize = 0;
        // ... or streamed: readBody fills up to `size` bytes and answers how
        // many it gave (0 at the end); bodyLength is announced to the server.
        std::function<size_t(void* buffer, size_t size)> readBody;
        int64_t bodyLength = 0;
        // Called as body bytes go out and reply bytes come in; total is the
        // body length, or the announced reply length (0 when none).
        std::function<void(int64_t sent, int64_t total)> uploadProgress;
        std::function<void(int64_t received, int64_t total)> downloadProgress;
        // Polled at least once a second; true ends the exchange as failed.
        std::function<bool()> abort;
        Timeouts timeouts;
        // Replies longer than this fail instead of exhausting memory.
        size_t maxReplyBytes = size_t(1) << 30;
        std::string userAgent = "Mozilla/4.0 (Compatible; MSIE 6.0;)";
    };

    struct Reply {
        // A status line, headers and the whole body arrived.
        bool complete = false;
        // The final reply's status; 0 when none was read.
        int status = 0;
        std::string contentType;
        // Announced length, 0 when none was announced.
        int64_t contentLength = 0;
        std::vector<uint8_t> body;
        // What went wrong, for diagnostics; empty when complete.
        std::string error;
    };

    HttpExchange() = delete;

    // Runs the exchange; answers reply.complete. Nothing is thrown.
    static bool Perform(const Request& request, Reply& reply);

    // The extra trusted certificates in use: MORVANTESKA_CA_FILE when it names
    // a readable file, else "".
    static std::string ExtraCaFile();
    // The deadline of an exchange that asks for none, in milliseconds.
    static constexpr int kLongestExchangeMs = 3600000;
    // Prepares libcurl for threads; Perform calls it too. Safe to call often.
    static void GlobalInit();
};

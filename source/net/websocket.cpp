#include "source/net/websocket.h"

#include "Vexo/base/timeutil.h"
#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/sha1.h"
#include "platform/basesocket.h"

#include <sys/random.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <ctime>
#include <random>
#include <strings.h>
#include <vector>

namespace WsClient {
namespace {

constexpr size_t kReadStep = 16384;
// Upgrade reply header lines beyond the status line.
constexpr int kMaxHeaderLines = 64;
constexpr size_t kUrlLimit = 256;
constexpr size_t kOriginLimit = 200;
// A receive buffer grown past this for one large message is given back.
constexpr size_t kKeptBufferBytes = size_t(4) << 20;
constexpr const char* kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// Unpredictable bytes from the kernel (keys and masks must not be guessable
// by anything between us and the server); random_device if that fails.
void RandomBytes(uint8_t* out, size_t count)
{
    size_t done = 0;
    while (done < count) {
        ssize_t got = getrandom(out + done, count - done, 0);
        if (got > 0) {
            done += static_cast<size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            std::random_device device;
            for (; done < count; ++done)
                out[done] = static_cast<uint8_t>(device());
        }
    }
}

// The Sec-WebSocket-Accept value a server must answer for a key.
std::string AcceptFor(const std::string& key)
{
    std::string text = key + kAcceptGuid;
    Sha1 sha;
    sha.Update(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
    sha.Final();
    uint8_t digest[20];
    sha.GetHash(digest);
    return Base64Encode(digest, sizeof digest);
}

std::string Trimmed(const char* text, size_t length)
{
    size_t start = 0;
    while (start < length && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    while (length > start && (text[length - 1] == ' ' || text[length - 1] == '\t' || text[length - 1] == '\r' ||
                              text[length - 1] == '\n'))
        --length;
    return std::string(text + start, length - start);
}

// A frame's head: its flags, opcode, payload length, where its mask key
// starts and how many bytes the head takes.
struct FrameHead {
    bool fin = false;
    int reserved = 0;
    int opcode = 0;
    bool masked = false;
    uint64_t length = 0;
    size_t keyAt = 2;
    size_t size = 2;
};

// Reads the head at d; false while fewer than its bytes have arrived.
bool ReadFrameHead(const uint8_t* d, size_t available, FrameHead& head)
{
    if (available < 2)
        return false;
    head.fin = (d[0] & 0x80) != 0;
    head.reserved = d[0] & 0x70;
    head.opcode = d[0] & 0x0f;
    head.masked = (d[1] & 0x80) != 0;
    const int code = d[1] & 0x7f;
    head.keyAt = 2 + (code == 126 ? 2 : 0) + (code == 127 ? 8 : 0);
    head.size = head.keyAt + (head.masked ? 4 : 0);
    if (available < head.size)
        return false;
    head.length = static_cast<uint64_t>(code);
    if (code == 126) {
        head.length = (uint64_t(d[2]) << 8) | d[3];
    } else if (code == 127) {
        head.length = 0;
        for (int i = 0; i < 8; ++i)
            head.length = (head.length << 8) | d[2 + i];
    }
    return true;
}

// Whether text is well-formed UTF-8 (RFC 3629): no overlong forms, no
// surrogate halves, nothing past U+10FFFF, no sequence cut short.
bool IsUtf8(const std::string& text)
{
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* end = p + text.size();
    while (p < end) {
        const uint8_t lead = *p++;
        if (lead < 0x80)
            continue;
        int more = 0;
        uint8_t low = 0x80;
        uint8_t high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            more = 1;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            more = 2;
            if (lead == 0xe0)
                low = 0xa0;
            else if (lead == 0xed)
                high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            more = 3;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;
        } else {
            return false;
        }
        if (end - p < more)
            return false;
        // Only the first continuation byte has a narrower range.
        if (*p < low || *p > high)
            return false;
        for (int i = 1; i < more; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return false;
        p += more;
    }
    return true;
}

std::string Stamp()
{
    tm now{};
    TimeUtil::Now(now);
    char text[64];
    std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d:%02d", now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    return text;
}

class _RealWebSocket : public WebSocket {
public:
    _RealWebSocket(const std::string& host_, const std::string& path_, int port_, const std::string& url_,
                   const std::string& origin_, bool masking, std::unique_ptr<BaseSocket> socket)
        : masking_(masking), socket_(std::move(socket))
    {
        host = host_;
        path = path_;
        port = port_;
        url = url_;
        origin = origin_;
    }

    ~_RealWebSocket() override { socket_.reset(); }

    bool Connect() override
    {
        readyState_ = CONNECTING;
        return socket_->Connect(host, port) && Handshake();
    }

    void Poll(ErrorCallback onError) override
    {
        if (readyState_ == CLOSED)
            return;
        // A peer that does not read what we queue: nothing more is queued,
        // and the connection ends here.
        if (sendFull_) {
            Shut();
            std::fputs("WebSocket: the send queue is full, the peer does not read\n", stderr);
            Report(onError, 5, "Send queue full");
            return;
        }
        if (!refused_)
            ReadAvailable(onError);
        // A refused frame: nothing more is read. The whole frames before it
        // are still dispatched; the close frame goes out if the socket takes
        // it now, and the connection ends.
        if (refused_) {
            if (readyState_ != CLOSED)
                WriteQueued(onError);
            if (readyState_ != CLOSED) {
                Shut();
                Report(onError, 3, "Connection closed");
            }
            return;
        }
        if (readyState_ != CLOSED)
            WriteQueued(onError);
        if (readyState_ == CLOSING && sendStart_ == send_.size()) {
            Shut();
            Report(onError, 3, "Connection closed");
        }
    }

    void SendText(const std::string& text) override
    {
        if (readyState_ != CONNECTING)
            SendFrame(1, text.data(), text.size());
    }

    void SendPing() override
    {
        if (readyState_ != CONNECTING)
            SendFrame(9, "", 0, false);
    }

    void SendHeartbeat() override
    {
        if (readyState_ != CONNECTING)
            SendFrame(1, "\n", 1, false);
    }

    void Close() override { CloseWith(kNormalClosure); }

    int GetReadyState() const override { return readyState_; }
    uint64_t BytesReceived() const override { return bytesReceived_; }
    size_t PendingSendBytes() const override { return send_.size() - sendStart_; }

    int WaitDescriptor() const override
    {
        if (readyState_ == CLOSED || !drained_ || refused_)
            return -1;
        return socket_->Descriptor();
    }

    void Dispatch(FrameCallback onFrame, void* user) override
    {
        if (readyState_ == CONNECTING)
            return;
        // Only frames that ScanHeaders has seen whole and accepted (also
        // those before a refused one: nothing valid is lost to it).
        for (;;) {
            size_t available = scanAt_;
            const uint8_t* d = recv_.data() + recvStart_;
            FrameHead head;
            if (!ReadFrameHead(d, available, head) || available - head.size < head.length)
                break;
            const bool fin = head.fin;
            const int opcode = head.opcode;
            const uint64_t length = head.length;
            const char* text = reinterpret_cast<const char*>(d + head.size);
            recvStart_ += head.size + static_cast<size_t>(length);
            scanAt_ -= head.size + static_cast<size_t>(length);
            switch (opcode) {
            case 1:
            case 2:
                messageOpcode_ = opcode;
                [[fallthrough]];
            case 0:
                message_.append(text, static_cast<size_t>(length));
                if (fin) {
                    // A text message is judged whole: a sequence may be
                    // split between its fragments.
                    if (messageOpcode_ == 1 && !IsUtf8(message_)) {
                        // Nothing after it is delivered either.
                        scanAt_ = 0;
                        message_.clear();
                        Refuse(kInvalidPayload, "WebSocket text message is not UTF-8");
                        break;
                    }
                    if (verboseLog)
                        std::printf("%s recv %s\n", Stamp().c_str(), message_.c_str());
                    std::string whole;
                    whole.swap(message_);
                    if (onFrame)
                        onFrame(this, whole, user);
                }
                break;
            case 9:
                if (verboseLog)
                    std::printf("%s recv ping %.*s\n", Stamp().c_str(), static_cast<int>(length), text);
                QueuePong(text, static_cast<size_t>(length));
                break;
            case 10:
                if (verboseLog)
                    std::printf("%s recv pong \n", Stamp().c_str());
                if (onFrame)
                    onFrame(this, std::string("PONG\n\n"), user);
                break;
            default:  // 8: ScanHeaders lets no other opcode through
                if (errorLog)
                    std::printf("%s recv close \n", Stamp().c_str());
                Close();
                break;
            }
        }
        // Consumed frames leave the buffer once per dispatch, not one by one.
        if (recvStart_ == recv_.size()) {
            recv_.clear();
            recvStart_ = 0;
            // A large message's buffer is not kept for the small ones after it.
            if (recv_.capacity() > kKeptBufferBytes)
                std::vector<uint8_t>().swap(recv_);
        } else if (recvStart_ > 0) {
            recv_.erase(recv_.begin(), recv_.begin() + static_cast<std::ptrdiff_t>(recvStart_));
            recvStart_ = 0;
        }
    }

private:
    bool WriteLine(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char line[256];
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        if (n < 0)
            return false;
        size_t length = std::min(static_cast<size_t>(n), sizeof line - 1);
        socket_->Write(line, static_cast<int>(length));
        return true;
    }

    // One line of at most 255 bytes, read a byte at a time so that nothing
    // after the handshake is taken from the stream. False when the stream
    // ends or a read times out.
    bool ReadLine(char (&line)[256], int& count)
    {
        count = 0;
        while (count < 2 || (count < 255 && line[count - 2] != '\r' && line[count - 1] != '\n')) {
            // The whole handshake has one deadline, however the bytes come.
            if (socket_->DeadlinePassed()) {
                std::printf("ERROR: No complete handshake in time from: %s\n", url.c_str());
                return false;
            }
            if (socket_->Read(line + count, 1) <= 0)
                return false;
            ++count;
        }
        line[count] = 0;
        return true;
    }

    bool Handshake()
    {
        WriteLine("GET /%s HTTP/1.1\r\n", path.c_str());
        if (port == 80)
            WriteLine("Host: %s\r\n", host.c_str());
        else
            WriteLine("Host: %s:%d\r\n", host.c_str(), port);
        WriteLine("Upgrade: websocket\r\n");
        WriteLine("Connection: Upgrade\r\n");
        if (!origin.empty())
            WriteLine("Origin: %s\r\n", origin.c_str());
        uint8_t nonce[16];
        RandomBytes(nonce, sizeof nonce);
        std::string key = Base64Encode(nonce, sizeof nonce);
        WriteLine("Sec-WebSocket-Key: %s\r\n", key.c_str());
        WriteLine("Sec-WebSocket-Version: 13\r\n");
        WriteLine("\r\n");

        char line[256];
        int count = 0;
        if (!ReadLine(line, count))
            return false;
        if (count == 255) {
            std::printf("ERROR: Got invalid status line connecting to: %s\n", url.c_str());
            return false;
        }
        int status = 0;
        if (std::sscanf(line, "HTTP/1.1 %d", &status) != 1 || status != 101) {
            std::printf("ERROR: Got bad status connecting to %s: %s", url.c_str(), line);
            return false;
        }
        static const char kAcceptName[] = "Sec-WebSocket-Accept:";
        const size_t nameLength = sizeof kAcceptName - 1;
        std::string accept;
        bool acceptSeen = false;
        for (int lines = 0;; ++lines) {
            if (lines > kMaxHeaderLines) {
                std::printf("ERROR: Too many header lines connecting to: %s\n", url.c_str());
                return false;
            }
            if (!ReadLine(line, count))
                return false;
            if (line[0] == '\r' && line[1] == '\n')
                break;
            if (static_cast<size_t>(count) > nameLength && strncasecmp(line, kAcceptName, nameLength) == 0) {
                // A second answer is as wrong as a wrong one.
                if (acceptSeen)
                    accept.clear();
                else
                    accept = Trimmed(line + nameLength, static_cast<size_t>(count) - nameLength);
                acceptSeen = true;
            }
        }
        if (accept != AcceptFor(key)) {
            std::printf("ERROR: Got a wrong Sec-WebSocket-Accept connecting to %s\n", url.c_str());
            return false;
        }
        readyState_ = OPEN;
        socket_->ClearDeadline();
        socket_->SetNonBlocking();
        if (verboseLog)
            std::printf("%s Connected to: %s\n", Stamp().c_str(), url.c_str());
        return true;
    }

    // Queues one frame; false when it was not queued (closing, or the
    // queue would pass kMaxSendBytes: the next Poll drops the connection).
    bool SendFrame(int opcode, const char* text, size_t size, bool terminate = true)
    {
        if (readyState_ != CONNECTING && readyState_ != OPEN)
            return false;
        uint64_t length = static_cast<uint64_t>(size) + (terminate ? 1 : 0);
        if (sendFull_ || length + 14 > kMaxSendBytes - std::min(PendingSendBytes(), kMaxSendBytes)) {
            sendFull_ = true;
            return false;
        }
        uint8_t header[14];
        size_t n = 0;
        header[n++] = static_cast<uint8_t>(0x80 | opcode);
        uint8_t maskBit = masking_ ? 0x80 : 0;
        if (length <= 125) {
            header[n++] = static_cast<uint8_t>(maskBit | length);
        } else if (length <= 65535) {
            header[n++] = maskBit | 126;
            header[n++] = static_cast<uint8_t>(length >> 8);
            header[n++] = static_cast<uint8_t>(length);
        } else {
            header[n++] = maskBit | 127;
            for (int shift = 56; shift >= 0; shift -= 8)
                header[n++] = static_cast<uint8_t>(length >> shift);
        }
        uint8_t mask[4] = {0, 0, 0, 0};
        if (masking_) {
            NextMask(mask);
            for (uint8_t k : mask)
                header[n++] = k;
        }
        // Built in place at the end of the send buffer, masked there.
        size_t start = send_.size();
        send_.resize(start + n + static_cast<size_t>(length));
        std::memcpy(send_.data() + start, header, n);
        uint8_t* payload = send_.data() + start + n;
        if (size > 0)
            std::memcpy(payload, text, size);
        if (terminate)
            payload[size] = 0;
        if (masking_)
            for (uint64_t i = 0; i < length; ++i)
                payload[i] ^= mask[i & 3];
        if (verboseLog)
            std::printf("%s send type(%d)-%.*s\n", Stamp().c_str(), opcode, static_cast<int>(size), text);
        return true;
    }

    // The pong carries the ping's payload as it came, nothing added. A pong
    // still wholly unsent answers an older ping: the new one takes its place
    // (RFC 6455 5.5.3), so a peer that pings and never reads queues one pong.
    void QueuePong(const char* text, size_t size)
    {
        if (pongAt_ != kNoPong) {
            send_.erase(send_.begin() + static_cast<std::ptrdiff_t>(pongAt_),
                        send_.begin() + static_cast<std::ptrdiff_t>(pongAt_ + pongSize_));
            pongAt_ = kNoPong;
        }
        const size_t at = send_.size();
        if (SendFrame(10, text, size, false)) {
            pongAt_ = at;
            pongSize_ = send_.size() - at;
        }
    }

    // Queues the close frame with its status code (RFC 6455 5.5.1); nothing
    // is sent after it.
    void CloseWith(int code)
    {
        if (readyState_ == CLOSING || readyState_ == CLOSED)
            return;
        const char status[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
        // Past the cap only when the peer has stopped reading: the next
        // Poll drops the connection then anyway.
        SendFrame(8, status, sizeof status, false);
        readyState_ = CLOSING;
    }

    // Reads what the socket has, within this call's share: at most
    // kPollBytes and about kPollMs, and nothing while kPollBytes are
    // buffered with a whole frame among them waiting for Dispatch. What is
    // left stays in the socket (and the server's sending slows down), so a
    // flood never holds the caller's thread nor grows the buffer past one
    // message.
    void ReadAvailable(ErrorCallback onError)
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        size_t taken = 0;
        drained_ = false;
        // Whole frames already waiting: read again once Dispatch has them.
        while (taken < kPollBytes && (scanAt_ == 0 || recv_.size() - recvStart_ < kPollBytes)) {
            size_t used = recv_.size();
            size_t step = std::min(kReadStep, kPollBytes - taken);
            recv_.resize(used + step);
            int got = socket_->Read(recv_.data() + used, static_cast<int>(step));
            if (got > 0) {
                recv_.resize(used + static_cast<size_t>(got));
                bytesReceived_ += static_cast<uint64_t>(got);
                taken += static_cast<size_t>(got);
                if (!ScanHeaders())
                    return;
                if (Clock::now() - start >= std::chrono::milliseconds(kPollMs))
                    return;
                continue;
            }
            recv_.resize(used);
            if (got < 0 && socket_->WouldBlock()) {
                drained_ = true;
                return;
            }
            Shut();
            std::fputs(got < 0 ? "Connection error!\n" : "Connection closed!\n", stderr);
            Report(onError, 2, "recv Failed");
            return;
        }
    }

    // Walks the frame headers that have arrived past the last whole frame.
    // A frame is judged by its header alone: one announcing more than the
    // limit (or a fragment taking its message past it, or a control frame
    // longer than RFC 6455 allows) is refused before any of its payload is
    // read. False when refused.
    bool ScanHeaders()
    {
        for (;;) {
            size_t available = recv_.size() - recvStart_ - scanAt_;
            FrameHead head;
            if (!ReadFrameHead(recv_.data() + recvStart_ + scanAt_, available, head))
                return true;
            const bool fin = head.fin;
            const int opcode = head.opcode;
            const uint64_t length = head.length;
            const size_t header = head.size;
            const bool control = (opcode & 0x08) != 0;
            if (const char* fault = ProtocolFault(head)) {
                Refuse(kProtocolError, fault);
                return false;
            }
            if (!control && (length > kMaxMessageBytes || scanMessage_ + length > kMaxMessageBytes)) {
                Refuse(kMessageTooBig, "WebSocket message too large");
                return false;
            }
            if (available - header < length)
                return true;
            scanAt_ += header + static_cast<size_t>(length);
            if (!control) {
                scanMessage_ = fin ? 0 : scanMessage_ + length;
                scanInMessage_ = !fin;
            }
        }
    }

    // What in a frame's head breaks RFC 6455 for a client without
    // extensions, given the message being scanned; null when nothing does.
    const char* ProtocolFault(const FrameHead& head) const
    {
        if (head.reserved != 0)
            return "reserved bits set with no extension agreed";
        if (head.masked)
            return "masked frame from the server";
        switch (head.opcode) {
        case 0:
            return scanInMessage_ ? nullptr : "continuation frame with no message started";
        case 1:
        case 2:
            return scanInMessage_ ? "new data frame inside a fragmented message" : nullptr;
        case 8:
        case 9:
        case 10:
            if (!head.fin)
                return "fragmented control frame";
            return head.length > 125 ? "control frame longer than 125 bytes" : nullptr;
        default:
            return "reserved opcode";
        }
    }

    void WriteQueued(ErrorCallback onError)
    {
        while (sendStart_ < send_.size()) {
            int written = socket_->Write(send_.data() + sendStart_, static_cast<int>(send_.size() - sendStart_));
            if (written > 0) {
                sendStart_ += static_cast<size_t>(written);
                continue;
            }
            // The socket's buffer is full: keep the bytes for the next poll.
            if (written < 0 && socket_->WouldBlock())
                break;
            Shut();
            if (written < 0) {
                std::fputs("Connection error!\n", stderr);
                Report(onError, 4, "send or SSL_write failed");
            } else {
                std::fputs("Connection closed!\n", stderr);
                Report(onError, 3, "Connection closed");
            }
            break;
        }
        // A pong begun is sent whole.
        if (pongAt_ != kNoPong && pongAt_ < sendStart_)
            pongAt_ = kNoPong;
        if (sendStart_ == send_.size()) {
            send_.clear();
            sendStart_ = 0;
        } else if (sendStart_ >= 65536 && sendStart_ * 2 >= send_.size()) {
            send_.erase(send_.begin(), send_.begin() + static_cast<std::ptrdiff_t>(sendStart_));
            if (pongAt_ != kNoPong)
                pongAt_ -= sendStart_;
            sendStart_ = 0;
        }
    }

    // A fresh masking key for each frame, drawn from a pool refilled from
    // the kernel so that a busy connection makes few system calls.
    void NextMask(uint8_t* mask)
    {
        if (maskPoolAt_ + 4 > sizeof maskPool_) {
            RandomBytes(maskPool_, sizeof maskPool_);
            maskPoolAt_ = 0;
        }
        std::memcpy(mask, maskPool_ + maskPoolAt_, 4);
        std::memset(maskPool_ + maskPoolAt_, 0, 4);
        maskPoolAt_ += 4;
    }

    // A frame or message not to accept: stop reading, keep the whole
    // frames before it for Dispatch (none when Dispatch refuses) and close
    // with the code for the fault.
    void Refuse(int code, const char* why)
    {
        refused_ = true;
        std::fprintf(stderr, "WebSocket: closing with %d: %s (%s)\n", code, why, url.c_str());
        recv_.resize(recvStart_ + scanAt_);
        CloseWith(code);
    }

    void Shut()
    {
        socket_->Close();
        readyState_ = CLOSED;
    }

    void Report(ErrorCallback onError, int code, const char* message)
    {
        if (onError)
            onError(this, Error{code, message});
    }

    std::vector<uint8_t> recv_;
    size_t recvStart_ = 0;
    // Bytes from recvStart_ that hold whole frames already checked.
    size_t scanAt_ = 0;
    // The data bytes of the message being scanned, fragments so far.
    uint64_t scanMessage_ = 0;
    // Whether a data message has begun and not ended, as far as scanned.
    bool scanInMessage_ = false;
    std::vector<uint8_t> send_;
    size_t sendStart_ = 0;
    // The last pong queued while none of it is written yet (kNoPong: none).
    static constexpr size_t kNoPong = SIZE_MAX;
    size_t pongAt_ = kNoPong;
    size_t pongSize_ = 0;
    bool sendFull_ = false;
    std::string message_;
    int messageOpcode_ = 0;
    int readyState_ = CONNECTING;
    bool masking_ = true;
    bool refused_ = false;
    // The last read stopped because the socket had no more.
    bool drained_ = false;
    uint64_t bytesReceived_ = 0;
    uint8_t maskPool_[256] = {};
    size_t maskPoolAt_ = sizeof maskPool_;
    std::unique_ptr<BaseSocket> socket_;
};

}  // namespace

std::unique_ptr<WebSocket> WebSocket::FromUrl(const std::string& url, bool masking, const std::string& origin,
                                              int timeoutMs, const SocketFactory& factory)
{
    if (url.size() >= kUrlLimit) {
        std::printf("ERROR: url size limit exceeded: %s\n", url.c_str());
        return nullptr;
    }
    if (origin.size() >= kOriginLimit) {
        std::printf("ERROR: origin size limit exceeded: %s\n", origin.c_str());
        return nullptr;
    }
    char host[256] = {0};
    char path[256] = {0};
    int port = 0;
    bool tls = false;
    const char* u = url.c_str();
    if (std::sscanf(u, "ws://%255[^:/]:%d/%255s", host, &port, path) == 3) {
    } else if (std::sscanf(u, "ws://%255[^:/]/%255s", host, path) == 2) {
        port = 80;
    } else if (std::sscanf(u, "ws://%255[^:/]:%d", host, &port) == 2) {
        path[0] = 0;
    } else if (std::sscanf(u, "ws://%255[^:/]", host) == 1) {
        port = 80;
        path[0] = 0;
    } else if (std::sscanf(u, "wss://%255[^:/]:%d/%255s", host, &port, path) == 3) {
        tls = true;
    } else if (std::sscanf(u, "wss://%255[^:/]/%255s", host, path) == 2) {
        port = 443;
        tls = true;
    } else if (std::sscanf(u, "wss://%255[^:/]:%d", host, &port) == 2) {
        path[0] = 0;
        tls = true;
    } else if (std::sscanf(u, "wss://%255[^:/]", host) == 1) {
        port = 443;
        path[0] = 0;
        tls = true;
    } else {
        std::printf("ERROR: Could not parse WebSocket url: %s\n", u);
        return nullptr;
    }
    std::printf("WsClient: connecting: host=%s port=%d path=/%s\n", host, port, path);
    std::unique_ptr<BaseSocket> socket = factory ? factory(tls) : BaseSocket::Create(tls);
    if (!socket)
        return nullptr;
    socket->SetTimeoutMs(timeoutMs);
    // One deadline for connecting, the TLS handshake and the upgrade reply.
    if (timeoutMs > 0)
        socket->SetDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs));
    auto ws = std::make_unique<_RealWebSocket>(host, path, port, url, origin, masking, std::move(socket));
    if (!ws->Connect())
        return nullptr;
    return ws;
}

std::unique_ptr<WebSocket> WebSocket::FromUrlMasked(const std::string& url, const std::string& origin, int timeoutMs)
{
    return FromUrl(url, true, origin, timeoutMs);
}

std::unique_ptr<WebSocket> WebSocket::FromUrlNoMask(const std::string& url, const std::string& origin, int timeoutMs)
{
    return FromUrl(url, false, origin, timeoutMs);
}

}  // namespace WsClient

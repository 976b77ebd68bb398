#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class BaseSocket;

// The client side of a WebSocket connection (RFC 6455, version 13) over TCP
// (ws) or TLS (wss). Opening is blocking (run it on a worker); afterwards the
// owner calls Poll to move bytes and Dispatch to hand whole messages to a
// callback, from one thread. The send operations only queue frames; the next
// Poll writes them, and keeps what the socket would not take for later.
namespace WsClient {

struct Error {
    int code = 0;
    std::string message;
};

class WebSocket;
// The payload exactly as received, zero bytes included.
using FrameCallback = void (*)(WebSocket* socket, const std::string& message, void* user);
using ErrorCallback = void (*)(WebSocket* socket, const Error& error);
// Makes the byte socket for an address (tls for wss); tests put their own in.
using SocketFactory = std::function<std::unique_ptr<BaseSocket>(bool tls)>;

class WebSocket {
public:
    enum ReadyState { CLOSING = 0, CLOSED = 1, CONNECTING = 2, OPEN = 3 };
    // The status codes our close frames carry (RFC 6455 7.4.1).
    enum CloseCode {
        kNormalClosure = 1000,
        kProtocolError = 1002,
        kInvalidPayload = 1007,
        kMessageTooBig = 1009,
    };

    // Frames and messages longer than this are refused (the connection
    // closes) instead of growing the receive buffer without end.
    static constexpr uint64_t kMaxMessageBytes = uint64_t(64) << 20;
    // One Poll reads at most this many bytes and spends about kPollMs
    // reading: the rest waits in the socket for the next call.
    static constexpr size_t kPollBytes = size_t(512) << 10;
    static constexpr int kPollMs = 3;
    // Bytes that may wait to be sent: a peer that stops reading is dropped
    // when they would pass it.
    static constexpr size_t kMaxSendBytes = size_t(1) << 20;

    virtual ~WebSocket() = default;

    // Parses the address, connects and runs the handshake; null on failure.
    // Connecting, the TLS handshake and the upgrade reply together take at
    // most timeoutMs (0: no limit), however slowly the server answers.
    static std::unique_ptr<WebSocket> FromUrl(const std::string& url, bool masking, const std::string& origin,
                                              int timeoutMs = 15000, const SocketFactory& factory = nullptr);
    static std::unique_ptr<WebSocket> FromUrlMasked(const std::string& url, const std::string& origin,
                                                    int timeoutMs = 15000);
    static std::unique_ptr<WebSocket> FromUrlNoMask(const std::string& url, const std::string& origin,
                                                    int timeoutMs = 15000);

    virtual bool Connect() = 0;
    virtual void Poll(ErrorCallback onError) = 0;
    virtual void SendText(const std::string& text) = 0;
    virtual void SendPing() = 0;
    // A STOMP heart-beat: a text message of one LF, without the zero byte
    // that ends every other message.
    virtual void SendHeartbeat() = 0;
    virtual void Close() = 0;
    virtual int GetReadyState() const = 0;
    virtual void Dispatch(FrameCallback onFrame, void* user) = 0;
    // Bytes read so far; the owner watches it to notice a silent server.
    virtual uint64_t BytesReceived() const = 0;
    // Bytes queued and not yet written.
    virtual size_t PendingSendBytes() const = 0;
    // What the owner's thread may wait on between polls: the socket's
    // descriptor, readable when more bytes came; -1 when there is none to
    // wait on (closed) or when the last Poll left bytes it did not read (a
    // flood taken in shares), and the next Poll should come soon.
    virtual int WaitDescriptor() const { return -1; }

    // Kept by the owner (the STOMP client).
    int subscriptionCount = 0;
    float heartbeatInterval = 0.0f;   // seconds between our pings (0: none)
    float heartbeatCountdown = 0.0f;  // seconds
    float beatSendPeriod = 0.0f;      // seconds between our STOMP heart-beats (0: none)
    float beatSendCountdown = 0.0f;   // seconds
    float beatReceivePeriod = 0.0f;   // seconds between the server's (0: none)
    float quietSeconds = 0.0f;        // since bytes last arrived
    uint64_t bytesSeen = 0;           // BytesReceived when last looked at
    float sessionWait = 0.0f;         // seconds waiting for the session to open

    std::string host;
    std::string path;  // without its leading '/'
    std::string url;
    std::string origin;
    bool verboseLog = false;
    bool errorLog = false;
    int port = 0;
};

}  // namespace WsClient

// The WebSocket client over an in-memory socket: address forms, the exact
// handshake, framing both ways, pings, fragments, closing and failures.
#include <gtest/gtest.h>

#include "source/net/websocket.h"
#include "support/memorysocket.h"

#include "Vexo/crypto/base64.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using WsClient::WebSocket;

// RFC 6455's own example: the accept value for its sample key.
const std::string kSampleKeyAccept =
    "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";

// Pulls the client's key out of an upgrade request, or returns an empty string when the header is
// absent. The name is matched in exactly this spelling.
std::string KeyOf(const std::string& request)
{
    static const std::string kName = "Sec-WebSocket-Key: ";
    size_t at = request.find(kName);
    if (at == std::string::npos)
        return std::string();
    at += kName.size();
    return request.substr(at, request.find("\r\n", at) - at);
}

// Builds one frame as a server would send it. It checks nothing, so the tests can also use it for
// frames the protocol forbids, such as masked ones, fragmented pings or reserved opcodes.
std::string ServerFrame(int opcode, const std::string& payload, bool fin = true, bool mask = false)
{
    std::string out;
    // The top bit marks the last fragment and the low four bits hold the opcode: a whole ping,
    // opcode 9, starts with 0x89.
    out += static_cast<char>((fin ? 0x80 : 0) | opcode);
    uint8_t maskBit = mask ? 0x80 : 0;
    size_t n = payload.size();
    // Takes the shortest length form that fits. Up to 125 the length sits in the second byte; 300
    // is written as 126 followed by 0x01 0x2c.
    if (n <= 125) {
        out += static_cast<char>(maskBit | n);
    } else if (n <= 65535) {
        out += static_cast<char>(maskBit | 126);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xff);
    } else {
        out += static_cast<char>(maskBit | 127);
        // Eight bytes, highest first. The cast to 64 bits keeps the shift by 56 valid where size_t
        // has only 32.
        for (int shift = 56; shift >= 0; shift -= 8)
            out += static_cast<char>((static_cast<uint64_t>(n) >> shift) & 0xff);
    }
    std::string body = payload;
    if (mask) {
        // A fixed key is enough here, since the test only needs the mask bit to be set and the
        // payload to match it. XOR with the same key restores the payload.
        const char key[4] = {1, 2, 3, 4};
        out.append(key, 4);
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(body[i] ^ key[i & 3]);
    }
    return out + body;
}

// One frame the client wrote: header fields and the unmasked payload.
struct ClientFrame {
    // The first byte as sent, final bit and opcode together: 0x81 is a whole text message.
    int first = 0;
    // The seven-bit length field before any extension. It is kept apart from length so a test can
    // check which of the three length forms the client chose.
    int lengthCode = 0;
    uint64_t length = 0;
    bool masked = false;
    std::string key;
    std::string payload;
    // Header, mask key and payload together, which is the distance to the next frame.
    size_t size = 0;
};

// Decodes the frame that starts at offset at, working through the length form, the mask key and
// the payload in that order, because each one's position depends on the one before. When it
// returns false, f may be half filled.
bool ReadClientFrame(const std::string& bytes, size_t at, ClientFrame& f)
{
    if (bytes.size() < at + 2)
        return false;
    // The cast stops bytes above 0x7f from turning negative, which would spoil the length
    // arithmetic below.
    auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
    f.first = byte(0);
    f.masked = (byte(1) & 0x80) != 0;
    f.lengthCode = byte(1) & 0x7f;
    size_t p = 2;
    f.length = static_cast<uint64_t>(f.lengthCode);
    if (f.lengthCode == 126) {
        // Highest byte first: 0x01 0x2c gives 300. The header is then four bytes long, before any
        // key.
        f.length = (uint64_t(byte(2)) << 8) | byte(3);
        p = 4;
    } else if (f.lengthCode == 127) {
        f.length = 0;
        for (int i = 0; i < 8; ++i)
            f.length = (f.length << 8) | byte(2 + i);
        p = 10;
    }
    if (f.masked) {
        f.key = bytes.substr(at + p, 4);
        p += 4;
    }
    if (bytes.size() < at + p + f.length)
        return false;
    f.payload = bytes.substr(at + p, static_cast<size_t>(f.length));
    if (f.masked)
        for (size_t i = 0; i < f.payload.size(); ++i)
            f.payload[i] = static_cast<char>(f.payload[i] ^ f.key[i & 3]);
    f.size = p + static_cast<size_t>(f.length);
    return true;
}

// The right accept value for a request, and its header line.
std::string ValueOf(const std::string& request)
{
    std::string reply = MemorySocket::UpgradeReply(request);
    static const std::string kName = "Sec-WebSocket-Accept: ";
    size_t at = reply.find(kName) + kName.size();
    return reply.substr(at, reply.find("\r\n", at) - at);
}

std::string LineOf(const std::string& request)
{
    return "Sec-WebSocket-Accept: " + ValueOf(request) + "\r\n";
}

// Splits what the client wrote into frames, starting at from, and stops where no further whole
// frame can be read. The start must lie on a frame boundary, so callers pass the size of the
// upgrade request to skip it.
std::vector<ClientFrame> ClientFrames(const std::string& bytes, size_t from)
{
    std::vector<ClientFrame> frames;
    ClientFrame f;
    while (ReadClientFrame(bytes, from, f)) {
        frames.push_back(f);
        from += f.size;
    }
    return frames;
}

// The status code of the close frame the client wrote, -1 when it wrote none.
int CloseCodeOf(const std::vector<ClientFrame>& frames)
{
    // The first close frame decides. Its code is two bytes, highest first, so 0x03 0xe8 is 1000,
    // and a close frame too short to hold a code gives 0.
    for (const ClientFrame& f : frames)
        if ((f.first & 0x0f) == 8)
            return f.payload.size() >= 2 ? (static_cast<uint8_t>(f.payload[0]) << 8) | static_cast<uint8_t>(f.payload[1])
                                         : 0;
    return -1;
}

// What the callbacks below collected, in order of arrival.
struct Received {
    std::vector<std::string> messages;
    std::vector<WsClient::Error> errors;
};
// The error callback has no user pointer, unlike the frame callback, so it finds its target
// through this global. The fixture sets it for the length of one test.
Received* current = nullptr;

void OnFrame(WebSocket*, const std::string& message, void* user)
{
    static_cast<Received*>(user)->messages.push_back(message);
}

void OnError(WebSocket*, const WsClient::Error& error)
{
    if (current)
        current->errors.push_back(error);
}

// Holds one connection at a time: shared is the socket's far end, where a test queues incoming
// bytes, sets failures and reads what was written, while got collects what the client reported.
// Open replaces shared but not got, so a test with several connections clears got itself.
class WebSocketTest : public ::testing::Test {
protected:
    void SetUp() override { current = &got; }
    void TearDown() override { current = nullptr; }

    // Connects through an in-memory socket that answers the upgrade by itself. Each call makes a
    // new shared state and restarts factoryCalls, so the checks afterwards concern this connection
    // alone. The result is null when the address is refused.
    std::unique_ptr<WebSocket> Open(const std::string& url, const std::string& origin = std::string(),
                                    bool masking = true)
    {
        shared = std::make_shared<MemorySocket::Shared>();
        shared->answerUpgrade = true;
        factoryCalls = 0;
        auto factory = [this](bool tls) -> std::unique_ptr<BaseSocket> {
            ++factoryCalls;
            lastTls = tls;
            return std::make_unique<MemorySocket>(shared);
        };
        auto ws = WebSocket::FromUrl(url, masking, origin, 1000, factory);
        // At this point the client has written nothing but its upgrade request, so whatever
        // follows this offset is frames.
        handshakeSize = shared->written.size();
        return ws;
    }

    // One round as an owner would run it: Poll moves bytes to and from the socket and reports
    // errors, then Dispatch hands over messages. In this order a message read now is delivered in
    // the same round.
    void Turn(WebSocket& ws)
    {
        ws.Poll(OnError);
        ws.Dispatch(OnFrame, &got);
    }

    // Covers the connection opened last, since Open replaces both shared and handshakeSize.
    std::vector<ClientFrame> Sent() { return ClientFrames(shared->written, handshakeSize); }

    std::shared_ptr<MemorySocket::Shared> shared;
    Received got;
    int factoryCalls = 0;
    bool lastTls = false;
    size_t handshakeSize = 0;
};

TEST_F(WebSocketTest, AddressFormsAndTheExactHandshake)
{
    // The path loses its leading slash and ends at a space, so "a b" becomes "a". The Host line
    // leaves out the port for ws on 80 but names it for wss even on 443.
    struct Case {
        const char* url;
        bool tls;
        const char* host;
        int port;
        const char* path;
        const char* hostLine;
    } cases[] = {
        {"ws://feed.example:8080/a/b", false, "feed.example", 8080, "a/b", "Host: feed.example:8080"},
        {"ws://feed.example/a", false, "feed.example", 80, "a", "Host: feed.example"},
        {"ws://feed.example:8080", false, "feed.example", 8080, "", "Host: feed.example:8080"},
        {"ws://feed.example", false, "feed.example", 80, "", "Host: feed.example"},
        {"wss://h:8443/kez2-realtime/portfolio/websocket", true, "h", 8443, "kez2-realtime/portfolio/websocket",
         "Host: h:8443"},
        {"wss://h/kez2-realtime/portfolio/websocket", true, "h", 443, "kez2-realtime/portfolio/websocket",
         "Host: h:443"},
        {"wss://h:9000", true, "h", 9000, "", "Host: h:9000"},
        {"wss://h", true, "h", 443, "", "Host: h:443"},
        {"ws://h/a b", false, "h", 80, "a", "Host: h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto ws = Open(c.url);
        ASSERT_TRUE(ws);
        EXPECT_EQ(lastTls, c.tls);
        EXPECT_EQ(shared->host, c.host);
        EXPECT_EQ(shared->port, c.port);
        EXPECT_EQ(ws->host, c.host);
        EXPECT_EQ(ws->port, c.port);
        EXPECT_EQ(ws->path, c.path);
        // The url keeps the full text it was given, including the part after a space that the path
        // drops.
        EXPECT_EQ(ws->url, c.url);
        EXPECT_EQ(ws->GetReadyState(), WebSocket::OPEN);
        // The socket is non-blocking once the handshake is done, so a later Poll cannot hang on
        // it.
        EXPECT_TRUE(shared->nonBlocking);
        // The key differs per connection, so it is read back from the request and put into the
        // expected text.
        std::string key = KeyOf(shared->written);
        std::string expected = std::string("GET /") + c.path + " HTTP/1.1\r\n" + c.hostLine +
                               "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Key: " +
                               key + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
        // The whole request is compared, so an extra header or a different order fails too.
        EXPECT_EQ(shared->written, expected);
    }

    auto withOrigin = Open("ws://h:81/x", "https://origin.example");
    ASSERT_TRUE(withOrigin);
    EXPECT_NE(shared->written.find("Connection: Upgrade\r\nOrigin: https://origin.example\r\nSec-WebSocket-Key"),
              std::string::npos);
}

TEST_F(WebSocketTest, EveryConnectionHasItsOwnKey)
{
    std::vector<std::string> keys;
    for (int i = 0; i < 8; ++i) {
        auto ws = Open("ws://h/x");
        ASSERT_TRUE(ws);
        std::string key = KeyOf(shared->written);
        // 16 bytes in Base64.
        bool complete = false;
        // Sixteen bytes is the nonce size the protocol asks for, and they encode to 24 characters.
        EXPECT_EQ(Base64Decode(key, &complete).size(), 16u) << key;
        EXPECT_TRUE(complete) << key;
        EXPECT_NE(key, "x3JJHMbDL1EzLkh9GBhXDw==");
        // Each new key is compared with all the earlier ones, so no two of the eight may match.
        for (const std::string& earlier : keys)
            EXPECT_NE(key, earlier);
        keys.push_back(key);
    }
}

TEST_F(WebSocketTest, TheAcceptValueMustAnswerTheKey)
{
    // The answer to a key, worked by hand: RFC 6455's sample nonce.
    EXPECT_EQ(MemorySocket::UpgradeReply("Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n"), kSampleKeyAccept);

    // The handshake succeeds only with a matching accept value. The header's name may differ in
    // case and its value may have spaces around it, but a second, wrong accept header refuses the
    // reply even when the first one is right.
    struct Case {
        const char* name;
        // Given the client's key, the accept header lines of the reply.
        std::function<std::string(const std::string&)> lines;
        bool opens;
    } cases[] = {
        {"right", [](const std::string& request) { return LineOf(request); }, true},
        {"name in another case, padded",
         [](const std::string& request) { return "sec-websocket-ACCEPT:   " + ValueOf(request) + "  \r\n"; }, true},
        {"missing", [](const std::string&) { return std::string(); }, false},
        {"empty", [](const std::string&) { return std::string("Sec-WebSocket-Accept: \r\n"); }, false},
        {"the sample key's answer", [](const std::string&) {
             return std::string("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n");
         }, false},
        {"the key itself", [](const std::string& request) { return "Sec-WebSocket-Accept: " + KeyOf(request) + "\r\n"; },
         false},
        {"one character off",
         [](const std::string& request) {
             std::string value = ValueOf(request);
             // Picks a letter that is sure to differ from the one in place. Always writing 'A'
             // would leave the value correct whenever it already had an 'A' there.
             value[3] = value[3] == 'A' ? 'B' : 'A';
             return "Sec-WebSocket-Accept: " + value + "\r\n";
         },
         false},
        {"twice, the second wrong",
         [](const std::string& request) { return LineOf(request) + "Sec-WebSocket-Accept: x\r\n"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto socket = std::make_shared<MemorySocket::Shared>();
        // A server that reads the request first, then answers.
        struct Answering : MemorySocket {
            // The base class is initialised first, so it gets its copy of s before peer takes the
            // pointer by move.
            Answering(std::shared_ptr<Shared> s, const Case& c) : MemorySocket(s), peer(std::move(s)), cs(c) {}
            int Read(void* buffer, int capacity) override
            {
                // The reply depends on the client's key, which is in written only once the request
                // has gone out. The first Read is therefore the moment to build it, and the flag
                // keeps it from being queued again.
                if (!answered) {
                    answered = true;
                    peer->incoming.push_back("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                             "Connection: Upgrade\r\n" +
                                             cs.lines(peer->written) + "\r\n");
                }
                return MemorySocket::Read(buffer, capacity);
            }
            std::shared_ptr<Shared> peer;
            // A reference to the table's entry, which outlives the socket because ws is destroyed
            // at the end of each loop pass.
            const Case& cs;
            bool answered = false;
        };
        auto factory = [&](bool) -> std::unique_ptr<BaseSocket> { return std::make_unique<Answering>(socket, c); };
        auto ws = WebSocket::FromUrl("ws://h/x", true, "", 1000, factory);
        // A refused handshake yields no client object at all.
        EXPECT_EQ(ws != nullptr, c.opens);
    }
}

TEST_F(WebSocketTest, RefusedAddresses)
{
    std::string base = "ws://h/";
    std::string longest = base + std::string(255 - base.size(), 'p');
    EXPECT_TRUE(Open(longest));
    EXPECT_EQ(factoryCalls, 1);

    for (const std::string& url : {longest + "p", std::string("http://h/x"), std::string("wss:/h"),
                                   std::string("ftp://h"), std::string("WS://h/x"), std::string()}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(Open(url));
        // A bad address is turned down before a socket is asked for. The list shows that the
        // scheme must be written in lower case and followed by two slashes.
        EXPECT_EQ(factoryCalls, 0);
    }
    // The origin has a limit of its own: 199 characters pass and 200 do not.
    EXPECT_FALSE(Open("ws://h/x", std::string(200, 'o')));
    EXPECT_TRUE(Open("ws://h/x", std::string(199, 'o')));
}

TEST_F(WebSocketTest, HandshakeFailures)
{
    // A reply must be an HTTP/1.1 status line with 101, followed by complete headers. The cases
    // break this in the status, in the version, or by ending early.
    struct Case {
        const char* name;
        std::string reply;
        bool peerCloses;
    } cases[] = {
        {"status 200", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false},
        {"HTTP/1.0", "HTTP/1.0 101 Switching Protocols\r\n\r\n", false},
        {"no number", "HTTP/1.1 abc\r\n\r\n", false},
        {"line without end", std::string(255, 'a') + "\r\n\r\n", false},
        {"closed in the status line", "HTTP/1.1 10", true},
        {"closed in the headers", "HTTP/1.1 101 OK\r\nUpgrade: websocket\r\n", true},
        {"silent", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // answerUpgrade is not set here, so the client sees just the reply queued for the case.
        shared = std::make_shared<MemorySocket::Shared>();
        // The silent case queues nothing and keeps the connection open, so the client has to give
        // up by itself.
        if (!c.reply.empty())
            shared->incoming.push_back(c.reply);
        shared->peerClosed = c.peerCloses;
        auto factory = [this](bool) -> std::unique_ptr<BaseSocket> { return std::make_unique<MemorySocket>(shared); };
        EXPECT_FALSE(WebSocket::FromUrl("ws://h/x", true, "", 1000, factory));
    }
    shared = std::make_shared<MemorySocket::Shared>();
    shared->connectOk = false;
    auto factory = [this](bool) -> std::unique_ptr<BaseSocket> { return std::make_unique<MemorySocket>(shared); };
    EXPECT_FALSE(WebSocket::FromUrl("wss://h/x", true, "", 1000, factory));
    // With no connection, not even the request is written.
    EXPECT_EQ(shared->written, "");
}

TEST_F(WebSocketTest, TextLengthsTakeTheirLengthForm)
{
    // SendText adds a zero byte to the text, so the frame is one longer than its input. 124 gives
    // 125, the last one-byte length; 125 gives 126 and needs the two-byte form; 65535 gives 65536
    // and needs the eight-byte form.
    struct Case {
        size_t text;
        int code;
        uint64_t length;
    } cases[] = {{0, 1, 1}, {124, 125, 125}, {125, 126, 126}, {65534, 126, 65535}, {65535, 127, 65536}, {70000, 127, 70001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto ws = Open("ws://h/x");
        ASSERT_TRUE(ws);
        std::string text(c.text, 'a');
        // A changing pattern, since a run of equal letters would hide bytes that were swapped or
        // moved.
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + i % 26);
        ws->SendText(text);
        // Two bytes of header and four of mask key make 6; the longer length forms add 2 or 8
        // bytes.
        size_t header = c.code == 127 ? 14 : c.code == 126 ? 8 : 6;
        // Counts whole frames, header included, and already before anything is written.
        EXPECT_EQ(ws->PendingSendBytes(), header + c.length);
        Turn(*ws);
        auto frames = Sent();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].first, 0x81);
        EXPECT_TRUE(frames[0].masked);
        EXPECT_EQ(frames[0].key.size(), 4u);
        EXPECT_EQ(frames[0].lengthCode, c.code);
        EXPECT_EQ(frames[0].length, c.length);
        EXPECT_EQ(frames[0].payload, text + std::string(1, '\0'));
        EXPECT_EQ(ws->PendingSendBytes(), 0u);
    }
    auto plain = Open("ws://h/x", "", false);
    plain->SendText("hi");
    Turn(*plain);
    // Without masking the mask bit is clear and no key follows, so the payload comes right after
    // the two header bytes. The explicit size of 5 keeps the zero byte in the expected string.
    EXPECT_EQ(shared->written.substr(handshakeSize), std::string("\x81\x03hi\0", 5));
}

TEST_F(WebSocketTest, EveryFrameHasItsOwnMask)
{
    auto ws = Open("ws://h/x");
    // Enough frames to use up more than one batch of random bytes.
    for (int i = 0; i < 200; ++i)
        ws->SendText("SEND\ndestination:/x\n\nsame");
    // The close frame is masked as well, so it brings the number of keys to 201.
    ws->Close();
    Turn(*ws);
    auto frames = Sent();
    ASSERT_EQ(frames.size(), 201u);
    std::vector<std::string> keys;
    for (const ClientFrame& f : frames) {
        ASSERT_TRUE(f.masked);
        ASSERT_EQ(f.key.size(), 4u);
        keys.push_back(f.key);
    }
    EXPECT_EQ(frames.back().first, 0x88);
    // The two bytes are status 1000, the normal closure.
    EXPECT_EQ(frames.back().payload, "\x03\xe8");
    // The payload comes back as sent, whatever the key.
    EXPECT_EQ(frames[0].payload, std::string("SEND\ndestination:/x\n\nsame\0", 26));
    // A key written into the code would repeat for every frame, so this rules out one such
    // constant.
    EXPECT_NE(keys[0], std::string("\x12\x34\x56\x78", 4));
    // Random 32-bit keys: among 201, a repeat is a one in 200 000 chance.
    std::sort(keys.begin(), keys.end());
    // unique finds equal neighbours only, which is why the keys are sorted first.
    EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
}

TEST_F(WebSocketTest, PingIsAnsweredWithItsPayload)
{
    // 125 bytes is the most a control frame may carry, and the zero bytes show that the payload is
    // not treated as a C string.
    struct Case {
        const char* name;
        std::string payload;
    } cases[] = {{"empty", ""}, {"text", "abc"}, {"zero bytes", std::string("\0a\0", 3)}, {"longest", std::string(125, 'p')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pinged = Open("ws://h/x");
        shared->incoming.push_back(ServerFrame(9, c.payload));
        Turn(*pinged);
        // The second round would expose an answer that is sent twice.
        Turn(*pinged);
        auto pongs = Sent();
        ASSERT_EQ(pongs.size(), 1u);
        // 0x8A is a final frame with opcode 10, the pong.
        EXPECT_EQ(pongs[0].first, 0x8A);
        EXPECT_TRUE(pongs[0].masked);
        EXPECT_EQ(pongs[0].payload, c.payload);
        // A ping is handled inside the client and does not reach the frame callback.
        EXPECT_TRUE(got.messages.empty());
    }

    // Our own ping carries nothing; a pong reaches the owner as a PONG frame.
    auto ws = Open("ws://h/x");
    ws->SendPing();
    shared->incoming.push_back(ServerFrame(10, ""));
    Turn(*ws);
    auto frames = Sent();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].first, 0x89);
    EXPECT_EQ(frames[0].lengthCode, 0);
    EXPECT_EQ(frames[0].payload, "");
    ASSERT_EQ(got.messages.size(), 1u);
    // The client turns the pong, which has no text of its own, into this message so that the owner
    // can notice it through the same callback as its other messages.
    EXPECT_EQ(got.messages[0], "PONG\n\n");
}

TEST_F(WebSocketTest, MessagesArriveWholeHoweverTheyAreCut)
{
    // Fragments, with a ping between them.
    auto ws = Open("ws://h/x");
    // The ping is a control frame and may stand between two fragments. It must neither end the
    // message nor add its "p" to it.
    shared->incoming.push_back(ServerFrame(1, "Hel", false) + ServerFrame(9, "p") + ServerFrame(0, "lo", true));
    Turn(*ws);
    ASSERT_EQ(got.messages.size(), 1u);
    EXPECT_EQ(got.messages[0], "Hello");

    // One byte at a time: nothing until the last byte.
    got.messages.clear();
    // 301 bytes need the two-byte length form, so feeding single bytes also cuts the frame inside
    // its extended length.
    std::string frame = ServerFrame(1, std::string(300, 'z') + std::string(1, '\0'));
    for (size_t i = 0; i < frame.size(); ++i) {
        shared->incoming.push_back(frame.substr(i, 1));
        Turn(*ws);
        // An incomplete frame has to stay buffered across rounds without being delivered early or
        // lost.
        ASSERT_EQ(got.messages.size(), i + 1 == frame.size() ? 1u : 0u) << i;
    }
    EXPECT_EQ(got.messages[0], std::string(300, 'z') + std::string(1, '\0'));

    // Two frames in one segment: one dispatch delivers both.
    got.messages.clear();
    shared->incoming.push_back(ServerFrame(1, "one") + ServerFrame(2, std::string("t\0wo", 4)));
    Turn(*ws);
    ASSERT_EQ(got.messages.size(), 2u);
    EXPECT_EQ(got.messages[0], "one");
    // A zero byte inside a message is part of it, so the comparison gives its length explicitly.
    EXPECT_EQ(got.messages[1], std::string("t\0wo", 4));

    // Many frames in one segment, with a partial one at its end.
    got.messages.clear();
    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += ServerFrame(1, std::to_string(i));
    std::string tail = ServerFrame(1, "tail");
    // Three bytes of the last frame: its two-byte header and the first letter.
    shared->incoming.push_back(many + tail.substr(0, 3));
    // A poll reads within its time budget; on a busy machine the rest of the
    // segment comes by the next ones.
    for (int turn = 0; turn < 1000 && got.messages.size() < 5000u; ++turn)
        Turn(*ws);
    Turn(*ws);
    // Still 5000 after the extra round, so the partial frame was held back.
    ASSERT_EQ(got.messages.size(), 5000u);
    EXPECT_EQ(got.messages[4999], "4999");
    shared->incoming.push_back(tail.substr(3));
    Turn(*ws);
    ASSERT_EQ(got.messages.size(), 5001u);
    // The rest joined the three bytes kept from before.
    EXPECT_EQ(got.messages.back(), "tail");
}

TEST_F(WebSocketTest, ClosingAndFailures)
{
    // The peer's close frame: our close goes out with its status code, then code 3.
    auto ws = Open("ws://h/x");
    shared->incoming.push_back(ServerFrame(8, "\x03\xe8"));
    Turn(*ws);
    // Reading the peer's close does not end the connection at once: the answer still has to be
    // written, which the next round does.
    EXPECT_EQ(ws->GetReadyState(), WebSocket::CLOSING);
    ws->Close();
    Turn(*ws);
    EXPECT_EQ(ws->GetReadyState(), WebSocket::CLOSED);
    EXPECT_EQ(shared->written.substr(handshakeSize, 2), std::string("\x88\x82", 2));
    // Header 2, mask key 4 and status code 2 make 8 bytes, so the call to Close above added no
    // second close frame.
    EXPECT_EQ(shared->written.size(), handshakeSize + 8);
    EXPECT_EQ(CloseCodeOf(Sent()), 1000);
    ASSERT_EQ(got.errors.size(), 1u);
    EXPECT_EQ(got.errors[0].code, 3);
    EXPECT_EQ(got.errors[0].message, "Connection closed");
    // Closed is final.
    ws->SendText("late");
    Turn(*ws);
    EXPECT_EQ(shared->written.size(), handshakeSize + 8);
    // A closed connection neither writes the late text nor reports its error a second time.
    EXPECT_EQ(got.errors.size(), 1u);

    // Code 2 stands for a failed or ended read and code 4 for a failed write. A write that takes
    // nothing and a frame the client rejects both end with code 3. The writeFails values 1 and 2
    // select those two kinds of write failure in the socket.
    struct Case {
        const char* name;
        bool readFails;
        bool peerClosed;
        int writeFails;
        int code;
        const char* message;
    } cases[] = {
        {"reset", true, false, 0, 2, "recv Failed"},
        {"end of stream", false, true, 0, 2, "recv Failed"},
        {"write fails", false, false, 1, 4, "send or SSL_write failed"},
        {"write takes nothing", false, false, 2, 3, "Connection closed"},
        {"unexpected opcode", false, false, 0, 3, "Connection closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a new value keeps the object in place, so current still points to it.
        got = Received();
        auto failing = Open("ws://h/x");
        shared->readFails = c.readFails;
        shared->peerClosed = c.peerClosed;
        shared->writeFails = c.writeFails;
        if (std::string(c.name) == "unexpected opcode")
            shared->incoming.push_back(ServerFrame(3, "?"));
        // Gives the client something to write, without which the write failures could not show.
        failing->SendText("x");
        Turn(*failing);
        Turn(*failing);
        EXPECT_EQ(failing->GetReadyState(), WebSocket::CLOSED);
        // Exactly one error after two rounds: a failure is reported once, however often the owner
        // polls afterwards.
        ASSERT_EQ(got.errors.size(), 1u);
        EXPECT_EQ(got.errors[0].code, c.code);
        EXPECT_EQ(got.errors[0].message, c.message);
    }
}

TEST_F(WebSocketTest, FramesLeftWhenTheStreamEndsAreStillDelivered)
{
    auto ws = Open("ws://h/x");
    shared->incoming.push_back(ServerFrame(1, "last words"));
    // The frame is still queued, so the client meets the data first and the end of the stream
    // after it.
    shared->peerClosed = true;
    // One Poll may stop on its time budget after the frame (a busy machine
    // can spend it between two reads); the end of the stream comes by the next.
    for (int turn = 0; turn < 100 && ws->GetReadyState() != WebSocket::CLOSED; ++turn)
        ws->Poll(OnError);
    EXPECT_EQ(ws->GetReadyState(), WebSocket::CLOSED);
    // No Dispatch ran during the loop, so the message had to survive the change to CLOSED inside
    // the buffer.
    ws->Dispatch(OnFrame, &got);
    ASSERT_EQ(got.messages.size(), 1u);
    EXPECT_EQ(got.messages[0], "last words");
}

TEST_F(WebSocketTest, AWriteThatWouldBlockKeepsItsBytes)
{
    auto ws = Open("ws://h/x");
    // The socket takes ten more bytes and then acts as if it were full.
    shared->writeRoom = 10;
    ws->SendText(std::string(100, 'q'));
    ws->SendText("second");
    Turn(*ws);
    // A full socket is not a failure: the state stays OPEN and no error is reported.
    EXPECT_EQ(ws->GetReadyState(), WebSocket::OPEN);
    EXPECT_TRUE(got.errors.empty());
    // The first frame is 2 + 4 + 101 = 107 bytes, so the write stops in the middle of it with 97
    // bytes to go, and the second frame waits behind.
    EXPECT_EQ(shared->written.size(), handshakeSize + 10);
    EXPECT_GT(ws->PendingSendBytes(), 0u);
    Turn(*ws);
    EXPECT_EQ(shared->written.size(), handshakeSize + 10);
    shared->writeRoom = SIZE_MAX;
    Turn(*ws);
    auto frames = Sent();
    // Both frames decode whole, so sending went on at the eleventh byte and did not start the
    // first frame again.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].payload, std::string(100, 'q') + std::string(1, '\0'));
    EXPECT_EQ(frames[1].payload, std::string("second\0", 7));
    EXPECT_EQ(ws->PendingSendBytes(), 0u);
}

TEST_F(WebSocketTest, HugeFramesAreRefused)
{
    // Refused on the header alone: the connection ends in the same poll,
    // and nothing after the header is read.
    for (uint64_t declared : {uint64_t(1) << 32, ~uint64_t(0), uint64_t(WebSocket::kMaxMessageBytes) + 1}) {
        // The first size would become 0 if it were cut to 32 bits, the second is the largest a
        // header can express, and the third is one past the limit.
        SCOPED_TRACE(declared);
        got = Received();
        auto ws = Open("ws://h/x");
        // A final, unmasked text frame in the eight-byte length form. The declared size follows,
        // but no payload of that size ever does.
        std::string header("\x81\x7f", 2);
        for (int shift = 56; shift >= 0; shift -= 8)
            header += static_cast<char>((declared >> shift) & 0xff);
        shared->incoming.push_back(header);
        shared->incoming.push_back(std::string(5000, 'x'));
        Turn(*ws);
        EXPECT_EQ(ws->GetReadyState(), WebSocket::CLOSED);
        ASSERT_EQ(got.errors.size(), 1u);
        // Just the segment with the header was taken; the one behind it is still in the queue.
        EXPECT_EQ(shared->incoming.size(), 1u);
        shared->incoming.push_back(std::string(5000, 'y'));
        Turn(*ws);
        // The segment added after closing stays unread too.
        EXPECT_EQ(shared->incoming.size(), 2u);
        EXPECT_TRUE(got.messages.empty());
        EXPECT_EQ(shared->written.substr(handshakeSize, 2), std::string("\x88\x82", 2));
        EXPECT_EQ(shared->written.size(), handshakeSize + 8);
        // 1009 is the status for a message that is too big.
        EXPECT_EQ(CloseCodeOf(Sent()), 1009);
    }
    // Fragments that add up past the limit: refused at the header of the
    // one that would pass it, and none after it is read.
    got = Received();
    auto ws = Open("ws://h/x");
    std::string fragment = ServerFrame(1, std::string(60000, 'f'), false);
    for (uint64_t total = 0; total <= WebSocket::kMaxMessageBytes + 3 * 60000; total += 60000)
        shared->incoming.push_back(fragment);
    for (int turn = 0; turn < 100000 && ws->GetReadyState() == WebSocket::OPEN; ++turn)
        Turn(*ws);
    EXPECT_EQ(ws->GetReadyState(), WebSocket::CLOSED);
    EXPECT_TRUE(got.messages.empty());
    EXPECT_GE(shared->incoming.size(), 3u);
    // A ping longer than a control frame may be is not echoed.
    got = Received();
    ws = Open("ws://h/x");
    shared->incoming.push_back(ServerFrame(9, std::string(126, 'p')));
    Turn(*ws);
    EXPECT_EQ(ws->GetReadyState(), WebSocket::CLOSED);
    // These 8 bytes are the close frame alone, so no pong went out before it.
    EXPECT_EQ(shared->written.size(), handshakeSize + 8);
    EXPECT_EQ(CloseCodeOf(Sent()), 1002);
}

TEST_F(WebSocketTest, APollReadsItsShareAndLeavesTheRest)
{
    // A server that floods: each poll takes at most its share of bytes,
    // and while whole frames wait to be dispatched it reads no more.
    auto ws = Open("ws://h/x");
    // 1000 bytes of payload plus a four-byte header.
    const std::string frame = ServerFrame(1, std::string(1000, 'm'));
    // Enough frames for about four shares, so that one poll cannot take them all.
    const size_t frames = 4 * WebSocket::kPollBytes / frame.size();
    std::string flood;
    for (size_t i = 0; i < frames; ++i)
        flood += frame;
    // Segments of 16384 bytes do not line up with the frames, so many frames are cut across two
    // reads.
    for (size_t at = 0; at < flood.size(); at += 16384)
        shared->incoming.push_back(flood.substr(at, 16384));
    // Counts the bytes the client has not read yet. Subtracting this from the flood's size gives
    // what it has taken so far.
    auto queued = [&] {
        size_t bytes = 0;
        for (const auto& chunk : shared->incoming)
            bytes += chunk.size();
        return bytes;
    };
    ws->Poll(OnError);
    EXPECT_LE(flood.size() - queued(), WebSocket::kPollBytes);
    EXPECT_GT(flood.size() - queued(), 0u);
    // More polls without a dispatch fill the buffer to about one share (a
    // poll may end early on its time limit on a busy machine), then take
    // nothing more.
    size_t before = SIZE_MAX;
    for (int poll = 0; poll < 1000 && queued() != before; ++poll) {
        // The loop ends when a whole poll leaves the count unchanged. Starting from SIZE_MAX makes
        // sure that at least one poll runs.
        before = queued();
        ws->Poll(OnError);
    }
    EXPECT_EQ(queued(), before);
    // The bound allows one segment more than a share, because a read that begins below the share
    // can carry the buffer past it.
    EXPECT_LE(flood.size() - queued(), WebSocket::kPollBytes + 16384);
    ws->Dispatch(OnFrame, &got);
    EXPECT_GT(got.messages.size(), 0u);
    for (int turn = 0; turn < 1000 && got.messages.size() < frames; ++turn)
        Turn(*ws);
    // The limits on reading only delay frames: once dispatching goes on, all of them arrive.
    EXPECT_EQ(got.messages.size(), frames);
    EXPECT_TRUE(got.errors.empty());
    EXPECT_EQ(ws->GetReadyState(), WebSocket::OPEN);
}

TEST_F(WebSocketTest, CloseQueuesOneCloseFrame)
{
    // Masking is off so that the bytes on the wire are known exactly.
    auto ws = Open("ws://h/x", "", false);
    ws->Close();
    ws->Close();
    EXPECT_EQ(ws->GetReadyState(), WebSocket::CLOSING);
    // Text given after Close must not follow the close frame.
    ws->SendText("ignored");
    Turn(*ws);
    EXPECT_EQ(shared->written.substr(handshakeSize), std::string("\x88\x02\x03\xe8", 4));
    // The client counts itself closed once its own close frame is written and does not wait for
    // one from the peer.
    EXPECT_EQ(ws->GetReadyState(), WebSocket::CLOSED);
}

TEST_F(WebSocketTest, APeerThatBreaksTheProtocolIsClosed)
{
    // Each violation comes after a whole message in the same segment and
    // before another: what came before is delivered, nothing after it, and
    // the connection closes with the code for the fault.
    struct Case {
        // Code 1002 is for broken framing and 1007 for text that is not UTF-8. The raw first bytes
        // are 0x81 with one reserved bit added: 0xc1, 0xa1 and 0x91. Among the text cases, 0xc0
        // 0xaf is a two-byte form of '/', 0xed 0xa0 0x80 is U+D800, and 0xf4 0x90 0x80 0x80 is
        // U+110000.
        const char* name;
        std::string frames;
        int code;
    } cases[] = {
        {"fragmented ping", ServerFrame(9, "p", false), 1002},
        {"ping longer than a control frame may be", ServerFrame(9, std::string(126, 'p')), 1002},
        {"fragmented close", ServerFrame(8, "\x03\xe8", false), 1002},
        {"RSV1 with no extension", "\xc1\x01x", 1002},
        {"RSV2 with no extension", "\xa1\x01x", 1002},
        {"RSV3 with no extension", "\x91\x01x", 1002},
        {"masked frame from the server", ServerFrame(1, "secret", true, true), 1002},
        {"continuation with no message started", ServerFrame(0, "tail"), 1002},
        {"new text frame inside a fragmented message", ServerFrame(1, "he", false) + ServerFrame(1, "llo"), 1002},
        {"new binary frame inside a fragmented message", ServerFrame(2, "he", false) + ServerFrame(2, "llo"), 1002},
        {"reserved data opcode", ServerFrame(3, "?"), 1002},
        {"reserved control opcode", ServerFrame(11, "?"), 1002},
        {"invalid UTF-8 byte", ServerFrame(1, "ab\xff"), 1007},
        {"overlong encoding", ServerFrame(1, "\xc0\xaf"), 1007},
        {"surrogate half", ServerFrame(1, "\xed\xa0\x80"), 1007},
        {"past U+10FFFF", ServerFrame(1, "\xf4\x90\x80\x80"), 1007},
        {"sequence cut at the message's end", ServerFrame(1, "a\xe4\xb8", false) + ServerFrame(0, "", true), 1007},
        {"invalid across fragments", ServerFrame(1, "\xe4", false) + ServerFrame(0, "b\xad"), 1007},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        got = Received();
        auto ws = Open("ws://h/x");
        shared->incoming.push_back(ServerFrame(1, "before") + c.frames + ServerFrame(1, "after"));
        Turn(*ws);
        Turn(*ws);
        EXPECT_EQ(ws->GetReadyState(), WebSocket::CLOSED);
        // The first halves of fragmented messages are missing here as well, since a message that
        // never completed is not delivered in part.
        EXPECT_EQ(got.messages, std::vector<std::string>{"before"});
        ASSERT_EQ(got.errors.size(), 1u);
        auto sent = Sent();
        // One close frame and nothing else, so the faulty pings were not answered.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].first, 0x88);
        EXPECT_EQ(CloseCodeOf(sent), c.code);
    }
}

TEST_F(WebSocketTest, ValidTextIsDeliveredWhereverItsSequencesAreCut)
{
    // A fragment may end in the middle of a character, so the UTF-8 check has to carry its state
    // into the next fragment, across a ping as well. Binary messages are not checked, which lets
    // 0xff 0xfe through.
    struct Case {
        const char* name;
        std::string frames;
        std::string message;
    } cases[] = {
        {"three-byte sequence split over fragments", ServerFrame(1, "\xe4\xb8", false) + ServerFrame(0, "\xad"),
         "\xe4\xb8\xad"},
        {"four-byte sequence split over three fragments",
         ServerFrame(1, "\xf0\x9f", false) + ServerFrame(0, "\x98", false) + ServerFrame(0, "\x80!"),
         "\xf0\x9f\x98\x80!"},
        {"split, with a ping between the halves",
         ServerFrame(1, "\xe5\x8f", false) + ServerFrame(9, "") + ServerFrame(0, "\xb0"), "\xe5\x8f\xb0"},
        {"the zero byte that ends a STOMP frame", ServerFrame(1, std::string("MESSAGE\n\n\xe8\x82\xa1\0", 13)),
         std::string("MESSAGE\n\n\xe8\x82\xa1\0", 13)},
        {"binary is not text", ServerFrame(2, "\xff\xfe"), "\xff\xfe"},
        {"empty text", ServerFrame(1, ""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        got = Received();
        auto ws = Open("ws://h/x");
        shared->incoming.push_back(c.frames);
        Turn(*ws);
        // The connection staying open shows that a cut sequence is not taken for an error before
        // the message ends.
        EXPECT_EQ(ws->GetReadyState(), WebSocket::OPEN);
        EXPECT_EQ(got.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(got.errors.empty());
    }
}

TEST_F(WebSocketTest, AMessageBeforeAnOversizeHeaderIsStillDelivered)
{
    // A whole message and, in the same read, a header announcing too much:
    // the message goes out, then the connection closes as too big.
    auto ws = Open("ws://h/x");
    // Announces a message one byte past the limit.
    std::string header("\x81\x7f", 2);
    for (int shift = 56; shift >= 0; shift -= 8)
        header += static_cast<char>(((uint64_t(WebSocket::kMaxMessageBytes) + 1) >> shift) & 0xff);
    // Everything sits in one segment, so the client already holds the bad header when it delivers.
    // A message in one piece and one in two fragments stand before it.
    shared->incoming.push_back(ServerFrame(1, "first") + ServerFrame(1, "se", false) + ServerFrame(0, "cond") +
                               header + std::string(100, 'x'));
    Turn(*ws);
    EXPECT_EQ(ws->GetReadyState(), WebSocket::CLOSED);
    EXPECT_EQ(got.messages, (std::vector<std::string>{"first", "second"}));
    ASSERT_EQ(got.errors.size(), 1u);
    EXPECT_EQ(CloseCodeOf(Sent()), 1009);
}

TEST_F(WebSocketTest, APeerThatFloodsPingsAndNeverReadsIsDropped)
{
    // The peer reads nothing: one pong at most waits, the newest ping's.
    auto ws = Open("ws://h/x");
    // The socket accepts nothing, so the answers pile up unless the client limits them.
    shared->writeRoom = 0;
    std::string flood;
    for (int i = 0; i < 20000; ++i)
        flood += ServerFrame(9, std::to_string(i) + std::string(100, 'p'));
    for (size_t at = 0; at < flood.size(); at += 16384)
        shared->incoming.push_back(flood.substr(at, 16384));
    for (int turn = 0; turn < 10000 && !shared->incoming.empty(); ++turn) {
        Turn(*ws);
        // At most one full control frame may wait: 2 bytes of header, 4 of mask key and 125 of
        // payload.
        ASSERT_LE(ws->PendingSendBytes(), 2u + 4u + 125u);
    }
    EXPECT_TRUE(shared->incoming.empty());
    // Unread pongs alone do not count as a failure, so the connection stays open.
    EXPECT_EQ(ws->GetReadyState(), WebSocket::OPEN);
    shared->writeRoom = SIZE_MAX;
    Turn(*ws);
    auto pongs = Sent();
    ASSERT_EQ(pongs.size(), 1u);
    // The 19999 earlier pongs were replaced while waiting, each by the next, and the last ping's
    // answer is what goes out.
    EXPECT_EQ(pongs[0].payload, "19999" + std::string(100, 'p'));

    // A pong partly written stays whole; the next one queues behind it.
    got = Received();
    ws = Open("ws://h/x");
    // The pong for "one" takes 2 + 4 + 3 = 9 bytes. Three go out and six remain, and replacing it
    // now would leave a broken frame on the wire.
    shared->writeRoom = 3;
    shared->incoming.push_back(ServerFrame(9, "one"));
    Turn(*ws);
    shared->incoming.push_back(ServerFrame(9, "two") + ServerFrame(9, "three"));
    Turn(*ws);
    shared->writeRoom = SIZE_MAX;
    Turn(*ws);
    pongs = Sent();
    // "two" had not begun to go out, so "three" took its place, while the half-written "one" was
    // completed first.
    ASSERT_EQ(pongs.size(), 2u);
    EXPECT_EQ(pongs[0].payload, "one");
    EXPECT_EQ(pongs[1].payload, "three");

    // What else waits is capped: past the cap the connection is dropped
    // with an error of its own, and the owner reconnects as after a loss.
    got = Received();
    ws = Open("ws://h/x");
    shared->writeRoom = 0;
    const std::string text(60000, 's');
    // The loop runs until more text has been offered than the cap allows. The text that would pass
    // the cap is not queued, so the check on the pending bytes holds after every call.
    for (size_t queued = 0; queued <= WebSocket::kMaxSendBytes; queued += text.size()) {
        ws->SendText(text);
        ASSERT_LE(ws->PendingSendBytes(), WebSocket::kMaxSendBytes);
    }
    Turn(*ws);
    EXPECT_EQ(ws->GetReadyState(), WebSocket::CLOSED);
    ASSERT_EQ(got.errors.size(), 1u);
    // Passing the cap has a code of its own, apart from those for read and write failures.
    EXPECT_EQ(got.errors[0].code, 5);
    EXPECT_EQ(got.errors[0].message, "Send queue full");
    // The socket itself is closed too, without waiting for the queued text to go out.
    EXPECT_TRUE(shared->closed);
}

}  // namespace

// TCP and TLS byte sockets against the local stand-in services and small
// loopback listeners of the test's own.
#include <gtest/gtest.h>

#include "platform/basesocket.h"
#include "platform/scopedenv.h"
#include "platform/tcpsocket.h"
#include "platform/tlssocket.h"
#include "support/standinserver.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {

// A loopback listener that accepts nothing (the kernel completes the TCP
// handshake into its backlog) or hands accepted sockets to the test.
class Listener {
public:
    Listener()
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 8);
        socklen_t size = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(fd_); }
    int Port() const { return port_; }
    int Accept() { return accept(fd_, nullptr, nullptr); }

private:
    int fd_ = -1;
    int port_ = 0;
};

std::string ReadSome(BaseSocket& socket, const std::string& until, int timeoutMs)
{
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    while (got.find(until) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        int n = socket.Read(buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || !socket.WouldBlock())
            break;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return got;
}

class SocketTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new StandinServer;
        ASSERT_TRUE(server->Start()) << server->Log();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    static inline StandinServer* server = nullptr;
};

TEST_F(SocketTest, TlsVerifiesTheServerAndCarriesAnExchange)
{
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        TLSSocket socket;
        ASSERT_TRUE(socket.Connect(host, server->Port())) << socket.LastError();
        // A second Connect answers at once.
        EXPECT_TRUE(socket.Connect(host, server->Port()));
        std::string request = "GET /_standin/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
        ASSERT_EQ(socket.Write(request.data(), static_cast<int>(request.size())), static_cast<int>(request.size()));
        socket.SetNonBlocking();
        std::string reply = ReadSome(socket, "\"ok\"", 5000);
        EXPECT_NE(reply.find("HTTP/1.1 200"), std::string::npos) << reply;
        EXPECT_NE(reply.find("\"ok\""), std::string::npos) << reply;
    }
}

TEST_F(SocketTest, TlsRefusesAServerItDoesNotTrust)
{
    // Without the stand-in's CA its self-signed chain is not trusted.
    ScopedEnv env;
    env.Unset("MORVANTESKA_CA_FILE");
    TLSSocket socket;
    EXPECT_FALSE(socket.Connect("127.0.0.1", server->Port()));
    // The error (which the log shows too) gives the reason.
    EXPECT_NE(socket.LastError().find("certificate refused: "), std::string::npos) << socket.LastError();
    EXPECT_NE(socket.LastError().find("not correctly signed by the trusted CA"), std::string::npos)
        << socket.LastError();
    char byte = 0;
    EXPECT_LT(socket.Write(&byte, 1), 0);
}

TEST_F(SocketTest, TlsHandshakeWithASilentServerTimesOut)
{
    Listener silent;
    TLSSocket socket;
    socket.SetTimeoutMs(300);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(socket.Connect("127.0.0.1", silent.Port()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// Resumes the blocking steps however the test ends: the state is the process's.
struct ResumeAtEnd {
    ~ResumeAtEnd() { BaseSocket::ResumeBlockingSteps(); }
};

// The program's shut-down abandons the blocking steps that hold its workers:
// one under way ends at once however long its own limit (here none at all),
// a new one fails until they resume.
TEST(SocketAbandonTest, AbandonedBlockingStepsEndAndNewOnesFailUntilResumed)
{
    struct Case {
        const char* name;
        bool tls;  // the TLS handshake waits for the server's hello; plain, a read waits for a byte
    } cases[] = {{"TLS handshake", true}, {"plain read", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResumeAtEnd resume;
        Listener silent;
        std::unique_ptr<BaseSocket> socket = BaseSocket::Create(c.tls);
        socket->SetTimeoutMs(0);
        std::promise<bool> ended;
        std::thread waiter([&]() {
            bool done = socket->Connect("127.0.0.1", silent.Port());
            char byte = 0;
            if (done && !c.tls)
                done = socket->Read(&byte, 1) >= 0;
            ended.set_value(done);
        });
        // The server has the connection and says nothing: the step waits.
        const int accepted = silent.Accept();
        ASSERT_GE(accepted, 0);
        BaseSocket::AbandonBlockingSteps();
        std::future<bool> result = ended.get_future();
        const bool endedInTime = result.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        // Without the abandonment only the server's close would end it.
        close(accepted);
        waiter.join();
        EXPECT_TRUE(endedInTime) << "the step went on after the abandonment";
        EXPECT_FALSE(result.get()) << "an abandoned step reports failure";

        for (bool tls : {false, true}) {
            std::unique_ptr<BaseSocket> fresh = BaseSocket::Create(tls);
            EXPECT_FALSE(fresh->Connect("127.0.0.1", silent.Port())) << (tls ? "TLS" : "plain");
        }
        BaseSocket::ResumeBlockingSteps();
        TCPSocket again;
        EXPECT_TRUE(again.Connect("127.0.0.1", silent.Port()));
    }
}

// Reads exactly count bytes from a blocking descriptor; false on end or error.
bool ReadExactly(int fd, std::string& into, size_t count)
{
    char buffer[4096];
    while (count > 0) {
        ssize_t got = recv(fd, buffer, std::min(count, sizeof buffer), 0);
        if (got <= 0)
            return false;
        into.append(buffer, static_cast<size_t>(got));
        count -= static_cast<size_t>(got);
    }
    return true;
}

TEST(TlsVersionTest, AServerHelloBelowTls12IsRefused)
{
    // A server of our own that answers the client's hello with a hello of
    // the given version, then closes. With 1.2 the client goes on and fails
    // later for want of a certificate; with 1.0 or 1.1 it must refuse the
    // hello itself (mbedTLS's protocol version error, -0x6e80).
    struct Case {
        const char* name;
        unsigned char minor;
        bool refusedForItsVersion;
    } cases[] = {{"TLS 1.0", 1, true}, {"TLS 1.1", 2, true}, {"TLS 1.2", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listener listener;
        bool sawHello = false;
        std::thread server([&] {
            int fd = listener.Accept();
            if (fd < 0)
                return;
            timeval wait{10, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            std::string hello;
            if (ReadExactly(fd, hello, 5) && hello[0] == 0x16 &&
                ReadExactly(fd, hello, (static_cast<size_t>(static_cast<unsigned char>(hello[3])) << 8) |
                                           static_cast<unsigned char>(hello[4]))) {
                sawHello = hello[5] == 0x01;
                // ServerHello: version, 32 random bytes, no session id,
                // ECDHE-RSA-AES128-SHA, no compression.
                std::string body = {0x03, static_cast<char>(c.minor)};
                body += std::string(32, '\x5a');
                body += std::string("\x00\xc0\x13\x00", 4);
                std::string handshake = std::string("\x02\x00\x00", 3) + static_cast<char>(body.size()) + body;
                std::string record = std::string("\x16\x03", 2) + static_cast<char>(c.minor) + '\0' +
                                     static_cast<char>(handshake.size()) + handshake;
                send(fd, record.data(), record.size(), MSG_NOSIGNAL);
            }
            shutdown(fd, SHUT_WR);
            std::string rest;
            while (ReadExactly(fd, rest, 1)) {
            }
            close(fd);
        });
        std::string error;
        {
            // Gone (its descriptor closed) before the server is waited for.
            TLSSocket socket;
            socket.SetTimeoutMs(10000);
            EXPECT_FALSE(socket.Connect("127.0.0.1", listener.Port()));
            error = socket.LastError();
        }
        server.join();
        EXPECT_TRUE(sawHello);
        EXPECT_EQ(error.find("-0x6e80") != std::string::npos, c.refusedForItsVersion) << error;
    }
}

TEST(TcpSocketTest, ConnectsReadsWritesAndReportsClosing)
{
    Listener listener;
    TCPSocket socket;
    // "localhost" may list ::1 (nothing listens there) before 127.0.0.1.
    ASSERT_TRUE(socket.Connect("localhost", listener.Port()));
    EXPECT_TRUE(socket.Connect("localhost", listener.Port()));
    int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_EQ(socket.SetNonBlocking(), 0);

    char buffer[16];
    EXPECT_LT(socket.Read(buffer, sizeof buffer), 0);
    EXPECT_TRUE(socket.WouldBlock());
    ASSERT_EQ(socket.Write("ping", 4), 4);
    ASSERT_EQ(recv(peer, buffer, sizeof buffer, 0), 4);
    send(peer, "pong", 4, 0);
    EXPECT_EQ(ReadSome(socket, "pong", 2000), "pong");

    // A peer that takes nothing fills the buffers: the write would block.
    std::string chunk(65536, 'x');
    int result = 1;
    for (int i = 0; i < 2000 && result > 0; ++i)
        result = socket.Write(chunk.data(), static_cast<int>(chunk.size()));
    EXPECT_LT(result, 0);
    EXPECT_TRUE(socket.WouldBlock());

    close(peer);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int read = 0;
    for (int i = 0; i < 200; ++i) {
        read = socket.Read(buffer, sizeof buffer);
        if (read >= 0 || !socket.WouldBlock())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Unread data makes the close a reset, or it reads as the end.
    EXPECT_LE(read, 0);
    EXPECT_FALSE(socket.WouldBlock());
    socket.Close();
    EXPECT_LT(socket.Write("x", 1), 0);
}

TEST(TcpSocketTest, RefusedAddressFails)
{
    int port = 0;
    {
        Listener gone;
        port = gone.Port();
    }
    TCPSocket refused;
    EXPECT_FALSE(refused.Connect("127.0.0.1", port));
    EXPECT_NE(dynamic_cast<TLSSocket*>(BaseSocket::Create(true).get()), nullptr);
    EXPECT_NE(dynamic_cast<TCPSocket*>(BaseSocket::Create(false).get()), nullptr);
}

}  // namespace

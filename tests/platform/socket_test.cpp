// TCP and TLS byte sockets against the local stand-in services and small
// loopback listeners of the test's own.
#include <gtest/gtest.h>

#include "platform/basesocket.h"
#include "platform/scopedenv.h"
#include "platform/tcpsocket.h"
#include "platform/tlssocket.h"
#include "support/standinserver.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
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
    EXPECT_FALSE(socket.LastError().empty());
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

// The libcurl exchange against the stand-in services and a loopback server of
// the test's own: which redirects are followed, what goes with them, and
// replies that declare more than the request accepts.
#include <gtest/gtest.h>

#include "platform/httpexchange.h"
#include "platform/scopedenv.h"
#include "support/rawserver.h"
#include "support/standinserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace {

class ExchangeTest : public ::testing::Test {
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
    void SetUp() override { ASSERT_TRUE(server->Clear()); }

    static HttpExchange::Request Request(const std::string& url, bool post = false)
    {
        HttpExchange::Request request;
        request.url = url;
        request.post = post;
        request.headerLines = {"X-Token: secret-token"};
        // Generous: a handshake on a loaded machine under the sanitizers
        // can take seconds, and no test here is about these two limits.
        request.timeouts.connectMs = 60000;
        request.timeouts.stallMs = 60000;
        if (post) {
            static const char kBody[] = "user=demo&secret=app-secret";
            request.body = kBody;
            request.bodySize = sizeof kBody - 1;
        }
        return request;
    }

    static inline StandinServer* server = nullptr;
};

TEST_F(ExchangeTest, RedirectsAreFollowedOnlyToTheSameSchemeHostAndPort)
{
    RawServer elsewhere("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nleaked");
    ASSERT_GT(elsewhere.Port(), 0);
    const std::string port = std::to_string(server->Port());
    struct Case {
        const char* name;
        std::string location;
        bool followed;
    } cases[] = {
        {"a path on the same server", "/there", true},
        {"the same server written out", "https://127.0.0.1:" + port + "/there", true},
        {"another host name for it", "https://localhost:" + port + "/there", false},
        {"another port", "https://127.0.0.1:" + std::to_string(elsewhere.Port()) + "/there", false},
        {"plain http", "http://127.0.0.1:" + std::to_string(elsewhere.Port()) + "/there", false},
        {"user information", "https://someone@127.0.0.1:" + port + "/there", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server->Clear());
        ASSERT_TRUE(server->ScriptReply("/moved", R"({"status": 302, "headers": {"Location": ")" + c.location + R"("}})"));
        ASSERT_TRUE(server->ScriptReply("/there", R"({"body": "arrived"})"));
        HttpExchange::Reply reply;
        HttpExchange::Perform(Request(server->Url("/moved")), reply);
        auto there = server->Requests("/there");
        if (c.followed) {
            EXPECT_EQ(reply.status, 200);
            EXPECT_EQ(std::string(reply.body.begin(), reply.body.end()), "arrived");
            ASSERT_EQ(there.size(), 1u);
            EXPECT_EQ(there[0].Header("X-Token"), "secret-token");
        } else {
            // The redirect is the reply; nothing reached the other address.
            EXPECT_EQ(reply.status, 302);
            EXPECT_TRUE(there.empty());
        }
    }
    EXPECT_EQ(elsewhere.Connections(), 0);
}

TEST_F(ExchangeTest, ABodyIsNeverPostedTwice)
{
    struct Case {
        int status;
        bool followedWithGet;
    } cases[] = {{301, true}, {302, true}, {303, true}, {307, false}, {308, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ASSERT_TRUE(server->Clear());
        ASSERT_TRUE(server->ScriptReply("/signin", "{\"status\": " + std::to_string(c.status) +
                                                       R"(, "headers": {"Location": "/there"}})"));
        ASSERT_TRUE(server->ScriptReply("/there", R"({"body": "arrived"})"));
        HttpExchange::Reply reply;
        HttpExchange::Perform(Request(server->Url("/signin"), true), reply);
        auto signin = server->Requests("/signin");
        ASSERT_EQ(signin.size(), 1u);
        EXPECT_EQ(signin[0].method, "POST");
        EXPECT_EQ(signin[0].body, "user=demo&secret=app-secret");
        auto there = server->Requests("/there");
        if (c.followedWithGet) {
            EXPECT_EQ(reply.status, 200);
            ASSERT_EQ(there.size(), 1u);
            EXPECT_EQ(there[0].method, "GET");
            EXPECT_EQ(there[0].body, "");
        } else {
            EXPECT_EQ(reply.status, c.status);
            EXPECT_TRUE(there.empty());
        }
    }
}

// A redirect's own page (servers write "moved here" texts) is no part of the
// reply: the body is the last address's alone, however many hops led there.
TEST_F(ExchangeTest, TheBodyIsTheLastAddressesAlone)
{
    struct Case {
        int hops;
        const char* finalBody;
    } cases[] = {{1, "arrived"}, {1, ""}, {3, "arrived"}, {3, ""}, {4, "x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hops << " hops to \"" << c.finalBody << "\"");
        ASSERT_TRUE(server->Clear());
        for (int i = 0; i < c.hops; ++i)
            ASSERT_TRUE(server->ScriptReply("/page" + std::to_string(i),
                                            R"({"status": 302, "body": "moved to page )" + std::to_string(i + 1) +
                                                R"(", "headers": {"Location": "/page)" + std::to_string(i + 1) +
                                                R"("}})"));
        ASSERT_TRUE(server->ScriptReply("/page" + std::to_string(c.hops),
                                        std::string(R"({"body": ")") + c.finalBody + R"("})"));
        HttpExchange::Reply reply;
        EXPECT_TRUE(HttpExchange::Perform(Request(server->Url("/page0")), reply)) << reply.error;
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(std::string(reply.body.begin(), reply.body.end()), c.finalBody);
        EXPECT_EQ(server->Requests("/page" + std::to_string(c.hops)).size(), 1u);
    }
}

TEST_F(ExchangeTest, RedirectsEndAfterFive)
{
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(server->ScriptReply("/hop" + std::to_string(i),
                                        R"({"status": 302, "headers": {"Location": "/hop)" + std::to_string(i + 1) +
                                            R"("}})"));
    ASSERT_TRUE(server->ScriptReply("/hop5", R"({"body": "fifth"})"));
    HttpExchange::Reply reply;
    EXPECT_TRUE(HttpExchange::Perform(Request(server->Url("/hop0")), reply)) << reply.error;
    EXPECT_EQ(std::string(reply.body.begin(), reply.body.end()), "fifth");

    ASSERT_TRUE(server->ScriptReply("/hop5", R"({"status": 302, "headers": {"Location": "/hop6"}})"));
    EXPECT_FALSE(HttpExchange::Perform(Request(server->Url("/hop0")), reply));
    EXPECT_TRUE(server->Requests("/hop6").empty());
}

TEST_F(ExchangeTest, ADeclaredLengthOverTheLimitIsRefusedBeforeTheBody)
{
    struct Case {
        const char* name;
        const char* length;
    } cases[] = {{"2 GB", "2147483648"}, {"one byte over", "65537"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The body that follows is real (256 KiB), so a client that reads
        // before it refuses has bytes to read.
        RawServer big(std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: ") + c.length +
                          "\r\n\r\n" + std::string(256 * 1024, 'b'));
        ASSERT_GT(big.Port(), 0);
        HttpExchange::Request request = Request("http://127.0.0.1:" + std::to_string(big.Port()) + "/big");
        request.maxReplyBytes = 64 * 1024;
        int64_t received = 0;
        request.downloadProgress = [&](int64_t done, int64_t) { received = std::max(received, done); };
        HttpExchange::Reply reply;
        EXPECT_FALSE(HttpExchange::Perform(request, reply));
        EXPECT_FALSE(reply.complete);
        EXPECT_EQ(received, 0);
        EXPECT_TRUE(reply.body.empty());
        EXPECT_EQ(reply.error, "declared reply length over the limit");
    }

    // At the limit exactly, the reply is read.
    RawServer fits("HTTP/1.1 200 OK\r\nContent-Length: 65536\r\nConnection: close\r\n\r\n" + std::string(64 * 1024, 'b'));
    HttpExchange::Request request = Request("http://127.0.0.1:" + std::to_string(fits.Port()) + "/fits");
    request.maxReplyBytes = 64 * 1024;
    HttpExchange::Reply reply;
    EXPECT_TRUE(HttpExchange::Perform(request, reply)) << reply.error;
    EXPECT_EQ(reply.body.size(), 64u * 1024);
}

}  // namespace

namespace {

// A chunked body that goes on for far longer than the request accepts.
std::string EndlessChunkedReply()
{
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
    std::string chunk = "1000\r\n" + std::string(0x1000, 'c') + "\r\n";
    for (int i = 0; i < 1024; ++i)   // 4 MiB and no last chunk
        reply += chunk;
    return reply;
}

TEST_F(ExchangeTest, RepliesEndAtTheirLimitAndTheirDeadline)
{
    RawServer endless(EndlessChunkedReply());
    // A byte every half second: never a stall, never an end.
    RawServer trickle("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000\r\n\r\n" +
                          std::string(1000, 't'),
                      false, 500);
    struct Case {
        const char* name;
        std::string url;
        size_t limit;
        int totalMs;
        std::string error;
    } cases[] = {
        {"endless chunked body", endless.Url("/endless"), 64 * 1024, 0, "reply too long"},
        {"trickling body", trickle.Url("/trickle"), 64 * 1024, 2000, "reply not complete within 2000 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpExchange::Request request = Request(c.url);
        request.maxReplyBytes = c.limit;
        request.timeouts.totalMs = c.totalMs;
        int64_t received = 0;
        request.downloadProgress = [&](int64_t done, int64_t) { received = std::max(received, done); };
        HttpExchange::Reply reply;
        EXPECT_FALSE(HttpExchange::Perform(request, reply));
        EXPECT_FALSE(reply.complete);
        EXPECT_EQ(reply.error, c.error);
        EXPECT_LE(received, static_cast<int64_t>(c.limit));
        EXPECT_LE(reply.body.size(), c.limit);
    }
}

// A certificate that is not trusted fails with the reason, not only that
// the peer was refused.
TEST_F(ExchangeTest, ARefusedCertificateSaysWhy)
{
    ASSERT_TRUE(server->ScriptReply("/t", R"({"body": "secret"})"));
    HttpExchange::Reply reply;
    {
        ScopedEnv env;
        env.Unset("MORVANTESKA_CA_FILE");
        EXPECT_FALSE(HttpExchange::Perform(Request(server->Url("/t")), reply));
    }
    EXPECT_NE(reply.error.find("certificate"), std::string::npos) << reply.error;
    EXPECT_NE(reply.error.find(": "), std::string::npos) << reply.error;
    EXPECT_TRUE(server->Requests("/t").empty());
}

}  // namespace

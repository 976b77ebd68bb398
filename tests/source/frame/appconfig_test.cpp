/*
 * Pins down the build constants and server addresses that the application configuration hands out,
 * and how two environment variables change them. One table of getters with their expected schemes
 * and paths drives the address tests, which compare whole URLs, so a changed path has to be
 * changed in the table as well. The getters are called again after each change of a variable and
 * must answer by its present value, so a value cached at the first call would fail here.
 */
#include "source/frame/appconfig.h"
#include "source/frame/stringids.h"

#include "platform/scopedenv.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

struct Address {
    const char* name;
    std::function<std::string()> get;
    const char* scheme;
    const char* path;
};

// Paths are compared to the last character, trailing slash included; an empty one means that the
// URL ends right after its host.
const Address kAddresses[] = {
    {"management", AppConfig::GetManagementApiUrl, "https", "/VorlexApi/dataTrans.do"},
    {"data centre", AppConfig::GetDataCenterApiUrl, "https", "/kez2-api/"},
    {"futures feed", AppConfig::GetFuturesFeedUrl, "wss", "/kez2-taifex/portfolio/websocket"},
    {"real-time feed", AppConfig::GetRealtimeFeedUrl, "wss", "/kez2-realtime/portfolio/websocket"},
    {"warrant feed", AppConfig::GetWarrantFeedUrl, "wss", "/warrant-realtime/portfolio/websocket"},
    {"School API", AppConfig::GetSchoolApiUrl, "https", "/schoolApi/dataTrans.do"},
    {"School feed", AppConfig::GetSchoolFeedUrl, "wss", "/schoolWebSocket/chat/websocket"},
    {"School feed endpoints", AppConfig::GetSchoolFeedHttpBase, "https", "/schoolWebSocket/"},
    {"file server", AppConfig::GetFileServerUrl, "https", "/files/"},
    {"media service", AppConfig::GetMediaServiceUrl, "https", ""},
    {"crash upload", AppConfig::GetCrashUploadUrl, "https", "/ZandoApi/api/uploadDumpFile.do"},
};

// The host part of "scheme://host/path".
std::string HostOf(const std::string& url)
{
    size_t start = url.find("://");
    if (start == std::string::npos)
        return {};
    start += 3;
    return url.substr(start, url.find('/', start) - start);
}

TEST(AppConfig, BuildConstants)
{
    EXPECT_FALSE(AppConfig::UsesTestServers());
    EXPECT_EQ(AppConfig::GetVersion(), "2.0.3");
    EXPECT_EQ(AppConfig::GetProductId(), "A01");
    EXPECT_EQ(StringId::kAppTitle, 10000);
    // Only length and alphabet are checked for the id and the secret, so either can be replaced by
    // one of the same form without a change here.
    EXPECT_EQ(AppConfig::GetAppId().size(), 17u);
    EXPECT_EQ(AppConfig::GetAppId().find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(AppConfig::GetAppSecret().size(), 32u);
    EXPECT_EQ(AppConfig::GetAppSecret().find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(AppConfig, AddressesKeepTheirSchemesAndPaths)
{
    ScopedEnv env;
    // An override set in the shell that runs the tests would otherwise take the place of the
    // built-in hosts.
    env.Unset("MORVANTESKA_HOST");
    for (const Address& a : kAddresses) {
        SCOPED_TRACE(a.name);
        std::string url = a.get();
        std::string host = HostOf(url);
        EXPECT_FALSE(host.empty());
        // The host is taken from the URL itself, so the test names no server and still notices a
        // stray part between host and path.
        EXPECT_EQ(url, std::string(a.scheme) + "://" + host + a.path);
    }
    // Operation paths are appended to the data-centre base without a separator.
    EXPECT_EQ(AppConfig::GetDataCenterApiUrl().back(), '/');
}

TEST(AppConfig, HostOverrideReplacesHostAndPortOfEveryAddress)
{
    ScopedEnv env;
    // With a port, without one, and an IPv6 address whose inner colons must not be taken for the
    // start of a port.
    for (const char* host : {"127.0.0.1:8443", "localhost", "[::1]:9443"}) {
        SCOPED_TRACE(host);
        env.Set("MORVANTESKA_HOST", host);
        for (const Address& a : kAddresses) {
            SCOPED_TRACE(a.name);
            EXPECT_EQ(a.get(), std::string(a.scheme) + "://" + host + a.path);
        }
    }
    // A refused override never gives way to the built-in hosts: a user who
    // named one server is never sent to another, so there is no address at all.
    for (const char* bad : {"host/evil", "host:99999", "a b", "user@127.0.0.1:8443", "127.0.0.1:8443\r\n"}) {
        // In turn: a path after the host, a port above 65535, a space, a user part, and a line
        // break at the end.
        SCOPED_TRACE(bad);
        env.Set("MORVANTESKA_HOST", bad);
        for (const Address& a : kAddresses) {
            SCOPED_TRACE(a.name);
            EXPECT_EQ(a.get(), "");
        }
    }
    // An empty one is as none: the built-in hosts.
    env.Unset("MORVANTESKA_HOST");
    // Read while the variable is unset, so that the comparison needs no literal host.
    std::string builtIn = AppConfig::GetManagementApiUrl();
    env.Set("MORVANTESKA_HOST", "");
    EXPECT_EQ(AppConfig::GetManagementApiUrl(), builtIn);
}

TEST(AppConfig, ExtraCertificateFile)
{
    ScopedEnv env;
    env.Unset("MORVANTESKA_CA_FILE");
    EXPECT_EQ(AppConfig::GetExtraCaFile(), "");
    // The test does not create this file: the path has to come back as given, whether or not
    // anything is there.
    env.Set("MORVANTESKA_CA_FILE", "/tmp/standin-ca.pem");
    EXPECT_EQ(AppConfig::GetExtraCaFile(), "/tmp/standin-ca.pem");
}

}  // namespace

#include "platform/serverenvironment.h"

#include "platform/scopedenv.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerEnvironment, AuthorityRules)
{
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"127.0.0.1:8443", true},  {"localhost", true},        {"stand-in.example:443", true},
        {"[::1]:8443", true},      {"[::1]", true},            {"host_1", true},
        {"", false},               {":8443", false},           {"host:", false},
        {"host:0", false},         {"host:65536", false},      {"host:99999999", false},
        {"host:84a3", false},      {"host/path", false},       {"user@host", false},
        {"host name", false},      {"http://host", false},     {"[::1", false},
        {"[::1]8443", false},      {"[zz::1]:1", false},       {"host:1:2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerEnvironment::IsValidAuthority(c.text), c.valid) << c.text;
    EXPECT_FALSE(ServerEnvironment::IsValidAuthority(std::string(300, 'a')));
}

TEST(ServerEnvironment, ARefusedHostSaysWhy)
{
    struct Case {
        const char* name;
        std::string text;
        const char* why;  // "" for an accepted one
    } cases[] = {
        {"host and port", "127.0.0.1:8443", ""},
        {"IPv6 literal", "[::1]:8443", ""},
        {"name alone", "stand-in.example", ""},
        {"100 KB long", std::string(100 * 1024, 'a'), "longer than"},
        {"254-letter host", std::string(254, 'a') + ":443", "longer than"},
        {"CR/LF", "127.0.0.1:8443\r\nX-Evil: 1", "control character"},
        {"line feed alone", "evil.example\n", "control character"},
        {"user information", "user@127.0.0.1:8443", "user information"},
        {"user and password", "user:pw@host", "user information"},
        {"empty port", "host:", "no port"},
        {"port 0", "host:0", "port"},
        {"port out of range", "host:65536", "port"},
        {"port not a number", "host:84a3", "port"},
        {"two ports", "host:1:2", "port"},
        {"no host", ":8443", "no host"},
        {"path", "host/path", "character"},
        {"scheme", "https://host", "scheme"},
        {"blank", "host name", "character"},
        {"unclosed IPv6", "[::1", "IPv6"},
        {"IPv6 not hexadecimal", "[zz::1]:1", "IPv6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why = ServerEnvironment::AuthorityProblem(c.text);
        if (*c.why == '\0') {
            EXPECT_EQ(why, "");
            EXPECT_TRUE(ServerEnvironment::IsValidAuthority(c.text));
            continue;
        }
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_FALSE(ServerEnvironment::IsValidAuthority(c.text));
        // The value itself is never echoed whole: it may be huge or hold line breaks.
        EXPECT_LT(why.size(), 200u) << why;
        EXPECT_EQ(why.find_first_of("\r\n"), std::string::npos) << why;
    }
}

TEST(ServerEnvironment, ARefusedOverrideIsNeverDroppedWithoutAWord)
{
    ScopedEnv env;
    std::string why = "unchanged";
    env.Unset("MORVANTESKA_HOST");
    EXPECT_FALSE(ServerEnvironment::HostOverrideRefused(&why));
    EXPECT_EQ(why, "");
    // Set but empty is as unset: the built-in hosts.
    env.Set("MORVANTESKA_HOST", "");
    EXPECT_FALSE(ServerEnvironment::HostOverrideRefused(&why));
    env.Set("MORVANTESKA_HOST", "127.0.0.1:8443");
    EXPECT_FALSE(ServerEnvironment::HostOverrideRefused(&why));
    env.Set("MORVANTESKA_HOST", "user@127.0.0.1:8443");
    EXPECT_TRUE(ServerEnvironment::HostOverrideRefused(&why));
    EXPECT_NE(why.find("MORVANTESKA_HOST"), std::string::npos) << why;
    EXPECT_NE(why.find("user information"), std::string::npos) << why;
    EXPECT_EQ(ServerEnvironment::HostOverride(), "");
}

TEST(ServerEnvironment, ReadsTheVariables)
{
    ScopedEnv env;
    env.Unset("MORVANTESKA_HOST");
    env.Unset("MORVANTESKA_CA_FILE");
    EXPECT_EQ(ServerEnvironment::HostOverride(), "");
    EXPECT_EQ(ServerEnvironment::ExtraCaFile(), "");
    env.Set("MORVANTESKA_HOST", "127.0.0.1:8443");
    env.Set("MORVANTESKA_CA_FILE", "/tmp/test-ca.pem");
    EXPECT_EQ(ServerEnvironment::HostOverride(), "127.0.0.1:8443");
    EXPECT_EQ(ServerEnvironment::ExtraCaFile(), "/tmp/test-ca.pem");
    // A malformed value is not pasted into addresses.
    env.Set("MORVANTESKA_HOST", "evil.example/x?y=");
    EXPECT_EQ(ServerEnvironment::HostOverride(), "");
}

}  // namespace

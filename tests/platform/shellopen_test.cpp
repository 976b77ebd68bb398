// Opening addresses and our own files with the desktop's handler: what is
// accepted, what the launcher receives, and xdg-open started without a shell.
#include <gtest/gtest.h>

#include "platform/scopedenv.h"
#include "platform/shellopen.h"
#include "platform/userdirs.h"
#include "support/tempfolder.h"

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points TEMP at a scratch folder, so the per-user folder the tests use is not the real one. A
// test then either replaces the start with SetLauncher or keeps the real start and lets it find
// FakeXdgOpen's script on PATH.
class ShellOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TEMP has to be set before the folder is asked for. perUser is then the scratch folder
        // plus /Morvanteska, which is why the tests write their own files under that name.
        env.Set("TEMP", folder.Path());
        perUser = UserDirs::PerUserFolder();
        ASSERT_FALSE(perUser.empty());
    }
    // The launcher is shared by the whole process and a test's lambda refers to that test's
    // locals, so it must not outlive the test.
    void TearDown() override { ShellOpen::SetLauncher(nullptr); }

    // An xdg-open of our own first on PATH: it writes its arguments, one a
    // line, to a file and ends with status.
    std::string FakeXdgOpen(const std::string& body)
    {
        std::string bin = folder / "bin";
        std::filesystem::create_directories(bin);
        std::string script = folder.Write("bin/xdg-open", "#!/bin/sh\n" + body + "\n");
        chmod(script.c_str(), 0755);
        env.Set("PATH", bin + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"));
        return folder / "args.txt";
    }

    TempFolder folder;
    ScopedEnv env;
    std::string perUser;
};

TEST_F(ShellOpenTest, AcceptsWebAddressesAndOnlyOurOwnFiles)
{
    std::string inside = folder.Write("Morvanteska/notes/page.html", "<p></p>");
    std::string outside = folder.Write("elsewhere/page.html", "<p></p>");
    // The path starts with the same characters as the per-user folder, so a bare prefix comparison
    // would let it in.
    std::string sibling = folder.Write("Morvanteska2/page.html", "<p></p>");
    std::filesystem::create_symlink(outside, perUser + "/link.html");
    struct Case {
        std::string target;
        bool allowed;
    } cases[] = {
        {"https://x.example/a?b=c", true},
        {"http://127.0.0.1:8443/", true},
        {inside, true},
        {perUser, true},
        {perUser + "/notes/../notes/page.html", true},
        {outside, false},
        {sibling, false},
        {perUser + "/link.html", false},    // a link that leads out
        {perUser + "/../elsewhere/page.html", false},
        {perUser + "/missing.html", false},
        {"file://" + inside, false},
        {"javascript:alert(1)", false},
        {"mailto:a@b.example", false},
        {"", false},
        {"-https://x.example", false},
        {"https://x.example/\r\n", false},
        {"https://x.example/\x7f", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(ShellOpen::IsAllowed(c.target, perUser), c.allowed);
    }
}

TEST_F(ShellOpenTest, TheLauncherGetsAcceptedTargetsExactlyAndNothingElse)
{
    std::vector<std::string> launched;
    bool answer = true;
    ShellOpen::SetLauncher([&](const std::string& target) {
        launched.push_back(target);
        return answer;
    });
    std::string own = folder.Write("Morvanteska/page.html", "x");
    EXPECT_TRUE(ShellOpen::Open("https://x.example/a b?c=d&e=f"));
    EXPECT_TRUE(ShellOpen::Open(own));
    EXPECT_FALSE(ShellOpen::Open("javascript:alert(1)"));
    EXPECT_FALSE(ShellOpen::Open(folder / "elsewhere.html"));
    answer = false;
    EXPECT_FALSE(ShellOpen::Open("https://x.example/"));
    // The last address is listed although its Open failed: the launcher was asked and answered
    // false.
    EXPECT_EQ(launched, (std::vector<std::string>{"https://x.example/a b?c=d&e=f", own, "https://x.example/"}));
}

TEST_F(ShellOpenTest, XdgOpenGetsTheTargetAsOneArgumentWithoutAShell)
{
    std::string args = FakeXdgOpen("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + (folder / "args.txt") +
                                   "\"");
    // A shell would split this at the space and run touch and id. Passed on whole, it comes back
    // as the single line compared below.
    const std::string url = "https://x.example/a b;$(touch " + (folder / "pwned") + ")`id`|cat&x=1";
    EXPECT_TRUE(ShellOpen::Open(url));
    EXPECT_EQ(TempFolder::Read(args), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
}

TEST_F(ShellOpenTest, XdgOpenFailingOrMissingIsAFailure)
{
    FakeXdgOpen("exit 4");
    // Open can learn of status 4 only by waiting for the script to end.
    EXPECT_FALSE(ShellOpen::Open("https://x.example/"));
    // PATH is replaced here, not extended, so an installed xdg-open is not found either.
    env.Set("PATH", folder / "nothing-here");
    EXPECT_FALSE(ShellOpen::Open("https://x.example/"));
}

TEST_F(ShellOpenTest, AHandlerThatKeepsRunningDoesNotHoldTheCaller)
{
    // Without a desktop, xdg-open may run the browser in the foreground.
    FakeXdgOpen("sleep 4");
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ShellOpen::Open("https://x.example/"));
    // The script sleeps 4 seconds, so a caller held until its end would miss the 3 second limit. A
    // handler still running counts as success.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

} // namespace

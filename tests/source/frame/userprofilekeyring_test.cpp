// The remembered password against the desktop's real password store: a
// session bus of its own (dbus-run-session) with GNOME Keyring unlocked for
// the test, and the same profile without any session bus.
#include <gtest/gtest.h>

#include "Vexo/crypto/base64.h"
#include "platform/scopedenv.h"
#include "platform/secretstore.h"
#include "source/frame/userprofile.h"
#include "support/tempfolder.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kInSession[] = "MORV_IN_KEYRING_SESSION";
const char kAccount[] = "0912345678";
const char kPassword[] = "Kx7+h/78=pw";

bool OnPath(const char* program)
{
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The password as the file would hold it: URL-safe Base64 and the standard form.
std::vector<std::string> Traces()
{
    std::string urlSafe = Base64UrlEncode(kPassword, static_cast<uint32_t>(sizeof kPassword - 1));
    std::string standard = urlSafe;
    for (char& c : standard)
        c = c == '-' ? '+' : c == '_' ? '/' : c;
    return {kPassword, urlSafe, standard};
}

// Every file under folder that holds the password in any form.
std::vector<std::string> FilesHoldingThePassword(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::string bytes = TempFolder::Read(entry.path().string());
        for (const std::string& trace : Traces())
            if (bytes.find(trace) != std::string::npos)
                found.push_back(entry.path().string() + " holds " + trace);
    }
    return found;
}

// Runs the current test again in a new session bus with an unlocked keyring
// whose files live in a scratch home; true when it passed there.
bool PassesInKeyringSession(const TempFolder& home)
{
    std::string runtime = home / "run";
    mkdir(runtime.c_str(), 0700);
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string(test->test_suite_name()) + "." + test->name();
    std::error_code error;
    std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (self.empty())
        return false;
    pid_t pid = fork();
    if (pid == 0) {
        setenv(kInSession, "1", 1);
        setenv("HOME", home.Path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        const char* script =
            "printf 'test keyring' | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 3; "
            "exec \"$0\" --gtest_filter=\"$1\"";
        execlp("timeout", "timeout", "120", "dbus-run-session", "--", "sh", "-c", script, self.c_str(),
               filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class UserProfileKeyring : public ::testing::Test {
protected:
    // True in the session; otherwise the test has run in one (or been skipped).
    bool InSession()
    {
        if (std::getenv(kInSession))
            return true;
        if (!OnPath("dbus-run-session") || !OnPath("gnome-keyring-daemon")) {
            skipped = true;
            return false;
        }
        TempFolder home;
        EXPECT_TRUE(PassesInKeyringSession(home)) << "failed inside its keyring session (output above)";
        return false;
    }

    bool skipped = false;
    TempFolder folder;
};

TEST_F(UserProfileKeyring, ARememberedPasswordLeavesNoTraceInAnyFileTheProfileWrote)
{
    if (!InSession()) {
        if (skipped)
            GTEST_SKIP() << "needs dbus-run-session and gnome-keyring (tools/setup)";
        return;
    }
    ASSERT_TRUE(SecretStore::HasSessionBus());
    std::string path = folder / UserProfile::kFileName;
    {
        // What the login screen leaves after a sign-in with both boxes on.
        UserProfile profile(folder.Path());
        profile.Load(path);
        profile.SaveAccount = profile.SavePassword = true;
        profile.Account = kAccount;
        profile.Password = kPassword;
        ASSERT_TRUE(profile.Save());
        profile.SearchHistory = {"2330"};
        ASSERT_TRUE(profile.Save());
    }
    EXPECT_EQ(FilesHoldingThePassword(folder.Path()), std::vector<std::string>{});
    std::string kept;
    ASSERT_TRUE(SecretStore::Lookup(kAccount, kept));
    EXPECT_EQ(kept, kPassword);

    // The next start finds it again by the account.
    UserProfile next(folder.Path());
    ASSERT_TRUE(next.Load(path));
    EXPECT_EQ(next.Account, kAccount);
    EXPECT_EQ(next.Password, kPassword);

    // Turning "remember the password" off takes it out of the store.
    next.SavePassword = false;
    ASSERT_TRUE(next.Save());
    EXPECT_FALSE(SecretStore::Lookup(kAccount, kept));
}

TEST_F(UserProfileKeyring, AnOldProfilesPasswordMovesIntoTheStore)
{
    if (!InSession()) {
        if (skipped)
            GTEST_SKIP() << "needs dbus-run-session and gnome-keyring (tools/setup)";
        return;
    }
    std::string encoded = Base64UrlEncode(kPassword, static_cast<uint32_t>(sizeof kPassword - 1));
    std::string path = folder.Write(UserProfile::kFileName,
                                    "<?xml version='1.0'?>\r\n<Profile><SaveAccount>1</SaveAccount>"
                                    "<SavePassword>1</SavePassword><Account>MDkxMjM0NTY3OA</Account><Password>" +
                                        encoded + "</Password></Profile>\r\n");
    UserProfile profile(folder.Path());
    ASSERT_TRUE(profile.Load(path));
    ASSERT_EQ(profile.Password, kPassword);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(FilesHoldingThePassword(folder.Path()), std::vector<std::string>{});
    std::string kept;
    ASSERT_TRUE(SecretStore::Lookup(kAccount, kept));
    EXPECT_EQ(kept, kPassword);
}

// A bare X session or a headless run: no session bus, so no store is asked
// (and none is started); the password stays in the profile, which only this
// user can read.
TEST(UserProfileWithoutABus, ThePasswordStaysInThePrivateProfile)
{
    ScopedEnv env;
    env.Unset("DBUS_SESSION_BUS_ADDRESS");
    env.Unset("XDG_RUNTIME_DIR");
    ASSERT_FALSE(SecretStore::HasSessionBus());
    TempFolder folder;
    chmod(folder.Path().c_str(), 0700);
    std::string path = folder / UserProfile::kFileName;
    UserProfile profile(folder.Path());
    profile.filePath = path;
    profile.SaveAccount = profile.SavePassword = true;
    profile.Account = kAccount;
    profile.Password = kPassword;
    ASSERT_TRUE(profile.Save());
    EXPECT_NE(TempFolder::Read(path).find(Traces()[1]), std::string::npos);
    struct stat info{};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    UserProfile next(folder.Path());
    ASSERT_TRUE(next.Load(path));
    EXPECT_EQ(next.Password, kPassword);
    // Nothing asked the store, so its library (and GLib behind it) was never
    // loaded into the process: a start without a bus does not pay for it.
    EXPECT_EQ(dlopen("libsecret-1.so.0", RTLD_LAZY | RTLD_NOLOAD), nullptr);
}

}  // namespace

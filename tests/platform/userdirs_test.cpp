/*
 * Checks how UserDirs turns HOME, TEMP and the XDG variables into folder paths, and how it makes
 * the per-user folder private or refuses it. The fixture first points HOME at a scratch folder and
 * clears the other variables; a test then sets what its case needs. PerUserFolderPath gives just
 * the path, while PerUserFolder also makes the folder and answers with an empty string when it
 * cannot be used. Tests whose path lies outside the scratch folder ask for the path alone.
 */
#include "platform/userdirs.h"

#include "platform/scopedenv.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A path that cannot be read gives 0, which fails the comparisons with 0700. The mask keeps the
// permission, set-id and sticky bits and drops the file type.
mode_t ModeOf(const std::string& path)
{
    struct stat info{};
    if (stat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

class UserDirsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.Set("HOME", folder / "home");
        env.Unset("TEMP");
        env.Unset("XDG_CACHE_HOME");
        env.Unset("XDG_CONFIG_HOME");
    }

    TempFolder folder;
    ScopedEnv env;
};

struct FolderCase {
    const char* name;
    const char* temp;       // nullptr: unset; a leading '@' stands for the scratch folder
    const char* cacheHome;  // same
    const char* expected;   // '@' stands for the scratch folder
};

std::string Expand(const std::string& text, const std::string& root)
{
    // With root /x, "@/tmp" becomes /x/tmp. Empty text stays empty, so a case can set a variable
    // to nothing.
    if (!text.empty() && text[0] == '@')
        return root + text.substr(1);
    return text;
}

// A folder from the environment loses its trailing slashes, but the root
// folder stays the root: it is a folder, not an unset value.
TEST_F(UserDirsTest, EnvironmentFoldersLoseTrailingSlashesButTheRootStays)
{
    struct Case {
        const char* home;
        const char* configHome;  // nullptr: unset
        const char* temp;        // nullptr: unset
        const char* expectedHome;
        const char* expectedConfig;
        const char* expectedPerUser;
    } cases[] = {
        {"/", nullptr, nullptr, "/", "/.config", "/.cache/Morvanteska"},
        {"//", nullptr, nullptr, "/", "/.config", "/.cache/Morvanteska"},
        {"/home/u//", nullptr, nullptr, "/home/u", "/home/u/.config", "/home/u/.cache/Morvanteska"},
        {"/home/u", "/", "/", "/home/u", "/", "/Morvanteska"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "HOME=" << c.home << " XDG_CONFIG_HOME=" << (c.configHome ? c.configHome : "-")
                                        << " TEMP=" << (c.temp ? c.temp : "-"));
        // Made anew each round, so that one case's variables are undone before the next and an
        // unset one falls back to the fixture's state.
        ScopedEnv local;
        local.Set("HOME", c.home);
        if (c.configHome)
            local.Set("XDG_CONFIG_HOME", c.configHome);
        if (c.temp)
            local.Set("TEMP", c.temp);
        EXPECT_EQ(UserDirs::Home(), c.expectedHome);
        EXPECT_EQ(UserDirs::ConfigHome(), c.expectedConfig);
        // PerUserFolder would try to make these folders, such as /Morvanteska in the last case.
        EXPECT_EQ(UserDirs::PerUserFolderPath(), c.expectedPerUser);
    }
}

TEST_F(UserDirsTest, PerUserFolderFollowsTempThenCacheAndIsNeverRelative)
{
    const FolderCase cases[] = {
        {"temp set", "@/tmp", nullptr, "@/tmp/Morvanteska"},
        {"temp with trailing slash", "@/tmp/", nullptr, "@/tmp/Morvanteska"},
        {"temp unset: XDG cache", nullptr, "@/cache", "@/cache/Morvanteska"},
        {"temp unset, no XDG: ~/.cache", nullptr, nullptr, "@/home/.cache/Morvanteska"},
        {"relative temp is ignored", "tmp", "@/cache", "@/cache/Morvanteska"},
        {"empty temp is ignored", "", nullptr, "@/home/.cache/Morvanteska"},
        {"relative XDG cache is ignored", nullptr, "cache", "@/home/.cache/Morvanteska"},
        {"temp wins over XDG cache", "@/tmp", "@/cache", "@/tmp/Morvanteska"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv local;
        // Null leaves the variable unset, while an empty string sets it to empty; both have to
        // lead on to the cache folder.
        if (c.temp)
            local.Set("TEMP", Expand(c.temp, folder.Path()));
        if (c.cacheHome)
            local.Set("XDG_CACHE_HOME", Expand(c.cacheHome, folder.Path()));
        std::string expected = Expand(c.expected, folder.Path());
        EXPECT_EQ(UserDirs::PerUserFolderPath(), expected);
        // The first case also has to make the missing tmp folder above it.
        std::string made = UserDirs::PerUserFolder();
        EXPECT_EQ(made, expected);
        EXPECT_EQ(ModeOf(made), 0700u);
        EXPECT_EQ(made.find('\\'), std::string::npos);
    }
}

TEST_F(UserDirsTest, RelativeHomeFallsBackToThePasswordEntry)
{
    env.Set("HOME", "relative/home");
    // This comes from the account that runs the tests and not from the scratch folder, so nothing
    // is created in it and only its form is checked.
    std::string home = UserDirs::Home();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home[0], '/');
    EXPECT_EQ(UserDirs::CacheHome(), UserDirs::Join(home, ".cache"));
    EXPECT_EQ(UserDirs::PerUserFolderPath(), home + "/.cache/Morvanteska");
}

TEST_F(UserDirsTest, ConfigHomeFollowsXdgRules)
{
    EXPECT_EQ(UserDirs::ConfigHome(), folder / "home/.config");
    env.Set("XDG_CONFIG_HOME", folder / "config");
    EXPECT_EQ(UserDirs::ConfigHome(), folder / "config");
    // A relative value is passed over as if unset; it is not joined to HOME.
    env.Set("XDG_CONFIG_HOME", "config");
    EXPECT_EQ(UserDirs::ConfigHome(), folder / "home/.config");
}

TEST_F(UserDirsTest, ExistingFolderIsNarrowedToOwnerOnly)
{
    std::string path = folder / "tmp/Morvanteska";
    ASSERT_EQ(mkdir((folder / "tmp").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0777), 0);
    chmod(path.c_str(), 0777);
    env.Set("TEMP", folder / "tmp");
    EXPECT_EQ(UserDirs::PerUserFolder(), path);
    EXPECT_EQ(ModeOf(path), 0700u);
}

TEST_F(UserDirsTest, MakesMissingParentsPrivate)
{
    std::string path = folder / "a/b/c";
    EXPECT_TRUE(UserDirs::MakePrivateFolder(path));
    EXPECT_EQ(ModeOf(folder / "a"), 0700u);
    EXPECT_EQ(ModeOf(path), 0700u);
    EXPECT_TRUE(UserDirs::MakePrivateFolder(path));  // again: already there
}

TEST_F(UserDirsTest, RefusesWhatIsNotAFolderOfOurs)
{
    EXPECT_FALSE(UserDirs::MakePrivateFolder("relative/folder"));
    EXPECT_FALSE(UserDirs::MakePrivateFolder(""));
    folder.Write("tmp/Morvanteska", "not a folder");
    env.Set("TEMP", folder / "tmp");
    EXPECT_EQ(UserDirs::PerUserFolder(), "");

    // Someone else's folder (or a link to one) in a shared TEMP is not used.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    std::string foreign = folder / "shared/Morvanteska";
    // Made by us first, with mode 0700, so that after the chown the owner is the one thing wrong
    // with it. Root could still open it, so the refusal has to come from a check of the owner.
    ASSERT_TRUE(UserDirs::MakePrivateFolder(foreign));
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    env.Set("TEMP", folder / "shared");
    EXPECT_EQ(UserDirs::PerUserFolder(), "");
    std::string linkFolder = folder / "linked";
    ASSERT_EQ(mkdir(linkFolder.c_str(), 0700), 0);
    // The folder around it is ours and private; the last part alone leads to the foreign folder,
    // by way of a link.
    ASSERT_EQ(symlink(foreign.c_str(), (linkFolder + "/Morvanteska").c_str()), 0);
    env.Set("TEMP", linkFolder);
    EXPECT_EQ(UserDirs::PerUserFolder(), "");
}

TEST(UserDirsJoin, UsesOneSlash)
{
    EXPECT_EQ(UserDirs::Join("/a", "b"), "/a/b");
    EXPECT_EQ(UserDirs::Join("/a/", "b"), "/a/b");
    // An empty folder adds no slash, since "/b" would name something in the root folder.
    EXPECT_EQ(UserDirs::Join("", "b"), "b");
}

}  // namespace
